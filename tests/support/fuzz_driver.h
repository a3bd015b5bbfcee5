#pragma once
// What the fuzz programs share: the libFuzzer entry point that hands each input
// to RunInput, and, for the replaying program, writing the seeds out as a corpus
// for a libFuzzer run and reading how many random inputs to make.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace kestro::test {

// "--write-corpus DIR": writes each seed to DIR/seedN; true when asked to.
inline bool WriteCorpusIfAsked(int argc, char** argv, const std::vector<std::string>& corpus)
{
    if (argc != 3 || std::string(argv[1]) != "--write-corpus") return false;
    for (std::size_t i = 0; i < corpus.size(); ++i)
        std::ofstream(std::string(argv[2]) + "/seed" + std::to_string(i), std::ios::binary) << corpus[i];
    return true;
}

// The number of random inputs: the first argument, or `fallback`.
inline long RandomInputCount(int argc, char** argv, long fallback)
{
    return argc > 1 ? std::atol(argv[1]) : fallback;
}

} // namespace kestro::test

// The libFuzzer entry point; RunInput(input, seed) is the program's own.
#define KESTRO_FUZZ_ENTRY_POINT                                                      \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)    \
    {                                                                                \
        const std::string input(reinterpret_cast<const char*>(data), size);         \
        RunInput(input, std::hash<std::string>{}(input));                            \
        return 0;                                                                    \
    }
