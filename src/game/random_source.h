#pragma once
// The one source of randomness: every die, random message and random decision.
#include <cmath>
#include <cstdint>
#include <random>

namespace kestro {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A number in [0, 1).
    virtual double NextDouble() = 0;
    // A number in [0, 1) at single precision (never rounded up to 1).
    virtual float NextSingle()
    {
        const float value = float(NextDouble());
        return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
    }
    virtual void Seed(uint64_t seed) = 0;
    // Seeds from the system clock.
    virtual void SeedFromClock() = 0;
};

// The program's source: a 64-bit Mersenne Twister.
class StdRandomSource : public RandomSource {
public:
    double NextDouble() override { return double(engine_() >> 11) * 0x1.0p-53; }
    void Seed(uint64_t seed) override { engine_.seed(seed); }
    void SeedFromClock() override;

private:
    std::mt19937_64 engine_{5489u};
};

// A die from the next number: the integer part of 6 * r + 1.
inline int DieFromRandom(double r) { return int(6 * r + 1); }

} // namespace kestro
