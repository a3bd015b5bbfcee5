/*
 * Decides a computer player's moves from the game state and its points and free dice, without
 * changing that state; ComputerPlayer carries the answers out. The attitude from ChooseAttitude is
 * passed back into the take-over, first-bank and roll-or-stop rules, where it shifts their
 * thresholds. PlanDiceReturns comes before the roll-or-stop choice, because every die it sends
 * back raises the dice count that choice looks at. Scores are read through ScoreAt, so a seat
 * outside the game raises an error instead of reading past the player list.
 */
#include "strategy.h"

namespace kestro {

namespace {

// Checks both bounds, as PlayerCount and the length of Players are separate values and a seat must
// lie within each.
bool ValidSeat(const GameState& state, int seat)
{
    return seat >= 0 && seat < state.PlayerCount && seat < int(state.Players.size());
}

int16_t ScoreAt(const GameState& state, int seat)
{
    if (!ValidSeat(state, seat)) throw KestroError::SubscriptOutOfRange();
    return state.Players[seat].Score;
}

// One row of the roll-or-stop tables: which draws of d roll on. A row without a
// draw rolls on always (all faces) or never (no face).
struct Row {
    bool draws;
    uint8_t rollFaces;  // bit f for face f
};

// Bit 0 stays unused so that a face is its own bit number: Faces({3, 6}) is 8 + 64 = 72, and all
// six faces give 126.
constexpr uint8_t Faces(std::initializer_list<int> faces)
{
    uint8_t bits = 0;
    for (int face : faces) bits |= uint8_t(1u << face);
    return bits;
}
constexpr uint8_t kAllFaces = Faces({1, 2, 3, 4, 5, 6});
constexpr Row kRoll{false, kAllFaces};
constexpr Row kStop{false, 0};
constexpr Row RollIf(std::initializer_list<int> faces) { return {true, Faces(faces)}; }
// The complement is taken within kAllFaces, so StopIf({3}) is 126 - 8 = 118: every face but 3
// rolls on.
constexpr Row StopIf(std::initializer_list<int> faces) { return {true, uint8_t(kAllFaces & ~Faces(faces))}; }

// The first matching row for `dice` free dice; `valid` false outside 0..6.
Row RollOrScoreRow(int dice, ComputerAttitude attitude, int t, bool& valid)
{
    valid = true;
    const bool aggressive = attitude == ComputerAttitude::Aggressive;
    const bool passive = attitude == ComputerAttitude::Passive;
    // The order of rows matters, as the first match wins: the aggressive row returns first, then
    // comes the passive cut-off, then the point limits from high to low. With one free die, a
    // Normal attitude and 600 points, t > 700 fails and t > 500 matches, so the computer rolls on
    // only for a 3 or 6, two draws in six.
    switch (dice) {
    case 0:
        return kRoll;
    case 1:
        if (aggressive) return t <= 1000 ? kRoll : RollIf({3});
        if (passive && t >= 400) return kStop;
        if (t >= 1000) return kStop;
        if (t > 700) return RollIf({3});
        if (t > 500) return RollIf({3, 6});
        if (t > 400) return RollIf({1, 3, 6});
        if (t > 300) return StopIf({3});
        return kRoll;
    case 2:
        if (aggressive) return t > 1100 ? RollIf({3, 6}) : kRoll;
        if (passive && t > 400) return kStop;
        if (t >= 1200) return kStop;
        if (t >= 900) return RollIf({3});
        if (t >= 700) return RollIf({3, 6});
        if (t > 500) return RollIf({1, 3, 6});
        if (t > 350) return StopIf({3});
        return kRoll;
    case 3:
        if (aggressive) return kRoll;
        if (passive && t > 500) return kStop;
        if (t >= 2000) return StopIf({1, 3, 6});
        if (t >= 1100) return StopIf({3});
        return kRoll;
    case 4:
    case 5:
    case 6:
        return passive && t > 800 && dice == 4 ? kStop : kRoll;
    default:
        valid = false;
        return kStop;
    }
}

// The first die with the kept mark showing `face`, after die `after`; -1 when none.
int FirstKeptShowing(const GameState& state, int face, int after = -1)
{
    // Passing the die found last as `after` resumes the search behind it; the default of -1 starts
    // at die 0.
    for (int i = after + 1; i < kDiceCount; ++i)
        if (state.board.dice[i].kept && state.DieValue[i] == face) return i;
    return -1;
}

// Up to two kept 5s, the second one announced later in a modem game.
void PlanFives(const GameState& state, ReturnPlan& plan)
{
    const int first = FirstKeptShowing(state, 5);
    if (first < 0) return;
    plan.dice.push_back(first);
    const int second = FirstKeptShowing(state, 5, first);
    if (second < 0) return;
    // The second 5 must be entry 1 of the plan, since ComputerRerollDiceIfPossible holds back the
    // message of that entry when deferSecond is set.
    plan.dice.push_back(second);
    plan.deferSecond = true;
}

} // namespace

int NextPlayer(const GameState& state)
{
    return state.CurrentPlayer >= state.PlayerCount - 1 ? 0 : state.CurrentPlayer + 1;
}

int CountFreeDice(const GameState& state)
{
    int free = 0;
    for (const Die& die : state.board.dice) free += !die.kept;
    return free;
}

ComputerAttitude ChooseAttitude(const GameState& state)
{
    const int current = state.CurrentPlayer;
    const int own = ScoreAt(state, current);
    bool someoneClose = false;
    for (int seat = 0; seat < state.PlayerCount; ++seat)
        if (seat != current && ScoreAt(state, seat) >= 13000) someoneClose = true;
    const bool nextClose = ScoreAt(state, NextPlayer(state)) >= 13000;

    ComputerAttitude attitude = ComputerAttitude::Normal;
    // A close next player makes the turn aggressive whatever the own score is; another player at
    // 13000 or more does so only while the own score is below 11500.
    if ((own < 11500 && someoneClose) || nextClose) attitude = ComputerAttitude::Aggressive;

    const int busts = state.ConsecutiveBusts[current];
    // Repeated busts tone the attitude down. An aggressive player becomes Normal at exactly three
    // busts and Passive from four, while a Normal one is Passive from three.
    if (attitude == ComputerAttitude::Aggressive && busts >= 4)
        attitude = ComputerAttitude::Passive;
    else if (attitude == ComputerAttitude::Aggressive && busts == 3)
        attitude = ComputerAttitude::Normal;
    else if (attitude != ComputerAttitude::Aggressive && busts >= 3)
        attitude = ComputerAttitude::Passive;

    // Comes last so that it overrides the rules above: before the final round, a player above
    // 13000 is Passive even when the next player is close.
    if (own > 13000 && state.FinalRoundPlayer == -1) attitude = ComputerAttitude::Passive;
    return attitude;
}

ComputerAction TakeOverChoice(int turnScore, int diceToRoll, ComputerAttitude attitude, bool finalRound)
{
    const bool passive = attitude == ComputerAttitude::Passive;
    // In the final round only the points count: neither the attitude nor the number of dice is
    // looked at.
    if (finalRound) return turnScore >= 600 ? ComputerAction::Continue : ComputerAction::Roll;
    if (turnScore >= 800) return ComputerAction::Continue;
    if (turnScore >= 600 && attitude == ComputerAttitude::Aggressive) return ComputerAction::Continue;
    // Here 600 points with two dice, or 500 with three, are worth taking over unless the attitude
    // is Passive; 600 with one die falls through to a fresh roll.
    if ((turnScore >= 600 && diceToRoll >= 2) || (turnScore >= 500 && diceToRoll >= 3))
        return passive ? ComputerAction::Roll : ComputerAction::Continue;
    return ComputerAction::Roll;
}

ComputerAction FirstBankChoice(int turnScore, int diceToRoll, ComputerAttitude attitude, int nextPlayerScore)
{
    // No free dice means that all are set aside, so the computer rolls before any banking rule is
    // asked.
    if (diceToRoll == 0) return ComputerAction::Roll;
    if (nextPlayerScore > 0) {
        if (attitude == ComputerAttitude::Passive) return ComputerAction::Score;
        // With 1500 points and four free dice the computer rolls on if the next player has banked
        // points, but banks if that player is still at 0, where only five or more dice roll on.
        if (diceToRoll >= 4) return turnScore >= 2000 ? ComputerAction::Score : ComputerAction::Roll;
        return ComputerAction::Score;
    }
    return diceToRoll > 4 ? ComputerAction::Roll : ComputerAction::Score;
}

int16_t GetHighestScore(const GameState& state)
{
    // The current player's own banked score takes part too, so the final-round test in
    // ComputerTimerTick also rolls on at a tie with the highest score.
    int16_t highest = 0;
    for (int seat = 0; seat < state.PlayerCount; ++seat)
        if (ScoreAt(state, seat) > highest) highest = ScoreAt(state, seat);
    return highest;
}

bool IsNextPlayerTooClose(const GameState& state)
{
    const int next = NextPlayer(state);
    // Compares banked scores only, without the points of the running turn; a next player who is
    // ahead gives a negative difference and counts as a threat. At 14200 against 13500 the gap is
    // 700, so four free dice roll on and three bank.
    const bool threat = ScoreAt(state, state.CurrentPlayer) - ScoreAt(state, next) < 1000 &&
                        next != state.FinalRoundPlayer;
    const int free = CountFreeDice(state);
    if (threat) return free == 0 || free == 4 || free == 5;
    return free == 0;
}

ComputerAction RollOrScoreChoice(int diceToRoll, ComputerAttitude attitude, int turnScore, RandomSource& random)
{
    bool valid = false;
    const Row row = RollOrScoreRow(diceToRoll, attitude, turnScore, valid);
    if (!valid) return ComputerAction::None;
    const int face = row.draws ? DrawD(random) : 1;
    return row.rollFaces & (1u << face) ? ComputerAction::Roll : ComputerAction::Score;
}

ReturnPlan PlanDiceReturns(const GameState& state, int diceToRoll)
{
    ReturnPlan plan;
    const auto& dice = state.board.dice;
    bool returnable = false;
    int almostDead = 0;
    for (const Die& die : dice) {
        returnable = returnable || (die.kept && die.state != DieState::Dead);
        almostDead += die.state == DieState::AlmostDead;
    }
    // With one die left to roll, or no kept die that can still go back, the plan stays empty and
    // the caller goes straight to its roll-or-stop decision.
    if (!returnable || diceToRoll == 1) return plan;
    // Set before any die is picked: even with an empty dice list the caller stops tmrComputer and
    // leaves the decision to the follow-up tick.
    plan.tookOver = true;

    if (almostDead == 2) {
        const int five = FirstKeptShowing(state, 5);
        if (five >= 0) {
            // A 5 goes back in preference to a 1; a 1 is returned only when exactly two dice would
            // be rolled.
            plan.dice.push_back(five);
        } else if (diceToRoll == 2) {
            const int one = FirstKeptShowing(state, 1);
            if (one >= 0) plan.dice.push_back(one);
        }
    } else if (almostDead == 3) {
        PlanFives(state, plan);
    } else if (almostDead == 4) {
        int tripleFace = 0, tripleCount = 0;
        for (int face = 1; face <= 6 && !tripleFace; ++face) {
            int count = 0;
            for (int i = 0; i < kDiceCount; ++i) count += dice[i].kept && state.DieValue[i] == face;
            if (count >= 3) {
                tripleFace = face;
                tripleCount = count;
            }
        }
        if (!tripleFace) {
            PlanFives(state, plan);
        } else if (tripleCount == 3) {
            // A triple of 2s goes back whole (MoveDie returns the three together).
            if (tripleFace == 2) plan.dice.push_back(FirstKeptShowing(state, 2));
            // Besides the triple, the first other kept die goes back. Kept dice 4, 4, 4, 1 return
            // just the 1, while 2, 2, 2, 5 return a 2 and then the 5. Four or more of one face
            // return nothing.
            for (int i = 0; i < kDiceCount; ++i) {
                if (dice[i].kept && state.DieValue[i] != -1 && state.DieValue[i] != tripleFace) {
                    plan.dice.push_back(i);
                    break;
                }
            }
        }
    }
    return plan;
}

} // namespace kestro
