/*
 * Keeps the text and state of the modem message window, which reads them back through accessors.
 * Chat and system lines from either side take the same path: they are counted toward a page,
 * stripped of control characters, then appended to a transcript that drops its oldest lines once
 * it is too long. The window is never called directly; requests to come up, take the focus or move
 * are counters that only rise, so the fields a request refers to are set before its counter. The
 * window's place comes from the settings, or is worked out from the screen and the main window
 * when none is stored.
 */
#include "modem_messages_form.h"

#include "game/kestro_game.h"
#include "game/text.h"
#include "modem_frames.h"

#include <algorithm>
#include <vector>
#include "game/translation.h"

namespace kestro {

namespace {
const std::string kNewLine = "\r\n";
const char* kSection = "Modem";
const char* kLeftKey = "LeftMessageForm";
const char* kTopKey = "TopMessageForm";
} // namespace

float CentredModemMessagesLeft(int screenWidthTwips)
{
    // A screen 19200 twips wide gives (19200 - 5985) / 2 = 6607.5; the float divisor keeps the
    // half. On a screen narrower than the window the result is negative.
    return (screenWidthTwips - kModemMessagesWidthTwips) / 2.0f;
}

float CentredModemMessagesTop(int screenHeightTwips)
{
    return (screenHeightTwips - kModemMessagesHeightTwips) / 2.0f;
}

ModemMessagesPlace FirstModemMessagesPlace(const ScreenArea& screen, const WindowPlace& mainWindow)
{
    constexpr int kGap = 120;  // 8 pixels between the two windows
    const ModemMessagesPlace centred{CentredModemMessagesLeft(screen.width), CentredModemMessagesTop(screen.height)};
    // Without a width there is no main window to stand beside.
    if (mainWindow.width <= 0) return centred;
    // The floor of 0 keeps the clamp's bounds in order on a screen lower than the window;
    // std::clamp is undefined when the upper bound is below the lower one.
    const int lowest = std::max(0, screen.height - kModemMessagesHeightTwips);
    const float top = float(std::clamp(mainWindow.top, 0, lowest));
    const int right = mainWindow.left + mainWindow.width + kGap;
    // With the screen 19200 wide and the main window at 3000 with width 9000, right is 12120 and
    // the far edge 18105, so the window fits here.
    if (right + kModemMessagesWidthTwips <= screen.width) return {float(right), top};
    const int left = mainWindow.left - kGap - kModemMessagesWidthTwips;
    if (left >= 0) return {float(left), top};
    // No room beside it: below the main window, else above it, level with its left edge.
    const float under = float(std::clamp(mainWindow.left, 0, std::max(0, screen.width - kModemMessagesWidthTwips)));
    const int below = mainWindow.top + mainWindow.height + kGap;
    if (below + kModemMessagesHeightTwips <= screen.height) return {under, float(below)};
    const int above = mainWindow.top - kGap - kModemMessagesHeightTwips;
    if (above >= 0) return {under, float(above)};
    return centred;
}

std::string TranscriptText(const std::string& text)
{
    std::string shown = text;
    for (char& c : shown) {
        // Where char is signed, a byte from 0x80 up would compare as negative and be blanked like
        // a control character, spoiling accented letters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return shown;
}

ModemMessagesForm::ModemMessagesForm(KestroGame& game) : game_(game) {}

void ModemMessagesForm::Load()
{
    Host& host = game_.host();
    SettingsStore& settings = game_.settings();
    host.SetBusyPointer(true);
    const ModemMessagesPlace first = FirstModemMessagesPlace(host.ScreenTwips(), host.MainWindowTwips());
    left_ = first.left;
    top_ = first.top;
    // Reported only once the window has its place: in a modem game the report
    // comes to this very window.
    std::vector<KestroError> errors;
    // Each coordinate has its own try, so an unreadable left keeps its computed value and top is
    // still read. Holding the errors also lets the busy pointer be switched off before anything is
    // reported.
    try {
        left_ = TextToPosition(settings.ReadSetting(kSection, kLeftKey, SingleToText(left_)));
    } catch (const KestroError& error) {
        errors.push_back(error);
    }
    try {
        top_ = TextToPosition(settings.ReadSetting(kSection, kTopKey, SingleToText(top_)));
    } catch (const KestroError& error) {
        errors.push_back(error);
    }
    ++places_;
    host.SetBusyPointer(false);
    for (const KestroError& error : errors) game_.ReportError(error);
}

void ModemMessagesForm::CountLine()
{
    ++messageLines_;
    // The count reaches 10 without effect; the eleventh line resets it to 0 and turns the page, so
    // a page turns every 11 lines.
    if (messageLines_ > kLinesPerPage) {
        messageLines_ = 0;
        // Some 360,000 lines would pass 16 bits: the count stays at its top then.
        if (messagePages_ < INT16_MAX) ++messagePages_;
    }
}

void ModemMessagesForm::Append(const std::string& line)
{
    transcript_ += line + kNewLine;
    if (transcript_.size() <= kMaxTranscriptBytes) return;
    // The oldest whole lines go; a single line longer than the bound cannot
    // arrive (chat lines are cut far shorter).
    const std::size_t excess = transcript_.size() - kMaxTranscriptBytes;
    // The first line end that ends at or past the excess.
    const std::size_t lineEnd = transcript_.find(kNewLine, excess < 2 ? 0 : excess - 2);
    // With an excess of 5 the search starts at 3: a line end found there takes exactly 5 bytes
    // with it, one found at 9 takes 11. The transcript therefore ends within the bound and starts
    // at the beginning of a line.
    transcript_.erase(0, lineEnd == std::string::npos ? transcript_.size() : lineEnd + kNewLine.size());
}

void ModemMessagesForm::BringUp()
{
    visible_ = true;
    // Counted even when the window is already visible, since a new line must still be scrolled
    // into view.
    ++bringUps_;
}

void ModemMessagesForm::ShowModemMessage(const std::string& text, bool isSystem)
{
    if (isSystem) {
        CountLine();
        Append(Tr("SYSTEM MESSAGE: %1", TranscriptText(text)));
        BringUp();
        return;
    }
    std::string line = text;
    // Only one trailing line end is removed; left in, it would show as two blanks at the end of
    // the line.
    if (line.size() >= kNewLine.size() && line.compare(line.size() - kNewLine.size(), kNewLine.size(), kNewLine) == 0)
        line.resize(line.size() - kNewLine.size());
    ShowChatLine(game_.state().OpponentName, line);
}

void ModemMessagesForm::ShowChatLine(const std::string& name, const std::string& text)
{
    CountLine();
    Append(TranscriptText(name) + ": " + TranscriptText(LeftChars(text, kMaxChatChars)));
    BringUp();
}

void ModemMessagesForm::ClickSend()
{
    if (!input_.empty()) {
        // The line as it goes out (what no frame can carry is left out), so that
        // both transcripts read the same.
        const std::string sent = ChatText(input_);
        // Gets the raw input, not the filtered copy. If the filter leaves nothing, no line is
        // shown, yet the input box is still emptied.
        game_.modem().SendModemText(input_, false);
        if (!sent.empty()) {
            CountLine();
            Append(TranscriptText(game_.state().LocalName) + ": " + TranscriptText(sent));
            ++bringUps_;  // the newest lines into view
        }
        input_.clear();
    }
    // Outside the condition, so Send on an empty box still returns the focus to it.
    ++focuses_;
}

void ModemMessagesForm::ClearMessages()
{
    transcript_.clear();
    messageLines_ = 0;
    // Pages count from 1, as in a new form, while lines count from 0.
    messagePages_ = 1;
    BringUp();
}

void ModemMessagesForm::ClickClose() { visible_ = false; }

void ModemMessagesForm::Unload(float left, float top)
{
    left_ = left;
    top_ = top;
    game_.settings().WriteSetting(kSection, kLeftKey, SingleToText(left));
    game_.settings().WriteSetting(kSection, kTopKey, SingleToText(top));
    visible_ = false;
}

void ModemMessagesForm::RestartPageCounting()
{
    messageLines_ = 0;
    messagePages_ = 1;
}

void ModemMessagesForm::MenuSendMessage()
{
    if (!game_.state().ModemGame) return;
    visible_ = true;
    ++bringUps_;
    ++typings_;
}

void ModemMessagesForm::MenuCenter()
{
    SettingsStore& settings = game_.settings();
    const ScreenArea screen = game_.host().ScreenTwips();
    settings.WriteSetting(kSection, kLeftKey, SingleToText(CentredModemMessagesLeft(screen.width)));
    settings.WriteSetting(kSection, kTopKey, SingleToText(CentredModemMessagesTop(screen.height)));
    // Read back from the stored text, so the form holds the same value a later load would get.
    left_ = TextToPosition(settings.ReadSetting(kSection, kLeftKey, "0"));
    top_ = TextToPosition(settings.ReadSetting(kSection, kTopKey, "0"));
    ++places_;
    // A hidden window must not pop up just because it was centred: Unload stores the place again
    // and leaves it hidden.
    if (visible_)
        ++bringUps_;
    else
        Unload(left_, top_);
}

} // namespace kestro
