// Guards the kept game against a crash at any instant: run with no arguments (as
// ctest does), the test starts this program again and again as a copy of the
// game (one real main window, its settings and state folders in one temporary
// home, three computer players at fast speed with their pauses cut to a few
// milliseconds) and kills it with SIGKILL after a random number of saves,
// often right as a save is being written. Each copy prints what its store does
// ("writing" before a write, "saved" after it, "removed") with the text's CRC,
// and at start what it resumed. After every kill the file must hold the last
// save finished or the one being written, never anything else; the next copy
// must resume exactly that board; every board written keeps the rules of play,
// and the games go on to a correct end (a single top score of 15,000 or more).
#include "support/saved_game_trace.h"
#include "dialogs/qt/players_dialog.h"
#include "dialogs/qt/standings_window.h"
#include "game/qt/file_saved_game_store.h"
#include "game/qt/main_window.h"
#include "game/saved_game.h"
#include "settings/qt/qt_settings_store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <random>
#include <set>
#include <unistd.h>

using namespace kestro;
using namespace kestro::test;

namespace {

constexpr int kKills = 200;
constexpr int kGamesOver = 3;

// The program's store, telling the test of each step its writer takes on the
// disk and checking each board written against the rules of play.
class TracingStore : public FileSavedGameStore {
public:
    explicit TracingStore(const QString& folder) : FileSavedGameStore(folder) {}
    ~TracingStore() override { StopWriter(); }
    bool WriteSavedGame(const std::string& text, std::string& error) override
    {
        if (const SavedGameReading reading = CheckSavedGame(text); !reading.ok()) {
            Record("fault " + reading.detail);
            std::abort();
        }
        return FileSavedGameStore::WriteSavedGame(text, error);
    }
    std::string MoveSavedGameAside(const std::string& why) override
    {
        Record("aside " + why);
        return FileSavedGameStore::MoveSavedGameAside(why);
    }

protected:
    void WriterStepped(WriterStep step, const std::string& text) override
    {
        switch (step) {
        case WriterStep::Writing: Record("writing " + Crc(text)); break;
        case WriterStep::Written: Record("saved " + Crc(text)); break;
        case WriterStep::Failed: Record("failed " + text); break;
        case WriterStep::Removed: Record("removed"); break;
        }
    }
};

// A copy of the game in the home `home`, as the program starts it, answering
// every question Yes and pressing OK and Yes in the Players dialog and the
// final standings.
int RunCopy(QApplication& app, const QString& home)
{
    MainWindow window(std::make_unique<QtSettingsStore>(home + "/Kestro.ini"), std::make_unique<StdRandomSource>());
    auto files = std::make_unique<TracingStore>(home + "/state");
    files->RemoveUnfinishedWrites();
    window.setSavedGameStore(std::move(files));
    HostScript script;
    script.answers.assign(100000, MessageAnswer::Yes);
    QtHost& host = window.host();
    host.setSplashEnabled(false);
    host.setScript(&script);
    host.setOnEnd([] { QCoreApplication::exit(0); });
    host.setPlayersDialogDriver([](PlayersDialog& dialog) { dialog.okButton()->click(); });
    host.setStandingsDriver([&window](StandingsWindow& standings) {
        std::vector<int> scores;
        for (const PlayerRecord& player : window.game().state().Players) scores.push_back(player.Score);
        std::sort(scores.rbegin(), scores.rend());
        const bool correct = scores.size() == 3 && scores[0] >= 15000 && scores[0] > scores[1];
        Record(correct ? "gameover" : "fault the game ended with the scores " + std::to_string(scores[0]) + ", " +
                                          std::to_string(scores[1]));
        standings.refreshYesButton()->click();
    });
    if (!window.Start()) return 1;
    const bool resumed =
        !script.messages.empty() && script.messages.front().text.starts_with("Resume the unfinished game?");
    Record(resumed ? "start resumed " + Crc(EncodeSavedGame(window.game().state())) : "start new");
    // Fast speed's pauses cut short, so that many games fit in the test.
    GameState& state = window.game().state();
    state.timer(TimerId::Computer).SetInterval(3);
    state.timer(TimerId::CompPickAndChoose).SetInterval(2);
    window.Refresh();
    return app.exec();
}


std::string FileCrc(const QTemporaryDir& home) { return kestro::test::FileCrc(home.path()); }

} // namespace

class CrashResumeTest : public QObject {
    Q_OBJECT

private slots:
    void aKilledGameResumesItsLastFinishedAction()
    {
        // The home on the disk the build is on, where a write is flushed for real.
        QTemporaryDir home(QDir::currentPath() + "/crash-home-XXXXXX");
        QVERIFY(home.isValid());
        {
            QtSettingsStore settings(home.filePath("Kestro.ini"));
            settings.WriteSetting("Settings", "ComputerSpeed", "1");
            settings.WriteSetting("Players", "NumOfPlayers", "3");
            for (int row = 1; row <= 3; ++row) {
                settings.WriteSetting("Players", PlayerNameKey(row), "Computer" + std::to_string(row));
                settings.WriteSetting("Players", PlayerKindKey(row), "1");
            }
        }

        std::mt19937 pick(20261216);
        int kills = 0, killsInWrite = 0, writesCutShort = 0, resumes = 0, gamesOver = 0;
        long saves = 0;
        std::string expectedStart = "none";  // what the next copy must resume
        while (kills < kKills || gamesOver < kGamesOver) {
            QProcess copy;
            copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            copy.setProcessEnvironment(env);
            copy.start(QCoreApplication::applicationFilePath(), {"copy", home.path()});
            QVERIFY(copy.waitForStarted());

            // Kill after a random number of store steps; half the time right
            // after a write has begun.
            const int target = 1 + int(pick() % 50);
            const bool inWrite = pick() % 2 == 0;
            int steps = 0;
            bool killed = false;
            std::string lastDone = expectedStart, writing;
            QByteArray pending;
            auto take = [&](const QByteArray& raw) {
                const std::string line = raw.trimmed().toStdString();
                QVERIFY2(!line.starts_with("fault"), line.c_str());
                if (line.starts_with("start")) {
                    const std::string want = expectedStart == "none" ? "start new" : "start resumed " + expectedStart;
                    QCOMPARE(line, want);
                    resumes += expectedStart != "none";
                } else if (line.starts_with("writing ")) {
                    writing = line.substr(8);
                    ++steps;
                } else if (line.starts_with("saved ")) {
                    QCOMPARE(line.substr(6), writing);
                    lastDone = writing;
                    writing.clear();
                    ++saves;
                    ++steps;
                } else if (line == "removed") {
                    lastDone = "none";
                    ++steps;
                } else if (line == "gameover") {
                    ++gamesOver;
                } else {
                    QFAIL(("unexpected line from the copy: " + line).c_str());
                }
            };
            while (!killed) {
                QVERIFY2(copy.state() == QProcess::Running || copy.bytesAvailable() > 0, "the copy ended by itself");
                if (!copy.canReadLine() && !copy.waitForReadyRead(30000)) QFAIL("the copy went quiet");
                while (copy.canReadLine()) {
                    take(copy.readLine());
                    if (QTest::currentTestFailed()) {
                        copy.kill();
                        copy.waitForFinished();
                        return;
                    }
                    if (steps >= target && (!inWrite || !writing.empty())) {
                        ::kill(pid_t(copy.processId()), SIGKILL);
                        killed = true;
                        break;
                    }
                }
            }
            QVERIFY(copy.waitForFinished(30000));
            QCOMPARE(copy.exitStatus(), QProcess::CrashExit);
            ++kills;
            // What the copy printed before it died happened before the kill.
            while (copy.canReadLine()) take(copy.readLine());
            pending = copy.readAll();
            if (!pending.isEmpty()) take(pending);

            const std::string onDisk = FileCrc(home);
            if (!writing.empty()) ++killsInWrite;
            if (!QDir(home.filePath("state")).entryList({"saved-game.txt.writing-*"}, QDir::Files).isEmpty())
                ++writesCutShort;
            QVERIFY2(onDisk == lastDone || (!writing.empty() && onDisk == writing),
                     ("the file holds " + onDisk + ", the last save finished was " + lastDone +
                      (writing.empty() ? "" : ", the one being written " + writing))
                         .c_str());
            expectedStart = onDisk;
        }
        std::printf("crash test: %d kills (%d during a write, %d leaving a write cut short), %ld saves, "
                    "%d resumes, %d games played to their end\n",
                    kills, killsInWrite, writesCutShort, saves, resumes, gamesOver);
        QVERIFY(killsInWrite > 0);
        QVERIFY(resumes > kKills / 2);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args.first() == "copy") return RunCopy(app, args[1]);
    CrashResumeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_crash_resume.moc"
