#pragma once
// The cost of the modem poll and of the receive events that fill the link's
// buffer, with 1 KB and with 1 MB arrived on the port: text without a frame, and
// well-formed frames back to back. Engine only, on a scripted port.
namespace kestro::tools {

struct PollCostOptions {
    int smallRounds = 200;  // rounds with 1 KB arrived
    int largeRounds = 20;   // rounds with 1 MB arrived
};

// Measures and prints the figures.
void RunPollCost(const PollCostOptions& options);

} // namespace kestro::tools
