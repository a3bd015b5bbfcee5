// Starting a game, emptying the turn score, the total-score line and renaming a player.
#include "dialogs/players_form.h"
#include "kestro_game.h"
#include "modem/play_frames.h"
#include "modem/remote_play.h"
#include "text.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include "translation.h"
#include "score_wording.h"

namespace kestro {

namespace {
const PlayerRecord& PlayerAt(const GameState& state, int index)
{
    if (index < 0 || index >= int(state.Players.size())) throw KestroError::SubscriptOutOfRange();
    return state.Players[index];
}
} // namespace

void KestroGame::InitializeNewGame()
{
    try {
        ClearBoard();
        state_.buttons = PlayButtons{false, true, false};
        state_.FirstPlayerAnnouncePending = true;

        resumedByConnection_ = false;
        PlayersForm form(*this);
        form.Load();
        host_.RunPlayersDialog(form);
        if (ended_ || resumedByConnection_) return;

        state_.ComputerAttitudeChosen = false;
        state_.ComputerPickDone = false;
        if (PlayerAt(state_, state_.CurrentPlayer).Kind != kComputer)
            state_.timer(TimerId::Computer).SetEnabled(false);
        state_.ConsecutiveBusts.fill(0);
        keeper_.GameSeated(state_);
        // A modem game's first player is told once the window announces who goes first.
        if (!state_.ModemGame) announcer_.TurnBegins(state_);
    } catch (const KestroError& error) {
        ReportError(error);
    }
}

void KestroGame::ClearBoard()
{
    GameState& s = state_;
    // Nothing of the game before may play on: no computer turn, no pacing timer,
    // no pending die click, no final round, no dice set aside, no points on the table.
    computer_.StopPlaying();
    for (const TimerId id : {TimerId::SpaceModemRolling, TimerId::SpaceModemMoveDie})
        s.timer(id).SetEnabled(false);
    InitializeDice();
    InitializeCurrentScoring();
    ForgetPlayFrames(s);
    s.buttons = PlayButtons{false, false, false};
    s.banner.visible = false;
    s.scoreBox.rowIsCurrent.fill(false);
    s.scoreBox.rowIsCurrent[0] = true;
    ResetTotalLine();
    s.FinalRoundPlayer = -1;
    s.TurnJustEnded = false;
    s.RollBustedInModemGame = false;
    s.ContinuePending = false;
    s.RollIsContinue = false;
    s.GameEndedByRoll = false;
    s.DieClickPending = false;
    s.ConsecutiveBusts.fill(0);
}

void KestroGame::InitializeCurrentScoring()
{
    state_.TurnScore = 0;
    ResetTotalLine();
    state_.ContinueOffered = false;
    state_.buttons.cmdContinueEnabled = false;
}

void KestroGame::SetTotalScore2(const std::string& caption)
{
    if (caption == state_.scoreBox.lblTotalScore2) return;
    state_.scoreBox.lblTotalScore2 = caption;
    OnTotalScore2Changed();
}

// The caption written as a number, without building a string when it already shows it.
void KestroGame::SetTotalScore2(int16_t total)
{
    char digits[8];
    const auto end = std::to_chars(digits, digits + sizeof digits, total).ptr;
    const std::string_view caption(digits, size_t(end - digits));
    std::string& shown = state_.scoreBox.lblTotalScore2;
    if (caption == shown) return;
    // Written over the caption in place: the old total has mostly as many digits.
    shown.resize(caption.size());
    std::copy(caption.begin(), caption.end(), shown.begin());
    if (!state_.FormLoading) ShowTotalWording(true);  // digits are never the dashes
}

// The line greyed with the total-score wording. The caption goes back to the dashes
// and the change handler runs even when the dashes were already shown.
void KestroGame::ResetTotalLine()
{
    if (state_.scoreBox.lblTotalScore2 != kNoTotal) state_.scoreBox.lblTotalScore2 = kNoTotal;
    if (!state_.FormLoading) ShowTotalWording(false);
}

void KestroGame::OnTotalScore2Changed()
{
    if (state_.FormLoading) return;
    ShowTotalWording(state_.scoreBox.lblTotalScore2 != kNoTotal);
}

void KestroGame::ShowTotalWording(bool total)
{
    ScoreBox& box = state_.scoreBox;
    const std::string& name = PlayerAt(state_, state_.CurrentPlayer).Name;
    const bool minimum = total && state_.buttons.cmdContinueEnabled;
    // This runs on every roll and mostly finds the wording unchanged: it is
    // rewritten only when it differs.
    const std::string wording = minimum ? MinimumScoreWording(name) : TotalScoreWording(name);
    if (box.lblTotalScore1 != wording) box.lblTotalScore1 = wording;
    box.totalLineEnabled = total;
}

void KestroGame::ChangePlayerName(int row)
{
    if (state_.ModemGame) return;
    try {
        if (row < 0 || row >= kMaxPlayers) throw KestroError::SubscriptOutOfRange();
        const std::string answer = LeftChars(
            host_.InputBox(Tr("Enter this player's new name:"), Tr("Edit Player Name"),
                           state_.scoreBox.lblPlayer[row]),
            15);
        if (answer.empty()) {
            host_.ShowMessage(
                Tr("Player name cannot be blank.  (Ignore this message if Cancel button was pressed)"),
                "Kestro", MessageButtons::Ok, MessageIcon::None);
            return;
        }
        if (row >= int(state_.Players.size()) || row >= int(state_.SeatOrder.size()))
            throw KestroError::SubscriptOutOfRange();
        state_.scoreBox.lblPlayer[row] = answer;
        state_.Players[row].Name = answer;
        // The name at the top of the score box is the same player's: keep them alike.
        if (row == state_.CurrentPlayer) state_.scoreBox.lblCurrentPlayer = answer;
        settings_.WriteSetting("Players", PlayerNameKey(state_.SeatOrder[row]), answer);
    } catch (const KestroError& error) {
        ReportError(error);
    }
}

void KestroGame::Activate()
{
    SetBusy(false);
    if (state_.FirstPlayerAnnouncePending && state_.ModemGame) AnnounceFirstPlayer(*this);
}

} // namespace kestro
