#pragma once
// Two complete copies of the game in one process, as two machines of a modem
// game: each with its own host, settings, dice, clock and port, the ports joined
// back to back. Both copies seat the same players; the first copy calls.
#include "game/virtual_clock.h"
#include "modem/scripted_modem_port.h"
#include "support/fake_host.h"

#include <string>
#include <vector>

namespace kestro::test {

struct Seat {
    std::string name;
    int16_t kind = kHuman;
    int16_t score = 0;
};

// One machine: a copy of the game seated and in modem play on its port.
struct Machine : GameFixture {
    Machine(const std::vector<Seat>& seats, const std::string& local, const std::string& opponent, bool caller)
    {
        settings.WriteSetting("Players", "NumOfPlayers", std::to_string(seats.size()));
        for (std::size_t i = 0; i < seats.size(); ++i) {
            settings.WriteSetting("Players", PlayerNameKey(int(i) + 1), seats[i].name);
            settings.WriteSetting("Players", PlayerKindKey(int(i) + 1), std::to_string(seats[i].kind));
        }
        ChooseMessagesInListOrder(settings);
        game.Load();
        GameState& s = state();
        for (std::size_t i = 0; i < seats.size(); ++i) {
            s.Players[i].Score = seats[i].score;
            s.scoreBox.lblScore[i] = std::to_string(seats[i].score);
        }
        s.ModemGame = true;
        s.LocalName = local;
        s.OpponentName = opponent;
        s.IsCaller = caller;
        s.ModemSeats = ModemSeatsByName(s);
        game.modem().SetPort(&port);
        game.modem().CommEventsEnabled = true;
        port.Open();
        port.SetCarrier(true);
    }
    ~Machine() { game.modem().SetPort(nullptr); }

    ScriptedModemPort port;
    VirtualClock clock{game};
};

// The calling machine plays `caller`'s human, the answering one `answerer`'s.
struct TwoBoards {
    TwoBoards(const std::vector<Seat>& seats, const std::string& caller, const std::string& answerer,
              bool callerFirst)
        : calling(seats, caller, answerer, true), answering(seats, answerer, caller, false)
    {
        calling.port.JoinTo(&answering.port);
        answering.port.JoinTo(&calling.port);
        calling.state().LocalGoesFirst = callerFirst ? "Y" : "N";
        answering.state().LocalGoesFirst = callerFirst ? "N" : "Y";
        calling.state().RandomPlayerOrder = answering.state().RandomPlayerOrder = "N";
        for (Machine* machine : {&calling, &answering}) {
            machine->game.modem().UpdateModemMode(-1);
            machine->game.Activate();
        }
    }

    // Both clocks on by `ms`, 50 ms at a time, so that the two machines' timers
    // fire in one time order as on two real machines.
    void Pass(int ms)
    {
        for (int t = 0; t < ms; t += 50) {
            calling.clock.Advance(50);
            answering.clock.Advance(50);
        }
    }

    Machine calling;
    Machine answering;
};

} // namespace kestro::test
