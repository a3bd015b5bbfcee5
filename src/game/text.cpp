#include "text.h"

#include "errors.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kestro {

namespace {

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Parses [sign] digits [. digits] exactly; false when the text is anything else.
bool ParseDecimal(const std::string& text, double& value)
{
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    std::size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') { ++i; ++digits; }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') { ++i; ++digits; }
    }
    if (digits == 0 || i != t.size()) return false;
    value = std::strtod(t.c_str(), nullptr);
    return true;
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
    if (!ParseDecimal(text, value)) throw KestroError::TypeMismatch();
    return float(value);
}

std::string SingleToText(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", double(value));
    return buffer;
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
