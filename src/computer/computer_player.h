#pragma once
// A computer player's turn, one step per tick of tmrComputer: it decides by the
// rules of strategy.h and acts only through the routines a human's buttons and
// die clicks run (RollDice, ContinueRolling, ScorePoints, MoveDie).
#include "computer_turn.h"
#include "strategy.h"

namespace kestro {

class KestroGame;

class ComputerPlayer {
public:
    explicit ComputerPlayer(KestroGame& game) : game_(game) {}

    // The tick of tmrComputer: one decision step for the current player.
    void ComputerTimerTick();
    // The tick of tmrCompPickAndChoose: stops itself and runs one tmrComputer step.
    void PickAndChooseTick();
    // The tick of tmrMoveSecondModemCompDie: announces the second returned die,
    // then lets tmrCompPickAndChoose go on with the turn.
    void MoveSecondModemCompDie();

    // Returns set-aside dice of the roll to ROLL AGAIN so that more dice are
    // thrown; raises `diceToRoll` by one per return. True when it took over the
    // step: tmrComputer then waits for the follow-up.
    bool ComputerRerollDiceIfPossible(int16_t& diceToRoll);
    // Rolls on or banks; with a number of dice outside 0 to 6 it does nothing.
    void ComputerRollOrScore(int diceToRoll, ComputerAttitude attitude);
    // Before banking: sets aside again the free 1s and 5s, and a free triple of 2s.
    void ReturnAllPointers();

    // Ends whatever a computer player had under way (a new game starts): its
    // three timers stop and the flags of its turn and of a pending follow-up clear.
    void StopPlaying();
    // The no-ties rule refused the computer's bank: the refused bank is told with
    // the board as it was, then the computer rolls on.
    void RollOnAfterRefusedBank();

private:
    void Act(ComputerAction action);
    void Roll();
    void Continue();
    void Score();
    void MoveDie(int die, int column);
    // Tick step 6: the roll-or-stop decision.
    void RollOrScoreStep();

    KestroGame& game_;
};

} // namespace kestro
