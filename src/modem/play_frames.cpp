/*
 * Keeps the running count and checksum chain of play frames in the game state, and works out from
 * two such records which frames one copy is missing. Sent and received frames advance the record
 * by the same step, so two copies agree only if they recorded the same bodies in the same order. A
 * missing run is given out only when its numbers have no gap and its chain leads from the value of
 * the copy behind to that of the copy ahead.
 */
#include "play_frames.h"

#include "game/saved_game.h"

#include <algorithm>

namespace kestro {

bool IsPlayFrame(GameMessageKind kind)
{
    return kind == GameMessageKind::Roll || kind == GameMessageKind::DieClick || kind == GameMessageKind::Score;
}

uint32_t NextPlayChain(uint32_t chain, std::string_view body)
{
    // The slash keeps number and body apart: chain 12 with body "3x" and chain 1 with body "23x"
    // would otherwise both give "123x".
    std::string text = std::to_string(chain);
    text += '/';
    text.append(body);
    return SavedGameChecksum(text);
}

void RecordSentPlayFrame(GameState& state, const std::string& body)
{
    auto& sent = state.SentPlayFrames;
    // Drops the oldest frames until one place is free, so the list holds exactly the limit after
    // the push.
    if (sent.size() >= kKeptSentPlayFrames) sent.erase(sent.begin(), sent.end() - (kKeptSentPlayFrames - 1));
    // Must come before the record advances: the first frame of a game is stored as number 1 with
    // chain 0 before it.
    sent.push_back({state.PlayFrames + 1, state.PlayChain, body});
    RecordReceivedPlayFrame(state, body);
}

void RecordReceivedPlayFrame(GameState& state, const std::string& body)
{
    ++state.PlayFrames;
    state.PlayChain = NextPlayChain(state.PlayChain, body);
}

void ForgetPlayFrames(GameState& state)
{
    state.PlayFrames = 0;
    state.PlayChain = 0;
    state.SentPlayFrames.clear();
}

ResumePlayFields PlayWordsOf(const GameState& kept)
{
    return {kept.PlayFrames, kept.PlayChain, kept.SentPlayFrames};
}

namespace {

// The frames numbered first .. last of `frames`, every one of them, in order.
std::optional<std::vector<SentPlayFrame>> FramesNumbered(const std::vector<SentPlayFrame>& frames, int32_t first,
                                                         int32_t last)
{
    const auto from = std::find_if(frames.begin(), frames.end(),
                                   [first](const SentPlayFrame& frame) { return frame.Number == first; });
    // Frames 4 to 6 need three elements from the one found; testing this first keeps the copy
    // below within the list.
    if (from == frames.end() || frames.end() - from < last - first + 1) return std::nullopt;
    std::vector<SentPlayFrame> run(from, from + (last - first + 1));
    for (std::size_t i = 0; i < run.size(); ++i)
        if (run[i].Number != first + int32_t(i)) return std::nullopt;
    return run;
}

// Each frame chains on from `chain`, and the last one ends at `end`.
bool ChainsOn(const std::vector<SentPlayFrame>& run, uint32_t chain, uint32_t end)
{
    for (const SentPlayFrame& frame : run) {
        if (frame.ChainBefore != chain) return false;
        chain = NextPlayChain(chain, frame.Body);
    }
    return chain == end;
}

} // namespace

std::optional<ResumePlayFields> FramesTheOtherLacks(const GameState& kept, const ResumePlayFields& theirs)
{
    // A copy that claims to have acted on no frame shows nothing that only the
    // other player's machine knows: anyone could say so, and is sent nothing.
    if (theirs.frames < 1 || theirs.frames >= kept.PlayFrames) return std::nullopt;
    // With 3 frames there and 5 here, frames 4 and 5 must both be among those this copy sent, and
    // frame 4 must start from the other's chain.
    std::optional<std::vector<SentPlayFrame>> run = FramesNumbered(kept.SentPlayFrames, theirs.frames + 1, kept.PlayFrames);
    if (!run || !ChainsOn(*run, theirs.chain, kept.PlayChain)) return std::nullopt;
    return ResumePlayFields{kept.PlayFrames, kept.PlayChain, std::move(*run)};
}

std::optional<std::vector<std::string>> FramesThisCopyLacks(const GameState& kept, const ResumePlayFields& theirs)
{
    // Equal counts also end here, as there is nothing to replay.
    if (theirs.frames <= kept.PlayFrames) return std::nullopt;
    std::optional<std::vector<SentPlayFrame>> run = FramesNumbered(theirs.sent, kept.PlayFrames + 1, theirs.frames);
    if (!run || !ChainsOn(*run, kept.PlayChain, theirs.chain)) return std::nullopt;
    std::vector<std::string> bodies;
    for (SentPlayFrame& frame : *run) bodies.push_back(std::move(frame.Body));
    return bodies;
}

} // namespace kestro
