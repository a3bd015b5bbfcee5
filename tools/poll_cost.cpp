/*
 * Measures what it costs the engine's modem link to take in arriving data and to poll it, with a
 * scripted port in place of a real connection. Measure sets up a game of its own for each case and
 * times deliveries and polls over several rounds. RunPollCost feeds it plain text and whole frames
 * in three sizes and prints medians, then the ratio of the largest case to the smallest.
 */
#include "poll_cost.h"

#include "game/kestro_game.h"
#include "modem/modem_frames.h"
#include "modem/modem_port.h"
#include "modem/scripted_modem_port.h"
#include "settings/memory_settings_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace kestro::tools {

namespace {

using Clock = std::chrono::steady_clock;

double NsSince(Clock::time_point start)
{
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
}

// Takes its own copy, because sorting must not disturb the caller's order. An even count averages
// the middle two, so 10, 20, 30, 40 give 25.
double Median(std::vector<double> values)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// A host that shows nothing: the poll's own work is what is measured.
class QuietHost : public Host {
public:
    MessageAnswer ShowMessage(const std::string&, const std::string&, MessageButtons, MessageIcon) override
    {
        return MessageAnswer::Ok;
    }
    std::string InputBox(const std::string&, const std::string&, const std::string&) override { return {}; }
    void RunPlayersDialog(PlayersForm&) override {}
    void SetBusyPointer(bool) override {}
    void EndProgram() override {}
};

// Letters and digits that never spell a marker (no 'z').
std::string Garbage(std::size_t size)
{
    std::string text(size, ' ');
    // A fixed start value makes the text the same in each run, so runs can be compared.
    uint32_t state = 12345;
    for (char& c : text) {
        state = state * 1664525u + 1013904223u;
        // The index comes from the upper 16 bits, as the low bits of such a generator repeat
        // quickly. The 35 matches the 25 letters and 10 digits of the string and must follow any
        // change to it.
        c = "abcdefghijklmnopqrstuvwxy0123456789"[(state >> 16) % 35];
    }
    return text;
}

// Game frames that the poll takes and passes over (no message it knows).
std::string Frames(std::size_t size)
{
    // Only whole frames are added, so the text may fall short of the size asked for: frames of 20
    // bytes would fill 1020 of 1024.
    const std::string frame = GameFrame("NOTE=1");
    std::string text;
    while (text.size() + frame.size() <= size) text += frame;
    return text;
}

struct CaseFigures {
    double receiveNs = 0;        // median time to deliver the whole amount
    double receiveEventNs = 0;   // that per receive event
    double firstPollNs = 0;      // median first poll after the arrival
    double pollNs = 0;           // median single poll after that
    std::size_t buffered = 0;    // ModemInBuffer's size when polled
};

CaseFigures Measure(const std::string& data, int rounds)
{
    QuietHost host;
    MemorySettingsStore settings;
    StdRandomSource random;
    KestroGame game(host, settings, random);
    ScriptedModemPort port;
    ModemLink& link = game.modem();
    port.Open();
    link.SetPort(&port);
    link.CommEventsEnabled = true;

    constexpr int kPollsPerRound = 20;
    std::vector<double> receive, firstPolls, polls;
    CaseFigures f;
    for (int round = 0; round < rounds; ++round) {
        // Each round starts with an empty buffer, so nothing left from the round before adds to
        // its times.
        link.ClearModemInBuffer();
        const auto start = Clock::now();
        port.SendFromFarEnd(data);
        receive.push_back(NsSince(start));
        // Read before the polls, which may take data out of the buffer.
        f.buffered = link.ModemInBuffer().size();
        // The first poll of a round is kept apart from the other 19, so 10 rounds give 10 first
        // polls and 190 later ones.
        for (int i = 0; i < kPollsPerRound; ++i) {
            const auto pollStart = Clock::now();
            link.PollModem();
            (i == 0 ? firstPolls : polls).push_back(NsSince(pollStart));
        }
    }
    // The port is declared after the game and so destroyed before it; the link must let go of it
    // first.
    link.SetPort(nullptr);
    f.receiveNs = Median(receive);
    // Rounds up to whole reads: with reads of 512 bytes, 1025 bytes would make 3 events.
    const double events = double((data.size() + kPortInputChunk - 1) / kPortInputChunk);
    f.receiveEventNs = f.receiveNs / events;
    f.firstPollNs = Median(firstPolls);
    f.pollNs = Median(polls);
    return f;
}

} // namespace

void RunPollCost(const PollCostOptions& options)
{
    constexpr std::size_t kSmall = 1024, kLarge = 1024 * 1024;
    std::printf("\nModem poll and receive cost (scripted port, %zu-byte reads; link buffer bound %zu bytes)\n",
                kPortInputChunk, kModemInBufferLimit);
    std::printf("%-8s %-7s %9s %11s %10s %11s %11s\n", "arrived", "content", "buffered", "receive ms", "ns/event",
                "first poll", "ns/poll");
    for (const char* content : {"garbage", "frames"}) {
        const bool frames = std::string(content) == "frames";
        const CaseFigures small = Measure(frames ? Frames(kSmall) : Garbage(kSmall), options.smallRounds);
        // This case follows kModemInBufferLimit, but its "8 KB" label below is fixed text and has
        // to be changed by hand with the limit.
        const CaseFigures bound =
            Measure(frames ? Frames(kModemInBufferLimit) : Garbage(kModemInBufferLimit), options.smallRounds);
        const CaseFigures large = Measure(frames ? Frames(kLarge) : Garbage(kLarge), options.largeRounds);
        for (const auto& [name, f] : {std::pair{"1 KB", small}, std::pair{"8 KB", bound}, std::pair{"1 MB", large}})
            std::printf("%-8s %-7s %9zu %11.3f %10.1f %11.1f %11.1f\n", name, content, f.buffered, f.receiveNs / 1e6,
                        f.receiveEventNs, f.firstPollNs, f.pollNs);
        // The ratios compare the cost per event and per poll, not the totals. About 1 means the
        // cost does not grow with the amount that arrived; 300 ns against 100 prints 3.00.
        std::printf("%-8s %-7s %9s %11s %10.2f %11.2f %11.2f\n", "1MB/1KB", content, "", "",
                    large.receiveEventNs / small.receiveEventNs, large.firstPollNs / small.firstPollNs,
                    large.pollNs / small.pollNs);
    }
    std::printf("(8 KB: as much as ModemInBuffer keeps. First poll: the first after the arrival, which\n"
                " searches what arrived; ns/poll: the polls after it. Medians.)\n");
}

} // namespace kestro::tools
