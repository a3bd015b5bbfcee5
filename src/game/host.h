#pragma once
// Everything the game asks of the world around it: boxes, questions, modal
// windows, the pointer, the beep, ending the program. The main window implements
// it with real dialogs; tests implement it with scripted answers.
#include <string>

namespace kestro {

class PlayersForm;
class StandingsForm;

// A size on the screen, in twips.
struct ScreenArea {
    int width = 0;
    int height = 0;
};

// A window's place on the screen with its frame, in twips; width 0: not known.
struct WindowPlace {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Information, Question, Exclamation };
enum class MessageAnswer { Ok, Yes, No };

class Host {
public:
    virtual ~Host() = default;

    virtual MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                      MessageButtons buttons, MessageIcon icon) = 0;
    // A single-line input box; Cancel answers the empty text.
    virtual std::string InputBox(const std::string& prompt, const std::string& title,
                                 const std::string& preset) = 0;
    // Shows the Players dialog modally until the form closes (OK, Exit, a modem game).
    virtual void RunPlayersDialog(PlayersForm& form) = 0;
    // Shows the connection dialog modally until it closes; true when the
    // handshake completed and the Players dialog closes with it. A host without
    // windows has no connection dialog: nothing happens.
    virtual bool RunConnectDialog() { return false; }
    // The final standings, modally until the window closes. A host without
    // windows answers Yes: another game.
    virtual void RunFinalStandings(StandingsForm& form);
    // The standings window during play, not modally; closing and moving it if open.
    virtual void ShowStandings() {}
    virtual void CloseStandings() {}
    virtual bool StandingsOpen() { return false; }
    virtual void MoveStandings(float /*left*/, float /*top*/) {}
    // The Colors and the Messages dialog, not modally: each is one window, opened
    // on the first request and brought to the front by the next ones.
    virtual void ShowColorsDialog() {}
    virtual void ShowMessagesDialog() {}
    // The screen's size in twips.
    virtual ScreenArea ScreenTwips() { return {1024 * 15, 768 * 15}; }
    // Where the main window stands, frame included.
    virtual WindowPlace MainWindowTwips() { return {}; }
    // The help window at a topic (1 main screen, 2 players, 3 colors and messages,
    // 6 modem connection); other numbers open the contents.
    virtual void ShowHelpTopic(int /*context*/) {}
    // Shows the splash window modally until it closes itself.
    virtual void ShowSplash() {}

    // The main window, centred on the screen, shown (start-up).
    virtual void ShowMainWindow() {}
    // The state changed in a way the windows should paint now (colors applied).
    virtual void Repaint() {}
    virtual void SetBusyPointer(bool busy) = 0;
    virtual void LetEventsRun() {}
    virtual void Beep() {}
    // A system message in the Modem Messages window (errors during a modem game).
    virtual void ShowModemSystemMessage(const std::string& /*text*/) {}
    // Empties the Modem Messages window's transcript (ClearMessages).
    virtual void ClearModemMessages() {}
    // A chat line from the opponent in the Modem Messages window, shown as
    // name + ": " + text (the text as received, without a line end).
    virtual void ShowModemChat(const std::string& /*name*/, const std::string& /*text*/) {}
    // Hides the Modem Messages window, storing its place (its unload request).
    virtual void HideModemMessages() {}
    // Restarts the Modem Messages window's page counting (a connection reset);
    // its transcript stays.
    virtual void RestartModemMessagePages() {}
    // Hides the connection dialog's status line (a carrier time-out).
    virtual void HideConnectStatus() {}
    // Told of each text the game's modem link sends to the other copy (a game
    // message, or a chat line as sent); the link itself writes the frame to its port.
    virtual void SendModemText(const std::string& /*text*/, bool /*gameMessage*/) {}
    // A sentence for a listening player (a throw, a bank, a change of player):
    // the window hands it to the screen reader without showing anything new.
    virtual void Announce(const std::string& /*sentence*/) {}
    // Closes every window and ends the program.
    virtual void EndProgram() = 0;
};

} // namespace kestro
