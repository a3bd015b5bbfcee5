// Guards the kept game against two copies of the program on one account: run
// with no arguments (as ctest does), the test starts this program as copies of
// the game (each a real main window on the same settings and state folders) and
// drives them by lines on their input. The copy that started first holds the
// save; the second is told once that its game is not kept, is never offered the
// first one's game, and whatever it does (Exit, New Game, moves, a kill) leaves
// the file alone. The next start after the first copy ends offers exactly the
// first copy's last save.
#include "support/saved_game_trace.h"
#include "game/qt/file_saved_game_store.h"
#include "game/qt/main_window.h"
#include "game/saved_game.h"
#include "settings/qt/qt_settings_store.h"
#include "support/fake_host.h"
#include "support/seat_two.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace kestro;
using namespace kestro::test;

namespace {

// A copy of the game in `home`, as the program starts it, answering every
// question `answer` (Yes or No). Each line on its input is a command: "move"
// (Roll on three ones and three twos, then Stop/Score), "new" (Game > New
// Game, Yes) or "exit" (Game > Exit, Yes). It prints each box shown ("box
// <title>: <first line>") and after each command, once its saves are on the
// disk, "board <CRC of the board>".
int RunCopy(QApplication& app, const QString& home, bool yes)
{
    auto random = std::make_unique<test::ScriptedRandom>();
    test::ScriptedRandom* dice = random.get();
    MainWindow window(std::make_unique<QtSettingsStore>(home + "/Kestro.ini"), std::move(random));
    auto files = std::make_unique<FileSavedGameStore>(home + "/state");
    files->RemoveUnfinishedWrites();
    window.setSavedGameStore(std::move(files));
    window.settings().WriteSetting("Settings", "PlayingOrder", "0");
    test::ChooseMessagesInListOrder(window.settings());
    HostScript script;
    script.answers.assign(1000, yes ? MessageAnswer::Yes : MessageAnswer::No);
    QtHost& host = window.host();
    host.setSplashEnabled(false);
    host.setScript(&script);
    host.setOnEnd([] { QCoreApplication::exit(0); });
    host.setPlayersDialogDriver([](PlayersDialog& dialog) { test::SeatAnnAnd(dialog); });
    std::size_t told = 0;
    auto report = [&] {
        // The file is as the copy left it once its writer is done.
        if (SavedGameStore* store = window.game().keeper().store()) store->FinishWrites();
        for (; told < script.messages.size(); ++told) {
            const ShownMessage& box = script.messages[told];
            Record("box " + box.title + ": " + box.text.substr(0, box.text.find('\n')));
        }
        Record("board " + Crc(EncodeSavedGame(window.game().state())));
    };
    if (!window.Start()) return 1;
    report();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) {
            QCoreApplication::exit(2);
            return;
        }
        pending.append(bytes, std::size_t(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string command = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (command == "move") {
                dice->PushFaces({1, 1, 1, 2, 2, 2});
                window.findChild<QPushButton*>("cmdRoll")->click();
                window.findChild<QPushButton*>("cmdScore")->click();
            } else {
                script.answers.push_front(MessageAnswer::Yes);
                window.findChild<QAction*>(command == "new" ? "mnuNewGame" : "mnuExit")->trigger();
                if (window.game().ended()) return;
            }
            report();
        }
    });
    return app.exec();
}

// A copy run by the test: its boxes and the CRC of its board after each command.
struct Copy {
    QProcess process;
    std::vector<std::string> boxes;
    std::string board;

    Copy(const QTemporaryDir& home, bool yes)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.start(QCoreApplication::applicationFilePath(), {"copy", home.path(), yes ? "yes" : "no"});
        AwaitBoard();
    }
    ~Copy()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Reads up to the next board line; false when the copy ended first.
    bool AwaitBoard()
    {
        for (;;) {
            while (!process.canReadLine())
                if (!process.waitForReadyRead(20000)) return false;
            const std::string line = process.readLine().trimmed().toStdString();
            if (line.starts_with("board ")) {
                board = line.substr(6);
                return true;
            }
            boxes.push_back(line.substr(4));
        }
    }
    void Send(const char* command)
    {
        process.write(QByteArray(command) + "\n");
        QVERIFY2(AwaitBoard(), command);
    }
    void Exit()
    {
        process.write("exit\n");
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
    }
    void Kill()
    {
        process.kill();
        QVERIFY(process.waitForFinished(20000));
    }
    bool running() const { return process.state() != QProcess::NotRunning; }
    bool Told(const std::string& start) const
    {
        return std::any_of(boxes.begin(), boxes.end(), [&](const std::string& b) { return b.starts_with(start); });
    }
};

std::string FileCrc(const QTemporaryDir& home) { return kestro::test::FileCrc(home.path()); }

const std::string kAlreadyRunning = "Kestro: Kestro is already running";
const std::string kResume = "Kestro: Resume the unfinished game?";

} // namespace

class TwoCopiesTest : public QObject {
    Q_OBJECT

private slots:
    void theSecondCopyLeavesTheFirstCopysSaveAlone_data()
    {
        QTest::addColumn<bool>("secondSaysYes");  // to every question it is asked
        QTest::addColumn<QString>("action");      // "exit", "kill" or "new"
        QTest::addColumn<bool>("byFirst");        // the first copy does it, else the second
        QTest::newRow("second says yes, exits") << true << "exit" << false;
        QTest::newRow("second says no, new game in it") << false << "new" << false;
        QTest::newRow("second says yes, killed") << true << "kill" << false;
        QTest::newRow("second says no, first exits") << false << "exit" << true;
        QTest::newRow("second says yes, first killed") << true << "kill" << true;
        QTest::newRow("second says no, new game in first") << false << "new" << true;
    }

    void theSecondCopyLeavesTheFirstCopysSaveAlone()
    {
        QFETCH(bool, secondSaysYes);
        QFETCH(QString, action);
        QFETCH(bool, byFirst);
        QTemporaryDir home;

        Copy first(home, true);
        QVERIFY(first.boxes.empty());
        first.Send("move");
        first.Send("move");
        QCOMPARE(FileCrc(home), first.board);
        std::string kept = first.board;

        Copy second(home, secondSaysYes);
        QVERIFY(!second.Told(kResume));
        QVERIFY(second.Told(kAlreadyRunning));
        second.Send("move");
        QCOMPARE(FileCrc(home), kept);

        Copy& actor = byFirst ? first : second;
        if (action == "exit") actor.Exit();
        else if (action == "kill") actor.Kill();
        else actor.Send("new");
        if (byFirst && action == "new") {
            QCOMPARE(FileCrc(home), std::string("none"));  // its own game, abandoned
            first.Send("move");
            kept = first.board;
        }
        QCOMPARE(FileCrc(home), kept);

        if (second.running()) {
            second.Send("move");
            second.Send("new");
            second.Send("move");
            QCOMPARE(FileCrc(home), kept);
            second.Exit();
        }
        if (first.running()) first.Exit();
        QCOMPARE(FileCrc(home), kept);
        QCOMPARE(std::count_if(second.boxes.begin(), second.boxes.end(),
                               [](const std::string& b) { return b.starts_with(kAlreadyRunning); }),
                 1L);  // told once, at start

        Copy next(home, true);
        QVERIFY(!next.Told(kAlreadyRunning));
        QVERIFY(next.Told(kResume));
        QCOMPARE(next.board, kept);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.first() == "copy") return RunCopy(app, args[1], args[2] == "yes");
    TwoCopiesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_two_copies.moc"
