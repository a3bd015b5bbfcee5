#pragma once
// The computer player's decision rules, as functions of the game state: they
// decide and never act. A rule that names the draw d takes the random source and
// draws at most once, only on the row that needs it.
#include "computer_turn.h"
#include "game/dice.h"
#include "game/errors.h"
#include "game/game_state.h"
#include "game/random_source.h"

namespace kestro {

// What a rule tells the computer to do next.
enum class ComputerAction {
    None,      // nothing
    Roll,      // RollDice
    Continue,  // ContinueRolling: take over the dice and points left on the table
    Score,     // ScorePoints (ComputerRollOrScore first returns its dice: ReturnAllPointers)
};

// The draw d: 1 to 6, each equally likely.
inline int DrawD(RandomSource& random) { return DieFromRandom(random.NextDouble()); }

// The seat after the current one, wrapping to seat 0.
int NextPlayer(const GameState& state);

// The number of dice without the kept mark.
int CountFreeDice(const GameState& state);

// The attitude of the current player's turn.
ComputerAttitude ChooseAttitude(const GameState& state);

// Whether to take over the `turnScore` points left by a banking player with
// `diceToRoll` free dice: Continue, or Roll for a fresh turn.
ComputerAction TakeOverChoice(int turnScore, int diceToRoll, ComputerAttitude attitude, bool finalRound);

// A player with nothing banked whose turn has reached 1000: Score or Roll.
ComputerAction FirstBankChoice(int turnScore, int diceToRoll, ComputerAttitude attitude, int nextPlayerScore);

// The highest banked score of the seated players; 0 when nobody has banked.
int16_t GetHighestScore(const GameState& state);

// True: roll on rather than bank, as the next player is too close behind.
bool IsNextPlayerTooClose(const GameState& state);

// Roll or Score with `diceToRoll` free dice and `turnScore` points in the turn;
// None for a number of dice outside 0 to 6.
ComputerAction RollOrScoreChoice(int diceToRoll, ComputerAttitude attitude, int turnScore, RandomSource& random);

// The dice ComputerRerollDiceIfPossible returns to ROLL AGAIN, in order.
struct ReturnPlan {
    bool tookOver = false;     // the computer handles the dice (even when it returns none)
    DiceList dice;             // MoveDie(die, 3) for each, in this order
    bool deferSecond = false;  // in a modem game the second die is announced later
};
ReturnPlan PlanDiceReturns(const GameState& state, int diceToRoll);

} // namespace kestro
