// Guards the program's start-up without modem play's line I/O: a main window
// started as the program starts it has loaded neither the line I/O module nor
// Qt Network nor Qt SerialPort; the connection dialog loads the module from
// beside the program (this test is built there, as the program is) and the
// libraries with it. Installed, the program looks in its private library folder.
#include "dialogs/qt/players_dialog.h"
#include "game/qt/main_window.h"
#include "modem/qt/connect_dialog.h"
#include "modem/qt/line_io_loader.h"
#include "settings/memory_settings_store.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QtTest>

using namespace kestro;

namespace {

QByteArray LoadedFiles()
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly)) qFatal("cannot read /proc/self/maps");
    return maps.readAll();
}

const char* const kLineLibraries[] = {"/libQt6Network.so", "/libQt6SerialPort.so"};

} // namespace

class TestLineIoLoading : public QObject {
    Q_OBJECT
private slots:
    void startUpLeavesTheLineIoUnloadedAndTheConnectionDialogLoadsIt();
    void theInstalledProgramLooksInItsPrivateLibraryFolder();
};

void TestLineIoLoading::startUpLeavesTheLineIoUnloadedAndTheConnectionDialogLoadsIt()
{
    MainWindow window(std::make_unique<MemorySettingsStore>(), std::make_unique<StdRandomSource>());
    window.host().setSplashEnabled(false);
    window.host().setPlayersDialogDriver([](PlayersDialog& players) { players.okButton()->click(); });
    QVERIFY(window.Start());
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QByteArray module = '/' + LineIoModuleName().toUtf8();
    QByteArray loaded = LoadedFiles();
    QVERIFY2(!loaded.contains(module), "the line I/O module is loaded at start-up");
    for (const char* library : kLineLibraries) QVERIFY2(!loaded.contains(library), library);

    bool shown = false;
    window.host().setConnectDialogDriver([&](ConnectDialog& dialog) {
        shown = true;
        dialog.findChild<QPushButton*>("cmdCancel")->click();
    });
    window.host().RunConnectDialog();
    QVERIFY(shown);

    loaded = LoadedFiles();
    const QByteArray besideProgram = QCoreApplication::applicationDirPath().toUtf8() + module;
    QVERIFY2(loaded.contains(besideProgram), besideProgram.constData());
    for (const char* library : kLineLibraries) QVERIFY2(loaded.contains(library), library);
    QVERIFY(LoadedLineIo());
}

void TestLineIoLoading::theInstalledProgramLooksInItsPrivateLibraryFolder()
{
    // cmake/CheckInstall.cmake checks that the install puts the module there.
    const QString installed = "/usr/" KESTRO_LINE_IO_INSTALL_DIR "/" + LineIoModuleName();
    QVERIFY2(LineIoModulePaths("/usr/games").contains(installed), qPrintable(installed));
}

QTEST_MAIN(TestLineIoLoading)
#include "test_line_io_loading.moc"
