#pragma once
// The state of one running copy of the game: the players, the turn, the dice, and
// everything the main window shows. The window paints from it and from nothing else.
#include "colors.h"
#include "computer/computer_turn.h"
#include "dice.h"
#include "engine_timer.h"
#include "message_lists.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "translation.h"

namespace kestro {

inline constexpr int kMaxPlayers = 8;
inline constexpr int16_t kHuman = 0;
inline constexpr int16_t kComputer = 1;
inline const std::string kNoTotal = "---------";

struct PlayerRecord {
    std::string Name;  // at most 15 characters
    int16_t Score = 0;
    int16_t Kind = kHuman;
};

// Notice: a word of the game itself (what to do after the line dropped), in the
// color of the Kestro messages.
enum class BannerKind { Continue, Kestro, Winner, Notice };

struct Banner {  // lblKestro
    bool visible = false;
    std::string text = "K  E  S  T  R  O  !  !";
    BannerKind kind = BannerKind::Kestro;
};

struct ScoreBox {  // pnlScore and its labels
    bool visible = false;
    std::array<bool, kMaxPlayers> rowVisible{};
    std::array<std::string, kMaxPlayers> lblPlayer{};
    std::array<std::string, kMaxPlayers> lblScore{};
    std::array<bool, kMaxPlayers> rowIsCurrent{};  // name drawn in the current player's color
    std::string lblCurrentPlayer;
    std::string lblCurrentScore;
    std::string lblTotalScore1 = "( Current player's total score if current score is taken:";
    std::string lblTotalScore2 = kNoTotal;
    bool totalLineEnabled = false;
};

struct PlayButtons {
    bool cmdScoreEnabled = false;
    bool cmdRollEnabled = true;
    bool cmdContinueEnabled = false;
};

struct MenuState {
    bool newGameEnabled = true;
    bool computerSpeedEnabled = true;
    bool normalSpeedChecked = false;
    bool fastSpeedChecked = false;
    bool playingOrderEnabled = true;
    bool playingOrderChecked = false;
    bool beepChecked = true;
    bool modemMenuVisible = false;
    bool sendMessageEnabled = false;
};

// A play frame this copy sent: its number among the game's play frames, the
// chain before it, and its body.
struct SentPlayFrame {
    int32_t Number = 0;
    uint32_t ChainBefore = 0;
    std::string Body;
    bool operator==(const SentPlayFrame&) const = default;
};
// The sent frames a copy keeps: more than a copy ever sends while the other has
// yet to take them.
inline constexpr std::size_t kKeptSentPlayFrames = 32;

struct GameState {
    // Players
    std::vector<PlayerRecord> Players;
    int16_t PlayerCount = 0;
    std::vector<int16_t> SeatOrder;
    int16_t CurrentPlayer = 0;
    std::array<int16_t, kMaxPlayers> ConsecutiveBusts{};

    // Turn in progress
    int16_t TurnScore = 0;
    bool TurnJustEnded = false;
    bool ContinueOffered = false;
    bool ResetDiceOnRoll = false;
    int16_t DiceRolledCount = 0;
    int16_t KeptThisRoll = 0;
    int16_t FinalRoundPlayer = -1;

    // Dice
    std::array<int16_t, kDiceCount> DieValue{6, 6, 6, 6, 6, 6};
    std::array<int16_t, 6> FaceCount{};  // faces 1..6 at 0..5
    DiceBoard board;

    // End of game
    bool GameOverStandings = false;
    bool PlayAgain = false;

    // Options held in memory
    bool KestroBeep = true;
    ColorTableArray ColorTable{};
    ColorScheme colors = DefaultColorScheme();
    MessageLists messages;

    // Modem game
    bool ModemGame = false;
    std::string LocalName, OpponentName;
    std::array<int16_t, kDiceCount> ModemDieValue{};
    bool FirstPlayerAnnouncePending = false;
    bool IsCaller = false;
    std::string LocalGoesFirst, RandomPlayerOrder;
    // Who plays each seat of a modem game, in playing order, as "PlayerOrder="
    // carries it: "1" the calling machine's human, "2" the answering machine's,
    // "C" a computer player (played on the calling machine). Set when the game is
    // seated; names never decide where a seat is played.
    std::string ModemSeats;
    // The play frames ("ROLL=", "DIECLICK=", "SCORE=") of this modem game, sent
    // and received, in the order this copy acted on them: their number, a chain
    // of checksums over their bodies, and the last frames this copy sent. Two
    // copies that acted on the same frames hold the same number and chain; the
    // one behind after a dropped line takes the frames it lacks from the other.
    int32_t PlayFrames = 0;
    uint32_t PlayChain = 0;
    std::vector<SentPlayFrame> SentPlayFrames;

    // Main window variables
    bool FormLoading = false;
    bool RollBustedInModemGame = false;
    bool ContinuePending = false;
    bool RollIsContinue = false;
    bool GameEndedByRoll = false;
    bool ComputerAttitudeChosen = false;
    bool ComputerPickDone = false;
    // The computer player to move: its attitude this turn and the dice its next roll throws.
    ComputerTurnRecord ComputerTurn;
    // A die the computer returned whose "DIECLICK=" is still to be sent; -1 = none.
    int16_t SecondComputerDie = -1;
    // The computer banks once that die's "DIECLICK=" is sent (its dice set aside before a bank).
    bool BankAfterSecondComputerDie = false;
    bool DieClickPending = false;

    // What the main window shows
    Banner banner;
    PlayButtons buttons;
    ScoreBox scoreBox;
    MenuState menus;
    bool connectedVisible = false;  // lblConnected
    std::string connectedText = Tr("Connected to ...");
    bool busyPointer = false;
    std::array<EngineTimer, kTimerCount> timers{
        EngineTimer(2000), EngineTimer(1000), EngineTimer(700),
        EngineTimer(800),  EngineTimer(500),  EngineTimer(750)};

    EngineTimer& timer(TimerId id) { return timers[int(id)]; }
    const EngineTimer& timer(TimerId id) const { return timers[int(id)]; }
};

// Whether a seat is played on this machine: every seat outside a modem game; in
// one, this machine's human and, on the calling machine, the computer players.
bool PlayedHere(const GameState& state, int seat);
// Whether a seat is this machine's human (in a modem game, the one human played here).
bool IsLocalHuman(const GameState& state, int seat);

// Counting the faces of a roll; faces outside 1..6 change nothing.
void IncrementNumberCount(GameState& state, int face);
void DecrementNumberCount(GameState& state, int face);

} // namespace kestro
