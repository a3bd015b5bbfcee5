#pragma once
// The sentences the Modem Messages window shows about a frame of the other
// machine that this board refused or that did not fit it: each names what was
// sent (its body, made printable and cut short) and what this board did.
#include "game/dice.h"

#include <array>
#include <cstdint>
#include <string>

namespace kestro {

struct GameState;

// The body of a received frame as a notice quotes it: control characters and
// broken UTF-8 made harmless, at most 40 characters.
std::string QuotedFrame(const std::string& body);

// Follows the error's description: the frame's fields did not read.
std::string UnreadFrameText(const std::string& body);
// A move that arrived before the game it would belong to was seated.
std::string UnseatedFrameText(const std::string& body);
// Why a call ended during modem play.
enum class LineDrop {
    CarrierLost,     // the modem lost the carrier (the other side hung up, the line failed)
    Flooded,         // the other machine sent far more than the game takes: this side hung up
    StoppedReading,  // the other machine took nothing more while moves waited: this side hung up
};
// The disconnection box when the line dropped and the game is kept.
std::string LineDroppedGameKeptText(const std::string& opponent, LineDrop why = LineDrop::CarrierLost);
// Why this side hung up, as the disconnection box's first sentence; "" for a
// carrier lost.
std::string LineDropReasonText(const std::string& opponent, LineDrop why);
// A word of the resume handshake that arrived while a game is under way.
std::string ResumeDuringPlayText(const std::string& body);
// A kept game caught up on resuming: `moves` play frames of the other machine's
// had not arrived before the line dropped and were replayed on this board.
std::string CaughtUpMovesText(const std::string& opponent, int moves);
// A move that arrived on the turn of `player`, which this machine plays.
std::string FrameOnLocalTurnText(const std::string& body, const std::string& player);
// A die move the rules of this board refuse.
std::string UnmovableDieText(const std::string& body);
// A roll that threw other dice than the free dice of this board: what differs,
// or "" when the two agree (a face for every free die and for no other).
std::string ThrownDiceDifferText(const std::array<int16_t, kDiceCount>& sent,
                                 const std::array<bool, kDiceCount>& free);

// The face die `die` shows on this board, or 1 when it shows none.
int16_t ShownFace(const GameState& state, int die);

} // namespace kestro
