#pragma once
// The continue, bust and winner messages of the banner, and how the next one is picked.
#include <array>
#include <cstdint>
#include <string>

namespace kestro {

struct MessageList {
    std::array<std::string, 3> lines;  // "" marks an empty slot
    int16_t number = 0;                // the selected line; in order, the line shown next
    int16_t useAll = 1;                // 1 = every line, 0 = only line `number`
    bool isRandom = true;              // with every line: random, else in list order
};

enum class MessageListId { Continue, Kestro };

struct MessageLists {
    MessageList ContinueMessages;
    MessageList KestroMessages;
    std::string WinnerMessageText;

    MessageList& list(MessageListId id)
    {
        return id == MessageListId::Continue ? ContinueMessages : KestroMessages;
    }
};

} // namespace kestro
