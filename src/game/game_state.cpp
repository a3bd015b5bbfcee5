/*
 * Answers which seats this machine plays and adjusts the per-face counts of a roll.
 */
#include "game_state.h"

namespace kestro {

bool PlayedHere(const GameState& state, int seat)
{
    if (seat < 0 || seat >= int(state.Players.size())) return false;
    if (!state.ModemGame) return true;
    if (seat >= int(state.ModemSeats.size())) return false;
    const char letter = state.ModemSeats[seat];
    // With ModemSeats "1C2" the calling machine plays seats 0 and 1, the answering one seat 2.
    return letter == (state.IsCaller ? '1' : '2') || (letter == 'C' && state.IsCaller);
}

bool IsLocalHuman(const GameState& state, int seat)
{
    // PlayedHere comes first because it rejects a seat outside Players before the index.
    return PlayedHere(state, seat) && state.Players[seat].Kind == kHuman;
}

void IncrementNumberCount(GameState& state, int face)
{
    if (face >= 1 && face <= 6) ++state.FaceCount[face - 1];
}

void DecrementNumberCount(GameState& state, int face)
{
    if (face >= 1 && face <= 6) --state.FaceCount[face - 1];
}

} // namespace kestro
