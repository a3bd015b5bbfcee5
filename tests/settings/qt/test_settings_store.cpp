// The INI-file settings store: values survive the file unchanged, a value typed into
// the file by hand reads as typed, files of earlier versions keep their values, empty
// and absent keys are told apart, reads never write, and one user action (an OK, an
// Apply) writes the file once, yet nothing is lost when the program ends right after.
#include "dialogs/qt/colors_dialog.h"
#include "dialogs/qt/players_dialog.h"
#include "game/qt/main_window.h"
#include "settings/qt/qt_settings_store.h"
#include "support/fake_host.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/inotify.h>
#include <unistd.h>

#include <memory>
#include <string>

using namespace kestro;
using kestro::QtSettingsStore;

namespace {
std::string Utf8(const QByteArray& bytes) { return std::string(bytes.constData(), bytes.size()); }

// Counts the times a file is written, as the system reports them: each write puts
// a complete new copy in place, linked in under the name (the first time) or moved
// over the old copy.
class FileWriteCounter {
public:
    explicit FileWriteCounter(const QString& file) : name_(QFileInfo(file).fileName().toStdString())
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            watch_ = inotify_add_watch(fd_, QFile::encodeName(QFileInfo(file).absolutePath()).constData(),
                                       IN_CREATE | IN_MOVED_TO);
    }
    ~FileWriteCounter()
    {
        if (fd_ >= 0) close(fd_);
    }
    bool valid() const { return watch_ >= 0; }

    // The writes since the last call.
    int Take()
    {
        int writes = 0;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t length = read(fd_, buffer, sizeof buffer);
            if (length <= 0) break;
            for (char* at = buffer; at < buffer + length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len && name_ == event->name) ++writes;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return writes;
    }

private:
    std::string name_;
    int fd_ = -1;
    int watch_ = -1;
};
} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void init();

    void roundTripsThroughTheFile_data();
    void roundTripsThroughTheFile();
    void earlierVersionFileReadsBack_data() { roundTripsThroughTheFile_data(); }
    void earlierVersionFileReadsBack();
    void handWrittenFileReadsAsTyped_data();
    void handWrittenFileReadsAsTyped();
    void emptyValueIsNotTheDefault();
    void absentKeyGivesDefaultAndWritesNothing();
    void writeIsOnDiskAfterTheEventLoopTurns();
    void colorsApplyWritesTheFileOnce();
    void playersOkWritesTheFileOnce();
    void endingRightAfterAnApplyLosesNothing();
    void aValueThatCannotBeUsedIsToldWithItsFile();

private:
    QString SnapshotOfFile();
    // Lets the event loop turn once, as it does after every event the program handles.
    static void TurnTheEventLoop() { QCoreApplication::processEvents(); }

    std::unique_ptr<QTemporaryDir> dir_;
    QString iniFile_;
    int snapshots_ = 0;
};

void TestSettingsStore::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    iniFile_ = dir_->filePath(QStringLiteral("Kestro.ini"));
}

// QSettings keeps one parsed copy of each file per process and gives it to every instance
// on that path while the file looks unchanged, so a second store on the same path proves
// nothing about the disk. A byte copy under a new name can only be read by parsing it.
QString TestSettingsStore::SnapshotOfFile()
{
    const QString copy = dir_->filePath(QStringLiteral("Snapshot%1.ini").arg(++snapshots_));
    if (!QFile::copy(iniFile_, copy)) return {};
    return copy;
}

void TestSettingsStore::roundTripsThroughTheFile_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");

    const auto row = [](const char* name, const char* section, const char* key, QByteArray value) {
        QTest::newRow(name) << QByteArray(section) << QByteArray(key) << value;
    };
    // The spaced-out banner messages: every run of blanks counts.
    row("banner kestro", "Messages", "Kestro", "K  E  S  T  R  O  ! !");
    row("banner keep going", "Messages", "KeepOn", "K E E P   O N   G O I N'  ! !");
    row("banner stop me", "Messages", "StopMe", "S O M E B O D Y   S T O P   M E  ! !");
    row("banner oh yeah", "Messages", "OhYeah", "O H    Y E A H  ! !");
    row("banner crash", "Messages", "Crash", "C R A S H   A N D   B U R N  ! !");
    row("banner doesn't pay", "Messages", "NoPay", "K E S T R O   D O E S N ' T   P A Y  ! !");
    row("banner winner", "Messages", "Winner", "W E   HAVE   A   W I N N E R  ! !");

    row("commas", "Players", "Player1", "one, two,three");
    row("lone comma", "Players", "Player2", ",");
    row("trailing comma", "Players", "Player3", "Ann,");
    row("double quotes", "Players", "Player4", "the \"Ace\" of \"dice\"");
    row("quoted whole", "Players", "Player5", "\"Bo\"");
    row("backslashes", "Players", "Player6", "C:\\dice\\\\new\\");
    row("ini specials", "Players", "Player7", "a&b %20 x=y; #not a comment");
    row("leading at variant", "Players", "Player8", "@Variant(x)");
    row("leading at", "Players", "Player9", "@home");
    row("double at", "Players", "Player10", "@@twice");
    row("outer blanks", "Players", "Player11", " Dee ");
    row("tab and newline", "Players", "Player12", "a\tb\nc\r\n");
    row("non-ascii", "Players", "Player13", QStringLiteral("Zoë Ærøskøbing ñ 日本").toUtf8());
    row("modem init", "Modem", "InitString", "AT\\N3%C1&C1&D0\\Q3");
    row("modem reset", "Modem", "ResetString", "AT&F&C1&D2X4");
    row("true", "Settings", "KestroBeep", "true");
    row("number", "Colors", "Background", "12");
    row("blank only", "Settings", "Blank", "   ");
}

void TestSettingsStore::roundTripsThroughTheFile()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);

    {
        QtSettingsStore writer(iniFile_);
        writer.WriteSetting(Utf8(section), Utf8(key), Utf8(value));
    }
    const QString copy = SnapshotOfFile();
    QVERIFY(!copy.isEmpty());
    QtSettingsStore reader(copy);
    const std::string back = reader.ReadSetting(Utf8(section), Utf8(key), "<absent>");
    QCOMPARE(QByteArray::fromStdString(back), value);
}

// A file that the previous version of the game wrote (through Qt's own INI
// format) keeps every value; the next write turns it into a file of this version.
void TestSettingsStore::earlierVersionFileReadsBack()
{
    QFETCH(QByteArray, section);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    const QString path = QString::fromUtf8(section + '/' + key);
    {
        QSettings earlier(iniFile_, QSettings::IniFormat);
        earlier.setValue(path, QString::fromUtf8(value));
        earlier.setValue(QStringLiteral("Players/PlayerOne"), QStringLiteral("Smith, J"));
    }
    {
        QtSettingsStore store(SnapshotOfFile());
        QCOMPARE(QByteArray::fromStdString(store.ReadSetting(Utf8(section), Utf8(key), "<absent>")), value);
        QCOMPARE(store.ReadSetting("Players", "PlayerOne", ""), std::string("Smith, J"));
    }
    {
        QtSettingsStore store(iniFile_);
        store.WriteSetting("Players", "NumOfPlayers", "3");
    }
    QFile written(iniFile_);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readLine().startsWith("; Kestro settings."));
    QtSettingsStore store(SnapshotOfFile());
    QCOMPARE(QByteArray::fromStdString(store.ReadSetting(Utf8(section), Utf8(key), "<absent>")), value);
    QCOMPARE(store.ReadSetting("Players", "PlayerOne", ""), std::string("Smith, J"));
}

// A file typed by hand, byte by byte: each value is the text after "=", never a
// list, a comment or an encoded Qt value.
void TestSettingsStore::handWrittenFileReadsAsTyped_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");
    const QByteArray formatLine = "; Kestro settings. A value is the text after \"=\"; double quotes keep outer blanks.\n";
    for (const QByteArray& first : {QByteArray(), formatLine}) {
        const char* kind = first.isEmpty() ? "plain" : "this version";
        const auto row = [&](const char* name, const QByteArray& line, const char* key, const QByteArray& value) {
            QTest::addRow("%s, %s", kind, name) << first + "[Players]\r\n" + line + "\r\n" << QByteArray(key) << value;
        };
        row("comma", "PlayerOne=Smith, J", "PlayerOne", "Smith, J");
        row("semicolon", "PlayerOne=x ; y", "PlayerOne", "x ; y");
        row("rect", "WinnerMessage=@Rect(1 2 3 4)", "WinnerMessage", "@Rect(1 2 3 4)");
        row("string list", "PlayerOne=@StringList(a, b)", "PlayerOne", "@StringList(a, b)");
        // A binary Qt value, typed byte by byte, whose count asks for two gigabytes.
        const QByteArray crafted("@Variant(\0\0\0\x0c\0\x7f\x7f\x7f\x7f" "abc)", 22);
        row("crafted variant", "PlayerOne=" + crafted, "PlayerOne", crafted);
        row("blanks around", "PlayerOne =  Ann Lee  ", "PlayerOne", "Ann Lee");
        row("quoted", "PlayerOne=\"  Ann  \"", "PlayerOne", "  Ann  ");
        row("non-ascii", QStringLiteral("PlayerOne=Zoë ñ").toUtf8(), "PlayerOne", QStringLiteral("Zoë ñ").toUtf8());
        row("empty", "PlayerOne=", "PlayerOne", "");
    }
}

void TestSettingsStore::handWrittenFileReadsAsTyped()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    QFile typed(iniFile_);
    QVERIFY(typed.open(QIODevice::WriteOnly));
    for (const char byte : file) QCOMPARE(typed.write(&byte, 1), qint64(1));
    typed.close();

    QtSettingsStore store(iniFile_);
    QCOMPARE(QByteArray::fromStdString(store.ReadSetting("Players", Utf8(key), "<absent>")), value);
}

void TestSettingsStore::emptyValueIsNotTheDefault()
{
    QtSettingsStore store(iniFile_);
    store.WriteSetting("Players", "Player1", "Ann");
    store.WriteSetting("Players", "Player1", "");
    QCOMPARE(store.ReadSetting("Players", "Player1", "Default"), std::string());
    TurnTheEventLoop();

    QtSettingsStore reopened(SnapshotOfFile());
    QCOMPARE(reopened.ReadSetting("Players", "Player1", "Default"), std::string());
}

void TestSettingsStore::absentKeyGivesDefaultAndWritesNothing()
{
    {
        // Nothing stored yet: the default comes back and no file appears.
        QtSettingsStore store(iniFile_);
        QCOMPARE(store.ReadSetting("Settings", "PlayingOrder", "1"), std::string("1"));
        QCOMPARE(store.ReadSetting("Settings", "PlayingOrder", ""), std::string());
    }
    QVERIFY(!QFile::exists(iniFile_));

    {
        // Other keys, even in the same section, do not stand in for the missing one.
        QtSettingsStore store(iniFile_);
        store.WriteSetting("Settings", "KestroBeep", "True");
        QCOMPARE(store.ReadSetting("Settings", "ComputerSpeed", "0"), std::string("0"));
        QCOMPARE(store.ReadSetting("Colors", "KestroBeep", "7"), std::string("7"));
    }
    QFile onDisk(iniFile_);
    QVERIFY(onDisk.open(QIODevice::ReadOnly));
    QList<QByteArray> lines;
    for (const QByteArray& line : onDisk.readAll().split('\n'))
        if (!line.isEmpty() && !line.startsWith(';')) lines << line;
    QCOMPARE(lines, (QList<QByteArray>{"[Settings]", "KestroBeep=True"}));
}

void TestSettingsStore::writeIsOnDiskAfterTheEventLoopTurns()
{
    // The store stays open throughout: nothing may wait for it to close.
    FileWriteCounter writes(iniFile_);
    QVERIFY(writes.valid());
    QtSettingsStore store(iniFile_);
    store.WriteSetting("Settings", "ComputerSpeed", "1");
    QCOMPARE(store.ReadSetting("Settings", "ComputerSpeed", "0"), std::string("1"));
    TurnTheEventLoop();
    QCOMPARE(writes.Take(), 1);
    QCOMPARE(QtSettingsStore(SnapshotOfFile()).ReadSetting("Settings", "ComputerSpeed", "0"),
             std::string("1"));

    store.WriteSetting("Settings", "ComputerSpeed", "0");
    QCOMPARE(store.ReadSetting("Settings", "ComputerSpeed", "1"), std::string("0"));
    TurnTheEventLoop();
    QCOMPARE(writes.Take(), 1);
    QCOMPARE(QtSettingsStore(SnapshotOfFile()).ReadSetting("Settings", "ComputerSpeed", "1"),
             std::string("0"));
    TurnTheEventLoop();
    QCOMPARE(writes.Take(), 0);  // nothing more to write
}

namespace {

// A game on the INI-file store with the Colors dialog open over it.
struct ColorsOverTheFile {
    explicit ColorsOverTheFile(const QString& iniFile) : settings(iniFile) {}
    QtSettingsStore settings;
    test::FakeHost host;
    test::ScriptedRandom random;
    KestroGame game{host, settings, random};
    ColorsDialog dialog{game, nullptr};

    // A choice in list k, as the user makes it.
    void Choose(int k, int index)
    {
        auto* box = dialog.findChild<QComboBox*>(QString("cboColors%1").arg(k));
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void Click(const char* name) { QTest::mouseClick(dialog.findChild<QPushButton*>(name), Qt::LeftButton); }
};

} // namespace

// Apply stores fifteen keys; the file is written once for them.
void TestSettingsStore::colorsApplyWritesTheFileOnce()
{
    FileWriteCounter writes(iniFile_);
    QVERIFY(writes.valid());
    ColorsOverTheFile colors(iniFile_);
    colors.dialog.show();
    colors.Choose(14, 11);  // purple player scores
    colors.Click("cmdApply");
    TurnTheEventLoop();
    QCOMPARE(writes.Take(), 1);
    QtSettingsStore stored(SnapshotOfFile());
    QCOMPARE(stored.ReadSetting("Colors", "PlayerScores", ""), std::string("11"));
    QCOMPARE(stored.ReadSetting("Colors", "RollAgainDice", ""), std::string("0"));

    colors.Choose(14, 13);
    colors.Click("cmdApply");
    TurnTheEventLoop();
    QCOMPARE(writes.Take(), 1);
}

// OK stores seventeen keys; the file is written once for them.
void TestSettingsStore::playersOkWritesTheFileOnce()
{
    FileWriteCounter writes(iniFile_);
    QVERIFY(writes.valid());
    MainWindow window(std::make_unique<QtSettingsStore>(iniFile_), std::make_unique<StdRandomSource>());
    HostScript script;
    window.host().setScript(&script);
    window.host().setSplashEnabled(false);
    int dialogs = 0;
    window.host().setPlayersDialogDriver([&](PlayersDialog& dialog) {
        ++dialogs;
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    });
    QVERIFY(window.Start());
    TurnTheEventLoop();
    QCOMPARE(dialogs, 1);
    QCOMPARE(writes.Take(), 1);
    QtSettingsStore stored(SnapshotOfFile());
    QCOMPARE(stored.ReadSetting("Players", "NumOfPlayers", ""), std::string("2"));
    QCOMPARE(stored.ReadSetting("Players", "PlayerEightComputer", ""), std::string("1"));
}

// The program ends before the event loop turns again: the store writes as it goes.
void TestSettingsStore::endingRightAfterAnApplyLosesNothing()
{
    {
        ColorsOverTheFile colors(iniFile_);
        colors.dialog.show();
        colors.Choose(14, 11);
        colors.Click("cmdOK");
    }
    QtSettingsStore stored(SnapshotOfFile());
    QCOMPARE(stored.ReadSetting("Colors", "PlayerScores", ""), std::string("11"));
    QCOMPARE(stored.ReadSetting("Colors", "DeadDice", ""), std::string("10"));
}

// A value edited by hand that Kestro cannot use: the box at start names the
// file, the section, the key, what it holds and what is used instead.
void TestSettingsStore::aValueThatCannotBeUsedIsToldWithItsFile()
{
    {
        QFile file(iniFile_);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Settings]\nKestroBeep=maybe\n");
    }
    MainWindow window(std::make_unique<QtSettingsStore>(iniFile_), std::make_unique<StdRandomSource>());
    HostScript script;
    window.host().setScript(&script);
    window.host().setSplashEnabled(false);
    window.host().setPlayersDialogDriver(
        [](PlayersDialog& dialog) { QTest::mouseClick(dialog.okButton(), Qt::LeftButton); });
    QVERIFY(window.Start());
    QCOMPARE(script.messages.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(script.messages[0].text),
             "Error: 13.  Type mismatch\n\nThe setting \"KestroBeep\" in section \"Settings\" of " +
                 QDir::toNativeSeparators(iniFile_) +
                 " holds \"maybe\", which Kestro cannot use; it uses True instead.");
}

QTEST_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
