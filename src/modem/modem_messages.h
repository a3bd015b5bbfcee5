#pragma once
// The game messages a frame carries: recognising a body by its keyword and
// reading its fields. The other copy is outside input: a field that does not
// read raises KestroError (13 Type mismatch for a wrong character, 9 Subscript
// out of range for a number outside its range, 6 Overflow for a score past 16 bits).
#include "game/dice.h"

#include <array>
#include <cstdint>
#include <string>

namespace kestro {

enum class GameMessageKind {
    YouAreFirst,   // "YouAreFirst=" + A + R
    OpponentName,  // "OpponentName=" + name
    PlayerOrder,   // "PlayerOrder=" + n + one letter per seat
    ReadyToBegin,  // "ReadyToBegin"
    Score,         // "SCORE=" + total
    DieClick,      // "DIECLICK=" + die
    Roll,          // "ROLL=" + six faces + "T" or "F"
    Unknown,       // matches no keyword: consumed without effect
};

// The message a body holds, by its first characters, keywords tried in the table's order.
GameMessageKind RecogniseGameMessage(const std::string& body);

struct YouAreFirstMessage {
    std::string LocalGoesFirst;     // "Y" or "N"
    std::string RandomPlayerOrder;  // "Y" or "N"
};
YouAreFirstMessage ReadYouAreFirst(const std::string& body);

// The sender's name, cut to its first 15 characters.
std::string ReadOpponentName(const std::string& body);

// The seats in playing order, one letter each: "1" the calling machine's human,
// "2" the answering machine's human, "C" a computer player. There are 2 .. 8
// seats, with exactly one "1" and one "2".
std::string ReadPlayerOrder(const std::string& body);

// The banked total, 0 .. 32767.
int16_t ReadScore(const std::string& body);

// The die index, 0 .. 5.
int ReadDieClick(const std::string& body);

struct RollMessage {
    std::array<int16_t, kDiceCount> faces{};  // 1 .. 6 thrown, 0 not thrown
    char how = 0;                             // 'T' Continue, 'F' a roll, anything else: none
};
RollMessage ReadRoll(const std::string& body);

// The message bodies as sent.
std::string RollBody(const std::array<int16_t, kDiceCount>& faces, bool continued);
std::string DieClickBody(int die);
std::string ScoreBody(int total);

} // namespace kestro
