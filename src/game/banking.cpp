// Banking the turn, the no-ties rule, the final round, and the Continue offer.
#include "kestro_game.h"
#include "translation.h"

namespace kestro {

namespace {
const char* kNoTies = N_(
    "This isn't Hockey or Soccer...  No tie games in the game of Kestro.  You must continue to "
    "roll until you either pass the leader or lose your current score.");

std::string WithoutTrailingBlanks(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}
} // namespace

void KestroGame::ClickScore()
{
    if (!PlayButtonsAct()) return;
    if (state_.ModemGame) state_.buttons.cmdRollEnabled = false;
    ScorePoints();
}

void KestroGame::ClickContinue()
{
    if (!PlayButtonsAct()) return;
    if (state_.ModemGame) state_.buttons.cmdRollEnabled = false;
    ContinueRolling();
}

bool KestroGame::ScorePoints()
{
    GameState& s = state_;
    s.buttons.cmdScoreEnabled = false;
    if (s.CurrentPlayer < 0 || s.CurrentPlayer >= int(s.Players.size())) {
        ReportError(KestroError::SubscriptOutOfRange());
        return false;
    }
    const int current = s.CurrentPlayer;
    PlayerRecord& player = s.Players[current];
    const bool local = PlayedHere(s, current);

    // A total past 32,767 is reported; the score keeps its value and play passes on.
    bool candidateKnown = true;
    int16_t candidate = player.Score;
    if (local) {
        candidateKnown = false;
        ReportingErrors([&] {
            candidate = CheckedSum(player.Score, s.TurnScore);
            candidateKnown = true;
        });
    }
    s.TurnJustEnded = true;
    s.ConsecutiveBusts[current] = 0;

    if (candidateKnown && s.FinalRoundPlayer != -1 && s.FinalRoundPlayer < int(s.Players.size()) &&
        candidate == s.Players[s.FinalRoundPlayer].Score) {
        if (!s.ModemGame) {
            host_.ShowMessage(Tr(kNoTies), Tr("No ties in Kestro!"), MessageButtons::Ok, MessageIcon::Information);
        } else if (IsLocalHuman(s, current)) {
            ShowModemSystemMessage(kNoTies);
            host_.LetEventsRun();
        }
        if (player.Kind == kComputer) {
            if (!s.ModemGame || s.IsCaller) computer_.RollOnAfterRefusedBank();
        } else if (local) {
            s.buttons.cmdRollEnabled = true;
        }
        return false;
    }

    if (local && candidateKnown) {
        player.Score = candidate;
        s.scoreBox.lblScore[current] = std::to_string(candidate);
        if (s.ModemGame) modem_.SendModemText("SCORE=" + std::to_string(candidate), true);
    }
    announcer_.Banked(s);

    // The final round's box opens once the bank is complete and kept, so that a
    // crash while it is up resumes the board after the bank. A lone player's game
    // ends with this bank: the box comes before the standings.
    std::string finalRoundBox;
    if (player.Score >= 15000 && s.FinalRoundPlayer == -1) {
        s.FinalRoundPlayer = int16_t(current);
        const std::string text =
            Tr("%1 has just passed 15,000 points.  Each player will have one final try to win the game.",
               WithoutTrailingBlanks(player.Name));
        if (s.ModemGame) {
            ShowModemSystemMessage(text);
            host_.LetEventsRun();
        } else if (s.PlayerCount <= 1) {
            host_.ShowMessage(text, Tr("FINAL ROUND!!"), MessageButtons::Ok, MessageIcon::Information);
        } else {
            finalRoundBox = text;
        }
    }

    bool goesOn = true;
    ReportingErrors([&] { goesOn = ChangePlayer(); });
    if (!goesOn || ended_) return true;

    const PlayerRecord& next = s.Players[s.CurrentPlayer];
    if (next.Score < 1000) {
        InitializeDice();
        ReportingErrors([&] { InitializeCurrentScoring(); });
        s.banner.visible = false;
    } else {
        if (next.Kind == kHuman) {
            if (!s.ModemGame) s.buttons.cmdContinueEnabled = true;
            ReportingErrors([&] { SetTotalScore2(CheckedSum(s.TurnScore, next.Score)); });
        }
        s.ContinueOffered = true;
        PaintKeptDiceOfThisRoll(DieState::Dead);
    }

    if (s.ModemGame && IsLocalHuman(s, s.CurrentPlayer)) {
        s.ContinuePending = true;
        s.timer(TimerId::SpaceModemRolling).SetEnabled(true);
    }
    announcer_.TurnBegins(s);
    if (!finalRoundBox.empty()) {
        KeepGameBeforeBox();
        // The next player's turn waits for the box: a computer does not play
        // behind it (the window runs the game's timers while a box is open).
        EngineTimer& computer = s.timer(TimerId::Computer);
        const bool computerWaits = computer.enabled();
        computer.SetEnabled(false);
        host_.ShowMessage(finalRoundBox, Tr("FINAL ROUND!!"), MessageButtons::Ok, MessageIcon::Information);
        if (computerWaits && !ended_) computer.SetEnabled(true);
    }
    return true;
}

void KestroGame::ContinueRolling()
{
    state_.ContinueOffered = false;
    state_.buttons.cmdContinueEnabled = false;
    if (state_.ModemGame) state_.RollIsContinue = true;
    announcer_.TookOver(state_);
    RollDice();
}

} // namespace kestro
