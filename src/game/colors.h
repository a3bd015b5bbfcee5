#pragma once
// The palette of fifteen colors and the fifteen color settings of the game.
#include <array>
#include <cstdint>
#include <string>

namespace kestro {

// A color in the 0x00BBGGRR form (red in the low byte).
using Color = uint32_t;

inline constexpr int kColorCount = 15;
using ColorTableArray = std::array<Color, kColorCount>;

struct PaletteEntry {
    const char* name;
    Color value;
};
// The palette in index order, as the color lists show it.
extern const std::array<PaletteEntry, kColorCount> kPalette;

// Fills the palette (InitColorTable).
void InitColorTable(ColorTableArray& table);

inline int RedOf(Color c) { return int(c & 0xFF); }
inline int GreenOf(Color c) { return int((c >> 8) & 0xFF); }
inline int BlueOf(Color c) { return int((c >> 16) & 0xFF); }

// The fifteen chosen colors.
struct ColorScheme {
    Color RollAgainDiceColor = 0, AlmostDeadDiceColor = 0, DeadDiceColor = 0, DiceDotsColor = 0,
          DiceColumnColor = 0, ScreenColor = 0, ContinueMessageColor = 0, KestroMessageColor = 0,
          WinnerMessageColor = 0, ScoreBoxColor = 0, CurrentPlayerColor = 0, TotalScoreColor = 0,
          PlayerNumbersColor = 0, PlayerNamesColor = 0, PlayerScoresColor = 0;
};

// One color setting: its key in section "Colors", its variable and default index.
struct ColorSetting {
    const char* key;
    Color ColorScheme::*variable;
    int defaultIndex;
};
// In the order the settings are read and written.
extern const std::array<ColorSetting, kColorCount> kColorSettings;

// The scheme of the default indexes.
ColorScheme DefaultColorScheme();

} // namespace kestro
