#pragma once
// A host for engine tests: boxes answer from a script, the Players dialog is
// played by a preset routine, and everything shown is recorded.
#include "dialogs/players_form.h"
#include "dialogs/standings_form.h"
#include "game/host.h"
#include "game/host_script.h"
#include "game/kestro_game.h"
#include "game/random_source.h"
#include "settings/memory_settings_store.h"

#include <deque>
#include <functional>
#include <stdexcept>

namespace kestro::test {

class FakeHost : public Host {
public:
    HostScript script;
    // Plays each Players dialog; the default presses OK.
    std::function<void(PlayersForm&)> playersDialog = [](PlayersForm& form) { form.ClickOk(); };
    int playersDialogsShown = 0;
    // Answers the final standings; the default presses Yes.
    std::function<void(StandingsForm&)> finalStandings = [](StandingsForm& form) { form.ClickRefreshYes(); };
    std::vector<std::string> finalWinners;  // the winner line of each final standings shown
    int standingsShown = 0;
    int standingsClosed = 0;
    int beeps = 0;
    bool programEnded = false;
    std::vector<std::string> modemMessages;

    // Runs while each box is open, before it is answered.
    std::function<void(const std::string& title)> messageShown;
    MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                              MessageButtons buttons, MessageIcon icon) override
    {
        if (messageShown) messageShown(title);
        return script.Answer(text, title, buttons, icon);
    }
    std::string InputBox(const std::string& prompt, const std::string&, const std::string&) override
    {
        return script.Input(prompt);
    }
    void RunPlayersDialog(PlayersForm& form) override
    {
        ++playersDialogsShown;
        playersDialog(form);
        if (!form.closed()) throw std::logic_error("the Players dialog was left open");
    }
    // Runs the connection dialog when the Players dialog opens it; the default
    // has none (nothing happens).
    std::function<bool()> connectDialog;
    int connectDialogsShown = 0;
    bool RunConnectDialog() override
    {
        ++connectDialogsShown;
        return connectDialog ? connectDialog() : false;
    }
    void RunFinalStandings(StandingsForm& form) override
    {
        finalWinners.push_back(form.winnerText());
        finalStandings(form);
        if (!form.closed()) throw std::logic_error("the final standings were left open");
    }
    void ShowStandings() override { ++standingsShown; }
    void ShowHelpTopic(int context) override { helpTopics.push_back(context); }
    void SendModemText(const std::string& text, bool gameMessage) override
    {
        if (gameMessage) sent.push_back(text);
    }
    std::vector<std::string> sent;  // game messages to the other copy
    std::vector<int> helpTopics;
    void CloseStandings() override { ++standingsClosed; }
    void SetBusyPointer(bool) override {}
    void Beep() override { ++beeps; }
    void ShowModemSystemMessage(const std::string& text) override
    {
        modemMessages.push_back(text);
        modemWindow.push_back(text);
    }
    int modemMessagesCleared = 0;
    // The system messages the Modem Messages window shows now (a clear empties it).
    std::vector<std::string> modemWindow;
    void ClearModemMessages() override
    {
        ++modemMessagesCleared;
        modemWindow.clear();
    }
    // Chat lines from the opponent: name and text.
    std::vector<std::pair<std::string, std::string>> chats;
    void ShowModemChat(const std::string& name, const std::string& text) override { chats.emplace_back(name, text); }
    int modemMessagesHidden = 0;
    void HideModemMessages() override { ++modemMessagesHidden; }
    int connectStatusHidden = 0;
    void HideConnectStatus() override { ++connectStatusHidden; }
    // Each time pending events may run; `eventsRun` stands for them (a serial event, a click).
    int eventsRunCount = 0;
    std::function<void()> eventsRun;
    void LetEventsRun() override
    {
        ++eventsRunCount;
        if (eventsRun) eventsRun();
    }
    void EndProgram() override { programEnded = true; }
    // The sentences a screen reader would have spoken, in order.
    std::vector<std::string> announced;
    void Announce(const std::string& sentence) override { announced.push_back(sentence); }

    // The texts of all message boxes shown so far.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> all;
        for (const auto& m : script.messages) all.push_back(m.text);
        return all;
    }
};

// Dice and random choices in a preset order; running out is a test failure.
class ScriptedRandom : public RandomSource {
public:
    std::deque<double> values;
    double NextDouble() override
    {
        if (values.empty()) throw std::logic_error("the scripted random source ran out");
        const double value = values.front();
        values.pop_front();
        return value;
    }
    // The number that makes a die show `face`.
    static double Face(int face) { return (face - 1) / 6.0 + 0.01; }
    void PushFaces(std::initializer_list<int> faces)
    {
        for (int face : faces) values.push_back(Face(face));
    }
    void Seed(uint64_t) override {}
    void SeedFromClock() override {}
};

// Banner messages taken in list order, so that showing one draws no random number.
inline void ChooseMessagesInListOrder(SettingsStore& settings)
{
    settings.WriteSetting("Messages", "ContinueMessageIsRandom", "False");
    settings.WriteSetting("Messages", "KestroMessageIsRandom", "False");
}

// The seat letters of a modem game seated by hand, as the handshake would give
// them for these names: this machine's human ("1" calling, "2" answering), the
// other machine's human, and "C" for every computer player.
inline std::string ModemSeatsByName(const GameState& s)
{
    const char here = s.IsCaller ? '1' : '2', there = s.IsCaller ? '2' : '1';
    std::string seats;
    for (const PlayerRecord& player : s.Players)
        seats += player.Kind == kComputer ? 'C' : player.Name == s.LocalName ? here : there;
    return seats;
}

// One complete copy of the game on an in-memory store. Unless asked for an empty
// store, players are seated in dialog order, so that seating draws no random number.
struct GameFixture {
    explicit GameFixture(bool emptyStore = false)
    {
        if (!emptyStore) settings.WriteSetting("Settings", "PlayingOrder", "0");
    }
    MemorySettingsStore settings;
    FakeHost host;
    ScriptedRandom random;
    KestroGame game{host, settings, random};
    GameState& state() { return game.state(); }
};

} // namespace kestro::test
