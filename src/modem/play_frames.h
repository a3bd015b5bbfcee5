#pragma once
// The record a copy keeps of a modem game's play frames: each frame sent or
// received while the game is seated is counted and chained into a checksum over
// the bodies in order, and the last frames sent are kept with the game. After a
// dropped line the two copies compare the records: the copy behind takes the
// frames it never acted on from the other and replays them.
#include "game/game_state.h"
#include "modem_messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestro {

// True for the frames of play: a roll, a die moved, a bank.
bool IsPlayFrame(GameMessageKind kind);
// The chain after one more frame with this body.
uint32_t NextPlayChain(uint32_t chain, std::string_view body);
// A play frame this copy sent, or acted on from the other copy.
void RecordSentPlayFrame(GameState& state, const std::string& body);
void RecordReceivedPlayFrame(GameState& state, const std::string& body);
// A new game: no frame yet.
void ForgetPlayFrames(GameState& state);

// What a kept game says of its frames in the handshake: their number, the
// chain and the frames this copy sent that it still keeps.
ResumePlayFields PlayWordsOf(const GameState& kept);
// The frames the other copy lacks of this kept game, when it acted on fewer
// frames than this copy and its chain shows that those it acted on are the first
// of this copy's: this copy's number and chain, and its frames after the other's
// last. Nothing when the other copy is not behind, acted on no frame at all, or
// is not on this game.
std::optional<ResumePlayFields> FramesTheOtherLacks(const GameState& kept, const ResumePlayFields& theirs);
// The other copy's frames after this kept game's last, in order, when the other
// copy is ahead on the same game: every frame this copy lacks is there and each
// chains on from this copy's chain to the other's. Nothing otherwise.
std::optional<std::vector<std::string>> FramesThisCopyLacks(const GameState& kept, const ResumePlayFields& theirs);

} // namespace kestro
