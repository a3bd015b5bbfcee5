#pragma once
// The phone number box's offer of the games waiting on this network: while it
// searches, what the line I/O's discovery finds (checked and bounded by
// NetworkGames) fills a popup list under the box, "Ann on ann-laptop". The
// list opens with the Down arrow or as the player types; choosing an entry
// tells its "host:port", which the dialog puts in the box. Nothing is dialled.
// Without discovery (no daemon) the list stays empty and never opens.
#include "modem/game_discovery.h"

#include <QObject>
#include <QString>

#include <memory>

class QCompleter;
class QLineEdit;
class QStandardItemModel;

namespace kestro {

class NetworkGamesOffer : public QObject, public NetworkGameListener {
    Q_OBJECT
public:
    // Entries longer than `maxDialChars` are not offered.
    NetworkGamesOffer(QLineEdit& box, std::size_t maxDialChars);
    ~NetworkGamesOffer() override;

    // Starts or stops the search; stopping forgets what was found.
    void SetSearching(bool on);
    bool searching() const { return search_ != nullptr; }
    std::vector<NetworkGame> entries() const { return games_.Entries(); }
    QCompleter* completer() const { return completer_; }

signals:
    void chosen(const QString& dial);
    void popupClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // What the search hears (also what a test hands it).
    void Seen(const NetworkGameSighting& sighting) override;
    void Gone(const NetworkGameKey& key) override;
    void AllGone() override;

private:
    void Show();

    QLineEdit& box_;
    NetworkGames games_;
    QStandardItemModel* model_;
    QCompleter* completer_;
    std::unique_ptr<GameSearch> search_;
};

} // namespace kestro
