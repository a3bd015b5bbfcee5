#pragma once
// Built-in modems on an in-memory network in virtual time, each with a stand-in
// for the game on its port that reads what arrives, 25 characters per receive
// event as the game does, and records the port's events.
#include "modem/hayes/hayes_modem.h"
#include "modem/hayes/memory_network.h"
#include "modem/hayes/virtual_modem_scheduler.h"

#include <memory>
#include <string>
#include <vector>

namespace kestro::test {

struct ModemEnd {
    ModemEnd(VirtualModemScheduler& clock, MemoryNetwork& net, std::vector<std::string> names)
        : network(net.NewEndpoint(std::move(names))), modem(clock, *network)
    {
        modem.SetSettings("19200,n,8,1");
        modem.SetEventHandler([this](int code) {
            events.push_back(code);
            if (code != kCommEvReceive || !reading) return;
            const std::string chunk = modem.Input();
            if (chunk.size() > longestInput) longestInput = chunk.size();
            text += chunk;
        });
        modem.Open();
    }
    void Write(const std::string& bytes) { modem.Output(bytes); }
    // What arrived since the last call.
    std::string Take()
    {
        std::string taken;
        taken.swap(text);
        return taken;
    }
    int Count(int code) const
    {
        int n = 0;
        for (int e : events) n += e == code;
        return n;
    }

    std::unique_ptr<Network> network;
    HayesModem modem;
    std::string text;
    std::vector<int> events;
    bool reading = true;
    std::size_t longestInput = 0;
};

struct ModemLine {
    VirtualModemScheduler clock;
    MemoryNetwork net{clock};
    ModemEnd caller{clock, net, {"alice.example", "10.0.0.1"}};
    ModemEnd answerer{clock, net, {"bob.example", "10.0.0.2", "::1"}};

    void Run(int64_t ms = 0) { clock.Advance(ms); }
    // Both modems reset and set up as the connection dialog does, echo off for
    // readable results; the answerer waits for a call.
    void Prepare()
    {
        for (ModemEnd* end : {&caller, &answerer}) {
            end->Write("ATZ\r\nAT&F&C1&D2X4\r\nATE0\r");
        }
        answerer.Write("AT S0=1 S7=30\r");
        Run();
        caller.Take();
        answerer.Take();
    }
    // Dials and runs until both carriers are up (the caller's after the settle time).
    void Connect(const std::string& dial = "ATDT bob.example\r")
    {
        Prepare();
        caller.Write(dial);
        Run(HayesModem::kAnswerSettleMs + 10);
    }
};

} // namespace kestro::test
