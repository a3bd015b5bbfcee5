#pragma once
// The wire format between two copies: game frames and chat frames, found in the
// received text whatever the letter case of their markers, and the bound on the
// text kept while waiting for a frame's end.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestro {

inline constexpr std::string_view kGameStartMarker = "zxzStartKestroxzx";
inline constexpr std::string_view kGameEndMarker = "zxzEndKestroxzx";
inline constexpr std::string_view kChatStartMarker = "zxzStartMessagexzx";
inline constexpr std::string_view kChatEndMarker = "zxzEndMessagexzx";
inline constexpr std::size_t kLongestMarker = 18;

// A chat line carries at most this many characters; longer text is cut.
inline constexpr std::size_t kMaxChatChars = 1000;
// The longest frame worth waiting for: a chat frame of kMaxChatChars characters of
// up to four bytes each, with its markers.
inline constexpr std::size_t kMaxFrameBytes = 4 * kMaxChatChars + 64;
// The received text that has made no complete frame yet never holds more than
// this after an append: only noise or a frame that never ends reaches it.
inline constexpr std::size_t kModemInBufferLimit = 2 * kMaxFrameBytes;
// Complete frames waiting for the poll, which takes one a tick. A copy playing
// the game sends a frame per move, the moves paced for the board to show them,
// so a backlog past this is a machine that floods the line.
inline constexpr std::size_t kMostFramesWaiting = 300;

enum class FrameKind { Game, Chat };

struct FoundFrame {
    FrameKind kind = FrameKind::Game;
    std::size_t bodyStart = 0;   // index of the body's first byte
    std::size_t bodyLength = 0;
    std::size_t end = 0;         // index just past the end marker: everything before goes
};

// The first complete frame in `buffer`: the frame whose end marker comes first,
// from the last start marker of its kind before that end. For frames written
// whole and in order this is the frame whose start comes first. An end marker
// with no start of its kind in front of it is noise and is passed over; nothing
// when no frame is complete yet.
std::optional<FoundFrame> FindFrame(std::string_view buffer);

// How far a search that found no complete frame got: text before `from` is
// passed over (it ends in noise), and no end marker begins between `from` and
// `endsFrom`. Valid while text is only appended to the buffer searched.
struct FrameScan {
    std::size_t from = 0;
    std::size_t endsFrom = 0;
    // The buffer lost `count` bytes from its front.
    void DroppedFront(std::size_t count)
    {
        from = from > count ? from - count : 0;
        endsFrom = endsFrom > count ? endsFrom - count : 0;
    }
};
// FindFrame that goes on where the last search of the same growing buffer left
// off and, finding nothing, notes where the next one may begin: the text already
// searched is not searched again.
std::optional<FoundFrame> FindFrame(std::string_view buffer, FrameScan& scan);

// Index of the first `marker` in `text` at or after `from`, letter case ignored;
// npos when there is none.
std::size_t FindMarker(std::string_view text, std::string_view marker, std::size_t from = 0);

// The text with every marker removed, letter case ignored, again and again
// until none is left (removing one may join the pieces of another).
std::string WithoutMarkers(std::string text);

// The frames as written to the line. The body loses any marker it holds, so no
// text (a typed chat line, a player's name) can close its frame early or forge
// another; a chat text is one line, cut to kMaxChatChars characters.
std::string GameFrame(const std::string& text);
std::string ChatFrame(const std::string& text);
// The chat text a ChatFrame carries (line breaks made blanks, markers removed,
// cut); empty: nothing is sent.
std::string ChatText(const std::string& text);

// Keeps `buffer` within kModemInBufferLimit: when it has grown past the limit,
// keeps only what may still become a frame (a frame begun within the last
// kMaxFrameBytes bytes, else the tail that may begin a marker) and drops the
// rest. Returns the number of bytes dropped from the front.
std::size_t BoundModemInBuffer(std::string& buffer);

} // namespace kestro
