/*
 * Cuts what the modem sent back into ended lines, puts each in capitals and compares it with the
 * known result words. Both public functions run the same line walker with their own callback,
 * which stops it at the first final result, so they agree on where the attempt ended. No state is
 * kept: each call starts again at the beginning of the text.
 */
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

// The result code of each ended line of `received`, in capitals, in order, up
// to the first final one; `take` answers true to stop there.
template <class Take> void ForEachResultLine(std::string_view received, Take take)
{
    constexpr std::size_t kLongestLine = 16;  // longer lines are no result code
    std::size_t start = 0;
    for (std::size_t i = 0; i < received.size(); ++i) {
        if (received[i] != '\r' && received[i] != '\n') continue;
        // For "BUSY\r\n" the carriage return ends the word and the line feed ends an empty line,
        // which is skipped.
        const std::string_view line = received.substr(start, i - start);
        start = i + 1;
        if (line.empty() || line.size() > kLongestLine) continue;
        std::string word = UpperTrimmed(line);
        if (word == "NO DIAL TONE") word = "NO DIALTONE";
        if (take(word)) return;
    }
}

bool IsFinalResult(const std::string& word)
{
    static const std::array<std::string_view, 5> kResults = {"BUSY", "NO CARRIER", "NO ANSWER", "NO DIALTONE",
                                                             "ERROR"};
    for (std::string_view result : kResults)
        if (word == result) return true;
    return false;
}

} // namespace

std::optional<std::string> FinalResultCode(std::string_view received)
{
    std::optional<std::string> found;
    ForEachResultLine(received, [&](const std::string& word) {
        if (IsFinalResult(word)) found = word;
        return found.has_value();
    });
    return found;
}

bool AnsweredBeforeFinalResult(std::string_view received)
{
    bool answered = false, ended = false;
    ForEachResultLine(received, [&](const std::string& word) {
        // Overwritten on each line, but the walk stops once it is true, so it stays true after a
        // final result.
        ended = IsFinalResult(word);
        // "CONNECT" and "CONNECT 9600" count, "CONNECTED" does not; testing the size first keeps
        // word[7] within the text.
        if (word.rfind("CONNECT", 0) == 0 && (word.size() == 7 || word[7] == ' ')) answered = true;
        return ended;
    });
    return answered && ended;
}

} // namespace kestro
