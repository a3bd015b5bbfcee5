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

// Single-precision number from text, read with a decimal point or, as earlier
// versions could write it, a comma, whatever the locale; else Type mismatch.
// A number beyond single precision raises Overflow.
float TextToSingle(const std::string& text);
// The number's decimal text, always with a point (never the locale's separator).
std::string SingleToText(float value);
// A window position in twips from text: as TextToSingle, and Overflow outside
// what a 16-bit twips value holds (-32,768..32,767).
float TextToPosition(const std::string& text);

// A text from outside made fit to show: bytes that do not belong to a
// well-formed UTF-8 character become U+FFFD, never two in a row, and control characters (C0, DEL
// and C1) are dropped, so that nothing received can break a line or a label.
std::string PrintableText(const std::string& text);

// A banner's words as a screen reader should say them: a letter-spaced text
// ("K  E  S  T  R  O  ! !") has its letters joined into words (a gap of three
// blanks or more parts two words) and, when all in capitals, written as a
// sentence ("Kestro!!"); any other text comes back with its blanks collapsed.
std::string SpokenBannerText(const std::string& text);

// The first `count` characters (not bytes) of a UTF-8 text.
std::string LeftChars(const std::string& text, std::size_t count);

} // namespace kestro
