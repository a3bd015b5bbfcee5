#pragma once
// frmModemMessages: the Modem Messages window of a modem game. It shows a
// ModemMessagesForm and forwards its buttons, typing and closing to it. One per
// copy of the game: made on first use, afterwards only hidden.
#include "modem/modem_messages_form.h"

#include <QDialog>

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kestro {

class CaretAtEndLineEdit;

class ModemMessagesWindow : public QDialog {
    Q_OBJECT
public:
    // Builds the window over `parent` (whose icon it takes); Load places it.
    ModemMessagesWindow(KestroGame& game, QWidget* parent);

    ModemMessagesForm& form() { return form_; }
    // Loading: the form reads the stored place and the window goes there.
    void Load();
    // Shows what the form holds and answers its requests (come up, focus, move).
    void Refresh();
    // An unload request: the place is stored and the window hides.
    void Unload();

protected:
    void closeEvent(QCloseEvent* event) override;  // the close box: an unload request
    void keyPressEvent(QKeyEvent* event) override;

private:
    template <class Routine> void Forward(Routine routine);
    void ShowNewestLines();

    KestroGame& game_;
    ModemMessagesForm form_;
    QLabel* lblModem_ = nullptr;
    CaretAtEndLineEdit* txtMessage_ = nullptr;
    QPushButton* cmdSend_ = nullptr;
    QPushButton* cmdClear_ = nullptr;
    QPushButton* cmdExit_ = nullptr;
    QLabel* lblReceivingMessages_ = nullptr;
    QPlainTextEdit* txtMessages_ = nullptr;
    std::string shownTranscript_;
    std::uint64_t bringUps_ = 0;
    std::uint64_t focuses_ = 0;
    std::uint64_t places_ = 0;
    std::uint64_t typings_ = 0;
};

} // namespace kestro
