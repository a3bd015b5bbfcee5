#pragma once
// Preset answers for the host's boxes and a record of what was shown, so that
// modal flows run unattended (tests, the benchmark, the simulator).
#include "host.h"

#include <deque>
#include <string>
#include <vector>

namespace kestro {

struct ShownMessage {
    std::string text;
    std::string title;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
};

struct HostScript {
    std::deque<MessageAnswer> answers;  // for Yes/No questions; none left answers No
    std::deque<std::string> inputs;     // for input boxes; none left answers "" (Cancel)
    std::vector<ShownMessage> messages;
    std::vector<std::string> prompts;

    MessageAnswer Answer(const std::string& text, const std::string& title, MessageButtons buttons,
                         MessageIcon icon)
    {
        messages.push_back({text, title, buttons, icon});
        if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
        if (answers.empty()) return MessageAnswer::No;
        const MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::string Input(const std::string& prompt)
    {
        prompts.push_back(prompt);
        if (inputs.empty()) return {};
        std::string answer = inputs.front();
        inputs.pop_front();
        return answer;
    }
};

} // namespace kestro
