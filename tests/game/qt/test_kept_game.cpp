// Guards the saved game's file and the real window's resume: the file is replaced
// whole and leaves nothing behind, a bad one is moved aside under a name that says
// why, and a game left by Game > Exit comes back on a new window exactly as it
// stood, with its Continue offer open, and plays on.
#include "game/qt/board_widgets.h"
#include "game/qt/file_saved_game_store.h"
#include "game/qt/main_window.h"
#include "game/saved_game.h"
#include "settings/qt/qt_settings_store.h"
#include "support/fake_host.h"
#include "support/seat_two.h"
#include "dialogs/qt/players_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace kestro;

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One start of the program: a window on the settings and state folders of a
// temporary home, the Players dialog seating Ann and Ben.
struct Start {
    test::ScriptedRandom* dice = nullptr;
    HostScript script;
    std::unique_ptr<MainWindow> window;
    int playersDialogs = 0;
    bool ended = false;

    explicit Start(const QTemporaryDir& home)
    {
        auto random = std::make_unique<test::ScriptedRandom>();
        dice = random.get();
        window = std::make_unique<MainWindow>(
            std::make_unique<QtSettingsStore>(home.filePath("Kestro.ini")), std::move(random));
        window->setSavedGameStore(std::make_unique<FileSavedGameStore>(home.filePath("state")));
        window->settings().WriteSetting("Settings", "PlayingOrder", "0");
        test::ChooseMessagesInListOrder(window->settings());
        QtHost& host = window->host();
        host.setSplashEnabled(false);
        host.setScript(&script);
        host.setOnEnd([this] { ended = true; });
        host.setPlayersDialogDriver([this](PlayersDialog& d) {
            ++playersDialogs;
            test::SeatAnnAnd(d);
        });
    }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    void Press(const char* name, std::initializer_list<int> faces = {})
    {
        dice->PushFaces(faces);
        QVERIFY2(button(name)->isEnabled(), name);
        QTest::mouseClick(button(name), Qt::LeftButton);
        QVERIFY(dice->values.empty());
    }
    QString text(const char* label) { return window->findChild<QLabel*>(label)->text(); }
    // What a player sees of the board: the labels, the dice and the buttons.
    QStringList Board()
    {
        QStringList seen;
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisibleTo(window.get())) seen << label->objectName() + "=" + label->text();
        for (DiePanel* die : window->findChildren<DiePanel*>())
            seen << QString("%1 face %2 at %3,%4 %5")
                        .arg(die->objectName())
                        .arg(die->face())
                        .arg(die->x())
                        .arg(die->y())
                        .arg(die->backColor().name());
        for (QPushButton* b : window->findChildren<QPushButton*>())
            seen << b->objectName() + (b->isEnabled() ? " on" : " off");
        seen.sort();
        return seen;
    }
};

} // namespace

class KeptGameTest : public QObject {
    Q_OBJECT

private slots:
    void aWriteReplacesTheFileWholeAndLeavesNothingBehind()
    {
        QTemporaryDir home;
        FileSavedGameStore store(home.filePath("state/Kestro"));
        QVERIFY(!store.ReadSavedGame());
        std::string error;
        QVERIFY(store.WriteSavedGame("first\n", error));
        QVERIFY(store.WriteSavedGame("second\n", error));
        QCOMPARE(*store.ReadSavedGame(), std::string("second\n"));
        QCOMPARE(QDir(home.filePath("state/Kestro")).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"saved-game.lock", "saved-game.txt"}));
        QCOMPARE(QFile(store.filePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());

        // What a write cut short left is cleared at the next start.
        WriteFile(home.filePath("state/Kestro/saved-game.txt.writing-Ab12Cd"), "half");
        store.RemoveUnfinishedWrites();
        QCOMPARE(QDir(home.filePath("state/Kestro")).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"saved-game.lock", "saved-game.txt"}));

        store.RemoveSavedGame();
        QVERIFY(!store.ReadSavedGame());
    }

    void aFolderThatCannotBeMadeFailsTheWriteWithAReason()
    {
        QTemporaryDir home;
        WriteFile(home.filePath("state"), "a file where the folder should be");
        FileSavedGameStore store(home.filePath("state/Kestro"));
        std::string error;
        QVERIFY(!store.WriteSavedGame("text\n", error));
        QVERIFY(!error.empty());
    }

    void aBadSaveIsMovedAsideUnderANameThatSaysWhy()
    {
        QTemporaryDir home;
        FileSavedGameStore store(home.path());
        for (int n = 0; n < 2; ++n) {
            WriteFile(store.filePath(), "bad " + QByteArray::number(n));
            const QString aside = QString::fromStdString(store.MoveSavedGameAside("damaged"));
            QVERIFY(QRegularExpression("/saved-game\\.damaged-\\d{8}-\\d{6}(-2)?\\.txt$").match(aside).hasMatch());
            QCOMPARE(FileBytes(aside), "bad " + QByteArray::number(n));
            QVERIFY(!QFile::exists(store.filePath()));
        }
        // An oversized file reads one byte past the largest save, and is refused.
        WriteFile(store.filePath(), QByteArray(int(kMaxSavedGameBytes) * 2, 'x'));
        QCOMPARE(store.ReadSavedGame()->size(), kMaxSavedGameBytes + 1);
    }

    // A pipe in the save's place: read at once as damaged, not waited on for a
    // writer that never comes, and moved aside like a bad file.
    void aPipeInTheSavesPlaceIsReadAtOnceAsDamaged()
    {
        QTemporaryDir home;
        FileSavedGameStore store(home.path());
        QCOMPARE(::mkfifo(QFile::encodeName(store.filePath()).constData(), 0600), 0);
        ::alarm(10);  // a read that waits ends the test here
        const std::optional<std::string> text = store.ReadSavedGame();
        ::alarm(0);
        QVERIFY(text);
        QCOMPARE(*text, std::string());
        QVERIFY(!store.MoveSavedGameAside("damaged").empty());
        QVERIFY(!QFileInfo::exists(store.filePath()));
        QVERIFY(!store.ReadSavedGame());
    }

    void theFolderFollowsXdgStateHome()
    {
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", "/tmp/somewhere");
        QCOMPARE(FileSavedGameStore::DefaultFolder(), QString("/tmp/somewhere/Kestro"));
        qputenv("XDG_STATE_HOME", "relative/path");  // not absolute: ignored
        QCOMPARE(FileSavedGameStore::DefaultFolder(), QDir::homePath() + "/.local/state/Kestro");
        qputenv("XDG_STATE_HOME", saved);
    }

    // Ben banks and Ann is offered to continue; Ann leaves by Game > Exit. The
    // next start asks, resumes the board as it stood, and Continue plays on.
    void aGameLeftByExitResumesOnTheNextStart()
    {
        QTemporaryDir home;
        QStringList board;
        {
            Start first(home);
            QVERIFY(first.window->Start());
            first.Press("cmdRoll", {1, 1, 1, 1, 1, 2});
            first.Press("cmdScore");
            first.Press("cmdRoll", {1, 1, 1, 1, 1, 1});
            first.Press("cmdScore");
            QVERIFY(first.button("cmdContinue")->isEnabled());
            board = first.Board();
            first.script.answers = {MessageAnswer::Yes};
            first.window->findChild<QAction*>("mnuExit")->trigger();
            QVERIFY(first.ended);
            QCOMPARE(FileBytes(home.filePath("state/saved-game.txt")).toStdString(),
                     EncodeSavedGame(first.window->game().state()));
        }

        Start second(home);
        second.script.answers = {MessageAnswer::Yes};
        QVERIFY(second.window->Start());
        QCOMPARE(second.playersDialogs, 0);
        QCOMPARE(second.script.messages.at(0).text,
                 std::string("Resume the unfinished game?\n\nAnn: 4000\nBen: 8000\n\nIt is Ann's turn."));
        QCOMPARE(second.Board(), board);

        second.Press("cmdContinue", {1, 1, 1, 2, 2, 2});
        QCOMPARE(second.text("lblCurrentScore"), QString("9200"));
        second.window->game().keeper().store()->FinishWrites();
        QCOMPARE(FileBytes(home.filePath("state/saved-game.txt")).toStdString(),
                 EncodeSavedGame(second.window->game().state()));
    }
};

QTEST_MAIN(KeptGameTest)
#include "test_kept_game.moc"
