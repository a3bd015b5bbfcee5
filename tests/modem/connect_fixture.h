#pragma once
// Two copies of the game, each with its own connection dialog form, on two
// scripted ports joined back to back. One virtual time drives the game's timers
// and the dialog's stage timers of both, 50 ms at a time; the test raises the
// carrier as the modems would once the call is made.
#include "game/virtual_clock.h"
#include "modem/connect_form.h"
#include "modem/scripted_modem_port.h"
#include "support/fake_host.h"

#include <array>
#include <string>

namespace kestro::test {

// The dialog's timers in virtual time, fired in the order their countdowns end.
class ConnectClock {
public:
    explicit ConnectClock(ConnectForm& form) : form_(form) {}
    void Advance(int64_t ms)
    {
        const int64_t end = now_ + ms;
        for (;;) {
            Sync();
            int next = -1;
            for (int i = 0; i < kConnectTimerCount; ++i)
                if (running_[i] && (next < 0 || due_[i] < due_[next])) next = i;
            if (next < 0 || due_[next] > end) break;
            now_ = due_[next];
            due_[next] += form_.timer(ConnectTimer(next)).interval();
            form_.FireTimer(ConnectTimer(next));
        }
        now_ = end;
    }

private:
    void Sync()
    {
        for (int i = 0; i < kConnectTimerCount; ++i) {
            const EngineTimer& timer = form_.timer(ConnectTimer(i));
            const bool running = timer.enabled() && !form_.closed();
            if (running && (!running_[i] || generation_[i] != timer.generation()))
                due_[i] = now_ + timer.interval();
            running_[i] = running;
            generation_[i] = timer.generation();
        }
    }

    ConnectForm& form_;
    int64_t now_ = 0;
    std::array<int64_t, kConnectTimerCount> due_{};
    std::array<uint64_t, kConnectTimerCount> generation_{};
    std::array<bool, kConnectTimerCount> running_{};
};

// One machine: a copy of the game with its connection dialog open.
struct ConnectMachine : GameFixture {
    ConnectMachine(const std::string& name, bool call)
    {
        settings.WriteSetting("Players", "NumOfPlayers", "2");
        ChooseMessagesInListOrder(settings);
        settings.WriteSetting("Modem", "Name", name);
        settings.WriteSetting("Modem", "ConnectMode", call ? "0" : "1");
        settings.WriteSetting("Modem", "PhoneNumber", call ? "555 0199" : "");
        settings.WriteSetting("Modem", "PlayerOrder", "0");  // a drawn order takes scripted draws
        game.Load();
        game.modem().SetPort(&port);
    }
    ~ConnectMachine() { game.modem().SetPort(nullptr); }

    void Pass(int64_t ms)
    {
        formClock.Advance(ms);
        clock.Advance(ms);
    }

    ScriptedModemPort port;
    VirtualClock clock{game};
    ConnectForm form{game};
    ConnectClock formClock{form};
};

struct ConnectPair {
    ConnectPair(const std::string& callerName = "Alice", const std::string& answererName = "Bob")
        : caller(callerName, true), answerer(answererName, false)
    {
        caller.port.JoinTo(&answerer.port);
        answerer.port.JoinTo(&caller.port);
    }

    // Both machines on by `ms`, 50 ms at a time, so their timers keep one time order.
    void Pass(int64_t ms)
    {
        for (int64_t t = 0; t < ms; t += 50) {
            caller.Pass(50);
            answerer.Pass(50);
        }
    }
    // The call goes through: both carriers come up.
    void Carrier(bool on)
    {
        caller.port.SetCarrier(on);
        answerer.port.SetCarrier(on);
    }
    // Both open the dialog and press Connect; the modems are set up and dial, then the call connects.
    void Connect()
    {
        for (ConnectMachine* m : {&answerer, &caller}) {
            m->form.Load();
            m->form.ClickConnect();
        }
        Pass(1100);
        Carrier(true);
    }

    ConnectMachine caller;
    ConnectMachine answerer;
};

} // namespace kestro::test

#include "modem/hayes/hayes_modem.h"
#include "modem/hayes/memory_network.h"
#include "modem/hayes/virtual_modem_scheduler.h"

#include <memory>

namespace kestro::test {

// The same two copies on built-in modems over the in-memory network: the
// carrier, the rings and the result codes come from the modems themselves. The
// caller dials "bob.example".
struct HayesConnectPair {
    HayesConnectPair() : caller("Alice", true), answerer("Bob", false)
    {
        caller.settings.WriteSetting("Modem", "PhoneNumber", "bob.example");
        caller.game.modem().SetPort(&callerModem);
        answerer.game.modem().SetPort(&answererModem);
    }
    ~HayesConnectPair()
    {
        caller.game.modem().SetPort(nullptr);
        answerer.game.modem().SetPort(nullptr);
    }
    void Pass(int64_t ms)
    {
        for (int64_t t = 0; t < ms; t += 50) {
            modems.Advance(50);
            caller.Pass(50);
            answerer.Pass(50);
        }
    }

    VirtualModemScheduler modems;
    MemoryNetwork net{modems};
    std::unique_ptr<Network> callerEnd = net.NewEndpoint({"alice.example"});
    std::unique_ptr<Network> answererEnd = net.NewEndpoint({"bob.example"});
    HayesModem callerModem{modems, *callerEnd};
    HayesModem answererModem{modems, *answererEnd};
    ConnectMachine caller;
    ConnectMachine answerer;
};

} // namespace kestro::test
