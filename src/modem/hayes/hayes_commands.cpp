/*
 * Splits a command line into HayesCommand records without carrying any of them out.
 * ParseCommandLine finds the "AT", then lets ReadCommand take one command after another from a
 * Reader, a cursor that moves only forward. Limits on numbers and registers are enforced here, so
 * the code that runs the commands can use them directly.
 */
#include "hayes_commands.h"

#include <cstring>

namespace kestro {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A cursor over the line. peek and take give '\0' at the end instead of failing, so the parser can
// look ahead without asking done first; at_ never passes the size, which keeps rest valid.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    void SkipBlanks()
    {
        while (at_ < text_.size() && text_[at_] == ' ') ++at_;
    }
    bool done() const { return at_ >= text_.size(); }
    char peek() const { return done() ? '\0' : text_[at_]; }
    char take() { return done() ? '\0' : text_[at_++]; }
    std::string_view rest() const { return text_.substr(at_); }
    void skipAll() { at_ = text_.size(); }
    // Digits, if any: -1 when there are none, -2 when there are more than 5.
    int Number()
    {
        int count = 0;
        int value = 0;
        while (IsDigit(peek())) {
            // Stopping at the sixth digit keeps value at 99999 or below, well inside an int.
            if (++count > 5) return -2;
            value = value * 10 + (take() - '0');
        }
        return count == 0 ? -1 : value;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// One command at the reader; false when it does not read.
bool ReadCommand(Reader& in, std::vector<HayesCommand>& out)
{
    HayesCommand command;
    char c = in.take();
    if (c == '+') {
        // Extended syntax: letters, digits and parameters up to the next ";".
        command.kind = HayesCommand::Kind::Extended;
        command.prefix = '+';
        while (!in.done() && in.peek() != ';') in.take();
        if (in.peek() == ';') in.take();
        out.push_back(command);
        return true;
    }
    // strchr also finds the terminating zero of its string, so the end of the line has to be ruled
    // out first.
    if (c != 0 && std::strchr("&\\%*$#-)", c) != nullptr) {
        command.prefix = c;
        in.SkipBlanks();
        c = in.take();
    }
    // A line that ends behind a prefix, such as "AT&", fails here, because '\0' is no letter.
    if (!IsLetter(c)) return false;
    command.letter = Upper(c);
    // A "$" command is named by all its letters ("$BA0").
    if (command.prefix == '$')
        while (IsLetter(in.peek())) in.take();
    // The prefix test keeps "&D2" out of here; only a plain D takes the rest of the line, so no
    // command can follow it.
    if (command.prefix == 0 && command.letter == 'D') {
        in.SkipBlanks();
        if (Upper(in.peek()) == 'T' || Upper(in.peek()) == 'P') in.take();
        command.kind = HayesCommand::Kind::Dial;
        command.dial = std::string(in.rest());
        in.skipAll();
        out.push_back(command);
        return true;
    }
    in.SkipBlanks();
    command.number = in.Number();
    if (command.number == -2) return false;
    in.SkipBlanks();
    if (command.prefix == 0 && command.letter == 'S') {
        // HayesModem::Run indexes its registers with this number unchecked, so the bound must hold
        // here.
        if (command.number >= kRegisterCount) return false;
        // "S?" reads register 0, and likewise "S0=" below writes 0. A bare "S7" stays Basic.
        if (command.number < 0) command.number = 0;
        if (in.peek() == '?') {
            in.take();
            command.kind = HayesCommand::Kind::ReadRegister;
        } else if (in.peek() == '=') {
            in.take();
            in.SkipBlanks();
            const int value = in.Number();
            if (value == -2 || value > 255) return false;
            command.kind = HayesCommand::Kind::WriteRegister;
            command.value = value < 0 ? 0 : value;
        }
        out.push_back(command);
        return true;
    }
    // Another command's parameter ("&E=1", "%B?"): accepted and not used.
    if (in.peek() == '?') {
        in.take();
    } else if (in.peek() == '=') {
        in.take();
        in.SkipBlanks();
        if (in.Number() == -2) return false;
    }
    out.push_back(command);
    return true;
}

} // namespace

CommandLine ParseCommandLine(std::string_view line)
{
    CommandLine result;
    std::size_t at = 0;
    for (;; ++at) {
        // In "+++ATH" the "AT" is found at index 3 and reading starts at "H". Running out of line
        // leaves the kind at NotCommand.
        if (at + 1 >= line.size()) return result;
        if (Upper(line[at]) == 'A' && Upper(line[at + 1]) == 'T') break;
    }
    Reader in(line.substr(at + 2));
    for (;;) {
        in.SkipBlanks();
        if (in.done()) break;
        if (!ReadCommand(in, result.commands)) {
            // One unreadable command discards the whole line: "ATE0S999" does not turn the echo
            // off either.
            result.commands.clear();
            result.kind = CommandLine::Kind::Error;
            return result;
        }
    }
    // "AT" alone arrives here with no commands and is still answered with OK.
    result.kind = CommandLine::Kind::Commands;
    return result;
}

} // namespace kestro
