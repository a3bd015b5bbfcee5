#pragma once
// Conversions between stored text and values, and character-wise cutting of names.
#include <string>

namespace kestro {

// Whole number from text: surrounding blanks allowed, an optional sign, digits and
// an optional fraction (rounded half to even). Anything else raises Type mismatch;
// a number outside 16 bits raises Overflow.
int TextToInteger(const std::string& text);

// "True"/"False" in any letter case, or a number (non-zero is true); else Type mismatch.
bool TextToBool(const std::string& text);
std::string BoolToText(bool value);

// Single-precision number from text (window positions); else Type mismatch.
float TextToSingle(const std::string& text);
std::string SingleToText(float value);

// The first `count` characters (not bytes) of a UTF-8 text.
std::string LeftChars(const std::string& text, std::size_t count);

} // namespace kestro
