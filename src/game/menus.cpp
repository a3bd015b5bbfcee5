// The main window's menu items and the option routines behind them.
#include "dialogs/standings_form.h"
#include "kestro_game.h"
#include "saved_game.h"
#include "text.h"
#include "translation.h"

namespace kestro {

// The game stays as it is until the user says Yes. Then the old game is marked over and its
// computer timer stopped before InitializeNewGame, so that no computer tick of the old game falls
// into the new one's set-up.
void KestroGame::MenuNewGame()
{
    if (!state_.menus.newGameEnabled) return;
    // A modem game kept after its line dropped is what a new game puts at stake.
    const std::string opponent = KeptModemOpponent();
    const auto answer = host_.ShowMessage(
        opponent.empty() ? Tr("Are you sure you want to end the game in progress and begin a new game?  The game in "
                              "progress is not kept.")
                         : KeptModemGameNotice(opponent) + Tr("  Are you sure you want to begin a new game?"),
        Tr("Abort current game?"), MessageButtons::YesNo, MessageIcon::Question);
    if (answer != MessageAnswer::Yes) return;
    keeper_.GameOver();  // the game abandoned is not offered again
    state_.timer(TimerId::Computer).SetEnabled(false);
    keptModemGameGivenUp_ = true;
    InitializeNewGame();
    keptModemGameGivenUp_ = false;
}

void KestroGame::MenuExit()
{
    // During a modem game the program ends at once, with no question.
    if (!state_.ModemGame) {
        const auto answer = host_.ShowMessage(
            Tr("Are you sure you want to close Kestro?  The game in progress is kept and offered at the next start."),
            Tr("Close Kestro?"), MessageButtons::YesNo, MessageIcon::Question);
        if (answer != MessageAnswer::Yes) return;
    }
    EndProgram();
}

void KestroGame::MenuBeep()
{
    const bool beep = !state_.menus.beepChecked;
    state_.menus.beepChecked = beep;
    settings_.WriteSetting("Settings", "KestroBeep", BoolToText(beep));
    state_.KestroBeep = beep;
}

void KestroGame::MenuPlayingOrder()
{
    // The check mark holds the present order, so a checked item asks for mode 0 and an unchecked
    // one for mode 1.
    ApplyPlayingOrder(state_.menus.playingOrderChecked ? 0 : 1);
}

void KestroGame::MenuPlayerStandings()
{
    if (!state_.GameOverStandings) {
        host_.ShowStandings();
        return;
    }
    // The form is a local and lives only until RunFinalStandings returns.
    StandingsForm form(*this);
    form.Load();
    host_.RunFinalStandings(form);
}

void KestroGame::MenuCenterStandings()
{
    const ScreenArea screen = host_.ScreenTwips();
    settings_.WriteSetting("Settings", "LeftStandingsForm", SingleToText(CentredStandingsLeft(screen.width)));
    settings_.WriteSetting("Settings", "TopStandingsForm", SingleToText(CentredStandingsTop(screen.height)));
    // The place is stored even when the window is closed; an open one moves to the values read
    // back from the store, not to those just computed.
    const float left = TextToPosition(settings_.ReadSetting("Settings", "LeftStandingsForm", "0"));
    const float top = TextToPosition(settings_.ReadSetting("Settings", "TopStandingsForm", "0"));
    if (host_.StandingsOpen()) host_.MoveStandings(left, top);
}

void KestroGame::MenuDisconnect()
{
    keeper_.GameOver();  // hung up on purpose: the game is not offered again
    modem_.UpdateModemMode(0);
}

// Mode -1 takes the stored choice; 0 and 1 make a new one and store it. A modem game only disables
// the menu item, leaving the check mark and the setting as they were.
void KestroGame::ApplyPlayingOrder(int mode)
{
    MenuState& menus = state_.menus;
    if (state_.ModemGame) {
        menus.playingOrderEnabled = false;
        return;
    }
    menus.playingOrderEnabled = true;
    if (mode == -1) {
        // A text that does not convert throws before the assignment, so the check mark keeps its
        // value, which the report names as the one used.
        ApplySetting("Settings", "PlayingOrder", "1", menus.playingOrderChecked ? "1" : "0",
                     [&](const std::string& text) { menus.playingOrderChecked = TextToInteger(text) != 0; });
    } else if (mode == 0) {
        settings_.WriteSetting("Settings", "PlayingOrder", "0");
        menus.playingOrderChecked = false;
    } else if (mode == 1) {
        settings_.WriteSetting("Settings", "PlayingOrder", "1");
        menus.playingOrderChecked = true;
    }
}

void KestroGame::ApplyComputerSpeed(int mode)
{
    MenuState& menus = state_.menus;
    // Stays false when the stored text does not convert, and in a modem game, which therefore gets
    // the longer intervals whatever the check marks say.
    bool fast = false;
    if (state_.ModemGame) {
        menus.computerSpeedEnabled = false;
    } else {
        menus.computerSpeedEnabled = true;
        if (mode == -1) {
            ApplySetting("Settings", "ComputerSpeed", "0", "0",
                         [&](const std::string& text) { fast = TextToInteger(text) != 0; });
        } else if (mode == 0 || mode == 1) {
            fast = mode == 1;
            settings_.WriteSetting("Settings", "ComputerSpeed", fast ? "1" : "0");
        } else {
            // Any other mode leaves the check marks and both intervals alone.
            return;
        }
        menus.normalSpeedChecked = !fast;
        menus.fastSpeedChecked = fast;
    }
    state_.timer(TimerId::Computer).SetInterval(fast ? 750 : 2000);
    state_.timer(TimerId::CompPickAndChoose).SetInterval(fast ? 300 : 1000);
}

void KestroGame::ShuffleSeatOrder()
{
    const int count = state_.PlayerCount;
    state_.SeatOrder.assign(count, 0);
    for (int i = 0; i < count; ++i) {
        int row = 0;
        bool taken = true;
        // Draws until a row not yet seated comes up. With four players a draw of 0.6 gives 4 * 0.6
        // + 1 = 3.4, so row 3; if that row is taken, it draws again. Only i rows are taken when
        // seat i is filled, so a free one is left.
        while (taken) {
            // The draw is single precision, the sum is not: in floats a draw just
            // below 1 would round up to the seat past the last.
            row = int(double(count) * double(random_.NextSingle()) + 1.0);
            taken = false;
            for (int j = 0; j < i; ++j) taken = taken || state_.SeatOrder[j] == row;
        }
        state_.SeatOrder[i] = int16_t(row);
    }
}

} // namespace kestro
