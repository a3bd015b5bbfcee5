/*
 * Chooses a random roll of six dice with its points and reveals it step by step. Load() must come
 * first: it seeds the generator, picks the roll, shuffles it and draws the faces on the board.
 * Activate() then enables the timer, and each Tick() uncovers one more die; the last die brings
 * the points with it, and the tick after that closes the form. Whoever displays the form reads its
 * public fields after each call.
 */
#include "splash_form.h"

#include "game/kestro_game.h"

#include <algorithm>
#include "game/translation.h"

namespace kestro {

namespace {

// One row: the triple t in positions 1..3, then positions 4..6 and the points.
constexpr ShowcaseRoll Row(int16_t t, int16_t d4, int16_t d5, int16_t d6, int16_t points)
{
    return ShowcaseRoll{{t, t, t, d4, d5, d6}, points};
}

// Each row's points are the score of its six dice taken together: Row(2, 2, 1, 5, 550) is four
// twos for 400, a one for 100 and a five for 50.
constexpr std::array<ShowcaseRoll, kShowcaseRollCount> kShowcaseRolls = {{
    Row(1, 2, 2, 2, 1200), Row(1, 3, 3, 3, 1300), Row(1, 4, 4, 4, 1400),
    Row(1, 5, 5, 5, 1500), Row(1, 6, 6, 6, 1600), Row(1, 1, 5, 5, 2100),
    Row(1, 1, 1, 5, 4050),
    Row(2, 3, 3, 3, 500),  Row(2, 4, 4, 4, 600),  Row(2, 5, 5, 5, 700),
    Row(2, 6, 6, 6, 800),  Row(2, 2, 1, 1, 600),  Row(2, 2, 5, 5, 500),
    Row(2, 2, 1, 5, 550),  Row(2, 2, 2, 1, 900),  Row(2, 2, 2, 5, 850),
    Row(3, 4, 4, 4, 700),  Row(3, 5, 5, 5, 800),  Row(3, 6, 6, 6, 900),
    Row(3, 3, 1, 1, 800),  Row(3, 3, 5, 5, 700),  Row(3, 3, 1, 5, 750),
    Row(3, 3, 3, 1, 1300), Row(3, 3, 3, 5, 1250),
    Row(4, 5, 5, 5, 900),  Row(4, 6, 6, 6, 1000), Row(4, 4, 1, 1, 1000),
    Row(4, 4, 5, 5, 900),  Row(4, 4, 1, 5, 950),  Row(4, 4, 4, 1, 1700),
    Row(4, 4, 4, 5, 1650),
    Row(5, 6, 6, 6, 1100), Row(5, 5, 1, 1, 1200), Row(5, 5, 5, 1, 2100),
    Row(6, 6, 1, 1, 1400), Row(6, 6, 5, 5, 1300), Row(6, 6, 1, 5, 1350),
    Row(6, 6, 6, 1, 2500), Row(6, 6, 6, 5, 2450),
}};

// The integer part of n * u + 1 for the next single-precision u: 1..n.
int Draw(KestroGame& game, int n)
{
    const double u = game.random().NextSingle();
    return int(n * u + 1);
}

} // namespace

const std::array<ShowcaseRoll, kShowcaseRollCount>& ShowcaseRolls() { return kShowcaseRolls; }

// Six ones score 8000; other values score 800 times the face, so six threes give 2400.
ShowcaseRoll SixOfAKindRoll(int value)
{
    ShowcaseRoll roll;
    roll.values.fill(int16_t(value));
    roll.points = int16_t(value == 1 ? 8000 : 800 * value);
    return roll;
}

SplashForm::SplashForm(KestroGame& game) : game_(game) {}

// The order counts: the seed must precede the draws, and the faces must be determined before
// SetDiceValues() puts them on the board. The timer gets its interval here but is not enabled.
void SplashForm::Load()
{
    game_.host().SetBusyPointer(true);
    game_.random().SeedFromClock();
    tmrSplash.SetInterval(kSplashFirstInterval);
    DetermineValuesOfRoll();
    SetDiceValues();
    SplashStep = 0;
}

void SplashForm::Activate() { tmrSplash.SetEnabled(true); }

// Steps 0 to 4 show one die each, step 5 shows the sixth with the points and sets a new interval,
// and step 6 stops the timer and closes. Later ticks are ignored.
void SplashForm::Tick()
{
    if (closed_) return;
    if (SplashStep < kDiceCount - 1) {
        dieVisible[SplashStep] = true;
        ++SplashStep;
    } else if (SplashStep == kDiceCount - 1) {
        dieVisible[SplashStep] = true;
        pointsText = std::to_string(SplashPoints) + Tr(kSplashPointsSuffix.c_str());
        pointsVisible = true;
        tmrSplash.SetInterval(kSplashPointsInterval);
        ++SplashStep;
    } else {
        tmrSplash.SetEnabled(false);
        closed_ = true;
    }
}

void SplashForm::DetermineValuesOfRoll()
{
    // One time in six all dice show the same value; otherwise a row of the table.
    ShowcaseRoll roll;
    // The two branches draw in a different order: here the shuffle comes before the row, below the
    // face comes before the shuffle. Swapping them would change the result a given seed produces.
    if (Draw(game_, 6) != 3) {
        SetRandomOrderOfSixDice();
        roll = kShowcaseRolls[Draw(game_, kShowcaseRollCount) - 1];
    } else {
        roll = SixOfAKindRoll(Draw(game_, 6));
        SetRandomOrderOfSixDice();
    }
    SplashRollValues = roll.values;
    SplashPoints = roll.points;
    SetOrderedArray();
}

// Builds a permutation of 1 to 6 by drawing again until the position is new. Only the first i
// entries are searched, so values left from an earlier shuffle do not matter, and the first draw
// is always accepted.
void SplashForm::SetRandomOrderOfSixDice()
{
    for (int i = 0; i < kDiceCount; ++i) {
        int16_t position;
        do {
            position = int16_t(Draw(game_, 6));
        } while (std::find(SplashOrder.begin(), SplashOrder.begin() + i, position) !=
                 SplashOrder.begin() + i);
        SplashOrder[i] = position;
    }
}

// Positions count from 1, hence the - 1. Values {2, 2, 2, 2, 1, 5} with order {6, 5, 1, 2, 3, 4}
// give faces {5, 1, 2, 2, 2, 2}.
void SplashForm::SetOrderedArray()
{
    for (int i = 0; i < kDiceCount; ++i) SplashFace[i] = SplashRollValues[SplashOrder[i] - 1];
}

void SplashForm::SetDiceValues()
{
    for (int i = 0; i < kDiceCount; ++i) DrawDieFace(board, i, SplashFace[i]);
}

} // namespace kestro
