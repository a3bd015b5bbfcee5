/*
 * Builds the main window and keeps it in step with the game, which holds the state. Clicks, menu
 * items, timer ticks and modem port events mostly go through Forward, which runs them as one game
 * event and then calls Refresh. Refresh copies the game's state into the widgets and the Qt
 * timers, so a handler changes the game and leaves the widgets alone. The constructor makes the
 * host, the ports and the game first, then the widgets, and refreshes last because Refresh uses
 * all of them. Start then loads the game.
 */
#include "main_window.h"

#include "alt_chord_guard.h"
#include "board_widgets.h"
#include "renewed_on_show.h"
#include "spoken_notice.h"
#include "text_field_accessible.h"
#include "dialogs/qt/about_dialog.h"
#include "dialogs/qt/help_window.h"
#include "game/text.h"
#include "twips.h"
#include "modem/qt/modem_ports.h"
#include "game/qt/player_language.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace kestro {

namespace {

// Places and sizes here are in twips and pass through Px or TwipsRect on their way to Qt; font
// sizes are in points.
constexpr int kWindowWidthTwips = 7155;
constexpr int kWindowHeightTwips = 5415;

FittingLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, QRect place,
                        qreal points, bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* label = new FittingLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(align);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

void SetTextColor(QWidget* widget, Color color)
{
    QPalette palette = widget->palette();
    const QColor qcolor = ToQColor(color);
    palette.setColor(QPalette::Active, QPalette::WindowText, qcolor);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, qcolor);
    // Greyed text stays readable on the light backgrounds of the board.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    // Refresh comes here after each event, mostly with the same colours; setting an equal palette
    // again would be needless work for the widget.
    if (palette != widget->palette()) widget->setPalette(palette);
}

void SetText(FittingLabel* label, const std::string& text)
{
    label->setText(QString::fromStdString(text));
}

QFrame* MakeRule(QWidget* parent, const QString& name, QRect place, QFrame::Shape shape)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(place);
    return line;
}

} // namespace

MainWindow::MainWindow(std::unique_ptr<SettingsStore> settings, std::unique_ptr<RandomSource> random,
                       QWidget* parent)
    : QMainWindow(parent), settings_(std::move(settings)), random_(std::move(random))
{
    ReadTextFieldsWhole();
    new AltChordGuard(this);
    // Host and ports come before the game: the game's constructor takes the host, and its modem is
    // given the port below.
    host_ = std::make_unique<QtHost>(*this);
    modemPorts_ = std::make_unique<ModemPorts>(*settings_);
    game_ = std::make_unique<KestroGame>(*host_, *settings_, *random_);
    // The port's events run as the window's events: the board is painted after each.
    modemPorts_->port().SetDispatcher([this](const std::function<void()>& raise) { Forward(raise); });
    // Handed over after the dispatcher is set, so that the port's events find their way through
    // Forward from the start.
    game_->modem().SetPort(&modemPorts_->port());

    setObjectName("frmKestro");
    setWindowTitle("Kestro");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    BuildBoard();
    BuildScoreBox();
    BuildMenus();
    BuildTimers();
    // The window takes its size from the fixed-size board and the menu bar, and the user cannot
    // resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Needs the widgets and timers of all four builders, so it stays behind them.
    Refresh();
}

MainWindow::~MainWindow()
{
    // The dispatcher holds this window and calls into game_, so it is emptied while the members
    // still exist. The host's end callback is cleared for the same stage of the teardown.
    modemPorts_->port().SetDispatcher({});
    host_->setOnEnd({});
}

void MainWindow::setSavedGameStore(std::unique_ptr<SavedGameStore> store)
{
    // The game is pointed at the new store before the assignment below destroys the old one, so it
    // does not hold a pointer to a dead store in between. The window keeps the ownership.
    game_->setSavedGameStore(store.get());
    savedGames_ = std::move(store);
}

bool MainWindow::Start()
{
    game_->Load();
    Refresh();
    // False tells the caller that the game already ended while it was loading.
    return !game_->ended();
}

// Makes the board and what lies directly on it. It has to run before BuildScoreBox, whose panel is
// a child of board_, and it leaves captions, banner and buttons in a first state that Refresh then
// corrects.
void MainWindow::BuildBoard()
{
    board_ = new QWidget(this);
    board_->setObjectName("board");
    board_->setFixedSize(Px(kWindowWidthTwips), Px(kWindowHeightTwips));
    board_->setAutoFillBackground(true);
    board_->setAccessibleName(QTr("Board"));
    setCentralWidget(board_);
    notice_ = new SpokenNotice(board_);

    lblConnected_ = MakeLabel(board_, "lblConnected", QTr("Connected to ..."),
                              TwipsRect(2460, 60, 2265, 405), 8.25, false, Qt::AlignCenter);
    lblKeep_ = MakeLabel(board_, "lblKeep", QTr(" KEEP "), TwipsRect(1330, 210, 585, 195), 8.25);
    lblRollAgain_ =
        MakeLabel(board_, "lblRollAgain", QTr(" ROLL AGAIN "), TwipsRect(5050, 210, 1080, 195), 8.25);
    for (QLabel* caption : {lblKeep_, lblRollAgain_}) {
        new RenewedOnShow(caption);
        QFont font = caption->font();
        font.setUnderline(true);
        caption->setFont(font);
    }

    for (int i = 0; i < kDiceCount; ++i) {
        auto* die = new DiePanel(i, board_);
        die->setObjectName(QString("pnlDie%1").arg(i));
        // Just the starting place: RefreshBoard moves the die to wherever the game's state has it.
        const Point home = HomePlace(i);
        die->setGeometry(TwipsRect(home.left, home.top, kDieSizeTwips, kDieSizeTwips));
        connect(die, &DiePanel::clicked, this, [this](int index) { Forward([&] { game_->ClickDie(index); }); });
        // Moves the keyboard focus and nothing in the game, so it does not go through Forward.
        connect(die, &DiePanel::stepFocus, this, &MainWindow::StepDiceFocus);
        pnlDie_[i] = die;
    }

    lblKestro_ = MakeLabel(board_, "lblKestro", "K  E  S  T  R  O  !  !",
                           TwipsRect(60, 2400, 7035, 345), 13.5, true, Qt::AlignCenter);
    new RenewedOnShow(lblKestro_);

    auto makeButton = [this](const char* name, const QString& text, QRect place) {
        auto* button = new QPushButton(text, board_);
        button->setObjectName(name);
        button->setGeometry(place);
        return button;
    };
    cmdScore_ = makeButton("cmdScore", QTr("&Stop/Score"), TwipsRect(1830, 2820, 1095, 315));
    cmdRoll_ = makeButton("cmdRoll", QTr("&Roll"), TwipsRect(3090, 2820, 1005, 315));
    cmdContinue_ = makeButton("cmdContinue", QTr("&Continue"), TwipsRect(4290, 2820, 1005, 315));
    // The handlers do not ask whether the move is allowed; RefreshBoard enables and disables the
    // three buttons from the game's state.
    connect(cmdRoll_, &QPushButton::clicked, this, [this] { Forward([&] { game_->ClickRoll(); }); });
    connect(cmdScore_, &QPushButton::clicked, this, [this] { Forward([&] { game_->ClickScore(); }); });
    connect(cmdContinue_, &QPushButton::clicked, this, [this] { Forward([&] { game_->ClickContinue(); }); });
}

void MainWindow::BuildScoreBox()
{
    pnlScore_ = new RaisedPanel(board_);
    pnlScore_->setObjectName("pnlScore");
    pnlScore_->setAccessibleName(QTr("Score box"));
    pnlScore_->setGeometry(TwipsRect(900, 3330, 5415, 1965));

    // Places 1 and 2 of this line, the name and the turn's score, are rewritten by
    // RefreshScoreBox; 0 and 3 are fixed captions. All four share one colour.
    currentLine_[0] = MakeLabel(pnlScore_, "lblCurrentPlayerLabel", QTr("Current Player:"),
                                TwipsRect(390, 120, 1560, 255), 9.75);
    currentLine_[1] =
        MakeLabel(pnlScore_, "lblCurrentPlayer", "", TwipsRect(1980, 120, 1965, 255), 9.75, true);
    currentLine_[2] = MakeLabel(pnlScore_, "lblCurrentScore", "0", TwipsRect(3930, 120, 765, 255),
                                9.75, true, Qt::AlignRight | Qt::AlignVCenter);
    currentLine_[3] =
        MakeLabel(pnlScore_, "lblPoints", QTr("pts"), TwipsRect(4740, 120, 480, 255), 9.75, true);
    // The 15 taken off centres the 30 twips high rule on 480: it runs from 465 to 495. The upright
    // rule further down is centred on 2700 the same way.
    MakeRule(pnlScore_, "linScore", TwipsRect(180, 480 - 15, 5070, 30), QFrame::HLine);

    for (int i = 0; i < kMaxPlayers; ++i) {
        // Rows fill the two columns in turn, left then right. Row 3 is odd, so it stands on the
        // right, at 630 + 270 * 1 = 900; row 4 is on the left at 630 + 270 * 2 = 1170.
        const bool left = i % 2 == 0;
        const int top = 630 + 270 * (i / 2);
        auto makeRowLabel = [&](const QString& name, int x, int width, qreal points,
                                Qt::Alignment align) {
            auto* label = new RowLabel(i, pnlScore_);
            label->setObjectName(QString("%1%2").arg(name).arg(i));
            label->setGeometry(TwipsRect(x, top, width, 240));
            label->setAlignment(align);
            QFont font = label->font();
            font.setPointSizeF(points);
            label->setFont(font);
            // All three labels of a row are connected, so a double click on the number, the name
            // or the score changes the name of the same player.
            connect(label, &RowLabel::doubleClicked, this,
                    [this](int row) { Forward([&] { game_->ChangePlayerName(row); }); });
            return label;
        };
        lblNumber_[i] = makeRowLabel("lblNumber", left ? 90 : 2820, 330, 6.75, Qt::AlignLeft | Qt::AlignVCenter);
        // Rows count from 0 in the code and from 1 on the screen: row 0 shows "(1)".
        lblNumber_[i]->setText(QString("(%1)").arg(i + 1));
        // RefreshScoreBox puts the whole row's words into the name label's accessible name, so the
        // number and the score are marked as belonging to that row.
        lblNumber_[i]->setReadWithRow(true);
        lblPlayer_[i] = makeRowLabel("lblPlayer", left ? 420 : 3150, 1515, 8.25, Qt::AlignLeft | Qt::AlignVCenter);
        lblScore_[i] = makeRowLabel("lblScore", left ? 1980 : 4710, 645, 8.25, Qt::AlignRight | Qt::AlignVCenter);
        lblScore_[i]->setReadWithRow(true);
    }
    MakeRule(pnlScore_, "Line1", TwipsRect(2700 - 15, 630, 30, 960), QFrame::VLine);

    // The total line is split over three labels. RefreshScoreBox fills the first two; the third
    // keeps its caption.
    lblTotalScore_[0] = MakeLabel(pnlScore_, "lblTotalScore1", "", TwipsRect(30, 1710, 4215, 210),
                                  8.25, false, Qt::AlignRight | Qt::AlignVCenter);
    lblTotalScore_[1] = MakeLabel(pnlScore_, "lblTotalScore2", "", TwipsRect(4290, 1710, 585, 210),
                                  8.25, false, Qt::AlignRight | Qt::AlignVCenter);
    lblTotalScore_[2] =
        MakeLabel(pnlScore_, "lblTotalScore3", QTr("pts )"), TwipsRect(4950, 1710, 435, 210), 8.25);
}

void MainWindow::BuildMenus()
{
    // The object name is given apart from the text, because the text is translated and the name is
    // not.
    auto addItem = [this](QMenu* menu, const char* name, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        return action;
    };

    QMenu* game = menuBar()->addMenu(QTr("&Game"));
    game->setObjectName("mnuGame");
    mnuNewGame_ = addItem(game, "mnuNewGame", QTr("&New Game"));
    mnuNewGame_->setShortcut(Qt::Key_F2);
    connect(mnuNewGame_, &QAction::triggered, this, [this] { Forward([&] { game_->MenuNewGame(); }); });
    mnuStandings_ = addItem(game, "mnuPlayerStandings", QTr("&Player Standings"));
    mnuStandings_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    QMenu* center = game->addMenu(QTr("&Center Window"));
    center->setObjectName("mnuCenterWindow");
    connect(mnuStandings_, &QAction::triggered, this,
            [this] { Forward([&] { game_->MenuPlayerStandings(); }); });
    mnuCenterStandings_ = addItem(center, "mnuCenterStandings", QTr("P&layer Standings Window"));
    connect(mnuCenterStandings_, &QAction::triggered, this,
            [this] { Forward([&] { game_->MenuCenterStandings(); }); });
    mnuCenterMessages_ = addItem(center, "mnuCenterModemMessages", QTr("&Modem Messages Window"));
    connect(mnuCenterMessages_, &QAction::triggered, this,
            [this] { Forward([&] { host_->MenuCenterModemMessages(); }); });
    game->addSeparator();
    mnuExit_ = addItem(game, "mnuExit", QTr("E&xit"));
    connect(mnuExit_, &QAction::triggered, this, [this] { Forward([&] { game_->MenuExit(); }); });

    QMenu* options = menuBar()->addMenu(QTr("&Options"));
    options->setObjectName("mnuOptions");
    mnuComputerSpeed_ = options->addMenu(QTr("C&omputer speed"));
    mnuComputerSpeed_->setObjectName("mnuComputerSpeed");
    mnuNormalSpeed_ = addItem(mnuComputerSpeed_, "mnuNormalSpeed", QTr("&Normal"));
    mnuFastSpeed_ = addItem(mnuComputerSpeed_, "mnuFastSpeed", QTr("&Fast"));
    // A click flips a checkable item's mark by itself. The Refresh at the end of Forward then sets
    // the mark from the game's state, so the game has the last word; the two checkable items below
    // work the same way.
    for (QAction* item : {mnuNormalSpeed_, mnuFastSpeed_}) item->setCheckable(true);
    connect(mnuNormalSpeed_, &QAction::triggered, this,
            [this] { Forward([&] { game_->ApplyComputerSpeed(0); }); });
    connect(mnuFastSpeed_, &QAction::triggered, this,
            [this] { Forward([&] { game_->ApplyComputerSpeed(1); }); });
    mnuPlayingOrder_ = addItem(options, "mnuPlayingOrder", QTr("&Playing Order is Random"));
    mnuPlayingOrder_->setCheckable(true);
    connect(mnuPlayingOrder_, &QAction::triggered, this,
            [this] { Forward([&] { game_->MenuPlayingOrder(); }); });
    mnuKestroBeep_ = addItem(options, "mnuKestroBeep", QTr("&Beep on Kestro message"));
    mnuKestroBeep_->setCheckable(true);
    connect(mnuKestroBeep_, &QAction::triggered, this, [this] { Forward([&] { game_->MenuBeep(); }); });
    options->addSeparator();
    mnuColors_ = addItem(options, "mnuColors", QTr("&Colors..."));
    // The two dialogs are opened straight from the host, without Forward: no game event is begun
    // around them here, and this handler does not refresh the window afterwards.
    connect(mnuColors_, &QAction::triggered, this, [this] { host_->ShowColorsDialog(); });
    mnuMessages_ = addItem(options, "mnuMessages", QTr("&Messages..."));
    connect(mnuMessages_, &QAction::triggered, this, [this] { host_->ShowMessagesDialog(); });

    mnuModem_ = menuBar()->addMenu(QTr("&Modem"));
    mnuModem_->setObjectName("mnuModem");
    mnuSendMessage_ = addItem(mnuModem_, "mnuSendMessage", QTr("&Send Message"));
    mnuSendMessage_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(mnuSendMessage_, &QAction::triggered, this, [this] { Forward([&] { host_->MenuSendMessage(); }); });
    mnuDisconnect_ = addItem(mnuModem_, "mnuDisconnect", QTr("&Disconnect"));
    connect(mnuDisconnect_, &QAction::triggered, this, [this] { Forward([&] { game_->MenuDisconnect(); }); });

    QMenu* help = menuBar()->addMenu(QTr("&Help"));
    help->setObjectName("mnuHelp");
    mnuSearchHelp_ = addItem(help, "mnuSearchHelp", QTr("&Search for Help on..."));
    mnuSearchHelp_->setShortcut(Qt::Key_F1);
    connect(mnuSearchHelp_, &QAction::triggered, this, [this] { ShowHelpIndex(this); });
    mnuHelpMainScreen_ = addItem(help, "mnuHelpMainScreen", QTr("&Help with Main Screen"));
    connect(mnuHelpMainScreen_, &QAction::triggered, this, [this] { ShowHelpTopic(this, kHelpMainScreen); });
    help->addSeparator();
    mnuAbout_ = addItem(help, "mnuAbout", QTr("&About"));
    // The state is read at the click, not when the menu is built, so the second argument is false
    // exactly while a modem game is on.
    connect(mnuAbout_, &QAction::triggered, this, [this] { ShowAbout(this, !game_->state().ModemGame); });

    // Ctrl+B reads the board to a screen reader: the score box and the turn.
    // It is in no menu, so that the menus stay as they are.
    readBoard_ = new QAction(this);
    readBoard_->setObjectName("actReadBoard");
    readBoard_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    readBoard_->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only for an action that belongs to a widget. No menu holds this one, so the
    // window itself has to.
    addAction(readBoard_);
    connect(readBoard_, &QAction::triggered, this, [this] { Forward([&] { game_->ReadBoard(); }); });
}

void MainWindow::BuildTimers()
{
    // A timer's place here is also its TimerId and its place in the game state's timers, so the
    // three must keep the same order.
    const std::array<const char*, kTimerCount> names = {
        "tmrComputer",          "tmrCompPickAndChoose",  "tmrGetModemMessage",
        "tmrSpaceModemRolling", "tmrSpaceModemMoveDie", "tmrMoveSecondModemCompDie"};
    for (int i = 0; i < kTimerCount; ++i) {
        auto* timer = new QTimer(this);
        timer->setObjectName(names[i]);
        // The pauses of play are part of the game (the other copy of a modem game
        // paces itself by them): a coarse timer may end one up to 5 % early or late.
        timer->setTimerType(Qt::PreciseTimer);
        // These timers repeat: one goes on firing at its interval until SyncTimers stops it or
        // starts it anew. The index is captured by value, since the loop's variable is gone by the
        // time it fires.
        connect(timer, &QTimer::timeout, this,
                [this, i] { Forward([&] { game_->FireTimer(TimerId(i)); }); });
        timers_[i] = timer;
    }
}

// Runs one routine as one game event: BeginEvent, the routine, EndEvent, then a full Refresh. A
// KestroError thrown by the routine is reported inside the event.
template <class Routine> void MainWindow::Forward(Routine routine)
{
    // A timer tick or a port event may still arrive after the game has ended; it is dropped here.
    if (game_->ended()) return;
    game_->BeginEvent();
    try {
        routine();
    } catch (const KestroError& error) {
        game_->ReportError(error);  // an event handler has no caller to report for it
    }
    // Reached after a reported error as well, so the window shows whatever the routine had changed
    // before it threw.
    game_->EndEvent();
    Refresh();
}

// Copies the whole state each time instead of tracking what changed, so it can be called at any
// moment after construction. The notice is spoken last, when the widgets already show the new
// state.
void MainWindow::Refresh()
{
    RefreshBoard();
    RefreshScoreBox();
    RefreshMenus();
    SyncTimers();
    notice_->Speak();
}

void MainWindow::RefreshBoard()
{
    const GameState& state = game_->state();
    const ColorScheme& colors = state.colors;

    QPalette palette = board_->palette();
    palette.setColor(QPalette::Window, ToQColor(colors.ScreenColor));
    board_->setPalette(palette);

    lblConnected_->setVisible(state.connectedVisible);
    SetText(lblConnected_, state.connectedText);
    lblKeep_->setVisible(state.board.keepCaptionVisible);
    lblRollAgain_->setVisible(state.board.rollAgainCaptionVisible);
    SetTextColor(lblKeep_, colors.DiceColumnColor);
    SetTextColor(lblRollAgain_, colors.DiceColumnColor);

    for (int i = 0; i < kDiceCount; ++i) {
        const Die& die = state.board.dice[i];
        // RollAgain and AlmostDead have colours of their own; a die in any other state gets the
        // dead colour.
        const Color back = die.state == DieState::RollAgain    ? colors.RollAgainDiceColor
                           : die.state == DieState::AlmostDead ? colors.AlmostDeadDiceColor
                                                               : colors.DeadDiceColor;
        pnlDie_[i]->setBackColor(ToQColor(back));
        pnlDie_[i]->showFace(die.face, ToQColor(colors.DiceDotsColor));
        pnlDie_[i]->move(Px(die.place.left), Px(die.place.top));
        pnlDie_[i]->describe(QString::fromStdString(DescribeDie(i, die)));
    }

    // Must be worked out before setVisible below changes the answer. isVisibleTo asks about the
    // label within the board, so the result holds even while the window itself is hidden or not
    // yet shown.
    const bool bannerAppears = state.banner.visible && !lblKestro_->isVisibleTo(board_);
    lblKestro_->setVisible(state.banner.visible);
    SetText(lblKestro_, state.banner.text);
    // A screen reader gets the banner's words, not its spaced letters; a banner
    // that appears or changes is told as the label's name changing.
    const QString spoken = QString::fromStdString(SpokenBannerText(state.banner.text));
    if (lblKestro_->accessibleName() != spoken) {
        // A changed name is announced by Qt itself from this call.
        lblKestro_->setAccessibleName(spoken);
    } else if (bannerAppears) {
        // The same words coming back do not change the name, so Qt would send nothing; the event
        // is sent by hand. A banner that goes and later returns with equal text is announced again
        // this way.
        QAccessibleEvent shown(lblKestro_, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&shown);
    }
    // Continue and Winner banners have their own colours; any other kind takes the Kestro colour.
    const Color bannerColor = state.banner.kind == BannerKind::Continue ? colors.ContinueMessageColor
                              : state.banner.kind == BannerKind::Winner ? colors.WinnerMessageColor
                                                                        : colors.KestroMessageColor;
    SetTextColor(lblKestro_, bannerColor);

    cmdScore_->setEnabled(state.buttons.cmdScoreEnabled);
    cmdRoll_->setEnabled(state.buttons.cmdRollEnabled);
    cmdContinue_->setEnabled(state.buttons.cmdContinueEnabled);
    // Comes after the dice are placed, as the reading order is worked out from the same board
    // state.
    OrderDiceForKeys();
}

// Makes the Tab key visit the dice in the order in which they are read on the board, which changes
// as dice move.
void MainWindow::OrderDiceForKeys()
{
    const std::array<int, kDiceCount> order = DiceInReadingOrder(game_->state().board);
    // Most refreshes move no die, and the tab chain is then left as it is.
    if (order == diceOrder_) return;
    diceOrder_ = order;
    // The chain is tied link by link, beginning at the Continue button: an order starting 2, 0
    // gives Continue, die 2, die 0 and so on.
    QWidget* previous = cmdContinue_;
    for (const int die : order) {
        QWidget::setTabOrder(previous, pnlDie_[die]);
        previous = pnlDie_[die];
    }
}

// Moves the focus by step places within the reading order, not by the dice's own numbers, and goes
// round at both ends.
void MainWindow::StepDiceFocus(int die, int step)
{
    const auto at = std::find(diceOrder_.begin(), diceOrder_.end(), die);
    if (at == diceOrder_.end()) return;
    // Adding kDiceCount keeps the sum from going below zero: step -1 from place 0 gives kDiceCount
    // - 1, the last place, and step 1 from the last place gives 0. This holds for steps back of up
    // to kDiceCount.
    const int next = int((at - diceOrder_.begin()) + step + kDiceCount) % kDiceCount;
    // The focus reason follows the direction, so the die gets the focus as if by Tab or Shift+Tab.
    pnlDie_[diceOrder_[next]]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void MainWindow::RefreshScoreBox()
{
    const GameState& state = game_->state();
    const ColorScheme& colors = state.colors;
    const ScoreBox& box = state.scoreBox;

    pnlScore_->setVisible(box.visible);
    pnlScore_->setBackColor(ToQColor(colors.ScoreBoxColor));
    SetText(currentLine_[1], box.lblCurrentPlayer);
    SetText(currentLine_[2], std::to_string(state.TurnScore));
    for (QLabel* label : currentLine_) SetTextColor(label, colors.CurrentPlayerColor);

    for (int i = 0; i < kMaxPlayers; ++i) {
        for (QLabel* label : {static_cast<QLabel*>(lblNumber_[i]), static_cast<QLabel*>(lblPlayer_[i]),
                              static_cast<QLabel*>(lblScore_[i])})
            label->setVisible(box.rowVisible[i]);
        SetText(lblPlayer_[i], box.lblPlayer[i]);
        SetText(lblScore_[i], box.lblScore[i]);
        // The row as one item for a screen reader: "Ann, 4100, to play".
        const QString row = !box.rowVisible[i]   ? QString()
                            : box.rowIsCurrent[i] ? QTr("%1, %2, to play", box.lblPlayer[i], box.lblScore[i])
                                                  : QString::fromStdString(box.lblPlayer[i] + ", " + box.lblScore[i]);
        // A hidden row gets an empty name, so the words of an earlier player do not linger. An
        // unchanged name is not set again, which spares a screen reader needless news.
        if (lblPlayer_[i]->accessibleName() != row) lblPlayer_[i]->setAccessibleName(row);
        SetTextColor(lblNumber_[i], colors.PlayerNumbersColor);
        SetTextColor(lblPlayer_[i],
                     box.rowIsCurrent[i] ? colors.CurrentPlayerColor : colors.PlayerNamesColor);
        SetTextColor(lblScore_[i], colors.PlayerScoresColor);
    }

    // On a line too long for its label the name gives way first: the line keeps
    // its opening "( " and its wording.
    const QString total = QString::fromStdString(box.lblTotalScore1);
    // -1 and 0 stand for a line without a name that could be shortened.
    qsizetype nameFrom = -1, nameLength = 0;
    // The current player's index may lie outside the list, for one when there are no players, so
    // both ends are tested before it is used.
    if (state.CurrentPlayer >= 0 && state.CurrentPlayer < int(state.Players.size())) {
        const QString name = QString::fromStdString(state.Players[state.CurrentPlayer].Name);
        if (total.startsWith("( " + name)) {
            // The name begins after "( ", which is two characters: for a line that starts "( Ann"
            // the label is given place 2 and length 3.
            nameFrom = 2;
            nameLength = name.size();
        }
    }
    lblTotalScore_[0]->setText(total, nameFrom, nameLength);
    SetText(lblTotalScore_[1], box.lblTotalScore2);
    for (QLabel* label : lblTotalScore_) {
        // A disabled label is drawn in the fixed grey that SetTextColor gives the Disabled group,
        // whatever the total line's own colour is.
        label->setEnabled(box.totalLineEnabled);
        SetTextColor(label, colors.TotalScoreColor);
    }
}

void MainWindow::RefreshMenus()
{
    const MenuState& menus = game_->state().menus;
    mnuNewGame_->setEnabled(menus.newGameEnabled);
    mnuComputerSpeed_->setEnabled(menus.computerSpeedEnabled);
    // setChecked does not raise triggered, so setting the marks here does not run the menu
    // handlers again.
    mnuNormalSpeed_->setChecked(menus.normalSpeedChecked);
    mnuFastSpeed_->setChecked(menus.fastSpeedChecked);
    mnuPlayingOrder_->setEnabled(menus.playingOrderEnabled);
    mnuPlayingOrder_->setChecked(menus.playingOrderChecked);
    mnuKestroBeep_->setChecked(menus.beepChecked);
    // A menu in the menu bar is shown or hidden through its action; the QMenu itself is just the
    // part that pops up.
    mnuModem_->menuAction()->setVisible(menus.modemMenuVisible);
    mnuSendMessage_->setEnabled(menus.sendMessageEnabled);
}

// Brings the Qt timers in line with the game's own. The game switches its timers on and off in its
// state, and this makes that take effect at the end of the event.
void MainWindow::SyncTimers()
{
    const GameState& state = game_->state();
    for (int i = 0; i < kTimerCount; ++i) {
        const EngineTimer& timer = state.timers[i];
        QTimer* qtimer = timers_[i];
        if (!timer.enabled() || game_->ended()) {
            qtimer->stop();
        } else if (!qtimer->isActive() || timerGenerations_[i] != timer.generation()) {
            // Started when it was idle, or when the generation differs from the one last seen; the
            // pause then runs in full from now. With the same generation a running timer is left
            // alone, so a click in the middle of a pause does not make it longer.
            qtimer->start(timer.interval());
        }
        // Noted for stopped timers too, so the comparison is with the state at the last refresh.
        timerGenerations_[i] = timer.generation();
    }
}

void MainWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The event comes when the window loses the activation as well as when it gains it; the second
    // test lets just the gain through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Forward([&] { game_->Activate(); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // Closing the main window ends the program, whichever way it is closed.
    if (!game_->ended()) game_->EndProgram();
    // The close is not refused at any point in the game. EndProgram is called directly above,
    // without Forward, so no Refresh follows it from here.
    event->accept();
}

} // namespace kestro
