#pragma once
// A copy of the game seated for a modem game on a scripted line: "Ann" plays on
// this machine, "Bob" on the other one; the port is open and its events on.
#include "modem/scripted_modem_port.h"
#include "support/fake_host.h"

#include <string>

namespace kestro::test {

inline std::string GameFrameOf(const std::string& body) { return "zxzStartKestroxzx" + body + "zxzEndKestroxzx"; }
inline std::string ChatFrameOf(const std::string& body) { return "zxzStartMessagexzx" + body + "zxzEndMessagexzx"; }

struct ModemFixture : GameFixture {
    explicit ModemFixture(const std::string& local = "Ann", const std::string& opponent = "Bob", bool caller = true)
    {
        settings.WriteSetting("Players", "NumOfPlayers", "2");
        settings.WriteSetting("Players", PlayerNameKey(1), "Ann");
        settings.WriteSetting("Players", PlayerNameKey(2), "Bob");
        settings.WriteSetting("Players", PlayerKindKey(1), "0");
        settings.WriteSetting("Players", PlayerKindKey(2), "0");
        ChooseMessagesInListOrder(settings);
        game.Load();
        GameState& s = state();
        s.ModemGame = true;
        s.LocalName = local;
        s.OpponentName = opponent;
        s.IsCaller = caller;
        s.ModemSeats = ModemSeatsByName(s);
        game.modem().GameSeated = true;
        game.modem().SetPort(&port);
        game.modem().CommEventsEnabled = true;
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
