// screenshots: pictures of Kestro's windows in set states, to check the layout by
// eye. Each scene starts a fresh main window with settings in memory and a fixed
// random seed, so every run draws the same pictures.
//
// Usage: screenshots <output folder>   (run it on the offscreen platform)
#include "dialogs/qt/about_dialog.h"
#include "dialogs/qt/colors_dialog.h"
#include "dialogs/qt/help_window.h"
#include "dialogs/qt/messages_dialog.h"
#include "dialogs/qt/players_dialog.h"
#include "dialogs/qt/standings_window.h"
#include "dialogs/splash_form.h"
#include "dialogs/qt/splash_window.h"
#include "game/qt/application_font.h"
#include "game/qt/board_widgets.h"
#include "game/qt/main_window.h"
#include "game/saved_game.h"
#include "game/virtual_clock.h"
#include "modem/qt/connect_dialog.h"
#include "modem/qt/modem_messages_window.h"
#include "modem/qt/modem_setup_dialog.h"
#include "modem/frame_notices.h"
#include "modem/hayes/virtual_modem_scheduler.h"
#include "modem/router_port_mapping.h"
#include "modem/scripted_modem_port.h"
#include "settings/memory_settings_store.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

#include <array>
#include <deque>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include "game/qt/player_language.h"

namespace {

using kestro::MainWindow;
using kestro::PlayersDialog;

// The program's random source, but "seeding from the clock" takes a fixed seed,
// and preset dice come first.
class FixedRandomSource : public kestro::StdRandomSource {
public:
    void SeedFromClock() override { Seed(20240601); }
    double NextDouble() override
    {
        if (faces_.empty()) return StdRandomSource::NextDouble();
        const int face = faces_.front();
        faces_.pop_front();
        return (face - 1) / 6.0 + 0.01;
    }
    void PresetFaces(std::initializer_list<int> faces) { faces_.insert(faces_.end(), faces); }

private:
    std::deque<int> faces_;
};

// What a scene can picture.
struct Stage {
    MainWindow& window;
    FixedRandomSource& random;
    PlayersDialog* players = nullptr;  // only while the Players dialog is open
    // A splash built by the scene, kept until its picture is taken.
    std::unique_ptr<kestro::SplashForm> splashForm;
    std::unique_ptr<kestro::SplashWindow> splash;
    std::unique_ptr<QWidget> dialog;  // a dialog built by the scene
    std::shared_ptr<void> keep;       // anything else the scene needs until its picture is taken

    // Presses Roll with these faces coming up.
    void Roll(std::initializer_list<int> faces)
    {
        random.PresetFaces(faces);
        window.findChild<QPushButton*>("cmdRoll")->click();
    }
};

struct Scene {
    const char* file;
    // True: the picture is taken while the Players dialog of start-up is open,
    // before OK; false: once start-up is over.
    bool whileSeating;
    // Fills in the Players dialog before OK; may be empty (the defaults).
    std::function<void(PlayersDialog&)> seat;
    // Builds the scene's state and returns the widget to picture.
    std::function<QWidget*(Stage&)> build;
    // False where names are long on purpose, to show them giving way.
    bool namesFit = true;
};

// Sets a row as a user would: the dialog listens to edits and choices, not to setters.
void SetRow(PlayersDialog& dialog, int row, const QString& name, int kind)
{
    QLineEdit* box = dialog.nameBox(row);
    box->setText(name);
    emit box->textEdited(name);
    dialog.kindList(row)->setCurrentIndex(kind);
    emit dialog.kindList(row)->activated(kind);
}

void SeatEight(PlayersDialog& dialog)
{
    dialog.numberList()->setCurrentIndex(7);
    emit dialog.numberList()->activated(7);
    const std::array<const char*, 8> names = {"Alice", "Bob",   "Carol", "Dave",
                                              "Eve",   "Frank", "Grace", "Hank"};
    const std::array<int, 8> kinds = {kestro::kHuman,    kestro::kComputer, kestro::kHuman,
                                      kestro::kComputer, kestro::kComputer, kestro::kHuman,
                                      kestro::kComputer, kestro::kHuman};
    for (int r = 0; r < 8; ++r) SetRow(dialog, r, names[r], kinds[r]);
}

// Eight people whose names are as long as a name can be.
void SeatEightLongNames(PlayersDialog& dialog)
{
    dialog.numberList()->setCurrentIndex(7);
    emit dialog.numberList()->activated(7);
    const std::array<const char*, 8> names = {"WILHELMINA MOWE", "Bartholomew Kim", "Gwendolyn Marsh",
                                              "MAXIMILIAN WOLF", "Montgomery Webb", "Evangeline Moor",
                                              "Christopher Lee", "Anastasia Weber"};
    for (int r = 0; r < 8; ++r) SetRow(dialog, r, names[r], kestro::kHuman);
}

QWidget* MainWindowOf(Stage& stage) { return &stage.window; }

// The splash's last frame: every die and the points shown, just before it closes.
// Its roll comes from the game's source, which "seeds from the clock" with a fixed seed.
QWidget* SplashLastFrame(Stage& stage)
{
    stage.splashForm = std::make_unique<kestro::SplashForm>(stage.window.game());
    stage.splashForm->Load();
    stage.splash =
        std::make_unique<kestro::SplashWindow>(*stage.splashForm, stage.window.windowIcon());
    for (int i = 0; i < kestro::kDiceCount; ++i) stage.splash->tick();
    return stage.splash.get();
}

void SeatTwoPeople(PlayersDialog& dialog)
{
    SetRow(dialog, 0, "Alice", kestro::kHuman);
    SetRow(dialog, 1, "Bob", kestro::kHuman);
}

void SeatThreePeople(PlayersDialog& dialog)
{
    dialog.numberList()->setCurrentIndex(2);
    emit dialog.numberList()->activated(2);
    SeatTwoPeople(dialog);
    SetRow(dialog, 2, "Carol", kestro::kHuman);
}

// Banked scores for a game in progress.
void SetScores(Stage& stage, std::initializer_list<int> scores)
{
    kestro::GameState& state = stage.window.game().state();
    int seat = 0;
    for (int score : scores) {
        state.Players[seat].Score = int16_t(score);
        state.scoreBox.lblScore[seat] = std::to_string(score);
        ++seat;
    }
    stage.window.Refresh();
}

QWidget* AfterAScoringRoll(Stage& stage)
{
    stage.Roll({1, 5, 2, 2, 3, 6});
    return &stage.window;
}

QWidget* AfterHotDice(Stage& stage)
{
    stage.Roll({2, 2, 2, 3, 3, 3});
    return &stage.window;
}

QWidget* AfterABust(Stage& stage)
{
    stage.Roll({2, 2, 3, 3, 4, 6, 2});  // the last draw leaves the six dice as they are
    return &stage.window;
}

// A modem game whose line dropped after a scoring roll: the board stays, every
// play button off, and says how to play on.
QWidget* AfterADroppedLine(Stage& stage)
{
    stage.Roll({1, 5, 2, 2, 3, 6});
    kestro::GameState& s = stage.window.game().state();
    s.ModemGame = true;
    s.OpponentName = "Bob";
    stage.window.game().modem().UpdateModemMode(0);
    stage.window.Refresh();
    return &stage.window;
}

// After a scoring roll, the focus on the 5 in KEEP (reached by Tab), in the
// default colors or in a dark scheme.
QWidget* FocusedDie(Stage& stage, bool dark)
{
    if (dark) {
        kestro::ColorScheme& c = stage.window.game().state().colors;
        c.ScreenColor = 0x000000;
        c.RollAgainDiceColor = 0x404040;
        c.AlmostDeadDiceColor = 0x800000;
        c.DeadDiceColor = 0x202020;
        c.DiceDotsColor = 0xFFFFFF;
        c.DiceColumnColor = 0xFFFFFF;
    }
    stage.Roll({1, 5, 2, 2, 3, 6});
    QApplication::setActiveWindow(&stage.window);  // the focus shows only in the active window
    stage.window.findChild<QWidget*>("pnlDie1")->setFocus(Qt::TabFocusReason);
    stage.window.Refresh();
    return &stage.window;
}

// The box of a dropped line whose game is kept, over the board it left.
QWidget* DroppedLineBox(Stage& stage)
{
    AfterADroppedLine(stage);
    auto box = kestro::QtHost::MakeMessageBox(kestro::LineDroppedGameKeptText("Bob"), "Disconnected from Bob",
                                              kestro::MessageButtons::Ok, kestro::MessageIcon::Information,
                                              &stage.window);
    box->show();
    stage.dialog = std::move(box);
    return stage.dialog.get();
}

QWidget* ContinueOffered(Stage& stage)
{
    SetScores(stage, {500, 2000, 900});
    stage.Roll({1, 1, 1, 2, 2, 2});
    stage.window.findChild<QPushButton*>("cmdScore")->click();
    return &stage.window;
}

// The first player banks and leaves the table to the second, who is on the board.
QWidget* LongNamesContinueOffered(Stage& stage)
{
    SetScores(stage, {4350, 12600, 900, 7250, 0, 2300, 11050, 650});
    stage.Roll({1, 1, 1, 2, 2, 2});
    stage.window.findChild<QPushButton*>("cmdScore")->click();
    return &stage.window;
}

QWidget* MessagesDialog(Stage& stage)
{
    stage.dialog = std::make_unique<kestro::MessagesDialog>(stage.window.game(), nullptr);
    return stage.dialog.get();
}

QWidget* ColorsDialog(Stage& stage)
{
    stage.dialog = std::make_unique<kestro::ColorsDialog>(stage.window.game(), nullptr);
    return stage.dialog.get();
}

// The Colors dialog with the drop-down of a dark list open (the total score line,
// black), its entries over the dialog as the user sees them.
QWidget* ColorsDialogWithAListOpen(Stage& stage)
{
    auto dialog = std::make_unique<kestro::ColorsDialog>(stage.window.game(), nullptr);
    dialog->show();
    auto* list = dialog->findChild<QComboBox*>("cboColors11");
    list->showPopup();
    QWidget* popup = list->view()->window();
    const QRect dialogPlace = dialog->geometry();
    const QRect popupPlace(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    const QRect whole = dialogPlace.united(popupPlace);

    // One picture of both windows, in their places on the screen.
    auto* picture = new QLabel;
    QPixmap composed(whole.size() * dialog->devicePixelRatioF());
    composed.setDevicePixelRatio(dialog->devicePixelRatioF());
    composed.fill(dialog->palette().color(QPalette::Window));
    QPainter painter(&composed);
    painter.drawPixmap(dialogPlace.topLeft() - whole.topLeft(), dialog->grab());
    painter.drawPixmap(popupPlace.topLeft() - whole.topLeft(), popup->grab());
    painter.end();
    picture->setPixmap(composed);
    picture->resize(whole.size());
    list->hidePopup();
    stage.dialog.reset(picture);
    return picture;
}

// The help window as "Help with Main Screen" opens it.
QWidget* HelpOnTheMainScreen(Stage& stage)
{
    kestro::ShowHelpTopic(&stage.window, kestro::kHelpMainScreen);
    return &kestro::HelpWindow::Of(&stage.window);
}

// The contents, as F1 opens them, with a word typed into the search box.
QWidget* HelpSearch(Stage& stage)
{
    kestro::ShowHelpIndex(&stage.window);
    kestro::HelpWindow& help = kestro::HelpWindow::Of(&stage.window);
    help.searchBox()->setText("Continue");
    return &help;
}

QWidget* AboutBox(Stage& stage)
{
    stage.dialog = std::make_unique<kestro::AboutDialog>(&stage.window);
    return stage.dialog.get();
}

// Modem Setup with a model chosen earlier and its string edited, and a USB modem
// stored as the device for port 1 (not plugged in here, so it shows as not found).
QWidget* ModemSetup(Stage& stage)
{
    kestro::SettingsStore& settings = stage.window.settings();
    settings.WriteSetting("Modem", "ModemName", "69");
    settings.WriteSetting("Modem", "InitString", "AT&F&H1&C1&D0S0=2");
    settings.WriteSetting("Modem", "COMPort1Device", "/dev/ttyUSB0");
    stage.dialog = std::make_unique<kestro::ModemSetupDialog>(stage.window.game(), &stage.window);
    return stage.dialog.get();
}

// The Modem Messages window early in a modem game: who goes first, a short
// chat both ways, a refused die move, and a line being typed.
QWidget* ModemMessages(Stage& stage)
{
    kestro::GameState& state = stage.window.game().state();
    state.ModemGame = true;
    state.LocalName = "Ann";
    state.OpponentName = "Bob";
    kestro::QtHost& host = stage.window.host();
    host.ClearModemMessages();
    host.ShowModemSystemMessage("Ann has decided to go first");
    host.ShowModemChat("Bob", "Hi Ann, good luck!");
    kestro::ModemMessagesWindow& messages = host.modemMessagesWindow();
    auto* input = messages.findChild<QLineEdit*>("txtMessage");
    auto* send = messages.findChild<QPushButton*>("cmdSend");
    if (!input || !send) return nullptr;
    input->setText("Thanks, you too. Ready when you are.");
    emit input->textEdited(input->text());
    send->click();
    host.ShowModemSystemMessage("It is not possible to move this die.");
    host.ShowModemChat("Bob", "Those two fives stay where they are :)");
    input->setText("Nice roll");
    emit input->textEdited(input->text());
    return &messages;
}

// Picks an entry of one of the connection dialog's lists as a user would.
void Choose(QWidget& dialog, const char* list, const char* entry)
{
    // The entry as the list shows it, in the language the pictures are taken in.
    auto* box = dialog.findChild<QComboBox*>(list);
    box->setCurrentIndex(box->findText(kestro::QTr(entry)));
}

void Type(QWidget& dialog, const char* box, const char* text)
{
    auto* edit = dialog.findChild<QLineEdit*>(box);
    edit->setText(text);
    emit edit->textEdited(edit->text());
}

// The connection dialog filled in to call a friend across the internet.
QWidget* ConnectCall(Stage& stage)
{
    auto dialog = std::make_unique<kestro::ConnectDialog>(stage.window.game(), nullptr);
    Type(*dialog, "txtName", "Ann");
    Choose(*dialog, "cboComputerPlayers", "2");
    Choose(*dialog, "cboPlayerOrder", "Receiver goes first");
    Choose(*dialog, "cboMode", "Call");
    Choose(*dialog, "cboCOM", "Internet");
    Type(*dialog, "txtPhone", "kestro.example.org:29870");
    stage.dialog = std::move(dialog);
    return stage.dialog.get();
}

// The call filled in, with the Player Order list open over the dialog.
QWidget* ConnectOrderListOpen(Stage& stage)
{
    ConnectCall(stage);
    QWidget* dialog = stage.dialog.get();
    dialog->show();
    auto* list = dialog->findChild<QComboBox*>("cboPlayerOrder");
    list->showPopup();
    QWidget* popup = list->view()->window();
    const QRect dialogPlace = dialog->geometry();
    const QRect popupPlace(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    const QRect whole = dialogPlace.united(popupPlace);
    QPixmap composed(whole.size() * dialog->devicePixelRatioF());
    composed.setDevicePixelRatio(dialog->devicePixelRatioF());
    composed.fill(dialog->palette().color(QPalette::Window));
    QPainter painter(&composed);
    painter.drawPixmap(dialogPlace.topLeft() - whole.topLeft(), dialog->grab());
    painter.drawPixmap(popupPlace.topLeft() - whole.topLeft(), popup->grab());
    painter.end();
    list->hidePopup();
    auto* picture = new QLabel;
    picture->setPixmap(composed);
    picture->resize(whole.size());
    stage.keep = std::shared_ptr<QWidget>(picture);
    return picture;
}

// The connection dialog answering on the built-in modem: Connect pressed, the
// modem set up, and the status line saying where this machine can be reached.
QWidget* ConnectAnswer(Stage& stage)
{
    stage.window.settings().WriteSetting("Modem", "AnswerPort", "29871");
    auto dialog = std::make_unique<kestro::ConnectDialog>(stage.window.game(), nullptr);
    Type(*dialog, "txtName", "Bob");
    Choose(*dialog, "cboMode", "Answer");
    Choose(*dialog, "cboCOM", "Internet");
    dialog->findChild<QPushButton*>("cmdConnect")->click();
    dialog->FireTimer(kestro::ConnectTimer::Initialize);
    for (int i = 0; i < kestro::kAbandonableTicks; ++i) dialog->FireTimer(kestro::ConnectTimer::Connect);
    stage.dialog = std::move(dialog);
    return stage.dialog.get();
}

// A home router that opens the answer port at once, at a made-up address.
class MadeUpRouter : public kestro::PortMapper {
public:
    void Map(const kestro::MapRequest& request, Replied replied) override
    {
        kestro::RouterReply reply;
        reply.answered = true;
        reply.externalAddress = "203.0.113.7";
        reply.externalPort = request.externalPort;
        reply.leaseSeconds = request.leaseSeconds;
        replied(reply);
    }
    void Unmap() override {}
};

struct MadeUpMapping {
    kestro::VirtualModemScheduler scheduler;
    kestro::RouterPortMapping mapping{scheduler, [] { return std::make_unique<MadeUpRouter>(); },
                                      [] { return std::vector<std::string>{"192.168.1.10"}; }};
};

// Answering on the built-in modem with the port opened on the home router: the
// status line says where callers on the internet and on this network dial.
QWidget* ConnectAnswerRouter(Stage& stage)
{
    ConnectAnswer(stage);
    // The dialog goes before the mapping it shows.
    struct Kept {
        MadeUpMapping mapped;
        std::unique_ptr<QWidget> dialog;
    };
    auto kept = std::make_shared<Kept>();
    kept->dialog = std::move(stage.dialog);
    kept->mapped.mapping.Want(29871, 3600);
    auto* dialog = static_cast<kestro::ConnectDialog*>(kept->dialog.get());
    dialog->ShowRouterPortMapping(&kept->mapped.mapping);
    stage.keep = kept;
    return dialog;
}

// Two copies of the game in one modem game, their ports joined back to back.
struct ModemGamePair {
    ModemGamePair(MainWindow& callerWindow, std::unique_ptr<MainWindow> answererWindow)
        : caller(callerWindow), answerer(std::move(answererWindow))
    {
        callingPort.JoinTo(&answeringPort);
        answeringPort.JoinTo(&callingPort);
    }
    ~ModemGamePair()
    {
        caller.game().modem().SetPort(nullptr);
        answerer->game().modem().SetPort(nullptr);
    }
    // Seats a window's game as one end of the call, as a completed handshake does.
    static void Seat(MainWindow& window, kestro::ScriptedModemPort& port, const char* local,
                     const char* opponent, bool isCaller, bool localFirst)
    {
        kestro::GameState& s = window.game().state();
        s.ModemGame = true;
        s.LocalName = local;
        s.OpponentName = opponent;
        s.IsCaller = isCaller;
        s.LocalGoesFirst = localFirst ? "Y" : "N";
        s.RandomPlayerOrder = "N";
        s.ModemSeats.clear();
        for (const kestro::PlayerRecord& player : s.Players)
            s.ModemSeats += player.Kind == kestro::kComputer ? 'C' : (player.Name == local) == isCaller ? '1' : '2';
        window.game().modem().SetPort(&port);
        window.game().modem().CommEventsEnabled = true;
        port.Open();
        port.SetCarrier(true);
        window.game().modem().UpdateModemMode(-1);
        window.game().Activate();
    }
    // Both machines' timers on by `ms`, 50 ms at a time, in one time order.
    void Pass(int ms)
    {
        for (int t = 0; t < ms; t += 50) {
            callerClock.Advance(50);
            answererClock.Advance(50);
        }
    }

    MainWindow& caller;
    std::unique_ptr<MainWindow> answerer;
    kestro::ScriptedModemPort callingPort, answeringPort;
    kestro::VirtualClock callerClock{caller.game()};
    kestro::VirtualClock answererClock{answerer->game()};
};

// Both boards of a modem game side by side: Alice (calling) has rolled and set
// a die aside, and Bob's board has replayed the roll and the click.
QWidget* ModemBoards(Stage& stage)
{
    auto answerer = std::make_unique<MainWindow>(std::make_unique<kestro::MemorySettingsStore>(),
                                                 std::make_unique<FixedRandomSource>());
    answerer->settings().WriteSetting("Settings", "PlayingOrder", "0");
    auto script = std::make_shared<kestro::HostScript>();
    answerer->host().setScript(script.get());
    answerer->host().setSplashEnabled(false);
    answerer->host().setPlayersDialogDriver([](PlayersDialog& dialog) {
        SeatTwoPeople(dialog);
        dialog.okButton()->click();
    });
    if (!answerer->Start()) return nullptr;
    auto pair = std::make_shared<ModemGamePair>(stage.window, std::move(answerer));
    ModemGamePair::Seat(stage.window, pair->callingPort, "Alice", "Bob", true, true);
    ModemGamePair::Seat(*pair->answerer, pair->answeringPort, "Bob", "Alice", false, false);
    pair->Pass(1000);
    stage.Roll({1, 5, 2, 2, 3, 6});
    pair->Pass(2000);
    stage.window.game().ClickDie(0);  // as a click on the die does
    stage.window.Refresh();
    pair->Pass(2000);
    // The timers ran here without the windows, which draw the state now.
    stage.window.Refresh();
    pair->answerer->Refresh();

    // One picture of the two windows, the caller's on the left.
    MainWindow& left = stage.window;
    MainWindow& right = *pair->answerer;
    const int gap = 16;
    const qreal ratio = left.devicePixelRatioF();
    const QSize size(left.width() + gap + right.width(), std::max(left.height(), right.height()));
    QPixmap composed(size * ratio);
    composed.setDevicePixelRatio(ratio);
    composed.fill(Qt::darkGray);
    QPainter painter(&composed);
    painter.drawPixmap(0, 0, left.grab());
    painter.drawPixmap(left.width() + gap, 0, right.grab());
    painter.end();
    auto* picture = new QLabel;
    picture->setPixmap(composed);
    picture->resize(size);
    stage.dialog.reset(picture);
    stage.keep = std::shared_ptr<void>(new std::pair<std::shared_ptr<ModemGamePair>, std::shared_ptr<kestro::HostScript>>(pair, script));
    return picture;
}

// The start-up question for a game left unfinished, over the main window.
QWidget* ResumeQuestion(Stage& stage)
{
    SetScores(stage, {3250, 7400, 3250});
    kestro::GameState& state = stage.window.game().state();
    state.CurrentPlayer = 1;
    auto box = kestro::QtHost::MakeMessageBox(kestro::ResumeQuestion(state), "Kestro", kestro::MessageButtons::YesNo,
                                              kestro::MessageIcon::Question, &stage.window);
    box->show();
    stage.dialog = std::move(box);
    return stage.dialog.get();
}

QWidget* StandingsDuringPlay(Stage& stage)
{
    SetScores(stage, {3250, 7400, 3250});
    stage.window.game().MenuPlayerStandings();
    return stage.window.host().standingsWindow();
}

QWidget* FinalStandings(Stage& stage)
{
    SetScores(stage, {15350, 12100, 9800});
    stage.window.game().state().GameOverStandings = true;
    auto form = std::make_unique<kestro::StandingsForm>(stage.window.game());
    form->Load();
    kestro::StandingsForm& shown = *form;
    stage.dialog = std::make_unique<kestro::StandingsWindow>(shown, std::move(form), nullptr);
    return stage.dialog.get();
}

const std::array<Scene, 30> kScenes = {{
    {"main_start.png", true, {}, MainWindowOf},
    {"players_dialog.png", true, {}, [](Stage& stage) -> QWidget* { return stage.players; }},
    {"main_two_players.png", false, {}, MainWindowOf},
    {"main_eight_players.png", false, SeatEight, MainWindowOf},
    {"splash.png", false, {}, SplashLastFrame},
    {"board_scoring_roll.png", false, SeatTwoPeople, AfterAScoringRoll},
    {"board_hot_dice.png", false, SeatTwoPeople, AfterHotDice},
    {"board_bust.png", false, SeatTwoPeople, AfterABust},
    {"board_continue_offered.png", false, SeatThreePeople, ContinueOffered},
    {"board_disconnected.png", false, SeatTwoPeople, AfterADroppedLine},
    {"resume_question.png", false, SeatThreePeople, ResumeQuestion},
    {"dropped_line_box.png", false, SeatTwoPeople, DroppedLineBox},
    {"board_focused_die.png", false, SeatTwoPeople, [](Stage& stage) { return FocusedDie(stage, false); }},
    {"board_focused_die_dark.png", false, SeatTwoPeople, [](Stage& stage) { return FocusedDie(stage, true); }},
    {"board_eight_long_names.png", false, SeatEightLongNames, LongNamesContinueOffered, false},
    {"messages_dialog.png", false, {}, MessagesDialog},
    {"colors_dialog.png", false, {}, ColorsDialog},
    {"colors_dialog_dark_list_open.png", false, {}, ColorsDialogWithAListOpen},
    {"standings_play.png", false, SeatThreePeople, StandingsDuringPlay},
    {"standings_final.png", false, SeatThreePeople, FinalStandings},
    {"help_topic.png", false, {}, HelpOnTheMainScreen},
    {"help_contents.png", false, {}, HelpSearch},
    {"about.png", false, {}, AboutBox},
    {"modem_setup.png", false, {}, ModemSetup},
    {"modem_messages.png", false, SeatTwoPeople, ModemMessages},
    {"connect_call.png", false, {}, ConnectCall},
    {"connect_order_list_open.png", false, {}, ConnectOrderListOpen},
    {"connect_answer.png", false, {}, ConnectAnswer},
    {"connect_answer_router.png", false, {}, ConnectAnswerRouter},
    {"modem_boards.png", false, SeatTwoPeople, ModemBoards},
}};

// A control's text as drawn, without its access key's mark.
QString Shown(QString text)
{
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove('&');
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The texts of `root` and its controls that do not fit their place: a label's,
// a button's or a check box's text wider than the control, a list entry wider
// than its list, a board label that had to end in "...".
QStringList TextsCutOff(QWidget* root)
{
    QStringList cut;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    auto report = [&](QWidget* w, const QString& text, int needed, int room) {
        cut << QString("%1 \"%2\" needs %3 px, has %4").arg(w->objectName(), text).arg(needed).arg(room);
    };
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(root) && w != root) continue;
        if (auto* fitting = qobject_cast<kestro::FittingLabel*>(w)) {
            const QString text = fitting->text();
            if (!text.isEmpty() && fitting->shownText() != text) report(w, text, 0, fitting->width());
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = Shown(label->text());
            if (text.isEmpty() || Qt::mightBeRichText(text) || label->pixmap().isNull() == false) continue;
            const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height())
                    report(w, text, label->heightForWidth(label->width()), label->height());
            } else {
                int needed = 0;
                for (const QString& line : text.split('\n'))
                    needed = std::max(needed, label->fontMetrics().horizontalAdvance(line));
                if (needed > room) report(w, text, needed, room);
            }
        } else if (auto* push = qobject_cast<QPushButton*>(w)) {
            const QString text = Shown(push->text());
            const int needed = push->fontMetrics().horizontalAdvance(text) +
                               2 * push->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, push) / 2;
            if (!text.isEmpty() && needed > push->width()) report(w, text, needed, push->width());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* button = static_cast<QAbstractButton*>(w);
            if (button->sizeHint().width() > button->width())
                report(w, Shown(button->text()), button->sizeHint().width(), button->width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            const int needed = group->fontMetrics().horizontalAdvance(Shown(group->title())) + 16;
            if (needed > group->width()) report(w, group->title(), needed, group->width());
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i) {
                const QString text = list->item(i)->text();
                const int needed = list->fontMetrics().horizontalAdvance(text) + 8;
                if (needed > list->viewport()->width()) report(w, text, needed, list->viewport()->width());
            }
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                               QStyle::SC_ComboBoxEditField, combo);
            // The entry shown; an open list is as wide as its widest entry.
            const int i = combo->currentIndex();
            if (i >= 0) {
                const QString text = combo->itemText(i);
                int needed = combo->fontMetrics().horizontalAdvance(text);
                if (!combo->itemIcon(i).isNull()) needed += combo->iconSize().width() + 4;
                if (needed > field.width()) report(w, text, needed, field.width());
            }
        }
    }
    return cut;
}

// Runs one scene in a fresh window and saves its picture; false when it failed.
// With `checkFit`, also false when a text of the pictured window is cut off.
bool Shoot(const Scene& scene, const QDir& folder, bool checkFit)
{
    auto random = std::make_unique<FixedRandomSource>();
    FixedRandomSource& dice = *random;
    MainWindow window(std::make_unique<kestro::MemorySettingsStore>(), std::move(random));
    window.settings().WriteSetting("Settings", "PlayingOrder", "0");  // seats in dialog order
    kestro::HostScript script;  // message boxes answer from here instead of showing
    window.host().setScript(&script);
    window.host().setSplashEnabled(false);  // start-up would wait for it; splash.png draws it
    Stage stage{window, dice, nullptr, {}, {}, {}, {}};
    QPixmap picture;
    QStringList cut;
    auto take = [&] {
        if (QWidget* widget = scene.build(stage)) {
            picture = widget->grab();
            if (checkFit && scene.namesFit) cut = TextsCutOff(widget);
        }
    };
    window.host().setPlayersDialogDriver([&](PlayersDialog& dialog) {
        if (scene.seat) scene.seat(dialog);
        if (scene.whileSeating) {
            stage.players = &dialog;
            take();
            stage.players = nullptr;
        }
        dialog.okButton()->click();
    });
    if (!window.Start()) {
        std::fprintf(stderr, "screenshots: %s: Kestro ended during start-up\n", scene.file);
        return false;
    }
    if (!scene.whileSeating) take();
    for (const auto& message : script.messages)
        std::fprintf(stderr, "screenshots: %s: message box \"%s\"\n", scene.file,
                     message.text.c_str());

    const QString path = folder.filePath(scene.file);
    if (picture.isNull() || !picture.save(path, "PNG")) {
        std::fprintf(stderr, "screenshots: %s: no picture saved\n", scene.file);
        return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), picture.width(), picture.height());
    for (const QString& text : cut) std::fprintf(stderr, "screenshots: %s: cut off: %s\n", scene.file, qPrintable(text));
    return cut.isEmpty();
}

} // namespace

int main(int argc, char* argv[])
{
    // screenshots <output folder> [<language> [--check-fit]]
    if (argc < 2 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--check-fit") != 0)) {
        std::fprintf(stderr, "usage: screenshots <output folder> [<language> [--check-fit]]\n");
        return 2;
    }
    const bool checkFit = argc == 4;
    // In another language: the build tree's catalogues, chosen as a desktop in
    // that language chooses them.
    if (argc >= 3) {
        qputenv("LANGUAGE", argv[2]);
        const QByteArray lang = qgetenv("LANG");
        if (qEnvironmentVariableIsEmpty("LC_ALL") && (lang.isEmpty() || lang == "C" || lang == "POSIX"))
            qputenv("LC_ALL", "C.UTF-8");
    }
    QApplication app(argc, argv);
    // Set up as main.cpp does.
    QApplication::setApplicationName("Kestro");
    kestro::StartPlayerLanguage(QStringLiteral(KESTRO_BUILD_LOCALE_DIR));
    kestro::SetApplicationFont();

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(".")) {
        std::fprintf(stderr, "screenshots: cannot create %s\n", argv[1]);
        return 1;
    }
    int failures = 0;
    for (const Scene& scene : kScenes) failures += Shoot(scene, folder, checkFit) ? 0 : 1;
    return failures == 0 ? 0 : 1;
}
