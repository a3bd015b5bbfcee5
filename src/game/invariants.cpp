#include "invariants.h"

#include "scoring.h"

#include <numeric>

namespace kestro {

namespace {
std::string DieText(int die) { return "die " + std::to_string(die); }
} // namespace

std::string CheckBoardInvariants(const GameState& state)
{
    const DiceBoard& board = state.board;
    std::array<int, kDiceCount> seen{};
    for (int column : {kKeepColumn, kRollAgainColumn}) {
        const auto& slots = column == kKeepColumn ? board.KeepSlots : board.RollAgainSlots;
        bool gap = false;
        for (int slot = 0; slot < kDiceCount; ++slot) {
            const int die = slots[slot];
            if (die == -1) {
                gap = true;
                continue;
            }
            if (die < 0 || die >= kDiceCount) return "a slot holds no valid die";
            if (gap) return "column " + std::to_string(column) + " has a gap before slot " + std::to_string(slot);
            if (++seen[die] > 1) return DieText(die) + " lies in two slots";
            if (board.dice[die].slotCode != 10 * column + slot)
                return DieText(die) + " has slot code " + std::to_string(board.dice[die].slotCode) +
                       " but lies in column " + std::to_string(column) + " slot " + std::to_string(slot);
            if (board.dice[die].place.left != SlotPlace(column, slot).left ||
                board.dice[die].place.top != SlotPlace(column, slot).top)
                return DieText(die) + " is not drawn at its slot";
        }
    }
    for (int die = 0; die < kDiceCount; ++die) {
        const Die& d = board.dice[die];
        const int column = ColumnOf(d.slotCode);
        if (d.slotCode == kHomeSlotCode) {
            if (seen[die]) return DieText(die) + " is at home and in a column";
            if (d.place.left != HomePlace(die).left || d.place.top != HomePlace(die).top)
                return DieText(die) + " is not drawn at home";
            if (d.kept) return DieText(die) + " is at home with the kept mark";
            continue;
        }
        if (!seen[die]) return DieText(die) + " has slot code " + std::to_string(d.slotCode) + " but no slot";
        if (d.kept != (column == kKeepColumn))
            return DieText(die) + (d.kept ? " has the kept mark outside KEEP" : " lies in KEEP without the kept mark");
        if (column == kKeepColumn && d.state == DieState::RollAgain)
            return DieText(die) + " lies in KEEP but is free";
        if (column == kRollAgainColumn && d.state == DieState::AlmostDead)
            return DieText(die) + " lies in ROLL AGAIN set aside";
        if (state.DieValue[die] == -1 && d.state != DieState::Dead)
            return DieText(die) + " was set aside earlier but is not dead";
    }
    return {};
}

std::string CheckFaceCounts(const GameState& state)
{
    const int counted = std::accumulate(state.FaceCount.begin(), state.FaceCount.end(), 0);
    int thrown = 0;
    for (int value : state.DieValue) thrown += value >= 1 && value <= 6;
    if (counted != state.DiceRolledCount)
        return "face counts add up to " + std::to_string(counted) + ", dice rolled " +
               std::to_string(state.DiceRolledCount);
    if (counted != thrown) return "face counts add up to " + std::to_string(counted) + " for " +
                                  std::to_string(thrown) + " dice thrown";
    for (int face = 1; face <= 6; ++face) {
        int showing = 0;
        for (int value : state.DieValue) showing += value == face;
        if (showing != state.FaceCount[face - 1]) return "face " + std::to_string(face) + " miscounted";
    }
    return {};
}

} // namespace kestro
