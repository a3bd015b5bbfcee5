/*
 * Turns settings and typed text into numbers and flags and back, and prepares text for showing or
 * speaking. The number readers share one strict parser that ignores the locale; each then applies
 * its own range, and refused text is reported by throwing a KestroError, so a caller that assigns
 * only after the call keeps its old value. The text helpers refuse nothing and return a new
 * string. Nothing is remembered between calls, so their order does not matter.
 */
#include "text.h"
#include <vector>
#include <cctype>
#include <algorithm>

#include "errors.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <system_error>

namespace kestro {

namespace {

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Parses [sign] digits [. digits] exactly, whatever the locale; with `commaToo` a
// comma may stand for the point. False when the text is anything else; Overflow
// when the number is out of even double precision's range.
bool ParseDecimal(const std::string& text, double& value, bool commaToo = false)
{
    std::string t = Trimmed(text);
    if (t.empty()) return false;
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') { ++i; ++digits; }
    if (i < t.size() && (t[i] == '.' || (commaToo && t[i] == ','))) {
        // from_chars knows only the point, so an allowed comma is rewritten in the local copy.
        t[i] = '.';
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') { ++i; ++digits; }
    }
    // Digits on one side are enough: "5." and ".5" pass, "-" and "." do not. The scan also keeps
    // out exponents, "inf" and "nan", which from_chars would take.
    if (digits == 0 || i != t.size()) return false;
    // from_chars accepts a leading minus but no plus, so a plus is stepped over.
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    const auto [end, error] = std::from_chars(first, t.data() + t.size(), value);
    if (error == std::errc::result_out_of_range) throw KestroError::Overflow();
    return error == std::errc() && end == t.data() + t.size();
}

} // namespace

int TextToInteger(const std::string& text)
{
    double value = 0;
    if (!ParseDecimal(text, value)) throw KestroError::TypeMismatch();
    const double rounded = std::nearbyint(value); // the default mode rounds half to even
    // The range is tested after rounding: "32767.4" gives 32767, while "32767.5" rounds to 32768
    // and overflows.
    if (rounded > INT16_MAX || rounded < INT16_MIN) throw KestroError::Overflow();
    return int(rounded);
}

bool TextToBool(const std::string& text)
{
    const std::string t = Trimmed(text);
    std::string lower;
    for (char c : t) lower += char((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    if (lower == "true") return true;
    if (lower == "false") return false;
    double value = 0;
    if (!ParseDecimal(t, value)) throw KestroError::TypeMismatch();
    // Any number but zero counts as true, so "-1" and "0.5" do and "0.0" does not.
    return value != 0;
}

std::string BoolToText(bool value) { return value ? "True" : "False"; }

float TextToSingle(const std::string& text)
{
    double value = 0;
    if (!ParseDecimal(text, value, true)) throw KestroError::TypeMismatch();
    // Tested while still a double, because converting a value beyond float's range is undefined.
    if (!(std::fabs(value) <= FLT_MAX)) throw KestroError::Overflow();
    return float(value);
}

std::string SingleToText(float value)
{
    // Plain digits with a point: the shortest text that reads back as the same number.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    // to_chars writes no terminating zero; its end pointer sets the length.
    return std::string(buffer, result.ptr);
}

float TextToPosition(const std::string& text)
{
    const float value = TextToSingle(text);
    // Nothing is rounded here, so "32767.4" is refused although TextToInteger takes it.
    if (value < INT16_MIN || value > INT16_MAX) throw KestroError::Overflow();
    return value;
}

namespace {

// The length of the well-formed UTF-8 character at `i`, or 0 when the byte there
// starts none (a stray continuation byte, an overlong form, a surrogate, a code
// point past U+10FFFF, a character cut short).
std::size_t Utf8CharLength(const std::string& text, std::size_t i, char32_t& code)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    std::size_t length = 0;
    // The smallest code point that needs this length; anything lower is an overlong form.
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    // Needs `i` inside the text, as the subtraction is unsigned.
    if (text.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code = (code << 6) | (at(i + k) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

} // namespace

std::string PrintableText(const std::string& text)
{
    static const std::string kReplacement = "\xEF\xBF\xBD";
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t length = Utf8CharLength(text, i, code);
        if (length == 0) {
            // Never two replacement characters in a row: a run stands for one.
            const bool after = kept.size() >= kReplacement.size() &&
                               kept.compare(kept.size() - kReplacement.size(), kReplacement.size(), kReplacement) == 0;
            if (!after) kept += kReplacement;
            // Skips one byte only, so a sound character right after a broken one is still read.
            ++i;
            continue;
        }
        // Tabs and line breaks are control characters too and vanish without a blank in their
        // place.
        const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        if (!control) kept.append(text, i, length);
        i += length;
    }
    return kept;
}

std::string LeftChars(const std::string& text, std::size_t count)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Continuation bytes are not counted, so the cut falls before a character's first byte:
        // one character of "éa" is the two bytes of "é".
        if ((byte & 0xC0) != 0x80) {
            if (chars == count) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

// Joins a letter-spaced banner into words: "N E W   G A M E" becomes "New game".
std::string SpokenBannerText(const std::string& text)
{
    struct Token {
        std::string text;
        std::size_t gapBefore = 0;  // blanks before it
    };
    std::vector<Token> tokens;
    std::size_t gap = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++gap;
            ++i;
            continue;
        }
        const std::size_t end = std::min(text.find(' ', i), text.size());
        tokens.push_back({text.substr(i, end - i), gap});
        gap = 0;
        i = end;
    }
    // One letter, perhaps with marks after it ("N'").
    auto isLetter = [](const std::string& t) {
        return !t.empty() && std::isalnum(static_cast<unsigned char>(t[0])) &&
               std::all_of(t.begin() + 1, t.end(), [](char c) { return std::ispunct(static_cast<unsigned char>(c)); });
    };
    auto isMark = [](const std::string& t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return std::ispunct(static_cast<unsigned char>(c)); });
    };
    // Letter-spaced when most of the tokens are single letters.
    std::size_t letters = 0;
    for (const Token& t : tokens) letters += isLetter(t.text);
    // Exactly half is not enough, and a lone letter is never taken for a spaced banner.
    const bool spaced = letters * 2 > tokens.size() && letters >= 2;

    std::string spoken;
    bool capitals = true;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        const std::string& before = k > 0 ? tokens[k - 1].text : t.text;
        // A mark always closes up to the token before it, so "Hi !" becomes "Hi!". Letters close
        // up only in a spaced banner, where three or more blanks separate words.
        const bool joins = k > 0 && (isMark(t.text) || (spaced && t.gapBefore < 3 && isLetter(t.text) &&
                                                         (isLetter(before) || isMark(before))));
        if (k > 0 && !joins) spoken += ' ';
        spoken += t.text;
        for (char c : t.text)
            if (std::islower(static_cast<unsigned char>(c))) capitals = false;
    }
    // Only a spaced banner without lower-case letters is recased, keeping its first letter;
    // ordinary text keeps its capitals.
    if (spaced && capitals) {
        bool first = true;
        for (char& c : spoken) {
            if (!std::isalpha(static_cast<unsigned char>(c))) continue;
            if (!first) c = char(std::tolower(static_cast<unsigned char>(c)));
            first = false;
        }
    }
    return spoken;
}

} // namespace kestro
