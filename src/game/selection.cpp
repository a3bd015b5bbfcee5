// Die selection: a click moves a die, or its group, between KEEP and ROLL AGAIN.
#include "kestro_game.h"
#include "scoring.h"
#include "translation.h"

namespace kestro {

namespace {
const char* kCannotMove = N_("It is not possible to move this die.");
}

void KestroGame::ClickDie(int die)
{
    GameState& s = state_;
    if (die < 0 || die >= kDiceCount) return;
    if (s.CurrentPlayer < 0 || s.CurrentPlayer >= int(s.Players.size())) return;
    const PlayerRecord& player = s.Players[s.CurrentPlayer];
    if (player.Kind == kComputer) return;
    // In a modem game only a seat played here is moved by a click here.
    if (!PlayedHere(s, s.CurrentPlayer)) return;
    if (s.DieClickPending) return;
    // A refused click changes nothing, the buttons included: enabling Stop/Score
    // on a refusal would let a player bank a turn score inherited on a Continue
    // offer, or after a bust, without rolling.
    const PlayButtons buttonsBefore = s.buttons;
    if (s.ModemGame) {
        s.DieClickPending = true;
        s.buttons = PlayButtons{false, false, false};
    }

    const bool moved = MoveClickedDie(die);

    if (!moved) {
        if (s.ModemGame) {
            s.DieClickPending = false;
            ShowModemSystemMessage(kCannotMove);
            s.buttons = buttonsBefore;
            host_.LetEventsRun();
        } else {
            host_.ShowMessage(Tr(kCannotMove), Tr("Cannot move die"), MessageButtons::Ok,
                              MessageIcon::Information);
        }
        return;
    }
    if (s.ModemGame) {
        modem_.SendModemText("DIECLICK=" + std::to_string(die), true);
        s.timer(TimerId::SpaceModemMoveDie).SetEnabled(true);
    }
}

bool KestroGame::pnlDieClickForModem(int die)
{
    if (die < 0 || die >= kDiceCount) return false;
    return MoveClickedDie(die);
}

// The move a click on a die asks for; false when there is none. While the dice a
// banking player left are on offer they stay as they are: taking them over means
// rolling them, so no points can be set aside without a roll.
bool KestroGame::MoveClickedDie(int die)
{
    if (state_.ContinueOffered) return false;
    const Die& clicked = state_.board.dice[die];
    if (ColumnOf(clicked.slotCode) == kKeepColumn && clicked.state == DieState::AlmostDead)
        return MoveDie(die, kRollAgainColumn);
    if (ColumnOf(clicked.slotCode) == kRollAgainColumn) return MoveDie(die, kKeepColumn);
    return false;
}

void KestroGame::ReturnDie(int die)
{
    kestro::AttemptToMoveDie(state_.board, die, kRollAgainColumn);
    --state_.KeptThisRoll;
    state_.board.dice[die].kept = false;
    state_.board.dice[die].state = DieState::RollAgain;
}

bool KestroGame::MoveDie(int die, int column)
{
    GameState& s = state_;
    auto& dice = s.board.dice;
    const int face = s.DieValue[die];
    auto diceOfFace = [&](bool kept) {
        DiceList found;
        for (int i = 0; i < kDiceCount; ++i)
            if (s.DieValue[i] == face && dice[i].kept == kept) found.push_back(i);
        return found;
    };

    if (column == kRollAgainColumn) {
        const int c = s.KeptThisRoll;
        const DiceList group = diceOfFace(true);
        const int n = int(group.size());
        auto returnGroup = [&] {
            for (int d : group) ReturnDie(d);
            AddToTurnScore(-GetPointAmount(face, 3));
        };
        auto returnOne = [&](int groupSizeLeft) {
            ReturnDie(die);
            AddToTurnScore(-GetPointAmount(face, groupSizeLeft));
        };
        // Whether a triple is all that is left of the roll, to be locked.
        auto lockLastTriple = [&] {
            for (int i = 0; i < kDiceCount; ++i) {
                if (i == die || !dice[i].kept || s.DieValue[i] == -1) continue;
                const int f = s.DieValue[i];
                int left = 0;
                for (int j = 0; j < kDiceCount; ++j)
                    if (j != die && dice[j].kept && s.DieValue[j] == f) ++left;
                if (left == 3)
                    for (int j = 0; j < kDiceCount; ++j)
                        if (dice[j].kept && s.DieValue[j] == f) dice[j].state = DieState::Dead;
                break;
            }
        };
        if (c == 2) {
            returnOne(1);
            PaintKeptDiceOfThisRoll(DieState::Dead);
        } else if (c == 3) {
            returnOne(1);
        } else if (c == 4) {
            if (n == 3) {
                returnGroup();
                PaintKeptDiceOfThisRoll(DieState::Dead, die);
            } else if (n == 4 || n == 1 || n == 2) {
                returnOne(n == 4 ? 3 : 1);
                lockLastTriple();
            }
        } else if (c == 5) {
            if (n == 3) returnGroup();
            else if (n == 5) returnOne(4);
            else if (n == 4) returnOne(3);
            else if (n == 1 || n == 2) returnOne(1);
        }
    } else {
        const DiceList free = diceOfFace(false);
        const int r = int(free.size());
        if (r >= 3) {
            for (int d : free) {
                kestro::AttemptToMoveDie(s.board, d, kKeepColumn);
                ++s.KeptThisRoll;
                dice[d].kept = true;
            }
            AddToTurnScore(GetPointAmount(face, r));
        } else {
            const int k = int(diceOfFace(true).size());
            if (k < 3 && face != 1 && face != 5) return false;
            kestro::AttemptToMoveDie(s.board, die, kKeepColumn);
            ++s.KeptThisRoll;
            dice[die].kept = true;
            AddToTurnScore(k >= 3 ? GetPointAmount(face, k) : GetPointAmount(face, 1));
        }
        PaintKeptDiceOfThisRoll(DieState::AlmostDead);
    }

    kestro::FillInAllPositionGaps(s.board);

    if (s.CurrentPlayer < 0 || s.CurrentPlayer >= int(s.Players.size())) return true;
    const PlayerRecord& player = s.Players[s.CurrentPlayer];
    if (s.TurnScore < 1000 && player.Score == 0) {
        s.buttons.cmdScoreEnabled = false;
        ResetTotalLine();
    } else {
        if (!s.ModemGame && player.Kind == kHuman) s.buttons.cmdScoreEnabled = true;
        ReportingErrors([&] { SetTotalScore2(CheckedSum(s.TurnScore, player.Score)); });
    }
    announcer_.MovedDie(s, die);
    return true;
}

} // namespace kestro
