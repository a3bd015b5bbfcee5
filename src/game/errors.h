#pragma once
// Run-time errors of the game, with the stable numbers the error reporter shows.
#include <cstdint>
#include <stdexcept>
#include <string>
#include "translation.h"

namespace kestro {

enum ErrorNumber : int {
    kErrOverflow = 6,
    kErrSubscriptOutOfRange = 9,
    kErrTypeMismatch = 13,
    kErrPortOpen = 8002,
    kErrPortAlreadyOpen = 8005,
};

class KestroError : public std::runtime_error {
public:
    KestroError(int number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    int number() const { return number_; }
    std::string description() const { return what(); }

    static KestroError Overflow() { return {kErrOverflow, N_("Overflow")}; }
    static KestroError TypeMismatch() { return {kErrTypeMismatch, N_("Type mismatch")}; }
    static KestroError SubscriptOutOfRange() { return {kErrSubscriptOutOfRange, N_("Subscript out of range")}; }

private:
    int number_;
};

// Adds to a 16-bit score; past 32,767 (or below -32,768) raises Overflow and
// leaves the variable as it was.
inline void AddToScore(int16_t& variable, int amount)
{
    const int result = int(variable) + amount;
    if (result > INT16_MAX || result < INT16_MIN) throw KestroError::Overflow();
    variable = int16_t(result);
}

// A 16-bit result from a wider sum, or Overflow.
inline int16_t CheckedSum(int a, int b)
{
    const int result = a + b;
    if (result > INT16_MAX || result < INT16_MIN) throw KestroError::Overflow();
    return int16_t(result);
}

} // namespace kestro
