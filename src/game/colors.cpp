/*
 * Holds the palette and the table that ties each stored colour setting to its field in the scheme
 * and its default. Both functions read these tables, so the defaults depend on the order of the
 * palette.
 */
#include "colors.h"
#include "translation.h"

namespace kestro {

// Values are laid out as 0xBBGGRR, with red in the lowest byte: Light Red is 0x0000FF. Inserting
// or moving a row shifts the defaults below, which refer to rows by index.
const std::array<PaletteEntry, kColorCount> kPalette = {{
    {N_("White"), 0xFFFFFF},
    {N_("Light Red"), 0x0000FF},
    {N_("Dark Red"), 0x000080},
    {N_("Pink"), 0xFF00FF},
    {N_("Brown"), 0x008080},
    {N_("Yellow"), 0x00FFFF},
    {N_("Light Green"), 0x00FF00},
    {N_("Dark Green"), 0x008000},
    {N_("Teal"), 0x808000},
    {N_("Light Blue"), 0xFF0000},
    {N_("Dark Blue"), 0x800000},
    {N_("Purple"), 0x800080},
    {N_("Light Gray"), 0xC0C0C0},
    {N_("Dark Gray"), 0x808080},
    {N_("Black"), 0x000000},
}};

// The last number is a palette row from 0 to 14, used unchecked: DeadDice has 10, which is Dark
// Blue, 0x800000.
const std::array<ColorSetting, kColorCount> kColorSettings = {{
    {"RollAgainDice", &ColorScheme::RollAgainDiceColor, 0},
    {"AlmostDeadDice", &ColorScheme::AlmostDeadDiceColor, 8},
    {"DeadDice", &ColorScheme::DeadDiceColor, 10},
    {"DiceDots", &ColorScheme::DiceDotsColor, 14},
    {"DiceColumn", &ColorScheme::DiceColumnColor, 10},
    {"Screen", &ColorScheme::ScreenColor, 12},
    {"ContinueMessage", &ColorScheme::ContinueMessageColor, 10},
    {"KestroMessage", &ColorScheme::KestroMessageColor, 1},
    {"WinnerMessage", &ColorScheme::WinnerMessageColor, 1},
    {"ScoreBox", &ColorScheme::ScoreBoxColor, 12},
    {"CurrentPlayer", &ColorScheme::CurrentPlayerColor, 2},
    {"TotalScore", &ColorScheme::TotalScoreColor, 14},
    {"PlayerNumbers", &ColorScheme::PlayerNumbersColor, 7},
    {"PlayerNames", &ColorScheme::PlayerNamesColor, 10},
    {"PlayerScores", &ColorScheme::PlayerScoresColor, 7},
}};

void InitColorTable(ColorTableArray& table)
{
    for (int i = 0; i < kColorCount; ++i) table[i] = kPalette[i].value;
}

ColorScheme DefaultColorScheme()
{
    ColorScheme scheme;
    // Writes through the member pointer, so a field gets its default only if it has a row in the
    // table.
    for (const auto& setting : kColorSettings)
        scheme.*setting.variable = kPalette[setting.defaultIndex].value;
    return scheme;
}

} // namespace kestro
