/*
 * Keeps a completer's popup in step with the games a network search reports. The search calls
 * Seen, Gone and AllGone, these update the bounded list, and Show rebuilds the popup's model from
 * it. An event filter on the box and on the popup opens the list by key and tells when it closes.
 */
#include "network_games_offer.h"

#include "game/qt/player_language.h"
#include "line_io_loader.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStandardItemModel>

namespace kestro {

namespace {

// Holds an entry's dial text, apart from the label that the list displays.
constexpr int kDialRole = Qt::UserRole + 1;

} // namespace

NetworkGamesOffer::NetworkGamesOffer(QLineEdit& box, std::size_t maxDialChars)
    : QObject(&box), box_(box), games_(maxDialChars), model_(new QStandardItemModel(this)),
      completer_(new QCompleter(model_, this))
{
    completer_->setObjectName("cplNetworkGames");
    completer_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    // Completion works on the dial text, so a chosen entry puts that in the box, not its label.
    completer_->setCompletionRole(kDialRole);
    completer_->popup()->setObjectName("lstNetworkGames");
    completer_->popup()->setAccessibleName(QTr("Games waiting on this network"));
    completer_->popup()->installEventFilter(this);
    box_.setCompleter(completer_);
    box_.installEventFilter(this);
    connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& index) { emit chosen(index.data(kDialRole).toString()); });
}

// The search was given this object as its listener, so it ends while the object is still whole.
NetworkGamesOffer::~NetworkGamesOffer() { search_.reset(); }

void NetworkGamesOffer::SetSearching(bool on)
{
    if (on == searching()) return;
    if (on) {
        // If no search results, searching() stays false and the next call with true tries again.
        if (LineIo* lineIo = LoadedLineIo()) search_ = lineIo->SearchGames(*this);
        return;
    }
    // Ended before the list is cleared, so that it cannot add to the emptied list.
    search_.reset();
    games_.Clear();
    Show();
}

bool NetworkGamesOffer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &box_ && event->type() == QEvent::KeyPress) {
        // Down (or Alt+Down, as for a list) opens the list of games when it is closed.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Down && model_->rowCount() > 0 && !completer_->popup()->isVisible()) {
            // An empty prefix keeps what is already typed from affecting the list.
            completer_->setCompletionPrefix(QString());
            completer_->complete();
            return true;
        }
    }
    if (watched == completer_->popup() && event->type() == QEvent::Hide) emit popupClosed();
    return QObject::eventFilter(watched, event);
}

void NetworkGamesOffer::Seen(const NetworkGameSighting& sighting)
{
    // The list is rebuilt only when Add reports a change, so an open popup is not disturbed
    // needlessly.
    if (games_.Add(sighting)) Show();
}

void NetworkGamesOffer::Gone(const NetworkGameKey& key)
{
    if (games_.Remove(key)) Show();
}

void NetworkGamesOffer::AllGone()
{
    games_.Clear();
    Show();
}

void NetworkGamesOffer::Show()
{
    const std::vector<NetworkGame> entries = games_.Entries();
    model_->clear();
    for (const NetworkGame& game : entries) {
        auto* item = new QStandardItem(QString::fromStdString(game.Label()));
        item->setData(QString::fromStdString(game.dial), kDialRole);
        item->setData(QString::fromStdString(game.Label() + ", " + game.dial), Qt::AccessibleTextRole);
        item->setEditable(false);
        model_->appendRow(item);
    }
    // Hiding an open popup also emits popupClosed, through the event filter.
    if (entries.empty()) completer_->popup()->hide();
    box_.setAccessibleDescription(entries.empty() ? QString()
                                                  : QTrN("Down arrow lists %1 game waiting on this network",
                                                         "Down arrow lists %1 games waiting on this network",
                                                         long(entries.size())));
}

} // namespace kestro
