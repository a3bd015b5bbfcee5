#include "scoring.h"

#include <array>
#include <bit>

namespace kestro {

int GetPointAmount(int face, int count)
{
    int multiplier = 0;
    switch (count) {
    case 3: multiplier = 1; break;
    case 4: multiplier = 2; break;
    case 5: multiplier = 4; break;
    case 6: multiplier = 8; break;
    default: break;
    }
    switch (face) {
    case 1: return count == 1 ? 100 : count == 2 ? 200 : 1000 * multiplier;
    case 5: return count == 1 ? 50 : count == 2 ? 100 : 500 * multiplier;
    case 2:
    case 3:
    case 4:
    case 6: return 100 * face * multiplier;
    default: return 0;
    }
}



namespace {
std::array<int, kDiceCount>& SlotsOf(DiceBoard& board, int column)
{
    return column == kKeepColumn ? board.KeepSlots : board.RollAgainSlots;
}

// A bit for each slot of the column that holds a die. Counted without a branch
// per slot: which slots are taken follows the dice, and a branch on it is
// mostly mispredicted.
unsigned TakenSlots(const std::array<int, kDiceCount>& slots)
{
    unsigned taken = 0;
    for (int s = 0; s < kDiceCount; ++s) taken |= unsigned(slots[s] != -1) << s;
    return taken;
}
} // namespace

void AttemptToMoveDie(DiceBoard& board, int die, int column)
{
    board.keepCaptionVisible = true;
    board.rollAgainCaptionVisible = true;

    auto& target = SlotsOf(board, column);
    int slot = 0;  // the first free slot; slot 0 when none is free
    for (int s = 0; s < kDiceCount; ++s) {
        if (target[s] == -1) {
            slot = s;
            break;
        }
    }
    Die& moving = board.dice[die];
    const int oldColumn = ColumnOf(moving.slotCode);
    if (oldColumn == kKeepColumn || oldColumn == kRollAgainColumn)
        SlotsOf(board, oldColumn)[SlotOf(moving.slotCode)] = -1;
    target[slot] = die;
    moving.slotCode = 10 * column + slot;
    moving.place = SlotPlace(column, slot);
}

namespace {
// Moves each die after the column's first empty slot up into the first free one.
void CloseGaps(DiceBoard& board, int column)
{
    auto& slots = SlotsOf(board, column);
    const unsigned taken = TakenSlots(slots);
    if ((taken & (taken + 1)) == 0) return;  // the dice fill the first slots already
    for (int s = std::countr_zero(~taken); s < kDiceCount; ++s)
        if (slots[s] != -1) AttemptToMoveDie(board, slots[s], column);
}
} // namespace

void FillInAllPositionGaps(DiceBoard& board)
{
    CloseGaps(board, kKeepColumn);
    CloseGaps(board, kRollAgainColumn);
}

} // namespace kestro
