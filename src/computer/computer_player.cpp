#include "computer_player.h"

#include "game/action_observer.h"
#include "game/kestro_game.h"
#include "game/scoring.h"

#include <string>

namespace kestro {

namespace {

// In a modem game the answering machine only replays the computer players' moves.
bool OnAnsweringMachine(const GameState& state) { return state.ModemGame && !state.IsCaller; }

std::string DieClickText(int die) { return "DIECLICK=" + std::to_string(die); }

} // namespace

void ComputerPlayer::ComputerTimerTick()
{
    GameState& s = game_.state();
    if (s.CurrentPlayer < 0 || s.CurrentPlayer >= int(s.Players.size()))
        throw KestroError::SubscriptOutOfRange();
    // Only a computer player's turn is played here, whatever timer asks.
    if (s.Players[s.CurrentPlayer].Kind != kComputer) {
        s.timer(TimerId::Computer).SetEnabled(false);
        return;
    }
    ComputerTurnRecord& turn = s.ComputerTurn;

    // The follow-up after dice were returned: only the roll-or-stop decision.
    if (s.ComputerPickDone) {
        if (!OnAnsweringMachine(s)) {
            s.ComputerPickDone = false;
            s.timer(TimerId::Computer).SetEnabled(true);
        }
        RollOrScoreStep();
        return;
    }

    const int banked = s.Players[s.CurrentPlayer].Score;

    // The final round: roll on until ahead of everybody, then bank unless the
    // next player is too close.
    if (s.FinalRoundPlayer != -1 && !s.TurnJustEnded) {
        turn.DiceToRoll = int16_t(CountFreeDice(s));
        if (banked + s.TurnScore <= GetHighestScore(s)) {
            if (ComputerRerollDiceIfPossible(turn.DiceToRoll)) return;
            Roll();
        } else {
            Act(IsNextPlayerTooClose(s) ? ComputerAction::Roll : ComputerAction::Score);
        }
        return;
    }

    // The previous turn ended by a bust (or by a bank that left nothing to take over).
    if (s.TurnJustEnded && !s.ContinueOffered) {
        Roll();
        return;
    }

    if (!s.ComputerAttitudeChosen) {
        turn.Attitude = ChooseAttitude(s);
        turn.DiceToRoll = 0;
        s.ComputerAttitudeChosen = true;
        if (ActionObserver* observer = game_.actionObserver()) observer->AttitudeChosen(turn.Attitude);
    }

    turn.DiceToRoll = int16_t(CountFreeDice(s));
    if (s.ContinueOffered) {
        const ComputerAction choice =
            TakeOverChoice(s.TurnScore, turn.DiceToRoll, turn.Attitude, s.FinalRoundPlayer != -1);
        if (choice == ComputerAction::Continue)
            Continue();
        else if (s.TurnJustEnded)
            Roll();
        return;
    }
    if (banked == 0 && s.TurnScore >= 1000) {
        const int next = NextPlayer(s);
        if (next >= int(s.Players.size())) throw KestroError::SubscriptOutOfRange();
        Act(FirstBankChoice(s.TurnScore, turn.DiceToRoll, turn.Attitude, s.Players[next].Score));
        return;
    }
    if (banked + s.TurnScore >= 15000) {
        Act(IsNextPlayerTooClose(s) ? ComputerAction::Roll : ComputerAction::Score);
        return;
    }
    if (ComputerRerollDiceIfPossible(turn.DiceToRoll)) return;
    RollOrScoreStep();
}

void ComputerPlayer::RollOrScoreStep()
{
    GameState& s = game_.state();
    // A computer not yet on the board rolls on until the first-bank rule lets it bank.
    if (s.Players[s.CurrentPlayer].Score >= 1000)
        ComputerRollOrScore(s.ComputerTurn.DiceToRoll, s.ComputerTurn.Attitude);
    else
        Roll();
}

void ComputerPlayer::PickAndChooseTick()
{
    GameState& s = game_.state();
    s.timer(TimerId::CompPickAndChoose).SetEnabled(false);
    // A new game clears the pending follow-up; a pause still running from the
    // abandoned game must not make a move in the new one.
    if (!s.ComputerPickDone) return;
    ComputerTimerTick();
}

void ComputerPlayer::MoveSecondModemCompDie()
{
    GameState& s = game_.state();
    s.timer(TimerId::MoveSecondModemCompDie).SetEnabled(false);
    if (!s.ComputerPickDone) return;  // left over from an abandoned game, as above
    // A line lost meanwhile takes no more frames; the computer's turn goes on.
    if (s.ModemGame) game_.modem().SendModemText(DieClickText(s.SecondComputerDie), true);
    if (s.BankAfterSecondComputerDie) {
        // The bank held back for the die's message; tmrComputer runs again as it
        // did before the dice were set aside (a bank the no-ties rule refuses rolls on).
        s.BankAfterSecondComputerDie = false;
        s.ComputerPickDone = false;
        s.timer(TimerId::Computer).SetEnabled(true);
        Score();
        return;
    }
    s.timer(TimerId::CompPickAndChoose).SetEnabled(true);
}

bool ComputerPlayer::ComputerRerollDiceIfPossible(int16_t& diceToRoll)
{
    GameState& s = game_.state();
    s.SecondComputerDie = -1;
    const ReturnPlan plan = PlanDiceReturns(s, diceToRoll);
    if (!plan.tookOver) return false;

    for (int k = 0; k < plan.dice.size(); ++k) {
        const int die = plan.dice[k];
        MoveDie(die, kRollAgainColumn);
        if (s.ModemGame) {
            if (plan.deferSecond && k == 1)
                s.SecondComputerDie = int16_t(die);
            else
                game_.modem().SendModemText(DieClickText(die), true);
        }
        ++diceToRoll;
    }

    // The decision to roll or stop follows after a shorter pause.
    s.timer(TimerId::Computer).SetEnabled(false);
    if (OnAnsweringMachine(s)) return true;
    s.ComputerPickDone = true;
    if (s.SecondComputerDie != -1)
        s.timer(TimerId::MoveSecondModemCompDie).SetEnabled(true);
    else
        s.timer(TimerId::CompPickAndChoose).SetEnabled(true);
    return true;
}

void ComputerPlayer::ComputerRollOrScore(int diceToRoll, ComputerAttitude attitude)
{
    const GameState& s = game_.state();
    const ComputerAction action = RollOrScoreChoice(diceToRoll, attitude, s.TurnScore, game_.random());
    if (action == ComputerAction::Score) {
        ReturnAllPointers();
        if (s.SecondComputerDie != -1) {
            // Two dice set aside: the second one's message follows 750 ms later,
            // as in a step that returns two, and the bank after it.
            GameState& state = game_.state();
            state.timer(TimerId::Computer).SetEnabled(false);
            state.ComputerPickDone = true;
            state.BankAfterSecondComputerDie = true;
            state.timer(TimerId::MoveSecondModemCompDie).SetEnabled(true);
            return;
        }
    }
    Act(action);
}

void ComputerPlayer::ReturnAllPointers()
{
    GameState& s = game_.state();
    const auto& dice = s.board.dice;
    // Each die set aside again is told to the other machine like the computer's
    // other die moves, untold that board would bank a lower turn score: at once,
    // but the last of two or more, held in SecondComputerDie for the second-die
    // timer. Messages stay in the order of the moves.
    s.SecondComputerDie = -1;
    DiceList moved;
    auto setAside = [&](int die) {
        MoveDie(die, kKeepColumn);
        moved.push_back(die);
    };
    for (int i = 0; i < kDiceCount; ++i)
        if (!dice[i].kept && (s.DieValue[i] == 1 || s.DieValue[i] == 5)) setAside(i);

    int freeTwos = 0;
    for (int i = 0; i < kDiceCount; ++i) freeTwos += !dice[i].kept && s.DieValue[i] == 2;
    if (freeTwos == 3) {
        // The first call sets all three aside; the other two are kept by then.
        for (int i = 0; i < kDiceCount; ++i)
            if (!dice[i].kept && s.DieValue[i] == 2) setAside(i);
    }
    if (!s.ModemGame || OnAnsweringMachine(s)) return;
    const int told = moved.size() >= 2 ? moved.size() - 1 : moved.size();
    for (int k = 0; k < told; ++k) game_.modem().SendModemText(DieClickText(moved[k]), true);
    if (told < moved.size()) s.SecondComputerDie = int16_t(moved[told]);
}

void ComputerPlayer::StopPlaying()
{
    GameState& s = game_.state();
    for (const TimerId id : {TimerId::Computer, TimerId::CompPickAndChoose, TimerId::MoveSecondModemCompDie})
        s.timer(id).SetEnabled(false);
    s.ComputerAttitudeChosen = false;
    s.ComputerPickDone = false;
    s.SecondComputerDie = -1;
    s.BankAfterSecondComputerDie = false;
}

void ComputerPlayer::RollOnAfterRefusedBank()
{
    if (ActionObserver* observer = game_.actionObserver()) observer->ActionDone(GameAction::RefusedBank, -1);
    Roll();
}

void ComputerPlayer::Act(ComputerAction action)
{
    switch (action) {
    case ComputerAction::Roll: Roll(); break;
    case ComputerAction::Continue: Continue(); break;
    case ComputerAction::Score: Score(); break;
    case ComputerAction::None: break;
    }
}

void ComputerPlayer::Roll()
{
    game_.RollDice();
    if (ActionObserver* observer = game_.actionObserver()) observer->ActionDone(GameAction::Roll, -1);
}

void ComputerPlayer::Continue()
{
    game_.ContinueRolling();
    if (ActionObserver* observer = game_.actionObserver()) observer->ActionDone(GameAction::Continue, -1);
}

void ComputerPlayer::Score()
{
    // A bank the no-ties rule refuses is told by RollOnAfterRefusedBank, before its roll.
    if (!game_.ScorePoints()) return;
    if (ActionObserver* observer = game_.actionObserver()) observer->ActionDone(GameAction::Bank, -1);
}

void ComputerPlayer::MoveDie(int die, int column)
{
    game_.MoveDie(die, column);
    if (ActionObserver* observer = game_.actionObserver()) observer->ActionDone(GameAction::Click, die);
}

} // namespace kestro
