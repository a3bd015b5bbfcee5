#pragma once
// Reads one command line of the built-in modem into its commands. A line holds
// "AT" (either case, anything in front of it ignored) and then commands one after
// another, blanks allowed between them: a letter with an optional number ("E0",
// "X4"), a letter behind one of "&\%*#-)" ("&C1", "\N3", "*E1"),
// letters behind "$" ("$BA0"), "Sn=v" (write
// register n), "Sn?" (read it), "D" with the rest of the line as the dial string
// (a leading T or P is the dial method), and extended commands "+..." up to the
// next ";" or the end.
#include <string>
#include <string_view>
#include <vector>

namespace kestro {

struct HayesCommand {
    enum class Kind { Basic, ReadRegister, WriteRegister, Dial, Extended };
    Kind kind = Kind::Basic;
    char prefix = 0;   // '&', '\\', '%', ... or 0
    char letter = 0;   // in capitals
    int number = -1;   // -1 when no number follows; the register's number for S
    int value = 0;     // the value written to a register
    std::string dial;  // D: the dial string, behind the T or P
};

struct CommandLine {
    enum class Kind { NotCommand, Error, Commands };
    Kind kind = Kind::NotCommand;
    std::vector<HayesCommand> commands;
};

// Registers S0 .. S255 hold 0 .. 255; a number of a command has at most 5 digits.
inline constexpr int kRegisterCount = 256;

// The line without its ending carriage return. No "AT": NotCommand (ignored, as
// a modem ignores it); a command that does not read: Error.
CommandLine ParseCommandLine(std::string_view line);

} // namespace kestro
