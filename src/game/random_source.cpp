/*
 * Seeds the generator with the clock's count, its upper half mixed with std::random_device output.
 */
#include "random_source.h"

#include <chrono>

namespace kestro {

void StdRandomSource::SeedFromClock()
{
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    std::random_device device;
    Seed(uint64_t(now) ^ (uint64_t(device()) << 32));
}

} // namespace kestro
