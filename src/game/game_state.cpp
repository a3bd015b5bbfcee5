#include "game_state.h"

namespace kestro {

void IncrementNumberCount(GameState& state, int face)
{
    if (face >= 1 && face <= 6) ++state.FaceCount[face - 1];
}

void DecrementNumberCount(GameState& state, int face)
{
    if (face >= 1 && face <= 6) --state.FaceCount[face - 1];
}

} // namespace kestro
