#pragma once
// Watching a game from outside (the simulator's trace and figures): told after
// each action a computer player makes through the ordinary game routines.
#include "computer/computer_turn.h"

namespace kestro {

enum class GameAction {
    Roll,         // RollDice
    Continue,     // ContinueRolling
    Click,        // MoveDie on one die
    Bank,         // ScorePoints
    RefusedBank,  // ScorePoints refused by the no-ties rule: nothing changed, a Roll follows
};

class ActionObserver {
public:
    virtual ~ActionObserver() = default;
    // After the action has run to its end; `die` is the moved die of a Click, else -1.
    virtual void ActionDone(GameAction action, int die) = 0;
    // A computer player fixed its attitude for the turn.
    virtual void AttitudeChosen(ComputerAttitude /*attitude*/) {}
};

} // namespace kestro
