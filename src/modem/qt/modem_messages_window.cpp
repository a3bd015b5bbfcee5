/*
 * Shows a form's state in a modeless window and passes the player's actions back to it. Button
 * clicks and loading run through Forward, which reports a game error and then repaints; typing
 * goes straight to the form. Refresh compares the form's request counters with the last ones it
 * answered, so each new request is acted on once and a repaint without one leaves the window where
 * the player put it. Positions are in twips in the form and in pixels here, 15 twips to the pixel.
 */
#include "modem_messages_window.h"

#include "game/kestro_game.h"
#include "game/qt/twips.h"
#include "modem/modem_frames.h"
#include "game/qt/player_language.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace kestro {

// The input box: whenever it gets the focus, the caret goes to the end of its
// text (and nothing stays selected, however the focus came).
class CaretAtEndLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        // The base class runs first because it may select the whole text, as when Tab brings the
        // focus; the two calls after it undo that.
        QLineEdit::focusInEvent(event);
        deselect();
        end(false);
    }
};

ModemMessagesWindow::ModemMessagesWindow(KestroGame& game, QWidget* parent)
    : QDialog(parent), game_(game), form_(game)
{
    setObjectName("frmModemMessages");
    setWindowTitle(QTr("Modem Messages"));
    // CustomizeWindowHint drops the default title bar buttons, so the window has just the ones
    // listed here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(Px(kModemMessagesWidthTwips), Px(kModemMessagesHeightTwips));
    if (parent) setWindowIcon(parent->windowIcon());

    lblModem_ = new QLabel(QTr("&Message:"), this);
    lblModem_->setObjectName("lblModem");
    lblModem_->setGeometry(TwipsRect(270, 330, 855, 255));
    txtMessage_ = new CaretAtEndLineEdit(this);
    txtMessage_->setObjectName("txtMessage");
    txtMessage_->setAccessibleName(QTr("Message to send"));
    txtMessage_->setMaxLength(int(kMaxChatChars));
    txtMessage_->setGeometry(TwipsRect(1110, 300, 4605, 285));
    lblModem_->setBuddy(txtMessage_);
    // textEdited fires for the player's typing but not for setText, so Refresh can write the box
    // without the text coming back to the form.
    connect(txtMessage_, &QLineEdit::textEdited, this,
            [this](const QString& text) { form_.SetInputText(text.toStdString()); });

    auto makeButton = [this](const char* name, const QString& text, const QString& accessible, int left) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setAccessibleName(accessible);
        // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press
        // whichever has the focus. With this off, the default set below keeps Enter on Send.
        button->setAutoDefault(false);
        button->setGeometry(TwipsRect(left, 780, 975, 315));
        return button;
    };
    cmdSend_ = makeButton("cmdSend", QTr("&Send"), QTr("Send"), 2610);
    cmdClear_ = makeButton("cmdClear", QTr("Cl&ear"), QTr("Clear"), 3690);
    cmdExit_ = makeButton("cmdExit", QTr("&Close"), QTr("Close"), 4770);
    cmdSend_->setDefault(true);
    connect(cmdSend_, &QPushButton::clicked, this, [this] { Forward([&] { form_.ClickSend(); }); });
    connect(cmdClear_, &QPushButton::clicked, this, [this] { Forward([&] { form_.ClearMessages(); }); });
    connect(cmdExit_, &QPushButton::clicked, this, [this] { Forward([&] { form_.ClickClose(); }); });

    lblReceivingMessages_ = new QLabel(QTr("&Receiving Messages:"), this);
    lblReceivingMessages_->setObjectName("lblReceivingMessages");
    lblReceivingMessages_->setGeometry(TwipsRect(240, 990, 2055, 255));
    txtMessages_ = new QPlainTextEdit(this);
    txtMessages_->setObjectName("txtMessages");
    txtMessages_->setAccessibleName(QTr("Received messages"));
    // A record of what was said: it can be read and copied, not rewritten.
    txtMessages_->setReadOnly(true);
    // Set after setReadOnly, which replaces the interaction flags with its own and would drop
    // selection by keyboard.
    txtMessages_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    txtMessages_->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtMessages_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessages_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessages_->setGeometry(TwipsRect(210, 1260, 5505, 2775));
    lblReceivingMessages_->setBuddy(txtMessages_);
}

void ModemMessagesWindow::Load()
{
    Forward([&] { form_.Load(); });
}

// Refresh also runs after a KestroError, so the window shows whatever the form holds at that
// point. Other exceptions pass through without a repaint.
template <class Routine> void ModemMessagesWindow::Forward(Routine routine)
{
    try {
        routine();
    } catch (const KestroError& error) {
        game_.ReportError(error);
    }
    Refresh();
}

void ModemMessagesWindow::Refresh()
{
    if (places_ != form_.placeRequests()) {
        places_ = form_.placeRequests();
        // Twips to pixels: a left of 1500 gives x = 100. Unload and closeEvent multiply by 15 to
        // go back.
        move(qRound(form_.left() / 15), qRound(form_.top() / 15));
    }
    // setPlainText resets selection and scrolling, so an unchanged transcript is left alone while
    // the player reads or copies from it.
    if (shownTranscript_ != form_.transcript()) {
        shownTranscript_ = form_.transcript();
        QString text = QString::fromStdString(shownTranscript_);
        text.replace("\r\n", "\n");
        // Without this a transcript ending in a line break would show an empty last line as its
        // newest: "a\r\nb\r\n" becomes "a\nb".
        if (text.endsWith('\n')) text.chop(1);
        txtMessages_->setPlainText(text);
        ShowNewestLines();
    }
    const QString input = QString::fromStdString(form_.inputText());
    // setText moves the caret to the end, so it is skipped when the texts agree; otherwise a
    // repaint would disturb typing in mid-line.
    if (txtMessage_->text() != input) txtMessage_->setText(input);
    // Worked out before typings_ is brought up to date below, which would make the two equal.
    const bool typing = typings_ != form_.typingRequests();
    if (bringUps_ != form_.bringUpRequests()) {
        bringUps_ = form_.bringUpRequests();
        typings_ = form_.typingRequests();
        // A message that arrives leaves the keyboard where it is (on the board,
        // as a rule); only the Send Message item makes the window the active one.
        setAttribute(Qt::WA_ShowWithoutActivating, !typing);
        show();
        raise();
        // Needed even when the transcript is unchanged, as the player may have scrolled up before
        // the window was brought up again.
        ShowNewestLines();
        if (typing) {
            activateWindow();
            txtMessage_->setFocus(Qt::OtherFocusReason);
        }
    } else if (!form_.visible() && isVisible()) {
        // Reached only when no new bring-up request came, so a request to show wins over hiding.
        hide();
    }
    if (focuses_ != form_.focusRequests()) {
        focuses_ = form_.focusRequests();
        txtMessage_->setFocus(Qt::OtherFocusReason);
    }
}

// The page counting moves the view down a page per completed group of lines;
// scrolling to the newest line shows the same, whatever the box's page holds.
void ModemMessagesWindow::ShowNewestLines()
{
    txtMessages_->moveCursor(QTextCursor::End);
    // Back to the start of the last line, so that making the caret visible does not scroll
    // sideways along a long message.
    txtMessages_->moveCursor(QTextCursor::StartOfLine);
    txtMessages_->ensureCursorVisible();
    txtMessages_->verticalScrollBar()->setValue(txtMessages_->verticalScrollBar()->maximum());
    txtMessages_->horizontalScrollBar()->setValue(0);
}

void ModemMessagesWindow::Unload()
{
    // The form gets the place first, in twips; Refresh then hides the window if the form no longer
    // counts as visible.
    form_.Unload(float(x() * 15), float(y() * 15));
    Refresh();
}

void ModemMessagesWindow::closeEvent(QCloseEvent* event)
{
    form_.Unload(float(x() * 15), float(y() * 15));
    event->accept();  // hides; the window and its transcript stay
}

void ModemMessagesWindow::keyPressEvent(QKeyEvent* event)
{
    // The window has no Cancel button: Esc leaves it as it is.
    if (event->matches(QKeySequence::Cancel)) {
        // Accepted here so that QDialog does not see the key, which it would answer with reject().
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kestro
