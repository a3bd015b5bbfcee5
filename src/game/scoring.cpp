#include "scoring.h"

#include <array>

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
} // namespace

void AttemptToMoveDie(DiceBoard& board, int die, int column)
{
    board.keepCaptionVisible = true;
    board.rollAgainCaptionVisible = true;

    auto& target = SlotsOf(board, column);
    int slot = 0;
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

void FillInAllPositionGaps(DiceBoard& board)
{
    for (int column : {kKeepColumn, kRollAgainColumn}) {
        auto& slots = SlotsOf(board, column);
        int occupied = 0;
        for (int die : slots) occupied += die != -1;
        int gap = -1;
        for (int s = 0; s < occupied; ++s) {
            if (slots[s] == -1) {
                gap = s;
                break;
            }
        }
        if (gap < 0) continue;
        for (int s = gap; s < kDiceCount; ++s)
            if (slots[s] != -1) AttemptToMoveDie(board, slots[s], column);
    }
}

} // namespace kestro
