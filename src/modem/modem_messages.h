#pragma once
// The game messages a frame carries: a body read once into its kind and its
// checked fields. The other copy is outside input: a field that does not read
// refuses the message with the KestroError to report (13 Type mismatch for a
// wrong character, 9 Subscript out of range for a number outside its range,
// 6 Overflow for a score past 16 bits).
#include "game/dice.h"
#include "game/errors.h"
#include "game/game_state.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestro {

enum class GameMessageKind {
    YouAreFirst,   // "YouAreFirst=" + A + R
    OpponentName,  // "OpponentName=" + name
    PlayerOrder,   // "PlayerOrder=" + n + one letter per seat
    ReadyToBegin,  // "ReadyToBegin"
    Score,         // "SCORE=" + total
    DieClick,      // "DIECLICK=" + die
    Roll,          // "ROLL=" + six faces + "T" or "F"
    // Going on with a game both copies kept after the line dropped:
    ResumeOffer,    // "RESUME=" + the caller's digest of its saved game
    ResumeReply,    // "RESUMEREPLY=" + "Y" or "N" + the answerer's digest, or "--------" without a save
    ResumeConfirm,  // "RESUMED=" + the digest both copies go on with
    ResumePlay,     // "RESUMEPLAY=" + the sender's play frames: see ResumePlayFields
    Unknown,        // matches no keyword: consumed without effect
};

struct YouAreFirstFields {
    std::string LocalGoesFirst;     // "Y" or "N"
    std::string RandomPlayerOrder;  // "Y" or "N"
};

// What a copy going on with a kept game says of its play frames: how many it
// acted on, their chain, and the frames it sent that it still keeps, numbers
// rising. On the wire: "RESUMEPLAY=" + frames + "," + chain, then for each sent
// frame "/" + number + "," + its chain before + "," + its body; chains are
// eight lower-case hex digits.
struct ResumePlayFields {
    int32_t frames = 0;
    uint32_t chain = 0;
    std::vector<SentPlayFrame> sent;
    bool operator==(const ResumePlayFields&) const = default;
};
// The most frames the words carry, and the largest frame number they name.
inline constexpr std::size_t kMostResumePlayFrames = kKeptSentPlayFrames;
inline constexpr int32_t kMostPlayFrames = 99999999;

struct RollFields {
    std::array<int16_t, kDiceCount> faces{};  // 1 .. 6 thrown, 0 not thrown
    char how = 0;                             // 'T' Continue, 'F' a roll, anything else: none
};

// One received game message. Only the fields of its kind are set, and none of
// them when the message is refused.
struct GameMessage {
    GameMessageKind kind = GameMessageKind::Unknown;
    // Why the fields did not read; the receiver reports it at the point where it
    // would have used them.
    std::optional<KestroError> refusal;

    YouAreFirstFields youAreFirst;
    // The sender's name, cut to its first 15 characters.
    std::string opponentName;
    // The seats in playing order, one letter each: "1" the calling machine's
    // human, "2" the answering machine's human, "C" a computer player. There are
    // 2 .. 8 seats, with exactly one "1" and one "2".
    std::string seats;
    // The banked total, 0 .. 32767.
    int16_t score = 0;
    // The die index, 0 .. 5.
    int die = 0;
    RollFields roll;
    // Of the resume messages: eight lower-case hex digits, or empty for a
    // reply that has no saved game; and whether the reply agrees.
    std::string digest;
    bool agrees = false;
    ResumePlayFields resumePlay;
};

// Reads a frame's body: the kind by its first characters, keywords tried in the
// table's order, then the fields of that kind.
GameMessage ReadGameMessage(const std::string& body);
// Only the kind, by the first characters.
GameMessageKind GameMessageKindOf(const std::string& body);

// The message bodies as sent.
std::string RollBody(const std::array<int16_t, kDiceCount>& faces, bool continued);
std::string DieClickBody(int die);
std::string ScoreBody(int total);
std::string ResumeOfferBody(const std::string& digest);
std::string ResumeReplyBody(bool agrees, const std::string& digest);
std::string ResumeConfirmBody(const std::string& digest);
std::string ResumePlayBody(const ResumePlayFields& play);

} // namespace kestro
