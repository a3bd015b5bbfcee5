// Guards the real main window and Players dialog: start-up on an empty store,
// the layout, the menus, typing names, renaming from the score box, New Game and Exit.
#include "dialogs/qt/players_dialog.h"
#include "game/qt/main_window.h"
#include "settings/qt/qt_settings_store.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestro;

namespace {

// Runs the real main window against an ini file in a temporary folder, so the tests see the
// widgets and stored settings a player would. Boxes and prompts take their answers from a script,
// and a driver clicks through the Players dialog in place of a person. A test sets the dialog
// behaviour and queues its answers first, then calls Start() or triggers an action, then checks
// widgets, game state and the ini. Member order matters: the folder and script are declared before
// the window that uses them, so they are destroyed after it.
struct Window {
    QTemporaryDir dir;
    QString ini = dir.filePath("Kestro.ini");
    HostScript script;
    MainWindow window{std::make_unique<QtSettingsStore>(ini), std::make_unique<StdRandomSource>()};
    bool ended = false;
    int dialogs = 0;
    // Default for tests that don't care about the dialog: accept it as offered. The driver looks
    // this member up at each call, so a test may replace it any time before Start().
    std::function<void(PlayersDialog&)> onDialog = [](PlayersDialog& d) {
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    };

    // Unless asked for an empty store, players sit in dialog order.
    explicit Window(bool emptyStore = false)
    {
        // This write creates the ini file, so tests that check that no file exists must ask for
        // the empty store.
        if (!emptyStore) window.settings().WriteSetting("Settings", "PlayingOrder", "0");
        window.host().setSplashEnabled(false);
        window.host().setScript(&script);
        window.host().setOnEnd([this] { ended = true; });
        window.host().setPlayersDialogDriver([this](PlayersDialog& d) {
            // Counted before the handler runs, so the count includes a dialog that is still open.
            ++dialogs;
            onDialog(d);
        });
    }
    // Searches the window's whole object tree by object name and type, and gives null when nothing
    // matches.
    template <class T> T* find(const char* name) { return window.findChild<T*>(name); }
    // QSettings can be neither copied nor moved; returning it by value works because the object is
    // built directly in the caller's place.
    QSettings stored() { return QSettings(ini, QSettings::IniFormat); }
};

} // namespace

// QTestLib runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Every test, and every row, builds its own Window, so no settings or
// players carry over.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithThePlayersDialogOnTopAndWritesNothingBeforeOk()
    {
        Window w(true);
        bool checked = false;
        w.onDialog = [&](PlayersDialog& d) {
            QVERIFY(w.window.isVisible());
            QVERIFY(d.isVisible() && d.isModal());
            QCOMPARE(QApplication::activeModalWidget(), &d);
            QCOMPARE(d.nameBox(0)->text(), QString("Player One"));
            QCOMPARE(d.kindList(0)->currentText(), QString("Human"));
            QCOMPARE(d.nameBox(1)->text(), QString("Computer"));
            QCOMPARE(d.kindList(1)->currentText(), QString("Computer"));
            QCOMPARE(d.numberList()->currentText(), QString("2"));
            // Rows count from 0 but the placeholder from 1: row 2 shows "(Blank3)".
            for (int r = 2; r < kMaxPlayers; ++r) {
                QVERIFY(!d.nameBox(r)->isEnabled());
                QCOMPARE(d.nameBox(r)->text(), QString("(Blank%1)").arg(r + 1));
            }
            QVERIFY(!QFile::exists(w.ini));
            // A failing check in this lambda returns only from the lambda. The flag is set last,
            // so seeing it true after Start() proves that the dialog came up and every check above
            // passed.
            checked = true;
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        };
        QVERIFY(w.window.Start());
        QVERIFY(checked);

        QCOMPARE(w.window.windowTitle(), QString("Kestro"));
        QCOMPARE(w.find<QWidget>("board")->size(), QSize(477, 361));
        QVERIFY(w.find<QWidget>("pnlScore")->isVisible());
        QVERIFY(w.find<QLabel>("lblPlayer1")->isVisible());
        QVERIFY(!w.find<QLabel>("lblPlayer2")->isVisible());
        // Seated in random order: whoever sits first is named and, if human, may roll.
        const PlayerRecord& first = w.window.game().state().Players[0];
        QCOMPARE(w.find<QLabel>("lblCurrentPlayer")->text(), QString::fromStdString(first.Name));
        QCOMPARE(w.find<QLabel>("lblPlayer0")->text(), QString::fromStdString(first.Name));
        QCOMPARE(w.find<QPushButton>("cmdRoll")->isEnabled(), first.Kind == kHuman);
        QVERIFY(!w.find<QPushButton>("cmdScore")->isEnabled());
        QVERIFY(!w.find<QLabel>("lblKestro")->isVisible());
        QCOMPARE(w.stored().value("Players/NumOfPlayers").toString(), QString("2"));
    }

    void menusCarryAccessKeysShortcutsAndChecks_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("new game") << "mnuNewGame" << "&New Game" << QKeySequence(Qt::Key_F2);
        QTest::newRow("standings") << "mnuPlayerStandings" << "&Player Standings"
                                   << QKeySequence(Qt::CTRL | Qt::Key_A);
        QTest::newRow("exit") << "mnuExit" << "E&xit" << QKeySequence();
        QTest::newRow("send") << "mnuSendMessage" << "&Send Message" << QKeySequence(Qt::CTRL | Qt::Key_S);
        QTest::newRow("help") << "mnuSearchHelp" << "&Search for Help on..." << QKeySequence(Qt::Key_F1);
        QTest::newRow("beep") << "mnuKestroBeep" << "&Beep on Kestro message" << QKeySequence();
        QTest::newRow("order") << "mnuPlayingOrder" << "&Playing Order is Random" << QKeySequence();
    }

    void menusCarryAccessKeysShortcutsAndChecks()
    {
        QFETCH(QString, item);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        Window w;
        QVERIFY(w.window.Start());
        // The temporary byte array lives until the end of the full statement, so the pointer stays
        // valid during the search.
        auto* action = w.find<QAction>(item.toLatin1().constData());
        QVERIFY(action);
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut(), shortcut);
        QVERIFY(w.find<QAction>("mnuKestroBeep")->isChecked());
        // A menu widget is hidden until it pops up, so the entry's presence in the menu bar is
        // read from its action.
        QVERIFY(!w.find<QMenu>("mnuModem")->menuAction()->isVisible());
    }

    void helpItemsAndAboutOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("title");
        QTest::newRow("search") << "mnuSearchHelp" << "frmHelp" << "";
        QTest::newRow("main screen") << "mnuHelpMainScreen" << "frmHelp" << "";
        QTest::newRow("about") << "mnuAbout" << "frmAbout" << "About Kestro";
    }

    void helpItemsAndAboutOpenTheirWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        QFETCH(QString, title);
        Window w;
        QVERIFY(w.window.Start());
        QWidget* shown = nullptr;
        if (window == "frmAbout") {
            // The About box is modal outside a modem game: look at it while it is up.
            QTimer::singleShot(0, [&] {
                shown = QApplication::activeModalWidget();
                QVERIFY(shown);
                QCOMPARE(shown->objectName(), window);
                QCOMPARE(shown->windowTitle(), title);
                shown->close();
            });
            // trigger() does not return while the modal box is up. The timer queued above fires
            // inside the box's own event loop and closes it, which lets this line finish; queued
            // after the trigger, it would come too late.
            w.find<QAction>(item.toLatin1().constData())->trigger();
            QVERIFY(shown);
            return;
        }
        w.find<QAction>(item.toLatin1().constData())->trigger();
        // The help window is not modal: trigger() returns with it still open, so it is looked up
        // among the visible top-level windows.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == window && top->isVisible()) shown = top;
        QVERIFY(shown);
        shown->close();
    }

    void beepItemIsStored()
    {
        Window w;
        QVERIFY(w.window.Start());
        w.find<QAction>("mnuKestroBeep")->trigger();
        QVERIFY(!w.find<QAction>("mnuKestroBeep")->isChecked());
        QCOMPARE(w.stored().value("Settings/KestroBeep").toString(), QString("False"));
    }

    void typingASixteenthCharacterKeepsFifteenWithTheCaretAtTheEnd()
    {
        Window w;
        w.onDialog = [&](PlayersDialog& d) {
            QLineEdit* box = d.nameBox(0);
            box->setFocus();
            // With the old name selected, the first letter typed replaces it, and all fifteen
            // places go to the new text.
            box->selectAll();
            QTest::keyClicks(box, "ABCDEFGHIJKLMNOP");
            QCOMPARE(box->text(), QString("ABCDEFGHIJKLMNO"));
            QCOMPARE(box->cursorPosition(), 15);
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        };
        QVERIFY(w.window.Start());
        QCOMPARE(w.find<QLabel>("lblPlayer0")->text(), QString("ABCDEFGHIJKLMNO"));
    }

    void aNameBoxSelectsItsNameOnFocus()
    {
        Window w;
        w.onDialog = [&](PlayersDialog& d) {
            QTest::mouseClick(d.nameBox(1), Qt::LeftButton);
            // Retries while events are processed, so a selection made only after the click has
            // been handled still counts.
            QTRY_COMPARE(d.nameBox(1)->selectedText(), QString("Computer"));
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        };
        QVERIFY(w.window.Start());
    }

    void blankNameShowsTheMessageAndTheDialogStays()
    {
        Window w;
        w.onDialog = [&](PlayersDialog& d) {
            d.nameBox(1)->clear();
            // clear() does not emit textEdited, which Qt keeps for changes made by the user, so
            // the signal is sent by hand to imitate deleting the name.
            emit d.nameBox(1)->textEdited(QString());
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
            QVERIFY(d.isVisible());
            QCOMPARE(w.script.messages.size(), std::size_t(1));
            QCOMPARE(w.script.messages[0].text, std::string("Player #2 cannot be blank."));
            QTest::keyClicks(d.nameBox(1), "Bea");
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        };
        QVERIFY(w.window.Start());
        QCOMPARE(w.find<QLabel>("lblPlayer1")->text(), QString("Bea"));
    }

    void eightPlayersFillBothHalvesOfTheScoreBox()
    {
        Window w;
        w.onDialog = [&](PlayersDialog& d) {
            // Index 7 is the eighth entry. Setting it from code does not emit activated, hence the
            // explicit signal on the next line.
            d.numberList()->setCurrentIndex(7);
            emit d.numberList()->activated(7);
            QVERIFY(d.nameBox(7)->isEnabled());
            QTest::mouseClick(d.okButton(), Qt::LeftButton);
        };
        QVERIFY(w.window.Start());
        for (int i = 0; i < kMaxPlayers; ++i) {
            auto* label = w.find<QLabel>(QString("lblPlayer%1").arg(i).toLatin1().constData());
            QVERIFY(label->isVisible());
            // 2700 / 15 is 180 pixels: label 0 must start left of 180, label 1 at 180 or beyond.
            QCOMPARE(label->x() < 2700 / 15, i % 2 == 0);  // odd seats on the right half
        }
    }

    void doubleClickOnARowRenamesItsPlayer()
    {
        Window w;
        QVERIFY(w.window.Start());
        // Queued before the double-click, because the prompt takes its reply while the click is
        // being handled.
        w.script.inputs.push_back("Renamed");
        QTest::mouseDClick(w.find<QLabel>("lblScore1"), Qt::LeftButton);
        QCOMPARE(w.script.prompts, (std::vector<std::string>{"Enter this player's new name:"}));
        QCOMPARE(w.find<QLabel>("lblPlayer1")->text(), QString("Renamed"));
        // Seat 1 is the dialog's second row only because the fixture turned random order off; that
        // is why the name lands under PlayerTwo.
        QCOMPARE(w.stored().value("Players/PlayerTwo").toString(), QString("Renamed"));
    }

    void newGameAsksThenShowsThePlayersDialogAgain()
    {
        Window w;
        QVERIFY(w.window.Start());
        // Qt matches a window's shortcuts only while that window is active, so F2 would do nothing
        // without this wait.
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        // Used in order: the first F2 gets No and the count stays at the 1 from Start(), the
        // second gets Yes and it becomes 2.
        w.script.answers = {MessageAnswer::No, MessageAnswer::Yes};
        QTest::keyClick(&w.window, Qt::Key_F2);
        QCOMPARE(w.dialogs, 1);
        QTest::keyClick(&w.window, Qt::Key_F2);
        QCOMPARE(w.dialogs, 2);
        QCOMPARE(w.script.messages.back().title, std::string("Abort current game?"));
    }

    void exitAsksAndClosesOnYes()
    {
        Window w;
        QVERIFY(w.window.Start());
        w.script.answers = {MessageAnswer::No};
        w.find<QAction>("mnuExit")->trigger();
        QVERIFY(!w.ended && w.window.isVisible());
        w.script.answers = {MessageAnswer::Yes};
        w.find<QAction>("mnuExit")->trigger();
        QVERIFY(w.ended);
        QVERIFY(!w.window.isVisible());
    }

    void exitInThePlayersDialogEndsTheProgram()
    {
        // The store must start empty here: otherwise the fixture's own write would create the file
        // whose absence is checked at the end.
        Window w(true);
        w.onDialog = [](PlayersDialog& d) { QTest::mouseClick(d.exitButton(), Qt::LeftButton); };
        QVERIFY(!w.window.Start());
        QVERIFY(w.ended);
        QVERIFY(!QFile::exists(w.ini));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
