// The INI-file settings store: values survive the file unchanged, empty and absent keys
// are told apart, and reads never write.
#include "settings/qt_settings_store.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>

using kestro::QtSettingsStore;

namespace {
std::string Utf8(const QByteArray& bytes) { return std::string(bytes.constData(), bytes.size()); }
} // namespace

class TestSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void init();

    void roundTripsThroughTheFile_data();
    void roundTripsThroughTheFile();
    void emptyValueIsNotTheDefault();
    void absentKeyGivesDefaultAndWritesNothing();
    void writeIsOnDiskAtOnce();

private:
    QString SnapshotOfFile();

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

void TestSettingsStore::emptyValueIsNotTheDefault()
{
    QtSettingsStore store(iniFile_);
    store.WriteSetting("Players", "Player1", "Ann");
    store.WriteSetting("Players", "Player1", "");
    QCOMPARE(store.ReadSetting("Players", "Player1", "Default"), std::string());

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
    QSettings onDisk(SnapshotOfFile(), QSettings::IniFormat);
    QCOMPARE(onDisk.allKeys(), QStringList{QStringLiteral("Settings/KestroBeep")});
}

void TestSettingsStore::writeIsOnDiskAtOnce()
{
    // The store stays open throughout: nothing may wait for it to close.
    QtSettingsStore store(iniFile_);
    store.WriteSetting("Settings", "ComputerSpeed", "1");
    QCOMPARE(store.ReadSetting("Settings", "ComputerSpeed", "0"), std::string("1"));
    QCOMPARE(QtSettingsStore(SnapshotOfFile()).ReadSetting("Settings", "ComputerSpeed", "0"),
             std::string("1"));

    store.WriteSetting("Settings", "ComputerSpeed", "0");
    QCOMPARE(store.ReadSetting("Settings", "ComputerSpeed", "1"), std::string("0"));
    QCOMPARE(QtSettingsStore(SnapshotOfFile()).ReadSetting("Settings", "ComputerSpeed", "1"),
             std::string("0"));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
