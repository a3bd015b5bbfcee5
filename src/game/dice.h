#pragma once
// The six dice: their state, kept mark, place and face, the home block and the pip layout.
#include <array>
#include <string>

namespace kestro {

inline constexpr int kDiceCount = 6;
inline constexpr int kHomeSlotCode = 10;
inline constexpr int kDieSizeTwips = 795;

enum class DieState { RollAgain, AlmostDead, Dead };

struct Point { int left = 0; int top = 0; };

struct Die {
    DieState state = DieState::RollAgain;
    bool kept = false;      // the kept mark: set aside in the KEEP column
    Point place;            // window position, twips
    int slotCode = kHomeSlotCode;
    int face = 0;           // the face the pips show; 0 = no pip visible
};

// A few die indexes, in increasing order, without allocating.
struct DiceList {
    std::array<int, kDiceCount> items{};
    int count = 0;
    void push_back(int die) { items[count++] = die; }
    int size() const { return count; }
    int operator[](int i) const { return items[i]; }
    const int* begin() const { return items.data(); }
    const int* end() const { return items.data() + count; }
};

struct DiceBoard {
    std::array<Die, kDiceCount> dice;
    std::array<int, kDiceCount> KeepSlots{-1, -1, -1, -1, -1, -1};
    std::array<int, kDiceCount> RollAgainSlots{-1, -1, -1, -1, -1, -1};
    bool keepCaptionVisible = false;       // lblKeep
    bool rollAgainCaptionVisible = false;  // lblRollAgain
};

// What a screen reader says of a die: "Die 3: five, set aside".
std::string DescribeDie(int die, const Die& state);
// The same, to stand inside a sentence.
std::string DescribeDieInSentence(int die, const Die& state);

// Home place of die i in the 2 x 3 block.
inline constexpr std::array<Point, kDiceCount> kHomePlaces = {{
    {2175, 540}, {3180, 540}, {4170, 540}, {2175, 1530}, {3180, 1530}, {4170, 1530},
}};
inline Point HomePlace(int die) { return kHomePlaces[die]; }

// Pip boxes are 225 x 120 twips, the circle centred with the smaller side as diameter.
inline constexpr int kPipWidthTwips = 225;
inline constexpr int kPipHeightTwips = 120;
// Top-left of pip `pip` (0 .. face-1) within the panel for a face 1 .. 6.
Point PipPlace(int face, int pip);

// The dice in the order a reader scans the board: the KEEP column top to
// bottom, the dice at home row by row, then the ROLL AGAIN column top to bottom.
std::array<int, kDiceCount> DiceInReadingOrder(const DiceBoard& board);

// Every die home, free, not kept, showing six pips; both columns empty, captions hidden.
void InitializeDice(DiceBoard& board);

// Shows `face` (1 .. 6) on the die; any other face leaves it blank. A die outside
// 0..5 changes nothing.
inline void DrawDieFace(DiceBoard& board, int die, int face)
{
    if (die < 0 || die >= kDiceCount) return;
    board.dice[die].face = (face >= 1 && face <= 6) ? face : 0;
}

} // namespace kestro
