/*
 * Keeps an editable copy of two message lists and the winner text, and moves it between the
 * settings store, the dialog and the running game. Load reads the store into the frames, the click
 * handlers work on the frames, and Select recomputes the button flags from them. ClickApply writes
 * the frames to the store and into the game state, and ClickOk does the same before closing. One
 * value does not wait for that: Load puts each list's message number straight into the running
 * game.
 */
#include "messages_form.h"

#include "game/kestro_game.h"
#include "game/text.h"

#include <algorithm>
#include "game/translation.h"

namespace kestro {

namespace {

constexpr MessageListId kLists[] = {MessageListId::Continue, MessageListId::Kestro};

// "Continue" or "Kestro", as the dialog's texts name a list.
int FilledLines(const MessageLines& lines)
{
    return int(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return !l.empty(); }));
}

} // namespace

MessagesForm::MessagesForm(KestroGame& game) : game_(game)
{
    for (const MessageListId list : kLists) Frame(list).lines = DefaultMessageLines(list);
    winnerText_ = DefaultWinnerMessage();
}

void MessagesForm::Load()
{
    game_.host().SetBusyPointer(true);
    loading_ = true;
    SettingsStore& settings = game_.settings();

    for (const MessageListId list : kLists) {
        MessagesFrame& frame = Frame(list);
        MessageList& running = game_.state().messages.list(list);
        const MessageLines defaults = DefaultMessageLines(list);
        // The default passes through StoredMessageLine first, so that a stored text and the
        // fallback reach ShownMessageLine in the same form.
        for (int i = 0; i < kMessageLines; ++i)
            frame.lines[i] = ShownMessageLine(
                list, settings.ReadSetting("Messages", MessageLineKey(list, i), StoredMessageLine(list, defaults[i])));
        game_.ReportingErrors([&] {
            const int useAll = TextToInteger(settings.ReadSetting("Messages", MessageKey(list, "CheckBox"), "1"));
            // Thrown before the assignment, so a stored 2 leaves frame.useAll as it was.
            if (useAll != 0 && useAll != 1) throw KestroError::SubscriptOutOfRange();
            frame.useAll = useAll == 1;
        });
        game_.ReportingErrors([&] {
            const int number = TextToInteger(settings.ReadSetting("Messages", MessageKey(list, "Number"), "0"));
            if (number < 0 || number >= kMessageLines) throw KestroError::SubscriptOutOfRange();
            running.number = int16_t(number);
        });
        // A rejected setting leaves the running number unchanged, and that may lie outside the
        // list, so it is checked again before it selects a line.
        const int number = running.number >= 0 && running.number < kMessageLines ? running.number : 0;
        Select(list, frame.useAll ? 0 : number, false);
        game_.ReportingErrors([&] {
            frame.randomOrder =
                TextToBool(settings.ReadSetting("Messages", MessageKey(list, "IsRandom"), "True"));
        });
    }
    winnerText_ = ShownWinnerMessage(settings.ReadSetting("Messages", "WinnerMessage", kDefaultWinnerMessage));

    loading_ = false;
    game_.host().SetBusyPointer(false);
}

void MessagesForm::EnableApply()
{
    if (!loading_) applyEnabled_ = true;
}

void MessagesForm::Select(MessageListId list, int line, bool byUser)
{
    MessagesFrame& frame = Frame(list);
    // A line outside the list becomes -1, for which Edit and Delete are both off.
    frame.selected = line >= 0 && line < kMessageLines ? line : -1;
    if (byUser) EnableApply();
    const int filled = FilledLines(frame.lines);
    frame.addEnabled = filled != kMessageLines;
    const bool lineFilled = frame.selected >= 0 && !frame.lines[frame.selected].empty();
    frame.editEnabled = lineFilled;
    // The only filled line cannot be deleted: with one text the count is 1 and Delete is off, with
    // two it is on for either. ClickDelete tests only the selection, so this rule rests on the
    // flag.
    frame.deleteEnabled = lineFilled && filled != 1;
}

void MessagesForm::SelectLine(MessageListId list, int line) { Select(list, line, true); }

void MessagesForm::ClickUseAll(MessageListId list, bool checked)
{
    Frame(list).useAll = checked;
    EnableApply();
}

void MessagesForm::ClickRandomOrder(MessageListId list)
{
    Frame(list).randomOrder = true;
    EnableApply();
}

void MessagesForm::ClickInOrder(MessageListId list)
{
    Frame(list).randomOrder = false;
    EnableApply();
}

void MessagesForm::ChangeWinnerText(const std::string& text)
{
    winnerText_ = text;
    EnableApply();
}

void MessagesForm::ShowBlankMessage(const std::string& text)
{
    // In a modem game the text goes out through ShowModemSystemMessage, and the host is not asked
    // for a message box.
    if (game_.state().ModemGame)
        game_.ShowModemSystemMessage(text);
    else
        game_.host().ShowMessage(text, Tr("Message cannot be blank"), MessageButtons::Ok,
                                 MessageIcon::Information);
}

void MessagesForm::ClickAdd(MessageListId list)
{
    const bool isContinue = list == MessageListId::Continue;
    const std::string text = game_.host().InputBox(
        isContinue ? Tr("Enter the new Continue Message:") : Tr("Enter the new Kestro Message:"),
        isContinue ? Tr("New Continue Message") : Tr("New Kestro Message"), "");
    // Cancel and an empty entry both arrive here as empty text, which is why the message mentions
    // the Cancel button.
    if (text.empty()) {
        ShowBlankMessage(isContinue ? Tr("New Continue Message cannot be blank (if you clicked the Cancel button, "
                                         "disregard this message).")
                                    : Tr("New Kestro Message cannot be blank (if you clicked the Cancel button, "
                                         "disregard this message)."));
        return;
    }
    MessagesFrame& frame = Frame(list);
    // Takes the first empty line, which may be a gap between filled ones: with A, blank, C the new
    // text becomes the second line.
    const auto slot = std::find(frame.lines.begin(), frame.lines.end(), std::string());
    if (slot == frame.lines.end()) return;  // Add is disabled with three lines
    *slot = text;
    SelectLine(list, kMessageLines - 1);
}

void MessagesForm::ClickEdit(MessageListId list)
{
    MessagesFrame& frame = Frame(list);
    if (frame.selected < 0) return;
    const bool isContinue = list == MessageListId::Continue;
    const std::string text = game_.host().InputBox(
        isContinue ? Tr("Enter the new Continue Message:") : Tr("Enter the new Kestro Message:"),
        isContinue ? Tr("Edit Continue Message") : Tr("Edit Kestro Message"), frame.lines[frame.selected]);
    if (text.empty()) {
        ShowBlankMessage(isContinue ? Tr("Continue Message cannot be blank (if you clicked the Cancel button, "
                                         "disregard this message).")
                                    : Tr("Kestro Message cannot be blank (if you clicked the Cancel button, "
                                         "disregard this message)."));
        return;
    }
    frame.lines[frame.selected] = text;
}

void MessagesForm::ClickDelete(MessageListId list)
{
    MessagesFrame& frame = Frame(list);
    if (frame.selected < 0) return;
    // During a modem game the line is deleted without a question.
    if (!game_.state().ModemGame) {
        const MessageAnswer answer = game_.host().ShowMessage(
            list == MessageListId::Continue ? Tr("Are you sure you want to delete this Continue Message?")
                                            : Tr("Are you sure you want to delete this Kestro Message?"),
            Tr("Confirm Deletion"),
            MessageButtons::YesNo, MessageIcon::Question);
        if (answer != MessageAnswer::Yes) return;
    }
    for (int i = frame.selected; i < kMessageLines - 1; ++i) frame.lines[i] = frame.lines[i + 1];
    frame.lines[kMessageLines - 1].clear();
    SelectLine(list, 0);
}

void MessagesForm::ClickDefaults()
{
    for (const MessageListId list : kLists) {
        MessagesFrame& frame = Frame(list);
        // The lines are replaced before SelectLine, which works out the button flags from them.
        // Nothing is stored until Apply, which these calls enable.
        frame.lines = DefaultMessageLines(list);
        SelectLine(list, 0);
        ClickUseAll(list, true);
        ClickRandomOrder(list);
    }
    ChangeWinnerText(DefaultWinnerMessage());
}

void MessagesForm::ApplyList(MessageListId list)
{
    SettingsStore& settings = game_.settings();
    MessagesFrame& frame = Frame(list);
    MessageList& running = game_.state().messages.list(list);

    for (int i = 0; i < kMessageLines; ++i) {
        settings.WriteSetting("Messages", MessageLineKey(list, i), StoredMessageLine(list, frame.lines[i]));
        running.lines[i] = frame.lines[i];
    }
    settings.WriteSetting("Messages", MessageKey(list, "CheckBox"), frame.useAll ? "1" : "0");
    running.useAll = frame.useAll ? 1 : 0;
    // Use All puts the number back to 0. Without it the selected line is the one message, and with
    // no selection (-1) both the stored and the running number stay as they are.
    if (frame.useAll) {
        settings.WriteSetting("Messages", MessageKey(list, "Number"), "0");
        running.number = 0;
    } else if (frame.selected >= 0) {
        // Only a line with text can be the one message; an empty one gives way to line 0.
        if (frame.lines[frame.selected].empty()) Select(list, 0, false);
        // Read after Select may have moved the selection, so an empty third line is stored as 0
        // and not as 2.
        settings.WriteSetting("Messages", MessageKey(list, "Number"), std::to_string(frame.selected));
        running.number = int16_t(frame.selected);
    }
    settings.WriteSetting("Messages", MessageKey(list, "IsRandom"), BoolToText(frame.randomOrder));
    running.isRandom = frame.randomOrder;
}

void MessagesForm::ClickApply()
{
    game_.host().SetBusyPointer(true);
    applyEnabled_ = false;
    for (const MessageListId list : kLists) ApplyList(list);

    // The winner text may have been emptied in the dialog; the default then takes its place in the
    // form, the store and the game.
    if (winnerText_.empty()) winnerText_ = DefaultWinnerMessage();
    game_.settings().WriteSetting("Messages", "WinnerMessage", StoredWinnerMessage(winnerText_));
    GameState& state = game_.state();
    state.messages.WinnerMessageText = winnerText_;

    // A message on show follows the edit at once.
    if (state.banner.visible &&
        (state.banner.kind == BannerKind::Continue || state.banner.kind == BannerKind::Kestro)) {
        const MessageList& shown = state.messages.list(
            state.banner.kind == BannerKind::Continue ? MessageListId::Continue : MessageListId::Kestro);
        if (shown.number >= 0 && shown.number < kMessageLines) state.banner.text = shown.lines[shown.number];
    }
    game_.host().SetBusyPointer(false);
    game_.host().Repaint();
}

void MessagesForm::ClickOk()
{
    // Stores and hands over the texts even when Apply is disabled.
    ClickApply();
    closed_ = true;
}

void MessagesForm::ClickCancel() { closed_ = true; }

void MessagesForm::ClickHelp() { game_.host().ShowHelpTopic(3); }

void MessagesForm::ClickEditColors() { game_.host().ShowColorsDialog(); }

} // namespace kestro
