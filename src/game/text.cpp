#include "text.h"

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
        t[i] = '.';
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') { ++i; ++digits; }
    }
    if (digits == 0 || i != t.size()) return false;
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
    return value != 0;
}

std::string BoolToText(bool value) { return value ? "True" : "False"; }

float TextToSingle(const std::string& text)
{
    double value = 0;
    if (!ParseDecimal(text, value, true)) throw KestroError::TypeMismatch();
    if (!(std::fabs(value) <= FLT_MAX)) throw KestroError::Overflow();
    return float(value);
}

std::string SingleToText(float value)
{
    // Plain digits with a point: the shortest text that reads back as the same number.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

float TextToPosition(const std::string& text)
{
    const float value = TextToSingle(text);
    if (value < INT16_MIN || value > INT16_MAX) throw KestroError::Overflow();
    return value;
}

std::string LeftChars(const std::string& text, std::size_t count)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) {
            if (chars == count) return text.substr(0, i);
            ++chars;
        }
    }
    return text;
}

} // namespace kestro
