#pragma once
// What a computer player carries through its turn: the playing attitude chosen
// for the turn and the number of dice its next roll would throw.
#include <cstdint>
#include <string_view>

namespace kestro {

enum class ComputerAttitude : int8_t { Normal, Aggressive, Passive };
inline constexpr int kAttitudeCount = 3;

// "NORMAL", "AGGRESSIVE" or "PASSIVE".
constexpr std::string_view AttitudeName(ComputerAttitude attitude)
{
    switch (attitude) {
    case ComputerAttitude::Aggressive: return "AGGRESSIVE";
    case ComputerAttitude::Passive: return "PASSIVE";
    case ComputerAttitude::Normal: break;
    }
    return "NORMAL";
}

struct ComputerTurnRecord {
    ComputerAttitude Attitude = ComputerAttitude::Normal;
    // Dice not set aside (kept mark clear), plus one for each die the computer
    // returned to ROLL AGAIN since they were counted.
    int16_t DiceToRoll = 0;
};

} // namespace kestro
