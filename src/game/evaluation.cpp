// Roll evaluation: what a roll scores, where each die goes, hot dice, the entry
// rule, and the bust.
#include "kestro_game.h"
#include "scoring.h"

#include <bit>

namespace kestro {

void KestroGame::AddToTurnScore(int points)
{
    ReportingErrors([&] { AddToScore(state_.TurnScore, points); });
}

void KestroGame::SetAside(int die, DieState state)
{
    kestro::AttemptToMoveDie(state_.board, die, kKeepColumn);
    state_.board.dice[die].kept = true;
    state_.board.dice[die].state = state;
}

void KestroGame::CalculateLastRoll()
{
    GameState& s = state_;
    auto count = [&](int face) { return int(s.FaceCount[face - 1]); };
    // The dice showing a face (1..6), in increasing die order: looked up only
    // for the faces that score. Here and below the dice are sorted without a
    // branch on each: which die shows what is random, and such branches are
    // mostly mispredicted.
    auto diceShowing = [&](int face) {
        DiceList dice;
        for (int i = 0; i < kDiceCount; ++i) {
            dice.items[dice.count] = i;
            dice.count += s.DieValue[i] == face;
        }
        return dice;
    };

    bool scored = false, run12345 = false, run23456 = false;
    int runDice = 0, setAside = 0;
    s.DiceRolledCount = int16_t(count(1) + count(2) + count(3) + count(4) + count(5) + count(6));

    auto placeRun = [&](int firstFace, int lastFace) {
        for (int face = firstFace; face <= lastFace; ++face) SetAside(diceShowing(face)[0], DieState::Dead);
    };
    auto hasEach = [&](int firstFace, int lastFace) {
        bool each = true;
        for (int face = firstFace; face <= lastFace; ++face) each &= count(face) >= 1;
        return each;
    };
    if (s.DiceRolledCount == 5 || s.DiceRolledCount == 6) {
        if (count(1) == 1 && count(2) == 1 && count(3) == 1 && count(4) == 1 && count(5) == 1 &&
            count(6) == 1) {
            placeRun(1, 6);
            runDice = 6;
            AddToTurnScore(1000);
            scored = true;
        } else if (hasEach(1, 5)) {
            placeRun(1, 5);
            runDice = 5;
            AddToTurnScore(500);
            run12345 = scored = true;
        } else if (hasEach(2, 6)) {
            placeRun(2, 6);
            runDice = 5;
            AddToTurnScore(500);
            run23456 = scored = true;
        }
    }

    if (s.DiceRolledCount != runDice) {
        auto setAsideDice = [&](const DiceList& dice, DieState state, int points) {
            for (int die : dice) {
                SetAside(die, state);
                ++setAside;
            }
            AddToTurnScore(points);
            scored = true;
        };
        // The faces with dice to set aside: three or more alike, or 1s and 5s.
        unsigned scoring = 0;
        for (int face = 1; face <= 6; ++face) {
            const int n = count(face);
            scoring |= unsigned((n >= 3) | ((face == 1 || face == 5) & (n >= 1))) << face;
        }
        for (; scoring != 0; scoring &= scoring - 1) {
            const int face = std::countr_zero(scoring);
            const int n = count(face);
            const bool single = face == 1 || face == 5;
            const DiceList dice = diceShowing(face);
            const bool besideRun = face == 1 ? run12345 : (run12345 || run23456);
            if (n >= 3) {
                setAsideDice(dice, DieState::AlmostDead, GetPointAmount(face, n));
            } else if (single && n == 2 && besideRun) {
                DiceList second;
                second.push_back(dice[1]);
                setAsideDice(second, DieState::Dead, GetPointAmount(face, 1));
            } else if (single && n >= 1 && !besideRun) {
                setAsideDice(dice, DieState::AlmostDead, GetPointAmount(face, n));
            }
        }
    }

    if (scored) {
        // The free dice still at home go to ROLL AGAIN, in die order (a move
        // changes only the moved die).
        unsigned free = 0;
        for (int i = 0; i < kDiceCount; ++i) {
            const Die& die = s.board.dice[i];
            free |= unsigned((die.state == DieState::RollAgain) & (die.slotCode == kHomeSlotCode)) << i;
        }
        for (; free != 0; free &= free - 1) {
            const int i = std::countr_zero(free);
            kestro::AttemptToMoveDie(s.board, i, kRollAgainColumn);
            s.board.dice[i].kept = false;
        }
        s.KeptThisRoll = int16_t(setAside);
        ReportingErrors([&] { DeadenNonMovableDice(); });
        kestro::FillInAllPositionGaps(s.board);

        s.ResetDiceOnRoll = true;
        for (int die : s.board.KeepSlots) s.ResetDiceOnRoll &= die != -1;
        if (s.ResetDiceOnRoll) {
            s.banner.kind = BannerKind::Continue;
            ReportingErrors([&] { s.banner.text = PickMessage(MessageListId::Continue); });
            s.banner.visible = true;
            for (Die& die : s.board.dice) die.state = DieState::Dead;
        }
        ReportingErrors([&] { ShowTotalIfBankable(); });
        announcer_.Threw(s);
        return;
    }

    // A bust.
    s.banner.kind = BannerKind::Kestro;
    ReportingErrors([&] { s.banner.text = PickMessage(MessageListId::Kestro); });
    s.buttons.cmdScoreEnabled = false;
    s.banner.visible = true;
    if (s.CurrentPlayer >= 0 && s.CurrentPlayer < kMaxPlayers) ++s.ConsecutiveBusts[s.CurrentPlayer];
    if (s.KestroBeep) host_.Beep();
    s.TurnJustEnded = true;
    announcer_.Busted(s);
    bool goesOn = true;
    ReportingErrors([&] { goesOn = ChangePlayer(); });
    if (ended_) return;
    if (goesOn) {
        if (s.ModemGame) s.RollBustedInModemGame = true;
        for (Die& die : s.board.dice) die.state = DieState::Dead;
        ReportingErrors([&] { InitializeCurrentScoring(); });
        s.ResetDiceOnRoll = true;
        announcer_.TurnBegins(s, true);
    } else if (s.ModemGame) {
        s.GameEndedByRoll = true;
    }
}

// The entry rule: the total line and Stop/Score once the player may bank.
void KestroGame::ShowTotalIfBankable()
{
    GameState& s = state_;
    if (s.CurrentPlayer < 0 || s.CurrentPlayer >= int(s.Players.size()))
        throw KestroError::SubscriptOutOfRange();
    const PlayerRecord& player = s.Players[s.CurrentPlayer];
    if (player.Score >= 1000 || s.TurnScore >= 1000) {
        SetTotalScore2(CheckedSum(s.TurnScore, player.Score));
        if (player.Kind == kHuman && !s.ModemGame) s.buttons.cmdScoreEnabled = true;
    } else {
        ResetTotalLine();
    }
}

void KestroGame::PaintKeptDiceOfThisRoll(DieState state, int except)
{
    for (int i = 0; i < kDiceCount; ++i) {
        Die& die = state_.board.dice[i];
        const bool paint = (i != except) & die.kept & (state_.DieValue[i] != -1);
        die.state = paint ? state : die.state;
    }
}

// A roll whose set-aside dice are exactly one scoring unit keeps them locked.
void KestroGame::DeadenNonMovableDice()
{
    static constexpr int kUnits[][3] = {{1, 1, 1}, {1, 3, 3}, {2, 3, 3}, {3, 3, 3},
                                        {4, 3, 3}, {5, 1, 1}, {5, 3, 3}, {6, 3, 3}};
    if (state_.KeptThisRoll != 1 && state_.KeptThisRoll != 3) return;  // no unit has that many dice
    for (const auto& unit : kUnits) {
        if (state_.FaceCount[unit[0] - 1] == unit[1] && state_.KeptThisRoll == unit[2])
            PaintKeptDiceOfThisRoll(DieState::Dead);
    }
}

} // namespace kestro
