#pragma once
// What the Messages dialog holds and does: its own copies of the continue and
// bust lists and the winner text, the enabling of its buttons, and Apply, which
// stores the copies and hands them to the running game.
#include "game/message_lists.h"

#include <array>
#include <string>

namespace kestro {

class KestroGame;

// One frame of the dialog: a list of three lines with its buttons and options.
struct MessagesFrame {
    MessageLines lines;
    int selected = -1;         // the selected line, -1 for none
    bool useAll = true;        // the "&Use All ..." check box
    bool randomOrder = true;   // "&Random Order", else "I&n Order Above"
    bool addEnabled = true;
    bool editEnabled = true;
    bool deleteEnabled = true;
    // Both option buttons follow the check box.
    bool optionsEnabled() const { return useAll; }
};

class MessagesForm {
public:
    explicit MessagesForm(KestroGame& game);

    // Fills the form from the settings store and restarts the game's in-order cursors.
    void Load();

    // A click on a list, or any selection the form makes itself.
    void SelectLine(MessageListId list, int line);
    void ClickUseAll(MessageListId list, bool checked);
    void ClickRandomOrder(MessageListId list);
    void ClickInOrder(MessageListId list);
    void ChangeWinnerText(const std::string& text);

    void ClickAdd(MessageListId list);
    void ClickEdit(MessageListId list);
    void ClickDelete(MessageListId list);
    void ClickDefaults();
    void ClickApply();
    void ClickOk();
    void ClickCancel();
    void ClickHelp();
    // "&Edit Colors...": the Colors dialog, opened or brought to the front.
    void ClickEditColors();

    const MessagesFrame& frame(MessageListId list) const { return frames_[Index(list)]; }
    const std::string& winnerText() const { return winnerText_; }
    bool applyEnabled() const { return applyEnabled_; }
    bool loading() const { return loading_; }
    bool closed() const { return closed_; }

private:
    static int Index(MessageListId list) { return list == MessageListId::Continue ? 0 : 1; }
    MessagesFrame& Frame(MessageListId list) { return frames_[Index(list)]; }
    void EnableApply();
    // Selects a line and sets the list's buttons; `byUser` also enables Apply.
    void Select(MessageListId list, int line, bool byUser);
    void ShowBlankMessage(const std::string& text);
    void ApplyList(MessageListId list);

    KestroGame& game_;
    std::array<MessagesFrame, 2> frames_;
    std::string winnerText_;
    bool applyEnabled_ = false;
    bool loading_ = false;
    bool closed_ = false;
};

} // namespace kestro
