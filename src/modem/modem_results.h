#pragma once
// The modem's final result codes to a dial or answer command, found among what
// it sent back: each on a line of its own, in words (the initialization strings
// keep the modem verbose).
#include <optional>
#include <string>
#include <string_view>

namespace kestro {

// The first line of `received` that is a final result ending a call attempt:
// "BUSY", "NO CARRIER", "NO ANSWER", "NO DIALTONE" ("NO DIAL TONE" too) or
// "ERROR", in any letter case and with blanks around it; given in capitals
// ("NO DIALTONE" for both spellings). Nothing when there is none. A line not yet
// ended by a carriage return or line feed does not count.
std::optional<std::string> FinalResultCode(std::string_view received);
// Whether a "CONNECT" result (with or without its speed) comes on a line before
// that final result: the call was answered before it ended.
bool AnsweredBeforeFinalResult(std::string_view received);

} // namespace kestro
