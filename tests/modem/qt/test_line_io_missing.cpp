// Guards the program where its line I/O module cannot be loaded (this test is
// built away from the program, with nothing linked in, so the module is nowhere
// it looks): the Players dialog's "&Modem..." tells the player that modem play is
// not available and returns to the Players dialog, the game goes on, and a serial
// port that is opened fails with the same words.
#include "dialogs/qt/players_dialog.h"
#include "game/qt/main_window.h"
#include "game/errors.h"
#include "modem/qt/line_io_loader.h"
#include "modem/qt/modem_ports.h"
#include "modem/serial_line.h"
#include "settings/memory_settings_store.h"

#include <QPushButton>
#include <QtTest>

using namespace kestro;

class TestLineIoMissing : public QObject {
    Q_OBJECT
private slots:
    void modemPlayIsRefusedWithAMessageAndTheGameGoesOn();
    void aSerialPortThatOpensFailsWithTheSameWords();
};

void TestLineIoMissing::modemPlayIsRefusedWithAMessageAndTheGameGoesOn()
{
    HostScript script;
    MainWindow window(std::make_unique<MemorySettingsStore>(), std::make_unique<StdRandomSource>());
    window.host().setScript(&script);
    window.host().setSplashEnabled(false);
    bool connectShown = false;
    window.host().setConnectDialogDriver([&](ConnectDialog&) { connectShown = true; });
    bool backInPlayers = false;
    window.host().setPlayersDialogDriver([&](PlayersDialog& players) {
        players.findChild<QPushButton*>("cmdModem")->click();
        backInPlayers = players.isVisible();
        players.okButton()->click();
    });
    QVERIFY(window.Start());

    QVERIFY(!connectShown);
    QVERIFY(backInPlayers);
    QCOMPARE(script.messages.size(), std::size_t(1));
    QCOMPARE(script.messages[0].text, LineIoUnavailableText());
    QCOMPARE(LineIoUnavailableText(), "Modem play is not available: " + LineIoModuleName().toStdString() +
                                          " could not be loaded.");
    QVERIFY(!window.game().ended());
    QVERIFY(!window.game().state().ModemGame);
}

void TestLineIoMissing::aSerialPortThatOpensFailsWithTheSameWords()
{
    MemorySettingsStore settings;
    ModemPorts ports(settings);
    try {
        ports.port().Open();
        QFAIL("the port opened without its line I/O");
    } catch (const KestroError& error) {
        QCOMPARE(error.number(), kErrPortSetupFailed);
        QCOMPARE(error.description(), LineIoUnavailableText());
    }
    QVERIFY(!ports.port().IsOpen());
}

QTEST_MAIN(TestLineIoMissing)
#include "test_line_io_missing.moc"
