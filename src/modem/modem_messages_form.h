#pragma once
// frmModemMessages without its widgets: the transcript of a modem game (the
// opponent's chat lines, the local player's and the game's system messages), the
// line being typed, Send, Clear and Close, the page counting, and the window's
// stored place with its centring. The window paints this form and forwards its
// events to it; it is loaded once per copy of the game and afterwards only hidden.
#include "game/host.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestro {

class KestroGame;

inline constexpr int kModemMessagesWidthTwips = 5985;
inline constexpr int kModemMessagesHeightTwips = 4275;
// The transcript keeps at most this many bytes: past it the oldest whole lines go.
inline constexpr std::size_t kMaxTranscriptBytes = 100000;
// Lines added before the page count grows.
inline constexpr int kLinesPerPage = 10;

// The centred place of the window on a screen, in twips.
float CentredModemMessagesLeft(int screenWidthTwips);
float CentredModemMessagesTop(int screenHeightTwips);

// The window's place when none is stored: beside the main window (to its right,
// else to its left) where the screen has room, else below it or above it, so
// that it covers neither the dice nor the buttons; centred on the screen otherwise.
struct ModemMessagesPlace {
    float left = 0;
    float top = 0;
};
ModemMessagesPlace FirstModemMessagesPlace(const ScreenArea& screen, const WindowPlace& mainWindow);

// A text as one transcript line shows it: control characters (a line end inside
// a received chat line among them) become blanks, so no text can start a line of
// its own or pose as a system message.
std::string TranscriptText(const std::string& text);

class ModemMessagesForm {
public:
    explicit ModemMessagesForm(KestroGame& game);

    // Loading: the stored place, centred where absent. A stored place that does
    // not read is reported once the place is set, and the centred one stays.
    void Load();

    // ShowModemMessage: a system message, or (isSystem false) a chat line of the
    // opponent, its text passed with its line end. Appends, brings the window up.
    void ShowModemMessage(const std::string& text, bool isSystem);
    // A chat line received from `name`, as the link gives it (no line end).
    void ShowChatLine(const std::string& name, const std::string& text);

    // The input box txtMessage as typed.
    void SetInputText(const std::string& text) { input_ = text; }
    // cmdSend, also the Enter key.
    void ClickSend();
    // cmdClear: ClearMessages.
    void ClearMessages();
    // cmdExit: hides the window; the place is not stored.
    void ClickClose();
    // An unload request (the close box, leaving modem play, a connection
    // attempt): the place is stored and the window only hides.
    void Unload(float left, float top);
    // A connection reset restarts the page counting; the transcript stays.
    void RestartPageCounting();

    // The main window's "&Send Message" item: during a modem game, the window
    // comes up for typing; otherwise nothing.
    void MenuSendMessage();
    // The main window's "&Modem Messages Window" centring item.
    void MenuCenter();

    const std::string& transcript() const { return transcript_; }
    const std::string& inputText() const { return input_; }
    int16_t MessageLines() const { return messageLines_; }
    int16_t MessagePages() const { return messagePages_; }
    bool visible() const { return visible_; }
    float left() const { return left_; }
    float top() const { return top_; }
    // Each request the window answers once, by counting: come up (show, to the
    // front, newest lines in view; the keyboard stays where it is, on the board
    // as a rule), come up for typing (active, the focus in the input box), the
    // focus alone into the input box, move to left() and top().
    std::uint64_t bringUpRequests() const { return bringUps_; }
    std::uint64_t typingRequests() const { return typings_; }
    std::uint64_t focusRequests() const { return focuses_; }
    std::uint64_t placeRequests() const { return places_; }

private:
    void CountLine();
    void Append(const std::string& line);
    void BringUp();

    KestroGame& game_;
    std::string transcript_;
    std::string input_;
    int16_t messageLines_ = 0;
    int16_t messagePages_ = 1;
    bool visible_ = false;
    float left_ = 0;
    float top_ = 0;
    std::uint64_t bringUps_ = 0;
    std::uint64_t focuses_ = 0;
    std::uint64_t typings_ = 0;
    std::uint64_t places_ = 0;
};

} // namespace kestro
