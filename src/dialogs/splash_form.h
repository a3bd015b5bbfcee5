#pragma once
// What the splash window holds and does while the program starts: it picks one
// showcase roll at random, lays its six values out on the dice in a random order,
// then its timer shows the dice one by one and the roll's points, and closes.
// Centring the window and giving it the main window's icon are the window's part.
#include "game/dice.h"
#include "game/engine_timer.h"

#include <array>
#include <cstdint>
#include <string>
#include "game/translation.h"

namespace kestro {

class KestroGame;

// A roll the splash can show: the values of positions 1..6 (at 0..5) and its points.
struct ShowcaseRoll {
    std::array<int16_t, kDiceCount> values{};
    int16_t points = 0;
};

inline constexpr int kShowcaseRollCount = 39;
inline constexpr int kSplashFirstInterval = 100;   // ms between the dice appearing
inline constexpr int kSplashPointsInterval = 2500;  // ms the last frame stays up
inline const std::string kSplashPointsSuffix = N_("   Points   ! !");

// Rows 1..39 at 0..38: a triple in positions 1..3, three more dice in 4..6.
const std::array<ShowcaseRoll, kShowcaseRollCount>& ShowcaseRolls();
// All six dice showing `value` (1..6): 8000 points for 1s, 800 per pip otherwise.
ShowcaseRoll SixOfAKindRoll(int value);

class SplashForm {
public:
    explicit SplashForm(KestroGame& game);

    // Busy pointer, seeding, the timer's first interval and the roll, drawn on the
    // still hidden dice.
    void Load();
    // The window is shown: the dice start appearing.
    void Activate();
    // A tick of tmrSplash.
    void Tick();

    void DetermineValuesOfRoll();
    void SetRandomOrderOfSixDice();
    void SetOrderedArray();
    void SetDiceValues();

    bool closed() const { return closed_; }

    // The roll: the values of positions 1..6 (at 0..5) and its points.
    std::array<int16_t, kDiceCount> SplashRollValues{};
    int16_t SplashPoints = 0;
    // The position (1..6) each die shows; a permutation of 1..6.
    std::array<int16_t, kDiceCount> SplashOrder{};
    // The face of each die: the value of position SplashOrder(i).
    std::array<int16_t, kDiceCount> SplashFace{};
    // Ticks taken so far (0..6).
    int16_t SplashStep = 0;

    // What the window shows.
    DiceBoard board;  // only the faces are used
    std::array<bool, kDiceCount> dieVisible{};  // pnlDie(i)
    std::string pointsText;                     // lblPoints
    bool pointsVisible = false;
    EngineTimer tmrSplash;

private:
    KestroGame& game_;
    bool closed_ = false;
};

} // namespace kestro
