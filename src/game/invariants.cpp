#include "invariants.h"

#include "scoring.h"

#include <numeric>

namespace kestro {

namespace {
std::string DieText(int die) { return "die " + std::to_string(die); }
} // namespace

std::string CheckBoardInvariants(const GameState& state)
{
    return BoardIsSound(state) ? std::string() : FindBoardFault(state);
}

std::string CheckFaceCounts(const GameState& state)
{
    return FaceCountsAreSound(state) ? std::string() : FindFaceCountFault(state);
}

// Walks the dice rather than the slots: every die away from home must be found in
// the slot its code names, drawn there, and the dice of a column must fill its
// first slots with the rest empty. Then no slot holds a stray or doubled die.
bool BoardIsSound(const GameState& state)
{
    const DiceBoard& board = state.board;
    int keepCount = 0, rollAgainCount = 0;
    unsigned keepSlots = 0, rollAgainSlots = 0;  // a bit for each slot a die names
    for (int die = 0; die < kDiceCount; ++die) {
        const Die& d = board.dice[die];
        if (d.slotCode == kHomeSlotCode) {
            const Point home = HomePlace(die);
            if (d.place.left != home.left || d.place.top != home.top || d.kept) return false;
            continue;
        }
        const int column = ColumnOf(d.slotCode), slot = SlotOf(d.slotCode);
        if (d.slotCode < 0 || (column != kKeepColumn && column != kRollAgainColumn) || slot >= kDiceCount)
            return false;
        const bool inKeep = column == kKeepColumn;
        if ((inKeep ? board.KeepSlots : board.RollAgainSlots)[slot] != die) return false;
        const Point place = SlotPlace(column, slot);
        if (d.place.left != place.left || d.place.top != place.top) return false;
        if (d.kept != inKeep) return false;
        if (inKeep ? d.state == DieState::RollAgain : d.state == DieState::AlmostDead) return false;
        if (state.DieValue[die] == -1 && d.state != DieState::Dead) return false;
        if (inKeep) {
            ++keepCount;
            keepSlots |= 1u << slot;
        } else {
            ++rollAgainCount;
            rollAgainSlots |= 1u << slot;
        }
    }
    if (keepSlots != (1u << keepCount) - 1 || rollAgainSlots != (1u << rollAgainCount) - 1) return false;
    for (int slot = keepCount; slot < kDiceCount; ++slot)
        if (board.KeepSlots[slot] != -1) return false;
    for (int slot = rollAgainCount; slot < kDiceCount; ++slot)
        if (board.RollAgainSlots[slot] != -1) return false;
    return true;
}

bool FaceCountsAreSound(const GameState& state)
{
    std::array<int, 7> showing{};
    int thrown = 0;
    for (const int value : state.DieValue) {
        if (value < 1 || value > 6) continue;
        ++showing[value];
        ++thrown;
    }
    if (thrown != state.DiceRolledCount) return false;
    for (int face = 1; face <= 6; ++face)
        if (showing[face] != state.FaceCount[face - 1]) return false;
    return true;
}

std::string FindBoardFault(const GameState& state)
{
    const DiceBoard& board = state.board;
    unsigned seen = 0;  // a bit for each die found in a slot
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
            if (seen & (1u << die)) return DieText(die) + " lies in two slots";
            seen |= 1u << die;
            const Die& d = board.dice[die];
            if (d.slotCode != 10 * column + slot)
                return DieText(die) + " has slot code " + std::to_string(d.slotCode) + " but lies in column " +
                       std::to_string(column) + " slot " + std::to_string(slot);
            const Point place = SlotPlace(column, slot);
            if (d.place.left != place.left || d.place.top != place.top)
                return DieText(die) + " is not drawn at its slot";
        }
    }
    for (int die = 0; die < kDiceCount; ++die) {
        const Die& d = board.dice[die];
        const bool inSlot = seen & (1u << die);
        if (d.slotCode == kHomeSlotCode) {
            if (inSlot) return DieText(die) + " is at home and in a column";
            const Point home = HomePlace(die);
            if (d.place.left != home.left || d.place.top != home.top) return DieText(die) + " is not drawn at home";
            if (d.kept) return DieText(die) + " is at home with the kept mark";
            continue;
        }
        if (!inSlot) return DieText(die) + " has slot code " + std::to_string(d.slotCode) + " but no slot";
        const bool inKeep = ColumnOf(d.slotCode) == kKeepColumn;
        if (d.kept != inKeep)
            return DieText(die) + (d.kept ? " has the kept mark outside KEEP" : " lies in KEEP without the kept mark");
        if (inKeep && d.state == DieState::RollAgain) return DieText(die) + " lies in KEEP but is free";
        if (!inKeep && d.state == DieState::AlmostDead) return DieText(die) + " lies in ROLL AGAIN set aside";
        if (state.DieValue[die] == -1 && d.state != DieState::Dead)
            return DieText(die) + " was set aside earlier but is not dead";
    }
    return {};
}

std::string FindFaceCountFault(const GameState& state)
{
    const int counted = std::accumulate(state.FaceCount.begin(), state.FaceCount.end(), 0);
    std::array<int, 7> showing{};
    int thrown = 0;
    for (int value : state.DieValue) {
        if (value < 1 || value > 6) continue;
        ++showing[value];
        ++thrown;
    }
    if (counted != state.DiceRolledCount)
        return "face counts add up to " + std::to_string(counted) + ", dice rolled " +
               std::to_string(state.DiceRolledCount);
    if (counted != thrown) return "face counts add up to " + std::to_string(counted) + " for " +
                                  std::to_string(thrown) + " dice thrown";
    for (int face = 1; face <= 6; ++face)
        if (showing[face] != state.FaceCount[face - 1]) return "face " + std::to_string(face) + " miscounted";
    return {};
}

} // namespace kestro
