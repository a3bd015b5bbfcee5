#pragma once
// The rules the board must keep after every action; used by tests and the simulator.
#include "game_state.h"

#include <string>

namespace kestro {

// Empty when the board is sound; otherwise what is wrong with it.
std::string CheckBoardInvariants(const GameState& state);

// Empty when the face counters add up to the dice thrown in the last roll.
std::string CheckFaceCounts(const GameState& state);

} // namespace kestro
