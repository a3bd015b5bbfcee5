#pragma once
// The running game as text: written after every action, read back to resume it.
//
// The text is one "Key=Value" line per field, always in the same order, between a
// format line with its version and a last line with a CRC-32 of everything before
// it. Reading is strict: a line out of place, a value out of its range, a board
// that breaks the rules of play or a checksum that does not match refuses the
// whole text, so a restored game is always one this program could have written.
#include "game_state.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestro {

// Version 2 adds the modem game's play frames; version 1 texts still read, with none.
inline constexpr int kSavedGameVersion = 2;
inline constexpr int kOldestSavedGameVersion = 1;
inline constexpr std::string_view kSavedGameFormatLine = "Kestro saved game";
// The largest text read at all; a real save is a few kilobytes.
inline constexpr std::size_t kMaxSavedGameBytes = 64 * 1024;

// Why a saved text was refused.
enum class SavedGameFault {
    None,
    Damaged,          // cut short, edited, not a saved game at all
    OtherVersion,     // written by a version of the format this program does not read
    ImpossibleBoard,  // well formed, but no game can reach that board
};

struct SavedGameReading {
    SavedGameFault fault = SavedGameFault::None;
    std::string detail;  // what was wrong, for the log and the tests
    bool ok() const { return fault == SavedGameFault::None; }
};

// The whole running game as text.
std::string EncodeSavedGame(const GameState& state);

// Checks a saved text and, when it is sound, writes the saved fields into `state`
// (players, turn, dice, what the board shows, the modem game's names and seats,
// and which of the game's timers run). The options, colors, messages and menus
// stay as they are. On a fault `state` is left untouched.
SavedGameReading RestoreSavedGame(const std::string& text, GameState& state);

// Only checks the text: the same answer RestoreSavedGame gives, changing nothing.
SavedGameReading CheckSavedGame(const std::string& text);

// CRC-32 (the common reflected polynomial 0xEDB88320) of a text.
uint32_t SavedGameChecksum(std::string_view text);

// What both copies of a modem game agree on, as eight lower-case hex digits:
// every player's name, kind and score in seat order, the player to move, the
// turn score, the final round and each die's face and place. Two copies whose
// saves give the same digest kept the same game.
std::string SharedGameDigest(const GameState& state);

// The start-up question for a saved game: every player's name and banked score,
// and whose turn it is.
std::string ResumeQuestion(const GameState& saved);

// What starting a local game does to a modem game kept with `opponent`.
std::string KeptModemGameNotice(const std::string& opponent);

// A few words for a fault, fit for a file name: "damaged", "other-version",
// "impossible-board".
std::string SavedGameFaultWord(SavedGameFault fault);

} // namespace kestro
