#include "kestro_game.h"
#include "text.h"

#include <algorithm>
#include "translation.h"

namespace kestro {

// TRANSLATORS: the banner's cheers, spaced out as the banner shows them.
const std::string kDefaultWinnerMessage = N_("W E   HAVE   A   W I N N E R  ! !");

namespace {

using Originals = std::array<const char*, kMessageLines>;

const Originals& OriginalLines(MessageListId id)
{
    // TRANSLATORS: the banner's cheers after hot dice and its groans after a
    // bust, spaced out as the banner shows them; keep them short and loud.
    static const Originals kContinue = {N_("K E E P   O N   G O I N'  ! !"),
                                        N_("S O M E B O D Y   S T O P   M E  ! !"), N_("O H    Y E A H  ! !")};
    static const Originals kKestro = {N_("K  E  S  T  R  O  ! !"), N_("C R A S H   A N D   B U R N  ! !"),
                                      N_("K E S T R O   D O E S N ' T   P A Y  ! !")};
    return id == MessageListId::Continue ? kContinue : kKestro;
}

} // namespace

MessageLines DefaultMessageLines(MessageListId id)
{
    MessageLines lines;
    for (int i = 0; i < kMessageLines; ++i) lines[i] = Tr(OriginalLines(id)[i]);
    return lines;
}

std::string DefaultWinnerMessage() { return Tr(kDefaultWinnerMessage.c_str()); }

std::string ShownMessageLine(MessageListId id, const std::string& stored)
{
    for (const char* original : OriginalLines(id))
        if (stored == original) return Tr(original);
    return stored;
}

std::string StoredMessageLine(MessageListId id, const std::string& shown)
{
    for (const char* original : OriginalLines(id))
        if (shown == Tr(original)) return original;
    return shown;
}

std::string ShownWinnerMessage(const std::string& stored)
{
    return stored == kDefaultWinnerMessage ? DefaultWinnerMessage() : stored;
}

std::string StoredWinnerMessage(const std::string& shown)
{
    return shown == DefaultWinnerMessage() ? kDefaultWinnerMessage : shown;
}

std::string MessageKey(MessageListId id, const std::string& suffix)
{
    return (id == MessageListId::Continue ? "ContinueMessage" : "KestroMessage") + suffix;
}

std::string MessageLineKey(MessageListId id, int line)
{
    static const std::array<const char*, kMessageLines> words = {"One", "Two", "Three"};
    return MessageKey(id, words.at(line));
}

// Each key is read on its own: a stored text that does not convert, or a number
// outside its list, is reported and the variable keeps the value it had.
void KestroGame::LoadMessages()
{
    for (const MessageListId id : {MessageListId::Continue, MessageListId::Kestro}) {
        MessageList& list = state_.messages.list(id);
        for (int i = 0; i < kMessageLines; ++i) {
            ReportingErrors([&] {
                list.lines[i] =
                    ShownMessageLine(id, settings_.ReadSetting("Messages", MessageLineKey(id, i), OriginalLines(id)[i]));
            });
        }
        ApplySetting("Messages", MessageKey(id, "CheckBox"), "1", std::to_string(list.useAll),
                     [&](const std::string& text) {
                         const int useAll = TextToInteger(text);
                         if (useAll != 0 && useAll != 1) throw KestroError::SubscriptOutOfRange();
                         list.useAll = int16_t(useAll);
                     });
        ApplySetting("Messages", MessageKey(id, "Number"), "0", std::to_string(list.number),
                     [&](const std::string& text) {
                         const int number = TextToInteger(text);
                         if (number < 0 || number >= kMessageLines) throw KestroError::SubscriptOutOfRange();
                         list.number = int16_t(number);
                     });
        ApplySetting("Messages", MessageKey(id, "IsRandom"), "True", BoolToText(list.isRandom),
                     [&](const std::string& text) { list.isRandom = TextToBool(text); });
    }
    ReportingErrors([&] {
        state_.messages.WinnerMessageText =
            ShownWinnerMessage(settings_.ReadSetting("Messages", "WinnerMessage", kDefaultWinnerMessage));
    });
}

// The line itself, not a copy: the banner copies it into the text it already holds.
const std::string& KestroGame::PickMessage(MessageListId id)
{
    static const std::string kNone;
    MessageList& list = state_.messages.list(id);
    const MessageLines& lines = list.lines;
    if (list.number < 0 || list.number >= kMessageLines) list.number = 0;

    if (list.useAll != 1) return lines[list.number];

    if (list.isRandom) {
        // Only a hand-edited store can empty every line; drawing would never end.
        if (std::all_of(lines.begin(), lines.end(), [](const std::string& l) { return l.empty(); }))
            return kNone;
        for (;;) {
            const int k = std::min(int(3.0 * double(random_.NextSingle())), kMessageLines - 1);
            if (!lines[k].empty()) return lines[k];
        }
    }

    const std::string& message = lines[list.number];  // the lines stay as they are
    switch (list.number) {
    case 0: list.number = lines[1].empty() ? 0 : 1; break;
    case 1: list.number = lines[2].empty() ? 0 : 2; break;
    default: list.number = 0; break;
    }
    return message;
}

} // namespace kestro
