#pragma once
// frmKestro: the board, the play buttons, the score box and the menus. It builds
// its controls, paints the game's state and forwards clicks, menu items and timer
// ticks to the game; it holds no rule of play.
#include "game/kestro_game.h"
#include "qt_host.h"

#include <QMainWindow>
#include <array>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace kestro {

class DiePanel;
class ModemPorts;
class FittingLabel;
class RowLabel;
class RaisedPanel;
class SpokenNotice;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(std::unique_ptr<SettingsStore> settings, std::unique_ptr<RandomSource> random,
               QWidget* parent = nullptr);
    ~MainWindow() override;

    KestroGame& game() { return *game_; }
    QtHost& host() { return *host_; }
    SettingsStore& settings() { return *settings_; }
    // The serial port, the built-in modem and the switch the game plays through.
    ModemPorts& modemPorts() { return *modemPorts_; }

    // Where the running game is kept; without one (the default) it is kept nowhere.
    void setSavedGameStore(std::unique_ptr<SavedGameStore> store);

    // The start-up sequence; returns false when the program ended during it.
    bool Start();
    // Paints every control from the game's state and mirrors the timers, and
    // speaks what the game said meanwhile.
    void Refresh();
    // Where the game's sentences go to the screen reader.
    SpokenNotice& notice() { return *notice_; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildBoard();
    void BuildScoreBox();
    void BuildMenus();
    void BuildTimers();
    void RefreshBoard();
    void RefreshScoreBox();
    void RefreshMenus();
    void SyncTimers();
    // The dice follow the buttons in the Tab chain, in reading order; the arrow
    // keys step through them in the same order.
    void OrderDiceForKeys();
    void StepDiceFocus(int die, int step);
    // Runs a game routine for an event, then shows the result.
    template <class Routine> void Forward(Routine routine);

    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<RandomSource> random_;
    std::unique_ptr<SavedGameStore> savedGames_;
    std::unique_ptr<QtHost> host_;
    // Before the game: its modem link holds the switch until the game is gone.
    std::unique_ptr<ModemPorts> modemPorts_;
    std::unique_ptr<KestroGame> game_;

    QWidget* board_ = nullptr;
    SpokenNotice* notice_ = nullptr;
    FittingLabel* lblConnected_ = nullptr;
    FittingLabel* lblKeep_ = nullptr;
    FittingLabel* lblRollAgain_ = nullptr;
    FittingLabel* lblKestro_ = nullptr;
    std::array<DiePanel*, kDiceCount> pnlDie_{};
    std::array<int, kDiceCount> diceOrder_{-1, -1, -1, -1, -1, -1};
    QPushButton* cmdScore_ = nullptr;
    QPushButton* cmdRoll_ = nullptr;
    QPushButton* cmdContinue_ = nullptr;

    RaisedPanel* pnlScore_ = nullptr;
    std::array<FittingLabel*, 4> currentLine_{};  // "Current Player:", name, turn score, "pts"
    std::array<RowLabel*, kMaxPlayers> lblNumber_{};
    std::array<RowLabel*, kMaxPlayers> lblPlayer_{};
    std::array<RowLabel*, kMaxPlayers> lblScore_{};
    std::array<FittingLabel*, 3> lblTotalScore_{};

    QAction* mnuNewGame_ = nullptr;
    QAction* mnuStandings_ = nullptr;
    QAction* mnuCenterStandings_ = nullptr;
    QAction* mnuCenterMessages_ = nullptr;
    QAction* mnuExit_ = nullptr;
    QMenu* mnuComputerSpeed_ = nullptr;
    QAction* mnuNormalSpeed_ = nullptr;
    QAction* mnuFastSpeed_ = nullptr;
    QAction* mnuPlayingOrder_ = nullptr;
    QAction* mnuKestroBeep_ = nullptr;
    QAction* mnuColors_ = nullptr;
    QAction* mnuMessages_ = nullptr;
    QMenu* mnuModem_ = nullptr;
    QAction* mnuSendMessage_ = nullptr;
    QAction* mnuDisconnect_ = nullptr;
    QAction* mnuSearchHelp_ = nullptr;
    QAction* mnuHelpMainScreen_ = nullptr;
    QAction* mnuAbout_ = nullptr;
    QAction* readBoard_ = nullptr;

    std::array<QTimer*, kTimerCount> timers_{};
    std::array<uint64_t, kTimerCount> timerGenerations_{};
};

} // namespace kestro
