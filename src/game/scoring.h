#pragma once
// Points of a group of equal dice, and the two dice columns (KEEP and ROLL AGAIN).
#include "dice.h"

#include <array>

namespace kestro {

inline constexpr int kKeepColumn = 2;
inline constexpr int kRollAgainColumn = 3;

// The points of `count` dice all showing `face`; 0 for faces outside 1..6 and
// counts outside 1..6.
int GetPointAmount(int face, int count);

// The column (1 home, 2 KEEP, 3 ROLL AGAIN) and slot of a die's slot code.
inline int ColumnOf(int slotCode) { return slotCode / 10; }
inline int SlotOf(int slotCode) { return slotCode % 10; }

// Panel position of a slot of a column (2 KEEP, 3 ROLL AGAIN).
inline constexpr std::array<std::array<Point, kDiceCount>, 2> kSlotPlaces = {{
    {{{175, 540}, {1180, 540}, {2170, 540}, {175, 1530}, {1180, 1530}, {2170, 1530}}},
    {{{4175, 540}, {5180, 540}, {6170, 540}, {4175, 1530}, {5180, 1530}, {6170, 1530}}},
}};
inline Point SlotPlace(int column, int slot) { return kSlotPlaces[column == kRollAgainColumn][slot]; }

// Puts the die into the first free slot of the column, freeing the slot it held
// (searched before it is freed), and shows both column captions.
void AttemptToMoveDie(DiceBoard& board, int die, int column);

// Closes the gaps of both columns; the dice keep their order.
void FillInAllPositionGaps(DiceBoard& board);

} // namespace kestro
