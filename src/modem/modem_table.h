#pragma once
// The modem models the Modem Setup dialog offers, each with an initialization
// string that suits it. The first row is the default and the entry for any
// Hayes-compatible modem.
#include <array>

namespace kestro {

struct ModemModel {
    const char* name;
    const char* initString;
};

inline constexpr int kModemModelCount = 79;

extern const std::array<ModemModel, kModemModelCount> kModemTable;

} // namespace kestro
