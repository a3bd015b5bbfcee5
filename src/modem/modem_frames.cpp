/*
 * Finds game and chat frames in received text, builds the frames to send and keeps the receive
 * buffer bounded. A search looks for an end marker first and then back to the nearest matching
 * start, so stray text and broken-off frames in front are passed over. Texts to be sent lose any
 * markers inside them, so a body cannot end its own frame early.
 */
#include "modem_frames.h"

#include "game/text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kestro {

namespace {

// Folds ASCII letters only, whatever the locale; other bytes must match exactly.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool MarkerAt(std::string_view text, std::size_t at, std::string_view marker)
{
    if (at + marker.size() > text.size()) return false;
    for (std::size_t i = 0; i < marker.size(); ++i)
        if (Lower(text[at + i]) != Lower(marker[i])) return false;
    return true;
}

// The last `marker` that starts at or after `from` and ends at or before `limit`.
std::size_t FindLastMarker(std::string_view text, std::string_view marker, std::size_t from,
                           std::size_t limit)
{
    if (limit < marker.size() || limit - marker.size() < from) return std::string_view::npos;
    // The index starts one too high and steps down inside the test, so it never wraps below 0,
    // even when `from` is 0. With a limit of 10 and a marker of 3 bytes, the first place tried is
    // 7.
    for (std::size_t at = limit - marker.size() + 1; at-- > from;)
        if (MarkerAt(text, at, marker)) return at;
    return std::string_view::npos;
}

constexpr std::array<std::string_view, 4> kMarkers = {kGameStartMarker, kGameEndMarker, kChatStartMarker,
                                                      kChatEndMarker};

} // namespace

std::size_t FindMarker(std::string_view text, std::string_view marker, std::size_t from)
{
    if (marker.empty() || text.size() < marker.size()) return std::string_view::npos;
    for (std::size_t at = from; at + marker.size() <= text.size(); ++at)
        if (MarkerAt(text, at, marker)) return at;
    return std::string_view::npos;
}

namespace {

// The first end marker of either kind at or after `from`, in one pass; npos when none.
std::size_t FindFirstEnd(std::string_view text, std::size_t from, bool& game)
{
    // Both end markers begin with the same character, so one comparison rules out most places for
    // both.
    const char first = Lower(kGameEndMarker.front());
    static_assert(kGameEndMarker.front() == kChatEndMarker.front());
    const std::size_t shortest = std::min(kGameEndMarker.size(), kChatEndMarker.size());
    for (std::size_t at = from; at + shortest <= text.size(); ++at) {
        if (Lower(text[at]) != first) continue;
        if (MarkerAt(text, at, kGameEndMarker)) {
            game = true;
            return at;
        }
        if (MarkerAt(text, at, kChatEndMarker)) {
            game = false;
            return at;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::optional<FoundFrame> FindFrame(std::string_view buffer)
{
    FrameScan scan;
    return FindFrame(buffer, scan);
}

std::optional<FoundFrame> FindFrame(std::string_view buffer, FrameScan& scan)
{
    constexpr auto npos = std::string_view::npos;
    std::size_t from = std::min(scan.from, buffer.size());
    // Starts are looked for from `from` and ends from `endsFrom`, which is never the earlier; text
    // already searched for an end is not searched again.
    std::size_t endsFrom = std::max(from, std::min(scan.endsFrom, buffer.size()));
    for (;;) {
        bool game = false;
        const std::size_t end = FindFirstEnd(buffer, endsFrom, game);
        if (end == npos) {
            // An end marker may begin in the last bytes, still to be completed.
            const std::size_t longest = std::max(kGameEndMarker.size(), kChatEndMarker.size());
            // `from` stays put, so a start marker already received is still found when its end
            // arrives. If the longest end marker had 10 bytes and the buffer 100, the next search
            // would begin at 91, since a marker at 90 would already be complete.
            scan.from = from;
            scan.endsFrom = std::max(from, buffer.size() >= longest ? buffer.size() - longest + 1 : 0);
            return std::nullopt;
        }
        const std::string_view startMarker = game ? kGameStartMarker : kChatStartMarker;
        const std::string_view endMarker = game ? kGameEndMarker : kChatEndMarker;
        const std::size_t start = FindLastMarker(buffer, startMarker, from, end);
        if (start != npos) {
            // `scan` is left unchanged when a frame is found; the caller gets past the frame by
            // its `end`.
            FoundFrame frame;
            frame.kind = game ? FrameKind::Game : FrameKind::Chat;
            frame.bodyStart = start + startMarker.size();
            frame.bodyLength = end - frame.bodyStart;
            frame.end = end + endMarker.size();
            return frame;
        }
        from = endsFrom = end + endMarker.size();  // an end with no start in front: noise
    }
}

std::string WithoutMarkers(std::string text)
{
    // Removing one marker can join the text around it into another, as taking "<x>" out of
    // "<<x>x>" leaves "<x>", so passes repeat until one removes nothing. Each removal shortens the
    // text, so the loop ends.
    for (bool removed = true; removed;) {
        removed = false;
        for (std::string_view marker : kMarkers) {
            const std::size_t at = FindMarker(text, marker);
            if (at != std::string_view::npos) {
                text.erase(at, marker.size());
                removed = true;
            }
        }
    }
    return text;
}

std::string ChatText(const std::string& text)
{
    // A chat line is one line: its line breaks go as blanks, so that nothing in
    // it reads as a line of the modem's own on the way.
    std::string line = text;
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    // Cutting a text without markers cannot make one.
    return LeftChars(WithoutMarkers(std::move(line)), kMaxChatChars);
}

// Unlike chat, a game text keeps its line breaks and is not cut to a length.
std::string GameFrame(const std::string& text)
{
    return std::string(kGameStartMarker) + WithoutMarkers(text) + std::string(kGameEndMarker);
}

std::string ChatFrame(const std::string& text)
{
    return std::string(kChatStartMarker) + ChatText(text) + std::string(kChatEndMarker);
}

std::size_t BoundModemInBuffer(std::string& buffer)
{
    if (buffer.size() <= kModemInBufferLimit) return 0;
    // The last bytes, one fewer than the longest marker, are kept at the least, because they may
    // be the beginning of a marker still arriving.
    std::size_t keepFrom = buffer.size() - (kLongestMarker - 1);
    // A start marker further back than the longest frame is given up. The subtraction relies on
    // the buffer limit being no smaller than kMaxFrameBytes.
    const std::size_t recent = buffer.size() - kMaxFrameBytes;
    // The latest start of each kind is looked for and the earlier of the two is kept, so an
    // unfinished frame of either kind survives the cut.
    for (std::string_view marker : {kGameStartMarker, kChatStartMarker}) {
        const std::size_t start = FindLastMarker(buffer, marker, recent, buffer.size());
        if (start != std::string_view::npos && start < keepFrom) keepFrom = start;
    }
    buffer.erase(0, keepFrom);
    // The number of bytes cut from the front, by which every offset into the buffer has shifted.
    return keepFrom;
}

} // namespace kestro
