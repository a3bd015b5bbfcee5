/*
 * Carries out the game's requests to its surroundings with Qt windows. Modal boxes and dialogs
 * block the calling game routine in exec, so the main window is usually repainted first to show
 * what the routine has done so far. Modeless windows are held in QPointers, which turn null when a
 * window is deleted, so a later request makes a new one. The busy pointer is one shared flag,
 * lifted while a modal box or dialog waits for the player. Drivers and the script let a caller
 * answer in the player's place.
 */
#include "qt_host.h"

#include "dialogs/qt/colors_dialog.h"
#include "dialogs/qt/help_window.h"
#include "dialogs/qt/messages_dialog.h"
#include "dialogs/qt/players_dialog.h"
#include "dialogs/players_form.h"
#include "dialogs/qt/standings_window.h"
#include "dialogs/splash_form.h"
#include "dialogs/qt/splash_window.h"
#include "main_window.h"
#include "spoken_notice.h"
#include "modem/qt/connect_dialog.h"
#include "modem/qt/line_io_loader.h"
#include "modem/qt/modem_messages_window.h"
#include "modem/qt/modem_ports.h"
#include "twips.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace kestro {

namespace {
QMessageBox::Icon ToQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

// Any buttons value other than Ok gives a Yes and No box. The caller owns the box and must show
// it.
std::unique_ptr<QMessageBox> QtHost::MakeMessageBox(const std::string& text, const std::string& title,
                                                    MessageButtons buttons, MessageIcon icon, QWidget* parent)
{
    return std::make_unique<QMessageBox>(
        ToQtIcon(icon), QString::fromStdString(title), QString::fromStdString(text),
        buttons == MessageButtons::Ok ? QMessageBox::Ok : (QMessageBox::Yes | QMessageBox::No), parent);
}

QtHost::QtHost(MainWindow& window) : window_(window) {}

MessageAnswer QtHost::ShowMessage(const std::string& text, const std::string& title,
                                  MessageButtons buttons, MessageIcon icon)
{
    // The script answers before anything is repainted or shown, so a scripted run neither blocks
    // here nor changes the pointer.
    if (script_) return script_->Answer(text, title, buttons, icon);
    // The windows under the box show what the game did before it ("Could not make
    // connection." over a dialog already back at its start).
    window_.Refresh();
    if (connectDialog_) connectDialog_->Refresh();
    // A hidden main window is not used as parent; the box then stands on its own.
    const std::unique_ptr<QMessageBox> box =
        MakeMessageBox(text, title, buttons, icon, window_.isVisible() ? &window_ : nullptr);
    // Remembered in a local, because SetBusyPointer(false) clears busy_ itself.
    const bool wasBusy = busy_;
    if (wasBusy) SetBusyPointer(false);
    const int answer = box->exec();
    if (wasBusy) SetBusyPointer(true);
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    // Whatever closes a Yes and No box other than the Yes button counts as No.
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

// Returns the typed text, or an empty string on Cancel; a caller cannot tell Cancel from an
// emptied field. The script is given only the prompt, not the title or preset.
std::string QtHost::InputBox(const std::string& prompt, const std::string& title,
                             const std::string& preset)
{
    if (script_) return script_->Input(prompt);
    window_.Refresh();
    QInputDialog box(&window_);
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(QString::fromStdString(title));
    box.setLabelText(QString::fromStdString(prompt));
    box.setTextValue(QString::fromStdString(preset));
    // Wide enough to show the longest message the game comes with, letter-spaced as it is.
    if (auto* edit = box.findChild<QLineEdit*>()) {
        // Measured in the field's own font, over the default messages only; a longer preset does
        // not widen the box and scrolls instead.
        const QFontMetrics metrics = edit->fontMetrics();
        int widest = metrics.horizontalAdvance(QString::fromStdString(DefaultWinnerMessage()));
        for (const MessageListId list : {MessageListId::Continue, MessageListId::Kestro})
            for (const std::string& message : DefaultMessageLines(list))
                widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(message)));
        // What the box adds around its text, as its own size hint counts it; and the caret.
        const int around = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
        // QLineEdit's size hint allows for 17 letters "x", so taking those away leaves the margins
        // and frame. With a hint of 150 and an "x" of 7, around is 150 - 119 = 31; a widest
        // message of 300 then asks for 300 + 31 + 2 = 333 pixels.
        edit->setMinimumWidth(widest + around + 2);
    }
    const bool ok = box.exec() == QDialog::Accepted;
    return ok ? box.textValue().toStdString() : std::string();
}

void QtHost::RunPlayersDialog(PlayersForm& form)
{
    window_.Refresh();
    PlayersDialog dialog(form, window_.isVisible() ? &window_ : nullptr);
    if (playersDriver_) {
        // The zero timer cannot fire before exec starts the dialog's event loop, so the driver
        // meets a dialog that is already shown. Having the dialog as context cancels the call if
        // the dialog is gone first.
        QTimer::singleShot(0, &dialog, [this, &dialog] { playersDriver_(dialog); });
    }
    const bool wasBusy = busy_;
    if (wasBusy) SetBusyPointer(false);
    dialog.exec();
    // The wait pointer comes back only if the form was not closed; after a closed form it stays
    // off.
    if (wasBusy && !form.closed()) SetBusyPointer(true);
}

// True only when the connection was completed and the form also says that the Players dialog is to
// close. False covers a missing line I/O, a cancelled dialog and a connection that leaves the
// Players dialog open.
bool QtHost::RunConnectDialog()
{
    // Modem play needs its line I/O; without it the game goes on without modem play.
    if (!LoadedLineIo()) {
        ShowMessage(LineIoUnavailableText(), "Kestro", MessageButtons::Ok, MessageIcon::Exclamation);
        return false;
    }
    // Over the Players dialog when it is the open modal window.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent && window_.isVisible()) parent = &window_;
    ConnectDialog dialog(window_.game(), parent);
    dialog.ShowRouterPortMapping(&window_.modemPorts().router());
    // Lets ShowMessage repaint this dialog under a box raised while it is open. The dialog lives
    // on the stack, and the QPointer clears itself when it is destroyed on return.
    connectDialog_ = &dialog;
    if (connectDriver_) {
        QTimer::singleShot(0, &dialog, [this, &dialog] { connectDriver_(dialog); });
    }
    const bool wasBusy = busy_;
    if (wasBusy) SetBusyPointer(false);
    dialog.exec();
    if (wasBusy) SetBusyPointer(true);
    window_.Refresh();
    return dialog.form().ConnectCompleted() && dialog.form().closesPlayersDialog();
}

void QtHost::ShowSplash()
{
    if (!splashEnabled_) return;
    SplashForm form(window_.game());
    form.Load();
    SplashWindow splash(form, window_.windowIcon());
    QEventLoop loop;
    // Connected before the window is shown, so that a finish right after showing is not missed.
    QObject::connect(&splash, &SplashWindow::finished, &loop, &QEventLoop::quit);
    splash.show();
    // Waits only if the splash really appeared. A quit sent before exec has no effect, so entering
    // the loop for a splash already closed could wait for ever.
    if (splash.isVisible()) loop.exec();
}

void QtHost::RunFinalStandings(StandingsForm& form)
{
    window_.Refresh();
    // The null owner means that the caller keeps the form, which must outlive this call;
    // ShowStandings hands its form over instead.
    StandingsWindow dialog(form, nullptr, &window_);
    dialog.setModal(true);
    if (standingsDriver_) QTimer::singleShot(0, &dialog, [this, &dialog] { standingsDriver_(dialog); });
    dialog.exec();
}

void QtHost::ShowStandings()
{
    // A window still there is reused with freshly loaded figures, so there is one standings window
    // at a time.
    if (standings_) {
        standings_->form().Load();
        standings_->Show();
    } else {
        auto form = std::make_unique<StandingsForm>(window_.game());
        form->Load();
        // Taken before the unique_ptr is moved from in the next call. The form itself stays where
        // it is on the heap, so the reference remains good.
        StandingsForm& shown = *form;
        standings_ = new StandingsWindow(shown, std::move(form), &window_);
        // Closing deletes the window and thereby clears standings_; the next ShowStandings builds
        // a new one.
        standings_->setAttribute(Qt::WA_DeleteOnClose);
    }
    standings_->show();
    standings_->raise();
    standings_->activateWindow();
}

void QtHost::CloseStandings()
{
    if (standings_) standings_->close();
}

StandingsWindow* QtHost::standingsWindow() const { return standings_.data(); }

// Visibility is checked as well, because a closed window is deleted a little later and the pointer
// is still set until then.
bool QtHost::StandingsOpen() { return standings_ && standings_->isVisible(); }

// Does nothing without a window. Unlike ShowStandings it does not activate the window, only raises
// it.
void QtHost::MoveStandings(float left, float top)
{
    if (!standings_) return;
    standings_->MoveTo(left, top);
    standings_->show();
    standings_->raise();
}

namespace {
// Opens a modeless dialog of the main window the first time; brings it to the front after that.
template <class Dialog> void ShowOnce(QPointer<Dialog>& dialog, MainWindow& window)
{
    if (!dialog) dialog = new Dialog(window.game(), &window);  // it deletes itself when closed
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
} // namespace

void QtHost::ShowColorsDialog() { ShowOnce(colors_, window_); }

void QtHost::ShowMessagesDialog() { ShowOnce(messages_, window_); }

ModemMessagesWindow& QtHost::modemMessagesWindow()
{
    if (!modemMessages_) {
        // Known before it loads: a bad stored place is reported to this window.
        modemMessages_ = new ModemMessagesWindow(window_.game(), &window_);
        modemMessages_->Load();
    }
    return *modemMessages_;
}

ModemMessagesWindow* QtHost::loadedModemMessagesWindow() const { return modemMessages_.data(); }

// The form takes the text first and Refresh then paints it; the chat and clear requests below keep
// the same order.
void QtHost::ShowModemSystemMessage(const std::string& text)
{
    ModemMessagesWindow& messages = modemMessagesWindow();
    messages.form().ShowModemMessage(text, true);
    messages.Refresh();
}

void QtHost::ShowModemChat(const std::string& name, const std::string& text)
{
    ModemMessagesWindow& messages = modemMessagesWindow();
    messages.form().ShowChatLine(name, text);
    messages.Refresh();
}

void QtHost::ClearModemMessages()
{
    ModemMessagesWindow& messages = modemMessagesWindow();
    messages.form().ClearMessages();
    messages.Refresh();
}

void QtHost::HideModemMessages()
{
    if (modemMessages_) modemMessages_->Unload();
}

void QtHost::RestartModemMessagePages()
{
    if (modemMessages_) modemMessages_->form().RestartPageCounting();
}

void QtHost::MenuSendMessage()
{
    // Checked before the window is asked for, so that outside a modem game the menu item does not
    // load it.
    if (!window_.game().state().ModemGame) return;
    ModemMessagesWindow& messages = modemMessagesWindow();
    messages.form().MenuSendMessage();
    messages.Refresh();
}

void QtHost::MenuCenterModemMessages()
{
    ModemMessagesWindow& messages = modemMessagesWindow();
    // A KestroError goes to the game's own error report and the window is still refreshed
    // afterwards; other exceptions pass through to the caller.
    try {
        messages.form().MenuCenter();
    } catch (const KestroError& error) {
        window_.game().ReportError(error);
    }
    messages.Refresh();
}

ScreenArea QtHost::ScreenTwips()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return Host::ScreenTwips();
    // Fifteen twips to the pixel: a screen of 1920 by 1080 gives 28800 by 16200.
    return {screen->geometry().width() * 15, screen->geometry().height() * 15};
}

WindowPlace QtHost::MainWindowTwips()
{
    // A hidden window reports a place of all zeros. A visible one is measured with its frame: a
    // left edge at pixel 100 gives 1500.
    if (!window_.isVisible()) return {};
    const QRect frame = window_.frameGeometry();
    return {frame.left() * 15, frame.top() * 15, frame.width() * 15, frame.height() * 15};
}

void QtHost::ShowHelpTopic(int context)
{
    QWidget* from = QApplication::activeWindow();
    // The qualifier is needed: inside the class the plain name finds this member, which takes a
    // single argument, and hides the free function.
    kestro::ShowHelpTopic(from ? from : &window_, context);
}

void QtHost::ShowMainWindow()
{
    CentreOnScreen(window_);
    window_.Refresh();
    window_.show();
    // Once shown, again by the frame, where the platform already knows it.
    CentreOnScreen(window_);
}

void QtHost::Repaint() { window_.Refresh(); }

void QtHost::SetBusyPointer(bool busy)
{
    // Qt stacks override cursors, and each one set needs its own restore. Ignoring a repeated
    // value keeps at most one from here on the stack, so calls do not nest: one false ends any
    // number of trues.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtHost::LetEventsRun()
{
    window_.Refresh();
    // Handlers of waiting clicks and timers run in here and may enter the game again, so a caller
    // must not assume its state is unchanged afterwards.
    QCoreApplication::processEvents();
}

void QtHost::Beep() { QApplication::beep(); }

void QtHost::Announce(const std::string& sentence)
{
    window_.notice().Queue(QString::fromStdString(sentence));
}

void QtHost::EndProgram()
{
    // The override cursor belongs to the whole application, so it is taken off before the windows
    // go.
    SetBusyPointer(false);
    window_.Refresh();
    // The list is a copy, so closing windows does not disturb the loop. The main window is left
    // out and closed after the others, and onEnd_ runs last, if one was set.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != &window_ && widget->isVisible()) widget->close();
    }
    window_.close();
    if (onEnd_) onEnd_();
}

} // namespace kestro
