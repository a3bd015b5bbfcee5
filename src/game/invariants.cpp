/*
 * Tests a game state for contradictions between the dice, the KEEP and ROLL AGAIN slots and the
 * face counters. Each Check function runs a quick yes-or-no test and, only when that fails, a
 * slower walk that puts the broken rule into words. Both have to enforce the same rules: one known
 * only to the quick test would come back as an empty text and pass for sound.
 */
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

namespace {
// What a slot code below 40 asks of a die away from home: the slot it names, the
// place it is drawn at, and the state it may not have there.
struct CodeRule {
    bool namesSlot = false;
    bool keep = false;  // KEEP, else ROLL AGAIN
    int slot = 0;
    Point place;
    DieState refused = DieState::RollAgain;
};
// A slot code is ten times the column plus the slot, so slot 4 of column 2 has code 24; the table
// has room for columns 0 to 3.
constexpr int kCodeLimit = 40;
constexpr std::array<CodeRule, kCodeLimit> kCodeRules = [] {
    // Entries start with namesSlot false and the loop fills in only the codes of the two columns,
    // so a code such as 27 stays refused.
    std::array<CodeRule, kCodeLimit> rules{};
    for (int slot = 0; slot < kDiceCount; ++slot) {
        rules[10 * kKeepColumn + slot] = {true, true, slot, kSlotPlaces[0][slot], DieState::RollAgain};
        rules[10 * kRollAgainColumn + slot] = {true, false, slot, kSlotPlaces[1][slot], DieState::AlmostDead};
    }
    return rules;
}();
} // namespace

// Walks the dice rather than the slots: every die away from home must be found in
// the slot its code names, drawn there, and the dice of a column must fill its
// first slots with the rest empty. Then no slot holds a stray or doubled die.
bool BoardIsSound(const GameState& state)
{
    const DiceBoard& board = state.board;
    std::array<int, 2> counts{};       // dice in ROLL AGAIN, in KEEP
    std::array<unsigned, 2> slots{};  // a bit for each slot a die names, the same way
    for (int die = 0; die < kDiceCount; ++die) {
        const Die& d = board.dice[die];
        if (d.slotCode == kHomeSlotCode) {
            const Point home = HomePlace(die);
            if (d.place.left != home.left || d.place.top != home.top || d.kept) return false;
            continue;
        }
        // The cast turns a negative code into a huge number, so one comparison guards both ends of
        // the table.
        if (unsigned(d.slotCode) >= unsigned(kCodeLimit)) return false;
        const CodeRule& rule = kCodeRules[d.slotCode];
        if (!rule.namesSlot) return false;
        const auto& column = rule.keep ? board.KeepSlots : board.RollAgainSlots;
        // The slot has to point back at the die, so two dice naming the same slot cannot both
        // pass. A die without a value, -1, may lie in a column only when it is Dead.
        if (column[rule.slot] != die || d.place.left != rule.place.left || d.place.top != rule.place.top ||
            d.kept != rule.keep || d.state == rule.refused ||
            (state.DieValue[die] == -1 && d.state != DieState::Dead))
            return false;
        ++counts[rule.keep];
        slots[rule.keep] |= 1u << rule.slot;
    }
    // Three dice in slots 0, 1 and 2 set the bits 0b111, which is (1 << 3) - 1; in slots 0, 1 and
    // 3 they set 0b1011 and fail, because slot 2 is a gap.
    if (slots[0] != (1u << counts[0]) - 1 || slots[1] != (1u << counts[1]) - 1) return false;
    // No die names a slot from the count on, so anything but -1 there is a stray entry.
    for (int slot = counts[1]; slot < kDiceCount; ++slot)
        if (board.KeepSlots[slot] != -1) return false;
    for (int slot = counts[0]; slot < kDiceCount; ++slot)
        if (board.RollAgainSlots[slot] != -1) return false;
    return true;
}

bool FaceCountsAreSound(const GameState& state)
{
    std::array<int, 7> showing{};  // at 0 the dice not thrown
    // As unsigned, -1 is far above 6, so it lands at index 0 with the other values that are no
    // face, and the index stays inside the array.
    for (const int value : state.DieValue) ++showing[unsigned(value) <= 6u ? unsigned(value) : 0u];
    // Values 5, 5, 1, -1, -1, -1 leave showing[0] at 3, so DiceRolledCount must be 6 - 3 = 3.
    bool broken = kDiceCount - showing[0] != state.DiceRolledCount;
    for (int face = 1; face <= 6; ++face) broken |= showing[face] != state.FaceCount[face - 1];
    return !broken;
}

// Goes over the slots, then over the dice. The second pass relies on the first having matched the
// code and place of each die in a slot, so it looks only at home dice, dice without a slot, and
// the marks and states.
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
            // Slots holding 4, -1, 2 are reported at slot 2, the first die after the hole.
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

// Equal totals are not enough: dice showing 2, 2 and 5 against counters of one 2 and two 5s both
// add up to 3, and only the last loop notices.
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
