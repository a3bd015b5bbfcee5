// Passing play on and the end of the game.
#include "kestro_game.h"
#include "translation.h"

namespace kestro {

bool KestroGame::ChangePlayer()
{
    GameState& s = state_;
    s.timer(TimerId::Computer).SetEnabled(false);
    s.ComputerAttitudeChosen = false;
    if (s.PlayerCount < 1 || int(s.Players.size()) < s.PlayerCount)
        throw KestroError::SubscriptOutOfRange();
    s.CurrentPlayer = s.CurrentPlayer >= s.PlayerCount - 1 ? 0 : int16_t(s.CurrentPlayer + 1);
    s.scoreBox.lblCurrentPlayer = s.scoreBox.lblPlayer[s.CurrentPlayer];
    s.scoreBox.rowIsCurrent.fill(false);
    s.scoreBox.rowIsCurrent[s.CurrentPlayer] = true;

    if (s.Players[s.CurrentPlayer].Kind == kComputer) {
        if (!s.ModemGame || s.IsCaller) s.timer(TimerId::Computer).SetEnabled(true);
        s.buttons = PlayButtons{false, false, false};
    } else if (!s.ModemGame) {
        s.buttons.cmdRollEnabled = true;
    }

    if (s.CurrentPlayer == s.FinalRoundPlayer) {
        // When the other machine's frame ended the game, its end runs once the
        // poll has taken that frame.
        modem_.RunAfterPoll([this] { DetermineWinner(); });
        return false;
    }
    return true;
}

void KestroGame::DetermineWinner()
{
    GameState& s = state_;
    keeper_.GameOver();  // a finished game is not offered again
    s.timer(TimerId::Computer).SetEnabled(false);
    InitializeDice();
    InitializeCurrentScoring();
    s.banner.visible = false;
    s.buttons = PlayButtons{false, false, false};
    s.board.keepCaptionVisible = false;
    s.board.rollAgainCaptionVisible = false;

    s.banner.kind = BannerKind::Winner;
    s.banner.text = s.messages.WinnerMessageText;
    s.banner.visible = true;

    const bool wasModemGame = s.ModemGame;
    std::string opponent;
    if (wasModemGame) {
        opponent = s.OpponentName;
        s.OpponentName.clear();
        s.LocalName.clear();
        s.LocalGoesFirst.clear();
        s.RandomPlayerOrder.clear();
        // What arrived after the game's last frame stays: it belongs to the next
        // game's handshake, which the other machine may already have started.
        modem_.PlayerOrderKnown = false;
        modem_.OpponentReady = false;
        modem_.GameSeated = false;
        s.timer(TimerId::GetModemMessage).SetEnabled(false);
    }

    host_.CloseStandings();
    s.GameOverStandings = true;
    MenuPlayerStandings();
    s.GameOverStandings = false;
    if (ended_) return;

    if (s.PlayAgain) {
        if (!s.ModemGame && wasModemGame)
            host_.ShowMessage(Tr("%1 decided not to play another game.", opponent), Tr("Game Over"),
                              MessageButtons::Ok, MessageIcon::Information);
        InitializeNewGame();
    } else if (s.ModemGame) {
        MenuDisconnect();
    } else if (wasModemGame) {
        InitializeNewGame();
    } else {
        EndProgram();
    }
}

} // namespace kestro
