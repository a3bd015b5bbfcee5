#pragma once
// The text of the settings file: "[Section]" lines and "Key=value" lines, read and
// written as plain text. What follows "=" is the value, as typed: no commas make a
// list, no ";" starts a comment inside a line, and no "@" form is ever decoded.
// Blanks around a value are not part of it; a value that needs them, or a line
// break, is written in double quotes, and a value wholly in double quotes is read
// without them (inside them \\ \" \n \r \t and \xHH stand for their characters).
//
// A file without the first line kFormatLine was written by an earlier version of
// the game, whose escapes (\\ for a backslash, "@@" for a leading "@" and so on)
// are then undone, so its values read back as they were stored.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestro::ini {

// The first line of every file this version writes.
inline constexpr std::string_view kFormatLine =
    "; Kestro settings. A value is the text after \"=\"; double quotes keep outer blanks.";

// Section and key names longer than this are no names of ours; such lines are skipped.
inline constexpr std::size_t kMaxNameLength = 200;

struct Entry {
    std::string section;  // "" for a key above every section line
    std::string key;
    std::string value;
};

// The entries of a file's text, in file order (a repeated key appears again).
// Lines that are neither a section, a key nor a comment are skipped; any bytes are
// accepted, and no value is longer than its line.
std::vector<Entry> ParseIniText(std::string_view text);

// The text of a file holding `entries`, kFormatLine first, each section once,
// in the order of first appearance.
std::string FormatIniText(const std::vector<Entry>& entries);

// What is written after "=" for a value; ReadIniValue(WrittenIniValue(v)) == v.
std::string WrittenIniValue(std::string_view value);
// The value of the text after "=" of a line; `earlierVersion` undoes the escapes
// of files written before kFormatLine.
std::string ReadIniValue(std::string_view written, bool earlierVersion = false);

} // namespace kestro::ini
