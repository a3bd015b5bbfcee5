#pragma once
// The continue, bust and winner messages of the banner, and how the next one is picked.
#include <array>
#include <cstdint>
#include <string>

namespace kestro {

enum class MessageListId { Continue, Kestro };

inline constexpr int kMessageLines = 3;
using MessageLines = std::array<std::string, kMessageLines>;

// The lines a new store starts with, and the winner text that stands in for an empty one.
// The banner's default lists and winner message in the player's language. The
// settings keep a default line in English, as the catalogue's original, so that
// a list never edited follows the language; a line the player wrote is kept as
// written.
MessageLines DefaultMessageLines(MessageListId id);
std::string DefaultWinnerMessage();
extern const std::string kDefaultWinnerMessage;  // in English, as the settings keep it

// A line as read from the settings, to be shown; and a line shown, to be stored.
std::string ShownMessageLine(MessageListId id, const std::string& stored);
std::string StoredMessageLine(MessageListId id, const std::string& shown);
std::string ShownWinnerMessage(const std::string& stored);
std::string StoredWinnerMessage(const std::string& shown);

struct MessageList {
    MessageLines lines;                // "" marks an empty slot
    int16_t number = 0;                // the selected line; in order, the line shown next
    int16_t useAll = 1;                // 1 = every line, 0 = only line `number`
    bool isRandom = true;              // with every line: random, else in list order
};

struct MessageLists {
    MessageList ContinueMessages{DefaultMessageLines(MessageListId::Continue)};
    MessageList KestroMessages{DefaultMessageLines(MessageListId::Kestro)};
    std::string WinnerMessageText = DefaultWinnerMessage();

    MessageList& list(MessageListId id)
    {
        return id == MessageListId::Continue ? ContinueMessages : KestroMessages;
    }
    const MessageList& list(MessageListId id) const
    {
        return id == MessageListId::Continue ? ContinueMessages : KestroMessages;
    }
};

// The settings keys of a list, section "Messages": "ContinueMessageOne" ... "KestroMessageIsRandom".
std::string MessageLineKey(MessageListId id, int line);  // line 0..2
std::string MessageKey(MessageListId id, const std::string& suffix);

} // namespace kestro
