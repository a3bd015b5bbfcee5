#pragma once
// The host of the running program: real message boxes, input boxes and dialogs.
// With a script set (tests, benchmarks), boxes take their answers from it instead.
#include "game/host.h"
#include "game/host_script.h"

#include <QPointer>
#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

namespace kestro {

class ColorsDialog;
class ConnectDialog;
class MainWindow;
class MessagesDialog;
class ModemMessagesWindow;
class PlayersDialog;
class StandingsWindow;

class QtHost : public Host {
public:
    explicit QtHost(MainWindow& window);

    // The box ShowMessage shows, not yet shown.
    static std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& text, const std::string& title,
                                                       MessageButtons buttons, MessageIcon icon, QWidget* parent);
    MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                              MessageButtons buttons, MessageIcon icon) override;
    std::string InputBox(const std::string& prompt, const std::string& title,
                         const std::string& preset) override;
    void RunPlayersDialog(PlayersForm& form) override;
    // The connection dialog over the Players dialog, modally.
    bool RunConnectDialog() override;
    // Called with each connection dialog once it is shown (tests click in it).
    void setConnectDialogDriver(std::function<void(ConnectDialog&)> driver)
    {
        connectDriver_ = std::move(driver);
    }
    // Shows the splash window and waits in a local event loop until it closes.
    void ShowSplash() override;
    void RunFinalStandings(StandingsForm& form) override;
    void ShowStandings() override;
    void CloseStandings() override;
    bool StandingsOpen() override;
    void MoveStandings(float left, float top) override;
    void ShowColorsDialog() override;
    void ShowMessagesDialog() override;
    // The Modem Messages window: loaded on the first of these, afterwards only hidden.
    void ShowModemSystemMessage(const std::string& text) override;
    void ShowModemChat(const std::string& name, const std::string& text) override;
    void ClearModemMessages() override;
    // These leave a window that was never loaded unloaded.
    void HideModemMessages() override;
    void RestartModemMessagePages() override;
    // The main window's "&Send Message" and "&Modem Messages Window" items.
    void MenuSendMessage();
    void MenuCenterModemMessages();
    // The Modem Messages window, loaded if it is not yet.
    ModemMessagesWindow& modemMessagesWindow();
    // The window if loaded, else null.
    ModemMessagesWindow* loadedModemMessagesWindow() const;
    ScreenArea ScreenTwips() override;
    WindowPlace MainWindowTwips() override;
    void ShowHelpTopic(int context) override;
    void ShowMainWindow() override;
    void Repaint() override;
    void SetBusyPointer(bool busy) override;
    void LetEventsRun() override;
    void Beep() override;
    // Kept for the main window's notice, spoken when the event's result is shown.
    void Announce(const std::string& sentence) override;
    void EndProgram() override;

    // Boxes answer from this script instead of showing (null: real boxes).
    void setScript(HostScript* script) { script_ = script; }
    // Called with each Players dialog once it is shown (tests click in it).
    void setPlayersDialogDriver(std::function<void(PlayersDialog&)> driver)
    {
        playersDriver_ = std::move(driver);
    }
    // Called with the final standings once shown (tests answer them).
    void setStandingsDriver(std::function<void(StandingsWindow&)> driver)
    {
        standingsDriver_ = std::move(driver);
    }
    // The standings window of play mode, if open.
    StandingsWindow* standingsWindow() const;
    // False: start-up skips the splash (tests, benchmarks, pictures).
    void setSplashEnabled(bool enabled) { splashEnabled_ = enabled; }
    // What ending the program does beyond closing the windows (the program quits its loop).
    void setOnEnd(std::function<void()> onEnd) { onEnd_ = std::move(onEnd); }

private:
    MainWindow& window_;
    HostScript* script_ = nullptr;
    std::function<void(PlayersDialog&)> playersDriver_;
    std::function<void(ConnectDialog&)> connectDriver_;
    std::function<void(StandingsWindow&)> standingsDriver_;
    QPointer<StandingsWindow> standings_;
    QPointer<ColorsDialog> colors_;
    QPointer<MessagesDialog> messages_;
    QPointer<ModemMessagesWindow> modemMessages_;
    QPointer<ConnectDialog> connectDialog_;  // while the connection dialog is open
    std::function<void()> onEnd_;
    bool busy_ = false;
    bool splashEnabled_ = true;
};

} // namespace kestro
