/*
 * Lays out pips, resets the board, puts dice into words and sorts them for a screen reader. The
 * board records a die's position twice, in its slotCode and in the column slot arrays, so a reset
 * has to write both. Descriptions take a zero-based die index and speak it one higher.
 */
#include "dice.h"

#include <algorithm>
#include "translation.h"

namespace kestro {

namespace {
constexpr std::array<std::array<Point, 6>, 6> kPipPlaces = {{
    {{{280, 340}}},
    {{{120, 180}, {480, 510}}},
    {{{110, 180}, {300, 350}, {495, 530}}},
    {{{120, 180}, {450, 180}, {120, 510}, {450, 510}}},
    {{{120, 150}, {480, 150}, {300, 350}, {120, 540}, {480, 540}}},
    {{{120, 150}, {480, 150}, {120, 350}, {480, 350}, {120, 540}, {480, 540}}},
}};
} // namespace

namespace {

std::string DieFaceWord(const Die& state)
{
    static constexpr std::array<const char*, 7> kFaces = {N_("blank"), N_("one"), N_("two"), N_("three"),
                                                          N_("four"),  N_("five"), N_("six")};
    // A face outside 1..6 reads as blank, so the index never leaves the table.
    return Tr(state.face >= 1 && state.face <= 6 ? kFaces[state.face] : kFaces[0]);
}

std::string DieStateWord(const Die& state)
{
    // TRANSLATORS: the state of one die, as a screen reader names it.
    return state.state == DieState::RollAgain    ? Tr("free")
           : state.state == DieState::AlmostDead ? Tr("set aside")
                                                 : Tr("locked");
}

} // namespace

std::string DescribeDie(int die, const Die& state)
{
    return Tr("Die %1: %2, %3", die + 1, DieFaceWord(state), DieStateWord(state));
}

std::string DescribeDieInSentence(int die, const Die& state)
{
    // TRANSLATORS: a die named inside a sentence ("Ann moves die 3: five, set aside").
    return Tr("die %1: %2, %3", die + 1, DieFaceWord(state), DieStateWord(state));
}

// Face 0, a blank die, becomes a huge unsigned index and at() throws std::out_of_range; a pip from
// face up to 5 gets a zero-filled {0, 0} without an error.
Point PipPlace(int face, int pip) { return kPipPlaces.at(face - 1).at(pip); }

void InitializeDice(DiceBoard& board)
{
    board.keepCaptionVisible = false;
    board.rollAgainCaptionVisible = false;
    for (int i = 0; i < kDiceCount; ++i) {
        // -1 marks an empty slot.
        board.KeepSlots[i] = -1;
        board.RollAgainSlots[i] = -1;
        Die& die = board.dice[i];
        die.state = DieState::RollAgain;
        die.slotCode = kHomeSlotCode;
        die.kept = false;
        die.place = kHomePlaces[i];
        die.face = 6;
    }
}

std::array<int, kDiceCount> DiceInReadingOrder(const DiceBoard& board)
{
    // KEEP is column 2 (codes 20..25), ROLL AGAIN column 3 (30..35), home code 10;
    // home places are numbered row by row.
    auto rank = [&board](int die) {
        const int code = board.dice[die].slotCode;
        if (code == kHomeSlotCode) return 100 + die;
        // Code 23 ranks 23, home die 4 ranks 104 and code 31 ranks 231, so KEEP, home and ROLL
        // AGAIN never interleave.
        return code / 10 == 2 ? code : 200 + code;
    };
    std::array<int, kDiceCount> order{0, 1, 2, 3, 4, 5};
    std::sort(order.begin(), order.end(), [&rank](int a, int b) { return rank(a) < rank(b); });
    return order;
}

} // namespace kestro
