#pragma once
// frmMessages: the modeless dialog that edits the banner's continue, bust and
// winner messages. It shows a MessagesForm and forwards every click and change to it.
#include "dialogs/messages_form.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace kestro {

class MessagesDialog : public QDialog {
    Q_OBJECT
public:
    // Loads the form at once; shown with show(), the dialog deletes itself when closed.
    MessagesDialog(KestroGame& game, QWidget* parent);

    const MessagesForm& form() const { return form_; }

public slots:
    void reject() override;  // Cancel, Esc and the close button: nothing is stored

private:
    // The controls of one list's frame.
    struct ListControls {
        QListWidget* list = nullptr;
        QPushButton* add = nullptr;
        QPushButton* edit = nullptr;
        QPushButton* remove = nullptr;
        QCheckBox* useAll = nullptr;
        QRadioButton* randomOrder = nullptr;
        QRadioButton* inOrder = nullptr;
    };

    void BuildListFrame(MessageListId id, int top);
    void Show();
    void ShowList(MessageListId id);
    // Runs a form routine for an event, then shows the result.
    template <class Routine> void Forward(Routine routine);
    ListControls& Controls(MessageListId id) { return lists_[id == MessageListId::Continue ? 0 : 1]; }

    MessagesForm form_;
    bool showing_ = false;
    std::array<ListControls, 2> lists_{};
    QLineEdit* txtWinnerMessage_ = nullptr;
    QPushButton* cmdOK_ = nullptr;
    QPushButton* cmdApply_ = nullptr;
    QPushButton* cmdDefaults_ = nullptr;
    QPushButton* cmdEditColors_ = nullptr;
    QPushButton* cmdHelp_ = nullptr;
    QPushButton* cmdCancel_ = nullptr;
};

} // namespace kestro
