#pragma once
// A copy of the game seated for a modem game on a scripted line: "Ann" plays on
// this machine, "Bob" on the other one; the port is open and its events on.
// SeatModemGame seats one the same way over another port.
#include "modem/scripted_modem_port.h"
#include "support/fake_host.h"

#include <string>

namespace kestro::test {

inline std::string GameFrameOf(const std::string& body) { return "zxzStartKestroxzx" + body + "zxzEndKestroxzx"; }
inline std::string ChatFrameOf(const std::string& body) { return "zxzStartMessagexzx" + body + "zxzEndMessagexzx"; }

// Seats `f` for a modem game over `port` (not opened here): "Ann" and "Bob"
// are the store's two players, `local` plays on this machine.
inline void SeatModemGame(GameFixture& f, ModemPort& port, const std::string& local = "Ann",
                          const std::string& opponent = "Bob", bool caller = true)
{
    f.settings.WriteSetting("Players", "NumOfPlayers", "2");
    f.settings.WriteSetting("Players", PlayerNameKey(1), "Ann");
    f.settings.WriteSetting("Players", PlayerNameKey(2), "Bob");
    f.settings.WriteSetting("Players", PlayerKindKey(1), "0");
    f.settings.WriteSetting("Players", PlayerKindKey(2), "0");
    ChooseMessagesInListOrder(f.settings);
    f.game.Load();
    GameState& s = f.state();
    s.ModemGame = true;
    s.LocalName = local;
    s.OpponentName = opponent;
    s.IsCaller = caller;
    s.ModemSeats = ModemSeatsByName(s);
    f.game.modem().GameSeated = true;
    f.game.modem().SetPort(&port);
    f.game.modem().CommEventsEnabled = true;
}

struct ModemFixture : GameFixture {
    explicit ModemFixture(const std::string& local = "Ann", const std::string& opponent = "Bob", bool caller = true)
    {
        SeatModemGame(*this, port, local, opponent, caller);
        port.Open();
    }
    ~ModemFixture() { game.modem().SetPort(nullptr); }

    const std::string& buffer() const { return game.modem().ModemInBuffer(); }
    void Receive(const std::string& bytes) { port.SendFromFarEnd(bytes); }
    void Poll() { game.modem().PollModem(); }
    // What the port wrote since the last call, joined.
    std::string TakeWritten()
    {
        std::string all;
        for (const std::string& text : port.written) all += text;
        port.written.clear();
        return all;
    }

    ScriptedModemPort port;
};

} // namespace kestro::test
