#pragma once
// frmConnect, "Modem-to-Modem Connect": the window of a ConnectForm. It paints the
// form, forwards every edit, choice and click to it, and mirrors the form's stage
// timers into real timers whose ticks it hands back. Run it with exec().
#include "modem/connect_form.h"

#include <QDialog>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kestro {

class GameAnnouncement;
class NetworkGamesOffer;
class RouterPortMapping;

class ConnectDialog : public QDialog {
    Q_OBJECT
public:
    ConnectDialog(KestroGame& game, QWidget* parent);
    ~ConnectDialog() override;
    // The home router's answer, told on the status line while waiting for a call
    // on the built-in modem; `mapping` must outlive the dialog.
    void ShowRouterPortMapping(RouterPortMapping* mapping);

    ConnectForm& form() { return form_; }
    // A tick of one of the dialog's timers (what each real timer's timeout does).
    void FireTimer(ConnectTimer id);
    // The real timer that mirrors one of the form's.
    const QTimer* realTimer(ConnectTimer id) const { return timers_[int(id)]; }
    // Escape and the window's own closing go through Cancel's rules.
    void reject() override;
    // Shows the form as it stands (before a box opens over the dialog).
    void Refresh() { Paint(); }
    // The phone number box's list of the games waiting on this network.
    NetworkGamesOffer& networkGames() { return *networkGames_; }

private:
    QComboBox* AddList(const char* name, const char* label, int y, const std::vector<std::string>& entries);
    void After();  // after every forwarded event: paint, mirror the timers, close when the form has
    void Paint();
    void MirrorTimers();

    // The status line's text: the form's, except while waiting for a call on
    // the built-in modem, where it says where this machine can be reached.
    std::string StatusText();
    bool WaitingOnInternet() const;
    // Searches this network while calling on "Internet", and publishes this
    // game while waiting for a call there.
    void UpdateNetworkDiscovery();

    KestroGame& game_;
    ConnectForm form_;
    std::string waitingText_;  // worked out once per wait, and for each word of the router
    RouterPortMapping* router_ = nullptr;
    bool painting_ = false;
    QLineEdit* txtName_ = nullptr;
    QComboBox* cboComputerPlayers_ = nullptr;
    QComboBox* cboPlayerOrder_ = nullptr;
    QComboBox* cboMode_ = nullptr;
    QLineEdit* txtPhone_ = nullptr;
    QCheckBox* chkCW_ = nullptr;
    QComboBox* cboCOM_ = nullptr;
    QComboBox* cboBaud_ = nullptr;
    QComboBox* cboDial_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QPushButton* cmdConnect_ = nullptr;
    QPushButton* cmdModemSetup_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
    NetworkGamesOffer* networkGames_ = nullptr;
    std::unique_ptr<GameAnnouncement> announcement_;
    std::array<QTimer*, kConnectTimerCount> timers_{};
    std::array<uint64_t, kConnectTimerCount> generations_{};
};

} // namespace kestro
