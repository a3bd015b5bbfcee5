// Guards play by keyboard alone on the real window: the dice follow the buttons
// in the Tab chain in reading order, the arrow keys step through them, Space and
// Enter on a die are a click, and the access keys roll, bank and continue; the
// board comes out as the same moves by mouse make it. A die is a push button to
// assistive technology, its press action clicks it and its name follows it.
#include "dialogs/players_form.h"
#include "dialogs/qt/help_window.h"
#include "dialogs/qt/players_dialog.h"
#include "dialogs/qt/standings_window.h"
#include "modem/qt/connect_dialog.h"
#include "modem/qt/modem_messages_window.h"
#include "game/qt/board_widgets.h"
#include "game/qt/main_window.h"
#include "game/qt/spoken_notice.h"
#include "game/saved_game.h"
#include "game/virtual_clock.h"
#include "settings/qt/qt_settings_store.h"
#include "support/fake_host.h"
#include "support/seat_two.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestro;

namespace {

// Ann and Ben at the real window, the dice scripted.
struct KeyboardTable {
    QTemporaryDir dir;
    test::ScriptedRandom* dice = nullptr;
    HostScript script;
    std::unique_ptr<MainWindow> window;

    explicit KeyboardTable(int16_t secondKind = kHuman)
    {
        auto random = std::make_unique<test::ScriptedRandom>();
        dice = random.get();
        window = std::make_unique<MainWindow>(std::make_unique<QtSettingsStore>(dir.filePath("Kestro.ini")),
                                              std::move(random));
        window->settings().WriteSetting("Settings", "PlayingOrder", "0");
        test::ChooseMessagesInListOrder(window->settings());
        QtHost& host = window->host();
        host.setSplashEnabled(false);
        host.setScript(&script);
        host.setPlayersDialogDriver([secondKind](PlayersDialog& d) {
            test::SeatAnnAnd(d, secondKind == kComputer ? "Computer" : "Ben", secondKind);
        });
    }
    DiePanel* die(int index) { return window->findChild<DiePanel*>(QString("pnlDie%1").arg(index)); }
    QString text(const char* label) { return window->findChild<QLabel*>(label)->text(); }
    // A key as the keyboard gives it: to the widget with the focus.
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, Qt::Key(key), modifiers);
    }
    // An access key: the button clicks after its short press animation.
    void AccessKey(char letter, std::initializer_list<int> faces = {})
    {
        const char* name = letter == 'R' ? "cmdRoll" : letter == 'S' ? "cmdScore" : "cmdContinue";
        QSignalSpy clicked(window->findChild<QPushButton*>(name), &QPushButton::clicked);
        dice->PushFaces(faces);
        Key(Qt::Key_A + (letter - 'A'), Qt::AltModifier);
        QTRY_COMPARE(clicked.count(), 1);
        QVERIFY(dice->values.empty());
    }
    const GameState& state() { return window->game().state(); }
};

} // namespace

class KeyboardPlayTest : public QObject {
    Q_OBJECT

private slots:
    // The first moves of the mouse game of the full-game test, by keys: the same
    // turn scores, banked scores and dice.
    void aTurnAndAContinueByKeysAlone()
    {
        KeyboardTable t;
        QVERIFY(t.window->Start());
        t.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.window.get()));

        t.AccessKey('R', {1, 5, 2, 2, 3, 6});
        QCOMPARE(t.text("lblCurrentScore"), QString("150"));
        // While the dice fly Roll is off for a moment, and the focus goes on
        // from it to the first die of KEEP; otherwise Tab takes it there
        // (Continue is off).
        if (QApplication::focusWidget() == t.window->findChild<QPushButton*>("cmdRoll")) t.Key(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), t.die(0));  // the 1
        // The arrow on to the 5 below it.
        t.Key(Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), t.die(1));
        t.Key(Qt::Key_Space);  // the 5 goes back to ROLL AGAIN, as a click does
        QCOMPARE(t.text("lblCurrentScore"), QString("100"));
        QCOMPARE(QApplication::focusWidget(), t.die(1));
        t.Key(Qt::Key_Return);  // and is set aside again
        QCOMPARE(t.text("lblCurrentScore"), QString("150"));
        t.Key(Qt::Key_Space);
        QCOMPARE(t.text("lblCurrentScore"), QString("100"));

        // The arrows go round the dice in reading order.
        const std::array<int, kDiceCount> order = DiceInReadingOrder(t.state().board);
        QCOMPARE(order[0], 0);
        t.Key(Qt::Key_Up);
        const int at = int(std::find(order.begin(), order.end(), 1) - order.begin());
        QCOMPARE(QApplication::focusWidget(), t.die(order[(at + kDiceCount - 1) % kDiceCount]));
        // The 6 cannot be set aside: Space keeps the focus and answers what a click answers.
        for (int i = 0; i < kDiceCount && QApplication::focusWidget() != t.die(5); ++i) t.Key(Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), t.die(5));
        const std::size_t shown = t.script.messages.size();
        t.Key(Qt::Key_Space);
        QCOMPARE(t.script.messages.size(), shown + 1);
        QCOMPARE(QApplication::focusWidget(), t.die(5));
        QTest::mouseClick(t.die(5), Qt::LeftButton);
        QCOMPARE(t.script.messages.size(), shown + 2);
        QCOMPARE(t.script.messages[shown + 1].text, t.script.messages[shown].text);
        QCOMPARE(t.text("lblCurrentScore"), QString("100"));

        t.AccessKey('R', {1, 1, 1, 1, 1});
        QCOMPARE(t.text("lblCurrentScore"), QString("4100"));
        t.AccessKey('S');
        QCOMPARE(t.text("lblScore0"), QString("4100"));
        t.AccessKey('R', {1, 1, 1, 1, 1, 1});
        t.AccessKey('S');
        QCOMPARE(t.text("lblScore1"), QString("8000"));
        QVERIFY(t.window->findChild<QPushButton*>("cmdContinue")->isEnabled());
        t.AccessKey('C', {1, 1, 1, 2, 2, 2});
        QCOMPARE(t.text("lblCurrentScore"), QString("9200"));
        t.AccessKey('S');
        QCOMPARE(t.text("lblScore0"), QString("13300"));
    }

    // An access key pressed as one chord, its key events all at once (a macro
    // tool, a fast keyboard): with a screen reader listening, the program gets
    // its copy of the Alt press only after the access key has done its work.
    // The key rolls and the focus stays on the board, not in the menu bar;
    // Alt pressed and released alone still goes to the menu bar.
    void anAltChordAllAtOnceLeavesTheFocusOnTheBoard()
    {
        KeyboardTable t;
        QVERIFY(t.window->Start());
        t.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.window.get()));
        QWidget* board = t.window->findChild<QWidget*>("board");
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && board->isAncestorOf(focus));
        // Alt going down as the menu bar sees it: offered as a shortcut (made
        // from the keyboard's state before the press, it reads as Alt held),
        // from the window system or as the bridge's late copy.
        auto altDown = [](bool fromWindowSystem) {
            QKeyEvent offer(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
            offer.ignore();  // not taken by a widget: it goes on up to the window
            if (fromWindowSystem) QSpontaneKeyEvent::setSpontaneous(&offer);
            QApplication::instance()->notify(QApplication::focusWidget(), &offer);
        };
        auto key = [](bool press, int code, Qt::KeyboardModifiers modifiers) {
            QTest::simulateEvent(QApplication::focusWidget(), press, code, modifiers, QString(), false);
        };
        QSignalSpy rolled(t.window->findChild<QPushButton*>("cmdRoll"), &QPushButton::clicked);
        t.dice->PushFaces({1, 5, 2, 2, 3, 6});
        altDown(true);
        key(true, Qt::Key_R, Qt::AltModifier);
        altDown(false);
        key(false, Qt::Key_Alt, Qt::NoModifier);
        key(false, Qt::Key_R, Qt::NoModifier);
        QTRY_COMPARE(rolled.count(), 1);
        QCOMPARE(t.text("lblCurrentScore"), QString("150"));
        focus = QApplication::focusWidget();
        QVERIFY2(focus && board->isAncestorOf(focus), qPrintable(focus ? focus->objectName() : QString("nothing")));

        altDown(true);
        key(false, Qt::Key_Alt, Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), t.window->menuBar());
    }

    // Ann against a computer player, once by keys and once by mouse: Ann rolls
    // and banks, the computer plays its turn (its timer driven through the
    // engine) and busts, Ann rolls and banks again. Both games end on the same
    // board.
    void aTurnAgainstAComputerByKeysEqualsTheMouse()
    {
        std::string boards[2];
        for (const bool keys : {true, false}) {
            KeyboardTable t(kComputer);
            QVERIFY(t.window->Start());
            t.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(t.window.get()));
            GameState& s = t.window->game().state();
            // The computer's pauses run only when the test fires them.
            s.timer(TimerId::Computer).SetInterval(3600000);
            s.timer(TimerId::CompPickAndChoose).SetInterval(3600000);
            VirtualClock clock(t.window->game());
            auto act = [&](char letter, std::initializer_list<int> faces) {
                if (keys) {
                    t.AccessKey(letter, faces);
                } else {
                    t.dice->PushFaces(faces);
                    const char* name = letter == 'R' ? "cmdRoll" : letter == 'S' ? "cmdScore" : "cmdContinue";
                    QTest::mouseClick(t.window->findChild<QPushButton*>(name), Qt::LeftButton);
                }
            };
            act('R', {1, 1, 1, 1, 1, 1});
            act('S', {});
            QCOMPARE(t.text("lblScore0"), QString("8000"));
            // The computer's turn: its dice come up 2, 3, 4, 6 over and over, so
            // that it busts within a few rolls.
            for (int i = 0; i < 400; ++i) t.dice->values.push_back(test::ScriptedRandom::Face("\2\3\4\6"[i % 4]));
            for (int tick = 0; tick < 200 && s.CurrentPlayer == 1; ++tick) {
                QVERIFY(clock.FireNext());
                t.window->Refresh();
            }
            QCOMPARE(s.CurrentPlayer, int16_t(0));
            t.dice->values.clear();
            act('R', {1, 1, 1, 2, 2, 2});
            act('S', {});
            QCOMPARE(t.text("lblScore0"), QString("9200"));
            boards[keys ? 0 : 1] = EncodeSavedGame(s);
        }
        QCOMPARE(boards[0], boards[1]);
    }

    // The Tab chain after the buttons follows the board as a reader scans it.
    void theDiceFollowTheButtonsInReadingOrder()
    {
        KeyboardTable t;
        QVERIFY(t.window->Start());
        t.dice->PushFaces({2, 5, 2, 1, 3, 6});  // the 5 and the 1 to KEEP, in that order
        QTest::mouseClick(t.window->findChild<QPushButton*>("cmdRoll"), Qt::LeftButton);
        QList<QWidget*> chain;
        QWidget* w = t.window->findChild<QPushButton*>("cmdContinue");
        while (chain.size() < kDiceCount && (w = w->nextInFocusChain()) != t.window->findChild<QPushButton*>("cmdContinue"))
            if (w->focusPolicy() & Qt::TabFocus) chain << w;
        const std::array<int, kDiceCount> order = DiceInReadingOrder(t.state().board);
        // KEEP top to bottom (slot codes 20, 21), then ROLL AGAIN top to bottom (30 ..).
        const DiceBoard& board = t.state().board;
        QCOMPARE(board.dice[order[0]].slotCode, 20);
        QCOMPARE(board.dice[order[1]].slotCode, 21);
        for (int i = 2; i < kDiceCount; ++i) QCOMPARE(board.dice[order[i]].slotCode, 30 + i - 2);
        for (int i = 0; i < kDiceCount; ++i) QCOMPARE(chain[i], static_cast<QWidget*>(t.die(order[i])));
    }

    // To assistive technology a die is a push button whose press action clicks
    // it, and its name follows the board.
    void aDieIsAPushButtonNamedByTheBoard()
    {
        KeyboardTable t;
        QVERIFY(t.window->Start());
        t.dice->PushFaces({1, 5, 2, 2, 3, 6});
        QTest::mouseClick(t.window->findChild<QPushButton*>("cmdRoll"), Qt::LeftButton);

        QAccessibleInterface* die = QAccessible::queryAccessibleInterface(t.die(1));
        QVERIFY(die);
        QCOMPARE(die->role(), QAccessible::Button);
        QVERIFY(die->state().focusable);
        QVERIFY(die->actionInterface());
        QVERIFY(die->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        const QString before = die->text(QAccessible::Name);

        die->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(t.text("lblCurrentScore"), QString("100"));  // the 5 went back, as by a click
        QVERIFY(die->text(QAccessible::Name) != before);
    }

    // The banner reaches a screen reader as words.
    void theBannerIsSpokenAsWords()
    {
        KeyboardTable t;
        QVERIFY(t.window->Start());
        QAccessibleInterface* banner = QAccessible::queryAccessibleInterface(t.window->findChild<QLabel*>("lblKestro"));
        QVERIFY(banner);
        QVERIFY(banner->state().invisible);
        t.dice->PushFaces({2, 2, 3, 3, 4, 6, 2});  // nothing scores: a bust
        QTest::mouseClick(t.window->findChild<QPushButton*>("cmdRoll"), Qt::LeftButton);
        QCOMPARE(t.text("lblKestro"), QString("K  E  S  T  R  O  ! !"));
        QCOMPARE(banner->text(QAccessible::Name), QString("Kestro!!"));
        QVERIFY(!banner->state().invisible);
    }

    // A score-box row reads as one item: the name, the score and whose turn it is.
    void aScoreBoxRowReadsAsOneItem()
    {
        KeyboardTable t;
        QVERIFY(t.window->Start());
        auto nameOf = [&](const char* label) {
            return QAccessible::queryAccessibleInterface(t.window->findChild<QLabel*>(label))->text(QAccessible::Name);
        };
        QCOMPARE(nameOf("lblPlayer0"), QString("Ann, 0, to play"));
        QCOMPARE(nameOf("lblPlayer1"), QString("Ben, 0"));
        for (const char* part : {"lblNumber0", "lblScore0", "lblNumber1", "lblScore1"})
            QVERIFY(QAccessible::queryAccessibleInterface(t.window->findChild<QLabel*>(part))->state().invisible);
        t.dice->PushFaces({1, 1, 1, 1, 1, 2});
        QTest::mouseClick(t.window->findChild<QPushButton*>("cmdRoll"), Qt::LeftButton);
        QTest::mouseClick(t.window->findChild<QPushButton*>("cmdScore"), Qt::LeftButton);
        QCOMPARE(nameOf("lblPlayer0"), QString("Ann, 4000"));
        QCOMPARE(nameOf("lblPlayer1"), QString("Ben, 0, to play"));
    }

    // Every control of the windows a player works in has a role and a name,
    // and no list is named only by the entry it shows.
    void everyControlHasARoleAndAName()
    {
        KeyboardTable t;
        QVERIFY(t.window->Start());
        PlayersForm playersForm(t.window->game());
        playersForm.Load();
        PlayersDialog players(playersForm);
        ConnectDialog connect(t.window->game(), nullptr);
        ModemMessagesWindow& messages = t.window->host().modemMessagesWindow();
        QStringList faults;
        int checked = 0;
        for (QWidget* top : {static_cast<QWidget*>(t.window.get()), static_cast<QWidget*>(&players),
                             static_cast<QWidget*>(&connect), static_cast<QWidget*>(&messages)}) {
            for (QWidget* w : top->findChildren<QWidget*>()) {
                auto* label = qobject_cast<QLabel*>(w);
                if (w->window() != top || (!(w->focusPolicy() & Qt::TabFocus) && !label)) continue;
                if (label && label->text().isEmpty()) continue;
                const QString where = top->objectName() + "/" + w->objectName();
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
                ++checked;
                if (!a || a->role() == QAccessible::NoRole) {
                    faults << where + " has no role";
                    continue;
                }
                const QString name = a->text(QAccessible::Name);
                if (name.trimmed().isEmpty()) faults << where + " has no name";
                if (auto* list = qobject_cast<QComboBox*>(w); list && name == list->currentText())
                    faults << where + " is named by its entry";
            }
        }
        QVERIFY(checked > 40);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        QAccessibleInterface* type = QAccessible::queryAccessibleInterface(players.kindList(2));
        QCOMPARE(type->text(QAccessible::Name), QString("Player Three type"));
        QCOMPARE(type->text(QAccessible::Value), players.kindList(2)->currentText());
        QCOMPARE(type->role(), QAccessible::ComboBox);
        QCOMPARE(QAccessible::queryAccessibleInterface(connect.findChild<QWidget*>("chkCW"))->text(QAccessible::Name),
                 QString("Call waiting"));
    }

    // Every text field reads whole as a screen reader reads it, run by run of
    // its text's attributes, and so does its selection: "Player One", not
    // "Player On".
    void everyTextFieldReadsWhole()
    {
        KeyboardTable t;
        QVERIFY(t.window->Start());
        PlayersForm playersForm(t.window->game());
        playersForm.Load();
        PlayersDialog players(playersForm);
        ConnectDialog connect(t.window->game(), nullptr);
        ModemMessagesWindow& messages = t.window->host().modemMessagesWindow();
        HelpWindow& help = HelpWindow::Of(t.window.get());
        int checked = 0;
        for (QWidget* top : {static_cast<QWidget*>(&players), static_cast<QWidget*>(&connect),
                             static_cast<QWidget*>(&messages), static_cast<QWidget*>(&help)}) {
            for (QLineEdit* field : top->findChildren<QLineEdit*>()) {
                const QString where = top->objectName() + "/" + field->objectName();
                if (field->text().isEmpty()) field->setText("Player One");
                QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(field)->textInterface();
                QVERIFY2(text, qPrintable(where));
                // The runs as a reader walks them, each from where the last one ended.
                int offset = 0;
                int end = 0;
                while (offset < text->characterCount()) {
                    int start = 0;
                    text->attributes(offset, &start, &end);
                    offset = std::max(end, offset + 1);
                }
                QVERIFY2(text->text(0, end) == field->text(), qPrintable(where + ": " + text->text(0, end)));
                field->selectAll();
                int start = 0;
                text->selection(0, &start, &end);
                QVERIFY2(text->text(start, end) == field->text(), qPrintable(where + ": " + text->text(start, end)));
                ++checked;
            }
        }
        QVERIFY(checked >= 10);
    }

    // The focused die's frame stands out on the die in the default colors, a
    // dark and a light scheme: it has pixels far from the die's own color.
    void theFocusFrameStandsOutInEveryScheme_data()
    {
        QTest::addColumn<int>("dieColor");
        QTest::addColumn<int>("screenColor");
        QTest::newRow("default") << -1 << -1;
        QTest::newRow("dark") << 0x202020 << 0x000000;
        QTest::newRow("light") << 0xF0F0F0 << 0xFFFFFF;
        QTest::newRow("middle grey") << 0x808080 << 0x808080;
    }
    void theFocusFrameStandsOutInEveryScheme()
    {
        QFETCH(int, dieColor);
        QFETCH(int, screenColor);
        KeyboardTable t;
        QVERIFY(t.window->Start());
        ColorScheme& c = t.window->game().state().colors;
        if (dieColor >= 0) {
            c.RollAgainDiceColor = c.AlmostDeadDiceColor = c.DeadDiceColor = Color(dieColor);
            c.ScreenColor = Color(screenColor);
        }
        t.window->Refresh();
        t.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.window.get()));
        DiePanel* die = t.die(0);
        die->clearFocus();
        const QImage plain = die->grab().toImage();
        die->setFocus(Qt::TabFocusReason);
        QVERIFY(die->hasFocus());
        const QImage framed = die->grab().toImage();
        const QColor back = die->backColor();
        // Along the frame's line, a quarter of the way in from the left.
        int far = 0, samples = 0;
        const int inset = qMax(2, die->width() / 20);
        const int x = framed.width() * inset / die->width();
        for (int y = inset; y < die->height() - inset; ++y, ++samples) {
            const QColor seen = framed.pixelColor(x, y * framed.height() / die->height());
            const int distance = qAbs(seen.red() - back.red()) + qAbs(seen.green() - back.green()) +
                                 qAbs(seen.blue() - back.blue());
            far += distance >= 300;
        }
        QVERIFY2(far * 5 >= samples, qPrintable(QString("%1 of %2 pixels stand out").arg(far).arg(samples)));
        QVERIFY(plain != framed);
    }

    // What the game says reaches the screen reader by the one notice: a
    // notification named by the words of the event just played (its sentences
    // together, so that none cuts off the one before), taking no room on the
    // board and painting nothing. Ctrl+B reads the board.
    void theGameIsSpokenByItsNoticeAlone()
    {
        KeyboardTable t;
        QVERIFY(t.window->Start());
        t.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.window.get()));
        SpokenNotice& notice = t.window->notice();
        QCOMPARE(notice.words(), QString("Ann, your turn."));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(&notice);
        QVERIFY(reader);
        QCOMPARE(reader->role(), QAccessible::Notification);
        QCOMPARE(reader->parent()->role(), QAccessible::StatusBar);
        QVERIFY(notice.isVisible());
        QVERIFY(notice.geometry().isEmpty() && notice.parentWidget()->geometry().isEmpty());

        const QImage before = t.window->grab().toImage();
        t.AccessKey('R', {1, 5, 2, 2, 3, 6});
        QCOMPARE(reader->text(QAccessible::Name),
                 QString("Ann throws 1 2 2 3 5 6: 1 5 set aside, turn 150, 1000 needed to bank."));
        QCOMPARE(t.window->grab().toImage(), [&] {
            // The same board with the notice taken away paints alike.
            notice.parentWidget()->hide();
            const QImage without = t.window->grab().toImage();
            notice.parentWidget()->show();
            return without;
        }());
        QVERIFY(before != t.window->grab().toImage());  // the dice did move

        t.die(1)->setFocus();
        t.Key(Qt::Key_Space);
        QCOMPARE(notice.words(), QString("Die 2: five, free. Turn 100."));
        t.Key(Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(notice.words(), QString("Ann 0 to play, Ben 0; turn score 100; 5 dice free."));
        t.AccessKey('R', {1, 1, 1, 1, 1});
        t.AccessKey('S');
        QCOMPARE(notice.words(), QString("Ann banks 4100, total 4100. Ben, your turn."));
    }

    // A list of the Players dialog gives its entry where a screen reader takes
    // a closed list's value (its text), and a choice by keys is said with the
    // list's name. The standings read each row whole from its place: a screen
    // reader reads the places and scores as the window opens.
    void listsSayTheirValueAndStandingsTheirPlaces()
    {
        KeyboardTable t;
        QString text, said;
        t.window->host().setPlayersDialogDriver([&](PlayersDialog& d) {
            QComboBox* kind = d.kindList(1);
            kind->setCurrentIndex(0);
            kind->setFocus();
            QTest::keyClick(kind, Qt::Key_Down);
            QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(kind)->textInterface();
            text = reader ? reader->text(0, reader->characterCount()) : QString();
            // The main window's notice, or the dialog's own when it has no parent.
            SpokenNotice* notice = d.parentWidget() ? &t.window->notice() : d.findChild<SpokenNotice*>();
            said = notice ? notice->words() : QString();
            test::SeatAnnAnd(d, "Ben", kHuman);
        });
        QVERIFY(t.window->Start());
        QCOMPARE(text, QString("Computer"));
        QCOMPARE(said, QString("Player Two type, Computer"));

        t.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.window.get()));
        t.AccessKey('R', {1, 1, 1, 1, 1, 2});
        t.AccessKey('S');
        t.Key(Qt::Key_A, Qt::ControlModifier);
        StandingsWindow* standings = t.window->host().standingsWindow();
        QVERIFY(standings);
        auto reads = [&](const char* name) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(standings->findChild<QWidget*>(name));
            return a->state().invisible ? QString() : a->text(QAccessible::Name);
        };
        QCOMPARE(reads("lblPlace0"), QString("1st Place: Ann 4000"));
        QCOMPARE(reads("lblPlace1"), QString("2nd Place: Ben 0"));
        QCOMPARE(reads("lblName0"), QString());
        QCOMPARE(reads("lblScore0"), QString());
    }

    // With assistive technology listening, a die that moves and a banner that
    // shows are told as name changes carrying the new names. Needs a platform
    // that speaks to assistive technology: ctest runs it a second time on an X
    // server with the accessibility bus.
    void movesAndBannersAreTold()
    {
        KeyboardTable t;
        QVERIFY(t.window->Start());
        // A bridge turns on once it has reached the accessibility bus.
        for (int tries = 0; tries < 50 && !QAccessible::isActive(); ++tries) QTest::qWait(20);
        if (!QAccessible::isActive()) QSKIP("no assistive technology bridge on this platform");
        static QList<QPair<QObject*, QString>> told;
        told.clear();
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) {
            if (event->type() == QAccessible::NameChanged && event->accessibleInterface())
                told << qMakePair(event->object(), event->accessibleInterface()->text(QAccessible::Name));
        });
        t.dice->PushFaces({1, 5, 2, 2, 3, 6});
        QTest::mouseClick(t.window->findChild<QPushButton*>("cmdRoll"), Qt::LeftButton);
        const bool dieTold = told.contains(qMakePair(static_cast<QObject*>(t.die(1)), QString("Die 2: five, set aside")));
        told.clear();
        QTest::mouseClick(t.window->findChild<QPushButton*>("cmdScore"), Qt::LeftButton);  // refused: not on the board
        t.dice->PushFaces({2, 2, 3, 4});  // the four free dice score nothing
        QTest::mouseClick(t.window->findChild<QPushButton*>("cmdRoll"), Qt::LeftButton);
        QObject* banner = t.window->findChild<QLabel*>("lblKestro");
        const bool bannerTold = told.contains(qMakePair(banner, QString("Kestro!!")));
        QAccessible::installUpdateHandler(nullptr);
        QVERIFY(dieTold);
        QVERIFY(bannerTold);
    }
};

QTEST_MAIN(KeyboardPlayTest)
#include "test_keyboard_play.moc"
