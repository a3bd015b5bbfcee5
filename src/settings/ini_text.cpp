/*
 * Reads and writes settings as INI text in two dialects. ParseIniText takes the dialect from the
 * first line and hands each value to ReadIniValue, which undoes either this version's quoting or
 * the looser escapes of earlier ones. FormatIniText writes the format line first, so its own
 * output is read back by the current rules, and WrittenIniValue quotes just the values that would
 * not survive as plain text. Lines that cannot be understood are skipped without an error.
 */
#include "ini_text.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace kestro::ini {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void AppendUtf8(std::string& out, uint32_t code)
{
    // Surrogates and numbers above 0x10FFFF have no valid UTF-8 form, so the replacement character
    // U+FFFD takes their place.
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        // Two bytes carry 5 and 6 bits: 0xE9 becomes C3 A9.
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The character a one-letter escape stands for, or 0.
char EscapedLetter(char c, bool earlierVersion)
{
    switch (c) {
    case '\\': return '\\';
    case '"': return '"';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: break;
    }
    // 0 can serve as "no such escape" because none of these letters stands for a zero byte.
    if (!earlierVersion) return 0;
    switch (c) {
    case 'a': return '\a';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'v': return '\v';
    case '\'': return '\'';
    case '?': return '?';
    default: return 0;
    }
}

// Undoes one escape starting at text[i] == '\\' and returns the index after it.
// An escape that means nothing keeps its backslash. This version writes \xHH with
// two digits; earlier versions wrote any number of hex digits, and \0 octal.
std::size_t Unescape(std::string_view text, std::size_t i, std::string& out, bool earlierVersion)
{
    if (i + 1 >= text.size()) {
        out += '\\';
        return i + 1;
    }
    const char c = text[i + 1];
    if (const char letter = EscapedLetter(c, earlierVersion)) {
        out += letter;
        return i + 2;
    }
    if (c == 'x') {
        // Six hex digits fill 24 bits, so `code` cannot overflow.
        const std::size_t maxDigits = earlierVersion ? 6 : 2;
        std::size_t j = i + 2;
        uint32_t code = 0;
        while (j < text.size() && j - (i + 2) < maxDigits && HexDigit(text[j]) >= 0)
            code = code * 16 + uint32_t(HexDigit(text[j++]));
        // This version needs exactly two digits, so \x4 followed by a blank is no escape and falls
        // through to the kept backslash. Earlier versions are content with one digit.
        if (j - (i + 2) == maxDigits || (earlierVersion && j > i + 2)) {
            AppendUtf8(out, code);
            return j;
        }
    } else if (earlierVersion && c >= '0' && c <= '7') {
        // Starts at the first digit itself, as octal escapes have no letter in front: \101 gives
        // 65, the letter A.
        std::size_t j = i + 1;
        uint32_t code = 0;
        while (j < text.size() && j - (i + 1) < 3 && text[j] >= '0' && text[j] <= '7')
            code = code * 8 + uint32_t(text[j++] - '0');
        AppendUtf8(out, code);
        return j;
    }
    // Only the backslash is used up; the caller reads the character behind it as ordinary text.
    out += '\\';
    return i + 1;
}

// The index of the quote that closes the one at text[0], or npos.
std::size_t ClosingQuote(std::string_view text)
{
    for (std::size_t i = 1; i < text.size(); ++i) {
        // Steps over the escaped character, so in "a\"b" the quote at index 3 is passed and index
        // 5 is returned.
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i;
    }
    return std::string_view::npos;
}

// Values as earlier versions wrote them: a quote (its own characters were escaped)
// only opens or closes a quoted part, escapes count inside and outside quoted
// parts, and a leading "@@" stands for "@".
std::string ReadEarlierVersionValue(std::string_view written)
{
    const std::string_view text = Trimmed(written);
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '"') {
            // The quote is dropped and no state is kept, so "a" "b" reads as a b, and an unclosed
            // quote does no harm to the rest.
            ++i;
        } else if (text[i] == '\\') {
            i = Unescape(text, i, out, true);
        } else {
            out += text[i++];
        }
    }
    if (out.size() >= 2 && out[0] == '@' && out[1] == '@') out.erase(0, 1);
    return out;
}

// A line's text without its end (a line feed, a carriage return or both), and
// where the next line starts.
std::string_view NextLine(std::string_view text, std::size_t& position)
{
    const std::size_t start = position;
    std::size_t end = start;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    position = end;
    // A carriage return directly followed by a line feed counts as one line end; in the reverse
    // order they count as two.
    if (position < text.size() && text[position] == '\r') ++position;
    if (position < text.size() && text[position] == '\n') ++position;
    return text.substr(start, end - start);
}

} // namespace

std::string WrittenIniValue(std::string_view value)
{
    // Blanks at either end would be trimmed on reading, and a leading quote would be taken for the
    // start of a quoted value.
    bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) || value.front() == '"');
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would otherwise be negative
    // and count as control characters.
    for (const char c : value)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) quote = true;
    // Backslashes stay single here, as the reader undoes escapes only within quotes: C:\new is
    // written and read back unchanged.
    if (!quote) return std::string(value);

    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
                out += "\\x";
                // High half first, two digits at all times, as Unescape expects them: byte 0x1B is
                // written as \x1b.
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string ReadIniValue(std::string_view written, bool earlierVersion)
{
    if (earlierVersion) return ReadEarlierVersionValue(written);
    const std::string_view text = Trimmed(written);
    // The closing quote must be the last character; otherwise the text is taken as it stands,
    // quotes included. A lone quote finds no closing one and also ends here, so the length below
    // is at least 2.
    if (text.empty() || text.front() != '"' || ClosingQuote(text) != text.size() - 1) return std::string(text);
    const std::string_view inside = text.substr(1, text.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < inside.size();) {
        if (inside[i] == '\\')
            i = Unescape(inside, i, out, false);
        else
            out += inside[i++];
    }
    return out;
}

std::vector<Entry> ParseIniText(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
    std::size_t position = 0;
    const bool earlierVersion = NextLine(text, position) != kFormatLine;
    // Back to the start, because in a file of an earlier version the first line may already hold a
    // section or a key.
    position = 0;

    std::vector<Entry> entries;
    std::string section;
    bool sectionUsable = true;
    while (position < text.size()) {
        const std::string_view line = Trimmed(NextLine(text, position));
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // A header without its bracket is ignored, and the keys below it still go to the
            // section before.
            if (close == std::string_view::npos) continue;
            const std::string_view name = Trimmed(line.substr(1, close - 1));
            // Under a header with too long a name the keys are dropped up to the next header, so
            // they do not slip into the section before.
            sectionUsable = name.size() <= kMaxNameLength;
            if (sectionUsable) section = std::string(name);
            continue;
        }
        // The first equals sign divides the line, so a value may contain more of them.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || !sectionUsable) continue;
        const std::string_view key = Trimmed(line.substr(0, equals));
        if (key.empty() || key.size() > kMaxNameLength) continue;
        // A repeated key is not merged: each one becomes an entry, in file order.
        entries.push_back({section, std::string(key), ReadIniValue(line.substr(equals + 1), earlierVersion)});
    }
    return entries;
}

std::string FormatIniText(const std::vector<Entry>& entries)
{
    // Each section once, in the order it first appears; keys above every section first.
    std::unordered_map<std::string, std::size_t> order = {{"", 0}};
    // A section already known keeps its number, since emplace does not overwrite: B, A, B gives B
    // 1 and A 2.
    for (const Entry& entry : entries) order.emplace(entry.section, order.size());
    std::vector<const Entry*> sorted;
    sorted.reserve(entries.size());
    for (const Entry& entry : entries) sorted.push_back(&entry);
    // The stable sort brings the scattered entries of a section together and leaves its keys in
    // their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const Entry* a, const Entry* b) { return order[a->section] < order[b->section]; });

    std::string out(kFormatLine);
    out += '\n';
    const std::string* section = nullptr;
    for (const Entry* entry : sorted) {
        // Entries without a section sort to the front and get no header; a header is written only
        // where the section changes.
        if (!entry->section.empty() && (!section || *section != entry->section))
            out += "\n[" + entry->section + "]\n";
        section = &entry->section;
        out += entry->key + '=' + WrittenIniValue(entry->value) + '\n';
    }
    return out;
}

} // namespace kestro::ini
