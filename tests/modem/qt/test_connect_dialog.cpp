// Guards the connection dialog's window: typed and chosen values reach the form
// and the form's states show on the widgets, its stage timers run as real timers
// of the right interval while it stays open, a refused Connect puts the focus in
// the box to fill, Cancel closes it through the form's reset, and the phone
// number box offers the games found on this network by keyboard, or nothing
// where there is no discovery daemon.
#include "modem/connect_fixture.h"
#include "modem/qt/connect_dialog.h"
#include "modem/qt/copy_controls.h"
#include "modem/qt/network_games_offer.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QAccessible>
#include <QtTest>

using namespace kestro;
using namespace kestro::test;

namespace {

constexpr const char* kNoSystemBus = "unix:path=/nonexistent/kestro-test-no-system-bus";

const QTimer* RealTimer(ConnectDialog& dialog, ConnectTimer id)
{
    return dialog.realTimer(id);
}

} // namespace

class TestConnectDialog : public QObject {
    Q_OBJECT
private slots:
    // No daemon of the machine's is asked: the games on this network are the test's.
    void initTestCase() { qputenv("DBUS_SYSTEM_BUS_ADDRESS", kNoSystemBus); }
    void editsReachTheFormAndStatesShow();
    void stagesRunOnRealTimersUntilCancel();
    void refusedConnectFocusesTheBox();
    void listsShowTheirLongestEntryInFull();
    void thePhoneBoxOffersTheGamesOnThisNetwork();
    void withoutADaemonTheOfferIsEmpty();
};

void TestConnectDialog::editsReachTheFormAndStatesShow()
{
    ConnectMachine m("Alice", true);
    ConnectDialog dialog(m.game, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), QString("Modem-to-Modem Connect"));
    auto* name = dialog.findChild<QLineEdit*>("txtName");
    QCOMPARE(name->text(), QString("Alice"));
    name->selectAll();
    QTest::keyClicks(name, "Bartholomew-Smithers");
    QCOMPARE(name->text(), QString("Bartholomew-Smi"));
    QCOMPARE(dialog.form().name(), std::string("Bartholomew-Smi"));

    auto* mode = dialog.findChild<QComboBox*>("cboMode");
    auto* phone = dialog.findChild<QLineEdit*>("txtPhone");
    auto* cw = dialog.findChild<QCheckBox*>("chkCW");
    auto* dial = dialog.findChild<QComboBox*>("cboDial");
    QCOMPARE(dialog.findChild<QComboBox*>("cboCOM")->itemText(4), QString("Internet"));
    QVERIFY(phone->isEnabled() && cw->isEnabled());
    dial->setCurrentIndex(1);
    QVERIFY(!cw->isEnabled());
    dial->setCurrentIndex(0);
    mode->setCurrentIndex(1);
    QVERIFY(!phone->isEnabled() && !cw->isEnabled() && !dial->isEnabled());
    QCOMPARE(dialog.form().mode(), ConnectMode::Answer);
    mode->setCurrentIndex(0);
    QVERIFY(phone->isEnabled() && cw->isEnabled());
    cw->setChecked(true);
    QVERIFY(dialog.form().callWaiting());
}

void TestConnectDialog::stagesRunOnRealTimersUntilCancel()
{
    ConnectMachine m("Alice", true);
    ConnectDialog dialog(m.game, nullptr);
    dialog.show();
    auto* connectButton = dialog.findChild<QPushButton*>("cmdConnect");
    auto* status = dialog.findChild<QLabel*>("lblStatus");
    QTest::mouseClick(connectButton, Qt::LeftButton);
    QCOMPARE(connectButton->text(), QString("Disconn&ect"));
    QVERIFY(!connectButton->isEnabled());
    QVERIFY(RealTimer(dialog, ConnectTimer::Initialize)->isActive());
    QCOMPARE(RealTimer(dialog, ConnectTimer::Initialize)->interval(), 1000);
    // The poll keeps its 700 ms as in play: no coarse timer's 5 % slack.
    QCOMPARE(RealTimer(dialog, ConnectTimer::GetModemMessage)->timerType(), Qt::PreciseTimer);
    QVERIFY(status->isHidden());

    // The ticks come from the engine's side, as the real timers would give them.
    dialog.FireTimer(ConnectTimer::Initialize);
    QCOMPARE(QString::fromStdString(m.port.written.back()), QString("ATDT 555 0199\r"));
    QVERIFY(!RealTimer(dialog, ConnectTimer::Initialize)->isActive());
    QVERIFY(RealTimer(dialog, ConnectTimer::Connect)->isActive());
    QCOMPARE(RealTimer(dialog, ConnectTimer::Connect)->interval(), 100);
    QVERIFY(status->isVisible());
    QCOMPARE(status->text(), QString("Connecting..."));
    // A screen reader is given the new status as the line's name, which tells it
    // as a name change.
    QCOMPARE(status->accessibleName(), QString("Connecting..."));
    QCOMPARE(QAccessible::queryAccessibleInterface(status)->text(QAccessible::Name), QString("Connecting..."));
    for (int tick = 0; tick < kAbandonableTicks; ++tick) dialog.FireTimer(ConnectTimer::Connect);
    QVERIFY(connectButton->isEnabled());

    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!RealTimer(dialog, ConnectTimer::Connect)->isActive());
    QVERIFY(!m.port.IsOpen());
    QVERIFY(m.host.script.messages.empty());
}

void TestConnectDialog::refusedConnectFocusesTheBox()
{
    ConnectMachine m("Alice", true);
    m.settings.WriteSetting("Modem", "PhoneNumber", "");
    ConnectDialog dialog(m.game, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* name = dialog.findChild<QLineEdit*>("txtName");
    auto* phone = dialog.findChild<QLineEdit*>("txtPhone");
    name->setFocus();
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdConnect"), Qt::LeftButton);
    QCOMPARE(m.host.script.messages.back().title, std::string("Phone number cannot be blank"));
    QVERIFY(phone->hasFocus());
    // Typing elsewhere afterwards keeps the focus where the user put it.
    name->setFocus();
    QTest::keyClicks(name, "x");
    QVERIFY(name->hasFocus());
}

// The closed boxes keep their narrow place; the open lists show every entry in
// full, and each box names its current entry in full as its tooltip.
void TestConnectDialog::listsShowTheirLongestEntryInFull()
{
    ConnectMachine m("Alice", true);
    ConnectDialog dialog(m.game, nullptr);
    auto* order = dialog.findChild<QComboBox*>("cboPlayerOrder");
    order->setCurrentIndex(int(PlayerOrderChoice::ReceiverFirst));
    QCOMPARE(order->toolTip(), QString("Receiver goes first"));
    for (QComboBox* list : dialog.findChildren<QComboBox*>()) {
        QCOMPARE(list->toolTip(), list->currentText());
        for (int i = 0; i < list->count(); ++i)
            QVERIFY2(list->view()->fontMetrics().horizontalAdvance(list->itemText(i)) < list->view()->minimumWidth(),
                     qPrintable(list->itemText(i)));
    }
}

// Found games are offered under the phone number box: the Down arrow opens the
// list, Return fills in the chosen game's address, and nothing is dialled. A
// list closed without a choice leaves the number there was; a game gone leaves it.
void TestConnectDialog::thePhoneBoxOffersTheGamesOnThisNetwork()
{
    ConnectMachine m("Alice", true);
    m.settings.WriteSetting("Modem", "PhoneNumber", "555");
    ConnectDialog dialog(m.game, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    Choose(dialog, "cboCOM", "Internet");
    NetworkGamesOffer& offer = dialog.networkGames();
    QVERIFY(offer.searching());
    offer.Seen({{2, true, "Ann"}, "ann-desk.local", "fe80::1", 29870});
    offer.Seen({{2, false, "Ann"}, "ann-desk.local", "10.0.0.1", 29870});
    offer.Seen({{2, false, "Bob\r\nATH"}, "bob-desk.local", "10.0.0.2", 2000});
    auto* phone = dialog.findChild<QLineEdit*>("txtPhone");
    QAbstractItemView* list = offer.completer()->popup();
    QCOMPARE(list->accessibleName(), QString("Games waiting on this network"));
    QCOMPARE(phone->accessibleDescription(), QString("Down arrow lists 2 games waiting on this network"));
    phone->setFocus();
    QTest::keyClick(phone, Qt::Key_Down);
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->model()->rowCount(), 2);
    QCOMPARE(list->model()->index(0, 0).data().toString(), QString("Ann on ann-desk"));
    QCOMPARE(list->model()->index(1, 0).data().toString(), QString("BobATH on bob-desk"));
    // Gone over and left: the number stays.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QTRY_COMPARE(phone->text(), QString("555"));
    QCOMPARE(dialog.form().phone(), std::string("555"));
    // Typing offers the list too, and goes on into the box.
    phone->end(false);
    QTest::keyClicks(phone, "1");
    QTRY_VERIFY(list->isVisible());
    QTest::keyClicks(list, "2");
    QCOMPARE(dialog.form().phone(), std::string("55512"));
    QTest::keyClick(list, Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QTRY_COMPARE(phone->text(), QString("55512"));
    // Chosen: the address is filled in, and no call starts.
    QTest::keyClick(phone, Qt::Key_Down);
    QTRY_VERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(dialog.form().phone(), std::string("10.0.0.2:2000"));
    QTRY_COMPARE(phone->text(), QString("10.0.0.2:2000"));
    QVERIFY(!dialog.findChild<QLabel*>("lblStatus")->isVisible());
    QVERIFY(!m.port.IsOpen());
    // Gone from the network: gone from the list; the number chosen stays.
    offer.Gone({2, false, "Bob\r\nATH"});
    QCOMPARE(offer.entries().size(), 1u);
    QCOMPARE(phone->accessibleDescription(), QString("Down arrow lists 1 game waiting on this network"));
    offer.AllGone();
    QVERIFY(offer.entries().empty());
    QTest::keyClick(phone, Qt::Key_Down);
    QVERIFY(!list->isVisible());
    QCOMPARE(dialog.form().phone(), std::string("10.0.0.2:2000"));
    // Only while calling on "Internet".
    Choose(dialog, "cboMode", "Answer");
    QVERIFY(!offer.searching());
}

// No system bus, so no daemon: the search is made at once and finds nothing,
// and the box and the dialog work as ever.
void TestConnectDialog::withoutADaemonTheOfferIsEmpty()
{
    ConnectMachine m("Alice", true);
    m.settings.WriteSetting("Modem", "PhoneNumber", "");
    ConnectDialog dialog(m.game, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QElapsedTimer searching;
    searching.start();
    Choose(dialog, "cboCOM", "Internet");
    std::printf("the search for games on this network, with no system bus, started in %.1f ms\n",
                searching.nsecsElapsed() / 1e6);
    NetworkGamesOffer& offer = dialog.networkGames();
    QVERIFY(offer.searching());
    QTest::qWait(100);
    QVERIFY(offer.entries().empty());
    auto* phone = dialog.findChild<QLineEdit*>("txtPhone");
    phone->setFocus();
    QTest::keyClick(phone, Qt::Key_Down);
    QTest::keyClicks(phone, "10.0.0.7:29870");
    QVERIFY(!offer.completer()->popup()->isVisible());
    QCOMPARE(dialog.form().phone(), std::string("10.0.0.7:29870"));
    QVERIFY(phone->accessibleDescription().isEmpty());
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    QVERIFY(m.host.script.messages.empty());
}

QTEST_MAIN(TestConnectDialog)
#include "test_connect_dialog.moc"
