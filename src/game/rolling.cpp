// Rolling: the free dice get new faces, the faces are counted, the six-dice rule.
#include "kestro_game.h"
#include "scoring.h"

#include <numeric>

namespace kestro {

// A current player outside the list counts as not remote, so PlayedHere is only asked about a
// player who exists.
bool KestroGame::IsRemoteRoll() const
{
    if (!state_.ModemGame) return false;
    const int current = state_.CurrentPlayer;
    if (current < 0 || current >= int(state_.Players.size())) return false;
    return !PlayedHere(state_, current);
}

bool KestroGame::PlayButtonsAct() const
{
    // In a modem game the buttons are this machine's human's: on any other turn
    // they would act for a player the other machine plays.
    return !state_.ModemGame || IsLocalHuman(state_, state_.CurrentPlayer);
}

// The turn check sits here because RollDice itself also carries out the remote player's rolls.
void KestroGame::ClickRoll()
{
    if (PlayButtonsAct()) RollDice();
}

// Clears the last roll's traces, throws the dice marked RollAgain, applies the six-dice rule,
// sends the result in a modem game, and only then has the roll scored.
void KestroGame::RollDice()
{
    GameState& s = state_;
    const bool modem = s.ModemGame;
    const bool remote = IsRemoteRoll();
    std::array<bool, kDiceCount> thrownHere{};

    if (modem) {
        s.buttons.cmdRollEnabled = false;
        s.buttons.cmdScoreEnabled = false;
        s.buttons.cmdContinueEnabled = false;
    }
    s.TurnJustEnded = false;
    s.FaceCount.fill(0);
    if (s.ResetDiceOnRoll) {
        s.ResetDiceOnRoll = false;
        InitializeDice();
    }
    if (s.ContinueOffered) {
        InitializeDice();
        ReportingErrors([&] { InitializeCurrentScoring(); });
    }
    s.banner.visible = false;

    for (int i = 0; i < kDiceCount; ++i) {
        Die& die = s.board.dice[i];
        if (die.state == DieState::RollAgain) {
            // The number is drawn for a remote roll too, but the face then comes from
            // ModemDieValue.
            s.DieValue[i] = int16_t(DieFromRandom(random_.NextDouble()));
            if (modem) {
                if (remote) {
                    s.DieValue[i] = s.ModemDieValue[i];
                } else {
                    s.ModemDieValue[i] = s.DieValue[i];
                    thrownHere[i] = true;
                }
            }
            kestro::DrawDieFace(s.board, i, s.DieValue[i]);
            IncrementNumberCount(s, s.DieValue[i]);
        } else if (die.state == DieState::AlmostDead) {
            // A die on its way out dies at this roll; -1 marks a die that shows no face in it.
            die.state = DieState::Dead;
            s.DieValue[i] = -1;
        } else {
            s.DieValue[i] = -1;
        }
    }

    // Six dice that would score nothing: four times in six, die 5 turns into a 5.
    const auto& count = s.FaceCount;
    // FaceCount was zeroed above, so its sum is the number of dice thrown just now.
    const int thrown = std::accumulate(count.begin(), count.end(), 0);
    if (thrown == 6 && count[0] == 0 && count[4] == 0 && count[1] < 3 && count[2] < 3 &&
        count[3] < 3 && count[5] < 3 && !remote) {
        const int draw = DieFromRandom(random_.NextDouble());
        if (draw != 2 && draw != 5) {
            // The old face leaves the count before DieValue is overwritten; otherwise the counts
            // would add up to seven dice.
            DecrementNumberCount(s, s.DieValue[5]);
            s.DieValue[5] = 5;
            if (modem) {
                s.ModemDieValue[5] = 5;
                thrownHere[5] = true;
            }
            kestro::DrawDieFace(s.board, 5, 5);
            IncrementNumberCount(s, 5);
        }
    }

    // Sent after the six-dice rule, so a changed die travels with its final face. Dice not thrown
    // go as 0: a 5 on the first die and a 2 on the fourth give "ROLL=500200F".
    if (modem && !remote) {
        std::string text = "ROLL=";
        for (int i = 0; i < kDiceCount; ++i) {
            if (!thrownHere[i]) s.ModemDieValue[i] = 0;
            text += char('0' + s.ModemDieValue[i]);
        }
        text += s.RollIsContinue ? "T" : "F";
        modem_.SendModemText(text, true);
    }
    s.RollIsContinue = false;

    CalculateLastRoll();
    if (ended_) return;

    if (!modem || s.GameEndedByRoll) {
        s.GameEndedByRoll = false;
        return;
    }
    // CurrentPlayer is read afresh, after the scoring. The timer stays off when that player is
    // seated but is not this machine's human.
    if (s.CurrentPlayer < int(s.Players.size()) && !IsLocalHuman(s, s.CurrentPlayer)) return;
    s.ContinuePending = false;
    s.timer(TimerId::SpaceModemRolling).SetEnabled(true);
}

} // namespace kestro
