#pragma once
// The rules the board must keep after every action; used by tests and the simulator.
#include "game_state.h"

#include <string>

namespace kestro {

// Empty when the board is sound; otherwise what is wrong with it.
std::string CheckBoardInvariants(const GameState& state);

// Empty when the face counters add up to the dice thrown in the last roll.
std::string CheckFaceCounts(const GameState& state);

// The same rules answered yes or no, cheaply enough to run after every action:
// true exactly when the Check function above answers empty.
bool BoardIsSound(const GameState& state);
bool FaceCountsAreSound(const GameState& state);

// The rule by rule walk the Check functions run on a board the quick answer
// found broken, naming the first broken rule; empty on a sound board.
std::string FindBoardFault(const GameState& state);
std::string FindFaceCountFault(const GameState& state);

} // namespace kestro
