#include "modem_results.h"

#include <array>

namespace kestro {

namespace {

std::string UpperTrimmed(std::string_view line)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    std::string upper(line);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return upper;
}

} // namespace

std::optional<std::string> FinalResultCode(std::string_view received)
{
    static const std::array<std::string_view, 5> kResults = {"BUSY", "NO CARRIER", "NO ANSWER", "NO DIALTONE",
                                                             "ERROR"};
    constexpr std::size_t kLongestLine = 16;  // longer lines are no result code
    std::size_t start = 0;
    for (std::size_t i = 0; i < received.size(); ++i) {
        if (received[i] != '\r' && received[i] != '\n') continue;
        const std::string_view line = received.substr(start, i - start);
        start = i + 1;
        if (line.empty() || line.size() > kLongestLine) continue;
        std::string word = UpperTrimmed(line);
        if (word == "NO DIAL TONE") word = "NO DIALTONE";
        for (std::string_view result : kResults)
            if (word == result) return word;
    }
    return std::nullopt;
}

} // namespace kestro
