// Guards the window against a slow disk: the file store writes on a thread of
// its own, so the real main window answers within 100 ms while a save's flush
// takes seconds; the file holds the last finished save when the program is
// killed during such a flush, and Exit still writes the last one; a failure on
// the writer is answered once until a write succeeds again. Run with no
// arguments (as ctest does); the test starts this program again as a copy of
// the game for the runs that end by a kill or by Exit.
#include "support/saved_game_trace.h"
#include "game/qt/file_saved_game_store.h"
#include "game/qt/main_window.h"
#include "game/saved_game.h"
#include "settings/qt/qt_settings_store.h"
#include "support/fake_host.h"
#include "support/seat_two.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <thread>
#include <unistd.h>

using namespace kestro;
using namespace kestro::test;

namespace {

constexpr auto kFlushTime = std::chrono::milliseconds(2000);

// The program's store on a disk that takes kFlushTime to flush a file; with
// `tell`, it prints "flushing" as a flush begins and "written <CRC>" when a
// save is in place.
class SlowFlushStore : public FileSavedGameStore {
public:
    SlowFlushStore(const QString& folder, bool tell) : FileSavedGameStore(folder), tell_(tell) {}
    ~SlowFlushStore() override { StopWriter(); }
    std::atomic<int> flushesBegun{0};
    std::atomic<int> flushesDone{0};

protected:
    int FlushFile(int fd) override
    {
        ++flushesBegun;
        if (tell_) Record("flushing");
        std::this_thread::sleep_for(kFlushTime);
        const int result = FileSavedGameStore::FlushFile(fd);
        ++flushesDone;
        return result;
    }
    void WriterStepped(WriterStep step, const std::string& text) override
    {
        if (tell_ && step == WriterStep::Written) Record("written " + Crc(text));
    }

private:
    bool tell_;
};

// The program's store on a disk that refuses to flush while `refuse` is set.
class RefusingStore : public FileSavedGameStore {
public:
    using FileSavedGameStore::FileSavedGameStore;
    ~RefusingStore() override { StopWriter(); }
    std::atomic<bool> refuse{true};

protected:
    int FlushFile(int fd) override
    {
        if (!refuse) return FileSavedGameStore::FlushFile(fd);
        errno = EIO;
        return -1;
    }
};

// A window as the program starts it, on the settings and state folders of
// `home`, seating Ann and Ben, its dice scripted.
struct Window {
    test::ScriptedRandom* dice = nullptr;
    SlowFlushStore* store = nullptr;
    HostScript script;
    std::unique_ptr<MainWindow> window;

    Window(const QString& home, bool tell)
    {
        auto random = std::make_unique<test::ScriptedRandom>();
        dice = random.get();
        window = std::make_unique<MainWindow>(std::make_unique<QtSettingsStore>(home + "/Kestro.ini"),
                                              std::move(random));
        auto files = std::make_unique<SlowFlushStore>(home + "/state", tell);
        store = files.get();
        window->setSavedGameStore(std::move(files));
        window->settings().WriteSetting("Settings", "PlayingOrder", "0");
        test::ChooseMessagesInListOrder(window->settings());
        script.answers.assign(100, MessageAnswer::Yes);
        QtHost& host = window->host();
        host.setSplashEnabled(false);
        host.setScript(&script);
        host.setPlayersDialogDriver([](PlayersDialog& d) { test::SeatAnnAnd(d); });
    }
    // Roll on three ones and three twos, then Stop/Score: two saves.
    void Move()
    {
        dice->PushFaces({1, 1, 1, 2, 2, 2});
        window->findChild<QPushButton*>("cmdRoll")->click();
        window->findChild<QPushButton*>("cmdScore")->click();
    }
    std::string board() { return Crc(EncodeSavedGame(window->game().state())); }
};

// A copy driven by lines on its input: "move" (then prints "board <CRC>") and
// "exit" (Game > Exit).
int RunCopy(QApplication& app, const QString& home)
{
    Window copy(home, true);
    copy.window->host().setOnEnd([] { QCoreApplication::exit(0); });
    if (!copy.window->Start()) return 1;
    Record("board " + copy.board());
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char bytes[64];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) return QCoreApplication::exit(2);
        pending.append(bytes, std::size_t(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            if (pending.substr(0, end) == "exit") {
                copy.window->findChild<QAction*>("mnuExit")->trigger();
                return;
            }
            copy.Move();
            Record("board " + copy.board());
        }
    });
    return app.exec();
}

// As FileCrc, and "damaged" for a file that does not read back.
std::string ReadableFileCrc(const QString& home)
{
    QFile file(home + "/state/saved-game.txt");
    if (!file.open(QIODevice::ReadOnly)) return "none";
    const std::string text = file.readAll().toStdString();
    GameState read;
    if (!RestoreSavedGame(text, read).ok()) return "damaged";
    return Crc(text);
}

} // namespace

class SlowSaveTest : public QObject {
    Q_OBJECT

private slots:
    // Each click returns at once, and a timer of the window's thread keeps
    // ticking while the two flushes run; the file then holds the last board.
    void theWindowAnswersWhileASaveIsFlushed()
    {
        QTemporaryDir home;
        Window w(home.path(), false);
        QVERIFY(w.window->Start());
        QElapsedTimer click;
        click.start();
        w.Move();
        const qint64 clicks = click.elapsed();
        QVERIFY2(clicks < 100, qPrintable(QString("the two clicks took %1 ms").arg(clicks)));
        QCOMPARE(w.store->flushesDone.load(), 0);

        qint64 longestGap = 0, ticksInFlush = 0;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer tick;
        QEventLoop loop;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.restart());
            if (w.store->flushesBegun > w.store->flushesDone) ++ticksInFlush;
            if (w.store->flushesDone > 0 && w.store->flushesBegun == w.store->flushesDone) loop.quit();
        });
        tick.start(10);
        loop.exec();
        std::printf("slow save: the clicks took %lld ms, the longest pause between 10 ms ticks during the "
                    "flushes %lld ms\n",
                    clicks, longestGap);
        QVERIFY2(longestGap < 100, qPrintable(QString("the window stood still for %1 ms").arg(longestGap)));
        QVERIFY(ticksInFlush > 50);
        w.store->FinishWrites();
        QCOMPARE(ReadableFileCrc(home.path()), w.board());
    }

    // The writer's failure is answered once until a write succeeds again, and
    // the file keeps the last save written.
    void aFailedWriteIsToldOnce()
    {
        QTemporaryDir home;
        RefusingStore store(home.path());
        std::string error;
        QVERIFY(store.WriteSavedGame("first\n", error));
        store.FinishWrites();
        QCOMPARE(store.TakeWriteFailure(), std::string("cannot flush the file to the disk: ") + std::strerror(EIO));
        QVERIFY(store.WriteSavedGame("second\n", error));
        store.FinishWrites();
        QCOMPARE(store.TakeWriteFailure(), std::string());
        QVERIFY(!store.ReadSavedGame());
        store.refuse = false;
        QVERIFY(store.WriteSavedGame("third\n", error));
        QCOMPARE(*store.ReadSavedGame(), std::string("third\n"));
        QCOMPARE(store.TakeWriteFailure(), std::string());
        store.refuse = true;
        QVERIFY(store.WriteSavedGame("fourth\n", error));
        store.FinishWrites();
        QVERIFY(!store.TakeWriteFailure().empty());
        QCOMPARE(*store.ReadSavedGame(), std::string("third\n"));
    }

    void aSlowFlushKeepsTheLastFinishedSave_data()
    {
        QTest::addColumn<bool>("killed");  // else Game > Exit
        QTest::newRow("killed during the flush") << true;
        QTest::newRow("exit during the flush") << false;
    }

    // The first move's board is in place; the second's flush is under way when
    // the program is killed (the file holds the first, whole) or left by Exit
    // (the program ends once the second is in place).
    void aSlowFlushKeepsTheLastFinishedSave()
    {
        QFETCH(bool, killed);
        QTemporaryDir home;
        QProcess copy;
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        copy.setProcessEnvironment(env);
        copy.start(QCoreApplication::applicationFilePath(), {"copy", home.path()});
        std::string lastWritten = "none";  // the last save the copy put in place
        auto next = [&] {
            while (!copy.canReadLine())
                if (!copy.waitForReadyRead(20000)) return std::string("(nothing)");
            const std::string line = copy.readLine().trimmed().toStdString();
            if (line.starts_with("written ")) lastWritten = line.substr(8);
            return line;
        };
        auto await = [&](const std::string& start) {
            for (std::string line = next();; line = next())
                if (line.starts_with(start) || line == "(nothing)") return line;
        };
        QVERIFY(await("board ") != "(nothing)");
        copy.write("move\n");
        const std::string first = await("board ").substr(6);
        while (lastWritten != first) QVERIFY(await("written ") != "(nothing)");  // the roll's may be skipped

        copy.write("move\n");
        std::string second;
        bool flushing = false;
        while (second.empty() || !flushing) {
            const std::string line = next();
            QVERIFY(line != "(nothing)");
            if (line.starts_with("board ")) second = line.substr(6);
            // The writer's thread may say so before the window's thread names
            // the board: the first save was in place before this move, so any
            // flush from here on is of a later one.
            flushing = flushing || line == "flushing";
        }
        if (killed) {
            copy.kill();
            QVERIFY(copy.waitForFinished(20000));
            while (copy.canReadLine()) next();
            QVERIFY(lastWritten != second);
            QCOMPARE(ReadableFileCrc(home.path()), lastWritten);
        } else {
            copy.write("exit\n");
            QVERIFY(copy.waitForFinished(20000));
            QCOMPARE(copy.exitCode(), 0);
            QCOMPARE(ReadableFileCrc(home.path()), second);
        }
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.first() == "copy") return RunCopy(app, args[1]);
    SlowSaveTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_slow_save.moc"
