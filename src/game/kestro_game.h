#pragma once
// One running copy of the game: its state, settings, dice source and host. Every
// rule of play lives here or in the engine files beside it; windows only forward
// their events to these routines and paint the state.
#include "action_observer.h"
#include "announcer.h"
#include "computer/computer_player.h"
#include "errors.h"
#include "game_keeper.h"
#include "game_state.h"
#include "host.h"
#include "modem/modem_link.h"
#include "random_source.h"
#include "settings/settings_store.h"

#include <optional>
#include <string>

namespace kestro {

class KestroGame {
public:
    KestroGame(Host& host, SettingsStore& settings, RandomSource& random);

    GameState& state() { return state_; }
    const GameState& state() const { return state_; }
    SettingsStore& settings() { return settings_; }
    RandomSource& random() { return random_; }
    Host& host() { return host_; }

    // Start-up: the main window's load.
    void Load();
    void InitializeNewGame();
    // The board of a game about to be seated: dice home, nothing on the table, no
    // final round, every timer and pending step of the game before stopped.
    void ClearBoard();
    void InitializeCurrentScoring();
    // Writes the caption of lblTotalScore2; a change runs its change handler.
    void SetTotalScore2(const std::string& caption);
    void SetTotalScore2(int16_t total);
    void ResetTotalLine();
    void ChangePlayerName(int row);
    void Activate();

    // Menu items and option routines.
    void MenuNewGame();
    void MenuExit();
    void MenuBeep();
    void MenuPlayingOrder();
    void MenuPlayerStandings();
    void MenuCenterStandings();
    void MenuDisconnect();
    void ApplyPlayingOrder(int mode);
    void ApplyComputerSpeed(int mode);
    void ShuffleSeatOrder();

    // The turn: rolling, evaluating the roll, moving dice, passing play on.
    void RollDice();
    void CalculateLastRoll();
    void DeadenNonMovableDice();
    // A click on die panel `die` (0..5).
    void ClickDie(int die);
    // The move a click asks for, without the click's checks and messages; false
    // when the rules refuse it.
    bool pnlDieClickForModem(int die);
    // Returns a die to ROLL AGAIN (column 3) or sets it aside into KEEP (column 2);
    // false when a set-aside is refused.
    bool MoveDie(int die, int column);
    // Passes play to the next seat; false when the game has ended.
    bool ChangePlayer();
    void DetermineWinner();
    // Banking and taking over the dice left on the table. ScorePoints answers false
    // when nothing was banked and the turn goes on (a tie refused).
    bool ScorePoints();
    void ContinueRolling();
    // The Roll, Stop/Score and Continue buttons.
    void ClickRoll();
    void ClickScore();
    void ClickContinue();

    // The message lists: read from the store at start-up; the next banner text of a list.
    void LoadMessages();
    const std::string& PickMessage(MessageListId list);

    // A tick of one of the window's timers.
    void FireTimer(TimerId id);

    // The computer players' turns, driven by tmrComputer and its follow-up timers.
    ComputerPlayer& computer() { return computer_; }
    // Told of each action a computer player makes; null (the default) tells nobody.
    void setActionObserver(ActionObserver* observer) { actionObserver_ = observer; }
    ActionObserver* actionObserver() const { return actionObserver_; }

    // What a listening player hears: each event of play feeds it a sentence.
    Announcer& announcer() { return announcer_; }
    // The key that reads the board: the score box and the turn, as one sentence.
    void ReadBoard() { announcer_.Board(state_); }
    // A line of the Modem Messages window (a system message, a chat line from
    // the opponent): shown by the host and told to a listening player.
    void ShowModemSystemMessage(const std::string& text);
    void ShowModemChat(const std::string& name, const std::string& text);

    // The modem link: ModemInBuffer, sending frames, the poll, entering and leaving modem play.
    ModemLink& modem() { return modem_; }
    const ModemLink& modem() const { return modem_; }

    // The error reporter: "Error: n.  description", as a box or, during a modem
    // game, in the Modem Messages window.
    void ReportError(const KestroError& error);
    // Runs one statement under "report and go on": an error is reported and swallowed.
    template <class Statement> void ReportingErrors(Statement&& statement)
    {
        try {
            statement();
        } catch (const KestroError& error) {
            ReportError(error);
        }
    }
    // Reads one setting and hands its text to `apply`. An error `apply` throws is
    // reported with where the setting is, the text it holds and `used`: the
    // setting's value that stands in for it.
    template <class Apply>
    void ApplySetting(const std::string& section, const std::string& key, const std::string& fallback,
                      const std::string& used, Apply&& apply)
    {
        const std::string value = settings_.ReadSetting(section, key, fallback);
        try {
            apply(value);
        } catch (const KestroError& error) {
            ReportSettingError(error, section, key, value, used);
        }
    }
    // The error report, followed by which setting could not be used and what is used instead.
    void ReportSettingError(const KestroError& error, const std::string& section, const std::string& key,
                            const std::string& value, const std::string& used);

    // The running game, kept in a store after every event that changed it; a
    // null store (the default) keeps nothing.
    void setSavedGameStore(SavedGameStore* store) { keeper_.setStore(store); }
    GameKeeper& keeper() { return keeper_; }
    // An event from outside (a click, a menu item, a timer's tick, the line) runs
    // between these two. When the outermost event ends, the game is kept; an
    // event that runs under a modal window of another waits for that one.
    void BeginEvent() { ++eventDepth_; }
    void EndEvent();
    // Inside an event, once an action is complete and a box about it is to open:
    // the game is kept now, so that a crash while the box is up keeps the action.
    void KeepGameBeforeBox();

    // A modem game kept in the store between `localName` on this machine and
    // `opponent` on the other: its text, when the store holds one that reads.
    std::optional<std::string> SavedModemGameWith(const std::string& localName, const std::string& opponent);
    // Goes on with that game on the connection just made; `calling`: this copy
    // made the call (the seats played on each machine follow who calls now).
    void ResumeModemGame(const std::string& text, bool calling);
    // Moves the saved game aside under a name with `why` in it; answers where it is.
    std::string SetSavedGameAside(const std::string& why);
    // The line of a seated modem game dropped: the board its last frames left is
    // kept for going on later. True when it is kept.
    bool KeepGameAfterDroppedLine();
    // At start-up the user chose to go on with a saved modem game: the name this
    // machine played it under, which the connection dialog takes (empty: none).
    const std::string& ResumingModemGameAs() const { return resumingModemGameAs_; }
    void ForgetResumingModemGame() { resumingModemGameAs_.clear(); }
    // The other player of a modem game the store keeps for going on later
    // (empty: the store keeps none).
    std::string KeptModemOpponent();
    // Before a new game is seated: true when no modem game is kept, when New
    // Game already told so, or when the user agrees that the new game replaces it.
    bool MayReplaceKeptModemGame();

    // Ends the program: the host closes every window; no routine goes on after it.
    void EndProgram();
    bool ended() const { return ended_; }

    // The board of the named window ("frmKestro"); other names change nothing.
    void DrawDieFace(int die, int face, const std::string& window);
    void InitializeDice();

private:
    // Writes the game when it changed; tells the user once when it cannot.
    void KeepGameNow();
    void ReadColorSettings();
    // At start-up: offers to resume a saved game; true when it was resumed.
    bool OfferSavedGame();
    void OnTotalScore2Changed();
    // The change handler's work, told whether the caption shows a total (not the dashes).
    void ShowTotalWording(bool total);
    void SetBusy(bool busy);
    bool IsRemoteRoll() const;
    bool PlayButtonsAct() const;
    void SetAside(int die, DieState state);
    void ReturnDie(int die);
    bool MoveClickedDie(int die);
    void PaintKeptDiceOfThisRoll(DieState state, int except = -1);
    void ShowTotalIfBankable();
    void AddToTurnScore(int points);

    Host& host_;
    SettingsStore& settings_;
    RandomSource& random_;
    GameState state_;
    Announcer announcer_{host_};
    bool ended_ = false;
    ComputerPlayer computer_{*this};
    ModemLink modem_{*this};
    ActionObserver* actionObserver_ = nullptr;
    GameKeeper keeper_;
    int eventDepth_ = 0;
    std::string resumingModemGameAs_;
    // The connection the Players dialog opened took up a kept game: the new
    // game's start must not touch its board.
    bool resumedByConnection_ = false;
    // New Game asked about the kept modem game: the Players dialog asks no more.
    bool keptModemGameGivenUp_ = false;
    // The store's save when it is a modem game, read into `saved`; nothing otherwise.
    std::optional<std::string> ReadKeptModemGame(GameState& saved);
};

// Settings keys of the Players rows 1..8 ("One" .. "Eight").
std::string PlayerNameKey(int row);
std::string PlayerKindKey(int row);

} // namespace kestro
