// Guards the Modem Setup dialog: the 79 modem models row by row, the order in
// which the stored strings are loaded, the closing rules and what is stored, the
// device chosen for a port; the real dialog clicked on the offscreen platform;
// and every modem setting, the 79 initialization strings among them, through the
// INI store and back.
#include "modem/qt/modem_setup_dialog.h"
#include "modem/serial_line.h"
#include "settings/qt/qt_settings_store.h"
#include "game/qt/application_font.h"
#include "support/fake_host.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kestro;
using namespace kestro::test;

namespace {

// The modem table as the game's design lists it, row by row: position, model, string.
void AddModemTableRows()
{
    // Each row carries its list position, because names cannot serve as keys: rows 2 and 3 are
    // both "Apple Express Modem" with different strings. The same rows feed modemTable, which
    // fetches all three columns, and initStringsRoundTrip, which leaves the model out.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("initString");
    // The outer parentheses belong to the raw literal, the inner pair to the name, so the model
    // reads "(HAYES COMPATIBLE)". Raw literals also let the backslashes in later strings such as
    // AT&F&D0\N3\Q3 stand as they are. This first row doubles as the default: an empty store and
    // an emptied initialization box both lead back to it.
    QTest::newRow("0") << 0 << QString(R"((HAYES COMPATIBLE))") << QString(R"(AT&F&C1&D2X4)");
    QTest::newRow("1") << 1 << QString(R"(Aceex 1414 v.32bis)") << QString(R"(AT&F&D0\N3\Q3)");
    QTest::newRow("2") << 2 << QString(R"(Apple Express Modem)") << QString(R"(AT&F&D0&Q0)");
    QTest::newRow("3") << 3 << QString(R"(Apple Express Modem)") << QString(R"(AT&F\N3&K3)");
    QTest::newRow("4") << 4 << QString(R"(AT&T DataPort 14.4)") << QString(R"(AT\N7%C1&C1&D0\Q3)");
    QTest::newRow("5") << 5 << QString(R"(Asian Micro Sources Modem,AFM144ATP)") << QString(R"(AT&F1V1E1X4\Q4)");
    QTest::newRow("6") << 6 << QString(R"(Best Data Smart One 14.4)") << QString(R"(AT&Q5%C1&C1&D0&K0)");
    QTest::newRow("7") << 7 << QString(R"(Boca 14.4Kbps v.32bis)") << QString(R"(AT&F&C1\N3)");
    QTest::newRow("8") << 8 << QString(R"(Boca Research V.32bis)") << QString(R"(AT&Q5%C1&C1&D0&K3)");
    QTest::newRow("9") << 9 << QString(R"(Cardinal 14.4)") << QString(R"(AT&F&C1&D0&Q5)");
    QTest::newRow("10") << 10 << QString(R"(Compudyne 1442F)") << QString(R"(AT&F&C1)");
    QTest::newRow("11") << 11 << QString(R"(CPC Turbo Modem+)") << QString(R"(AT\N6%C1&C1&D0\Q3\V1)");
    QTest::newRow("12") << 12 << QString(R"(Data Race Apex V.32/V.32bis)") << QString(R"(AT\N7%C1&C1&D0\Q3)");
    QTest::newRow("13") << 13 << QString(R"(Data Race APL 1496)") << QString(R"(AT\N7%C1&C1&D0\Q3)");
    QTest::newRow("14") << 14 << QString(R"(Digicom Eagle 9600/Scout Plus)") << QString(R"(AT&F&D0)");
    QTest::newRow("15") << 15 << QString(R"(Focus 14.4)") << QString(R"(AT&Q5%C1&C1&D0&K3S36=7)");
    QTest::newRow("16") << 16 << QString(R"(Global Village PowerPort)") << QString(R"(AT\J0\N3%C1&C1&D0\V1\Q3)");
    QTest::newRow("17") << 17 << QString(R"(Global Village PowerPort Gold/Silver)") << QString(R"(AT&F1\Q3)");
    QTest::newRow("18") << 18 << QString(R"(Global Village TelePort Gold)") << QString(R"(AT&F1%C1W1)");
    QTest::newRow("19") << 19 << QString(R"(Global Village TelePort Mercury)") << QString(R"(AT&F1&K3)");
    QTest::newRow("20") << 20 << QString(R"(Global Village TelePort Silver)") << QString(R"(AT\J0\N3%C1&C1&D0\Q3\V1)");
    QTest::newRow("21") << 21 << QString(R"(GVC Fax 144)") << QString(R"(AT\N6%C1X4&C1&D0\G0\J0\Q3\V1)");
    QTest::newRow("22") << 22 << QString(R"(Hayes Accura 144)") << QString(R"(AT&F)");
    QTest::newRow("23") << 23 << QString(R"(Hayes Optima 14400 v.32bis)") << QString(R"(AT&F&D0)");
    QTest::newRow("24") << 24 << QString(R"(Hayes V-Series/Ultra)") << QString(R"(AT&Q5S36=7&C1&D0&K3)");
    QTest::newRow("25") << 25 << QString(R"(Intel 14.4 EX)") << QString(R"(AT&F&D0)");
    QTest::newRow("26") << 26 << QString(R"(Intel 14.4EX)") << QString(R"(AT\N3%C1&C1&D0\Q3)");
    QTest::newRow("27") << 27 << QString(R"(Intel 96EX)") << QString(R"(AT\N3%C1&C1&D0\Q3)");
    QTest::newRow("28") << 28 << QString(R"(Line Link 14.4 E)") << QString(R"(AT&F&C1)");
    QTest::newRow("29") << 29 << QString(R"(Macintosh Express Modem)") << QString(R"(AT&F\N3&D3&Q5)");
    QTest::newRow("30") << 30 << QString(R"(Macronix)") << QString(R"(ATS36=7&Q5%C1&C1&D0&K3)");
    QTest::newRow("31") << 31 << QString(R"(Macronix Maxlite 14.4)") << QString(R"(AT&F&C1&Q9\N3)");
    QTest::newRow("32") << 32 << QString(R"(Magic 14.4 V.32bis)") << QString(R"(AT&F&C1)");
    QTest::newRow("33") << 33 << QString(R"(Megahertz 14400/P2144)") << QString(R"(AT&F&C1&D0)");
    QTest::newRow("34") << 34 << QString(R"(MegaHertz V.32bis)") << QString(R"(ATS36=7&Q5%C1&C1&D0&K3)");
    QTest::newRow("35") << 35 << QString(R"(Microcom Desk Porte/QX/4232 bis)") << QString(R"(AT&F&D0)");
    QTest::newRow("36") << 36 << QString(R"(Microcom QX/V.32c)") << QString(R"(AT&Q5%C3&C1&D0\J0\Q3)");
    QTest::newRow("37") << 37 << QString(R"(Multitech MT 932 Series)") << QString(R"(AT&F&D0&E4)");
    QTest::newRow("38") << 38 << QString(R"(Multitech MT1432 Series)") << QString(R"(AT&F&D0&Q1&E11)");
    QTest::newRow("39") << 39 << QString(R"(Multitech MT1432 ZDX)") << QString(R"(AT&F&D0)");
    QTest::newRow("40") << 40 << QString(R"(MultiTech MultiModem 224E/V.32)") << QString(R"(AT&E1&E15&C1&D0&E4$BA0)");
    QTest::newRow("41") << 41 << QString(R"(PowerUser 14.4E)") << QString(R"(AT&F&C1)");
    QTest::newRow("42") << 42 << QString(R"(Practical Peripherals 14400FXMT)") << QString(R"(AT&F&C1)");
    QTest::newRow("43") << 43 << QString(R"(Practical Peripherals 14400FXSA)") << QString(R"(AT&F&C1S37=9N0)");
    QTest::newRow("44") << 44 << QString(R"(Practical Peripherals 9600SA/14400SA)") << QString(R"(ATS36=7&Q5&C1&D&K3)");
    QTest::newRow("45") << 45 << QString(R"(Prometheus Pro Modem Ultima)") << QString(R"(AT&F&D0)");
    QTest::newRow("46") << 46 << QString(R"(Prometheus Ultima/Home Office)") << QString(R"(AT\N3%C1&C1&D0\J0\V1\Q3)");
    QTest::newRow("47") << 47 << QString(R"(Prometheus V.32/V.32bis)") << QString(R"(AT&C1&D0*E1*F3*S1)");
    QTest::newRow("48") << 48 << QString(R"(PSI Comstation V)") << QString(R"(AT&F&C1&D0&K3&Q5\N3)");
    QTest::newRow("49") << 49 << QString(R"(PSI PowerModem II/IV)") << QString(R"(AT&Q5%C1&C1&D0&K3)");
    QTest::newRow("50") << 50 << QString(R"(Quicktel Xeba 14.4)") << QString(R"(AT&F&C1)");
    QTest::newRow("51") << 51 << QString(R"(Racal ALM 3223)") << QString(R"(AT&F&D0)");
    QTest::newRow("52") << 52 << QString(R"(Racal ALM 3226 V.32bis)") << QString(R"(AT&F&C1)");
    QTest::newRow("53") << 53 << QString(R"(Spectra Pocket Modem 14.4)") << QString(R"(AT&F)");
    QTest::newRow("54") << 54 << QString(R"(SpectraCom V.32bis PocketFax)") << QString(R"(AT&Q3S36=7%C1&C1&D0&K3)");
    QTest::newRow("55") << 55 << QString(R"(Supra 14.4 LC)") << QString(R"(AT&F1)");
    QTest::newRow("56") << 56 << QString(R"(Supra 2400 V.42bis)") << QString(R"(AT&Q5S36=7%C1&C1&D0&K3)");
    QTest::newRow("57") << 57 << QString(R"(SupraFAXModem V.32/V.32bis)") << QString(R"(AT&F1&Q5S36=7%C1&C1&D0&K3)");
    QTest::newRow("58") << 58 << QString(R"(SupraFAXModem v.32bis)") << QString(R"(AT&F1)");
    QTest::newRow("59") << 59 << QString(R"(Telebit QBlazer)") << QString(R"(AT&FS58=2S180=1S190=0)");
    QTest::newRow("60") << 60 << QString(R"(Telebit QBlazer/T1600/T3000)") << QString(R"(ATS180=2S190=1S51=252S58=2S68=2)");
    QTest::newRow("61") << 61 << QString(R"(Telebit WorldBlazer)") << QString(R"(AT&F9X2)");
    QTest::newRow("62") << 62 << QString(R"(UDS FasTalk Fax32bx/V.3225)") << QString(R"(AT\N3%C1&C1&D0\G0\J0\V1\Q3)");
    QTest::newRow("63") << 63 << QString(R"(UDS Fastalk V.32 bx)") << QString(R"(AT&F&C1\N3\Q3)");
    QTest::newRow("64") << 64 << QString(R"(UDS Motorola V.3225L/V.3229L)") << QString(R"(AT&F&C1\Q3)");
    QTest::newRow("65") << 65 << QString(R"(USRobotics)") << QString(R"(AT&M4&K1B0&A3&B1&D0&H1&I0&N0&R2)");
    QTest::newRow("66") << 66 << QString(R"(USRobotics Courier HST Dual)") << QString(R"(AT&F&C1&D0)");
    QTest::newRow("67") << 67 << QString(R"(USRobotics Courier V.32 bis/as)") << QString(R"(AT&F&D0&H1&K2)");
    QTest::newRow("68") << 68 << QString(R"(USRobotics Mac & Fax)") << QString(R"(AT&F&D0&H1&R2)");
    QTest::newRow("69") << 69 << QString(R"(USRobotics Sportster 14.4)") << QString(R"(AT&F&H1&C1&D0)");
    QTest::newRow("70") << 70 << QString(R"(USRobotics Sportster 9600)") << QString(R"(AT&F&H1)");
    QTest::newRow("71") << 71 << QString(R"(Viva 14.4)") << QString(R"(AT&F&C1&D0)");
    QTest::newRow("72") << 72 << QString(R"(Wang 14.4)") << QString(R"(AT&F&C1&D0)");
    QTest::newRow("73") << 73 << QString(R"(Zoltrix 14.4)") << QString(R"(AT&F&C1&D0)");
    QTest::newRow("74") << 74 << QString(R"(Zoom 14.4 V.32/V.32 bis)") << QString(R"(AT&F&C1)");
    QTest::newRow("75") << 75 << QString(R"(Zoom 2400 v.42bis)") << QString(R"(AT&Q5%C1W1&C1&D0S36=7&K3)");
    QTest::newRow("76") << 76 << QString(R"(Zoom V.32/V.32bis)") << QString(R"(AT&Q5S36=7%C1&C1&D0&K3)");
    QTest::newRow("77") << 77 << QString(R"(Zyxel U-1496)") << QString(R"(AT&F&D0)");
    // Position 78 is the last valid one. The tests use 79 and -1 as the nearest positions outside
    // the list, so a longer table means changing those numbers and the count of 79 as well.
    QTest::newRow("78") << 78 << QString(R"(Zyxel V.32bis)") << QString(R"(AT&C1&D0&H3&K4&N0)");
}

// A form on a game over an in-memory store, after `stored` keys of "Modem".
struct Setup {
    // Declared before the form, which is built on f.game, so that the form is destroyed first and
    // does not outlive its game.
    GameFixture f;
    std::unique_ptr<ModemSetupForm> form;

    explicit Setup(std::initializer_list<std::pair<std::string, std::string>> stored = {},
                   std::vector<SerialDeviceInfo> devices = {}, int port = 0)
    {
        // The keys go into the store before Open, because the form reads them in Load.
        for (const auto& [key, value] : stored) f.settings.WriteSetting("Modem", key, value);
        Open(std::move(devices), port);
    }
    // Puts a new form over the same store, which stands for opening the dialog another time: what
    // an earlier form stored on closing is what the new one loads. Port 0 leaves the port to the
    // stored "COMPort" position; a positive number names the port itself. The device list is
    // passed in, so the results do not depend on the hardware of the machine running the test.
    void Open(std::vector<SerialDeviceInfo> devices = {}, int port = 0)
    {
        form = std::make_unique<ModemSetupForm>(f.game, port);
        form->SetAvailableDevices(std::move(devices));
        form->Load();
    }
    // The fallback "(absent)" tells a key that was not written from one stored as an empty string.
    // The device tests depend on that difference, since choosing the standard device stores "".
    std::string stored(const std::string& key) { return f.settings.ReadSetting("Modem", key, "(absent)"); }
};

// Holds the handler that was in place before QuietPopupWarnings, which passes on to it every
// message it does not drop. initTestCase sets it.
QtMessageHandler testLogHandler = nullptr;

// The offscreen platform cannot raise a drop-down, and says so each time.
void QuietPopupWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Only messages with this beginning are dropped. The rest keep their type and context, so
    // other warnings still reach the test log and a qFatal still ends the run.
    if (text.startsWith("This plugin does not support")) return;
    testLogHandler(type, context, text);
}

// The real dialog over a game, shown as the connection dialog shows it.
struct Dialog {
    GameFixture f;
    // A QPointer turns null if the dialog is deleted elsewhere, and deleting null in the
    // destructor does nothing. The tests still ask the dialog for isVisible() and result() after
    // it has closed, so closing must not delete it at once.
    QPointer<ModemSetupDialog> dialog;
    explicit Dialog(std::initializer_list<std::pair<std::string, std::string>> stored = {})
    {
        for (const auto& [key, value] : stored) f.settings.WriteSetting("Modem", key, value);
        dialog = new ModemSetupDialog(f.game, nullptr);
        dialog->show();
    }
    // The destructor body runs before the members are destroyed, so the dialog goes while the game
    // fixture still exists.
    ~Dialog() { delete dialog; }
    // Looks a control up by its object name among the dialog's children at any depth. A wrong name
    // or type ends the whole run through qFatal, so callers can use the result without a null
    // check.
    template <class T> T* find(const char* name)
    {
        T* widget = dialog->findChild<T*>(name);
        if (!widget) qFatal("no control %s", name);
        return widget;
    }
    // Picks entry `index` of a drop-down with the keyboard, as a user would.
    void choose(const char* list, int index)
    {
        QComboBox* box = find<QComboBox>(list);
        box->showPopup();
        QAbstractItemView* view = box->view();
        // Home comes first because the highlight starts on the present choice. From row 0, `index`
        // presses of Down land on the wanted row: with entry 3 already chosen, two presses alone
        // would reach 5 instead of 2. Return then takes the highlighted row and closes the list.
        QTest::keyClick(view, Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
    }
    // Replaces the text of a box by typing.
    void type(const char* box, const QString& text)
    {
        QLineEdit* edit = find<QLineEdit>(box);
        edit->setFocus();
        edit->selectAll();
        // Delete removes the selection before any typing, so an empty `text`, which sends no keys,
        // still leaves the box empty. dialogClicks clears both boxes this way. Key events also
        // make the line edit report a user's edit through textEdited, which setText would not.
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    std::string stored(const std::string& key) { return f.settings.ReadSetting("Modem", key, "(absent)"); }
};

} // namespace

// QtTest runs the private slots in the order of declaration, with initTestCase before the others.
// A slot whose name ends in _data fills the rows for the slot of the same name without that
// ending, which then runs once for each row.
class TestModemSetup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Set before any dialog is built, because dialogLayout measures label texts and model
        // names with the fonts in use. Another font could change whether they fit.
        SetApplicationFont();
        testLogHandler = qInstallMessageHandler(QuietPopupWarnings);
    }

    void modemTable_data() { AddModemTableRows(); }
    void modemTable();
    void firstUse();
    void loading_data();
    void loading();
    void closing_data();
    void closing();
    void reopeningShowsTheEditedString();
    void devices();
    void deviceStoredForThePort();

    void dialogLayout();
    void dialogClicks();
    void closeBoxAndEscapeStore();
    void runsModally();

    void modemKeysRoundTrip();
    void initStringsRoundTrip_data() { AddModemTableRows(); }
    void initStringsRoundTrip();
};

// Runs once per row and follows one model the whole way: the constant table, the name in the
// form's list, the string filled in by choosing it, and the values stored by OK.
void TestModemSetup::modemTable()
{
    QFETCH(int, position);
    QFETCH(QString, model);
    QFETCH(QString, initString);
    // Checked before the table is indexed. A failed QCOMPARE leaves the function, so a shorter
    // table is not read past its end, and a longer one fails although the rows below cover just
    // positions 0 to 78.
    QCOMPARE(int(kModemTable.size()), 79);
    QCOMPARE(QString(kModemTable[position].name), model);
    QCOMPARE(QString(kModemTable[position].initString), initString);

    // The list shows the name at that position; choosing it fills in its string.
    Setup s;
    QCOMPARE(int(s.form->modemNames().size()), 79);
    QCOMPARE(QString::fromStdString(s.form->modemNames()[position]), model);
    // The new form stands on model 0 with that model's string, so for the other rows a match shows
    // that the choice replaced the string.
    s.form->SelectModem(position);
    QCOMPARE(s.form->selectedModem(), position);
    QCOMPARE(QString::fromStdString(s.form->initString()), initString);
    s.form->ClickOk();
    // What is stored is the list position as decimal text, not the name: "69" for the USRobotics
    // Sportster 14.4. Inserting or reordering models would therefore change what an existing store
    // selects.
    QCOMPARE(s.stored("ModemName"), std::to_string(position));
    QCOMPARE(QString::fromStdString(s.stored("InitString")), initString);
}

// With nothing stored, loading falls back to the first model, its string and ATZ without reporting
// an error. Those defaults reach the store when the form closes, even if the user changed nothing.
void TestModemSetup::firstUse()
{
    Setup s;
    QCOMPARE(s.form->selectedModem(), 0);
    QCOMPARE(s.form->modemNames()[0], std::string("(HAYES COMPATIBLE)"));
    QCOMPARE(s.form->initString(), std::string("AT&F&C1&D2X4"));
    QCOMPARE(s.form->clearString(), std::string("ATZ"));
    QVERIFY(!s.form->Loading());
    QVERIFY(s.f.host.texts().empty());
    QCOMPARE(s.f.settings.KeyCount(), std::size_t(1));  // only the fixture's playing order: loading writes nothing
    s.form->ClickOk();
    QVERIFY(s.form->closed());
    QCOMPARE(s.stored("ModemName"), std::string("0"));
    QCOMPARE(s.stored("InitString"), std::string("AT&F&C1&D2X4"));
    QCOMPARE(s.stored("ClearString"), std::string("ATZ"));
    QCOMPARE(s.stored("COMPort1Device"), std::string("(absent)"));  // the device was not changed
}

void TestModemSetup::loading_data()
{
    // One list column holds as many stored keys as a row needs. A key left out of the list is
    // absent from the store, which is a different case from "InitString=", where the key exists
    // with an empty value.
    QTest::addColumn<QStringList>("stored");  // "Key=value" under "Modem"
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("initString");
    QTest::addColumn<QString>("clearString");
    QTest::addColumn<QString>("error");       // the error reported, if any
    // The fallback for a missing InitString is the first model's string, not that of the stored
    // model. Position 69 is shown, but the box holds AT&F&C1&D2X4 instead of that model's own
    // AT&F&H1&C1&D0.
    QTest::newRow("a model, its string never stored: the default string wins")
        << QStringList{"ModemName=69"} << 69 << "AT&F&C1&D2X4" << "ATZ" << "";
    QTest::newRow("a model and an edited string")
        << QStringList{"ModemName=69", "InitString=AT&F&H1&C1&D0S0=2", "ClearString=ATZ0"} << 69
        << "AT&F&H1&C1&D0S0=2" << "ATZ0" << "";
    QTest::newRow("strings with blanks, backslashes and signs, as typed")
        << QStringList{"ModemName=78", R"(InitString= AT\N3%C1 &C1 )", R"(ClearString=AT&F\Q3 )"} << 78
        << R"( AT\N3%C1 &C1 )" << R"(AT&F\Q3 )" << "";
    // Loading accepts empty strings as they are. The replacement by the first model and ATZ
    // belongs to closing, as the rows of closing_data show.
    QTest::newRow("strings stored empty stay empty")
        << QStringList{"InitString=", "ClearString="} << 0 << "" << "" << "";
    QTest::newRow("the last model") << QStringList{"ModemName=78"} << 78 << "AT&F&C1&D2X4" << "ATZ" << "";
    // 79 is one past the last position, so the error is reported and the selection is 0. The
    // stored string ATX is still loaded, which shows that a bad position does not cut the rest of
    // the loading short.
    QTest::newRow("a position past the list") << QStringList{"ModemName=79", "InitString=ATX"} << 0 << "ATX"
                                              << "ATZ" << "Error: 9.  Subscript out of range";
    QTest::newRow("a negative position") << QStringList{"ModemName=-1"} << 0 << "AT&F&C1&D2X4" << "ATZ"
                                         << "Error: 9.  Subscript out of range";
    QTest::newRow("a position that is no number") << QStringList{"ModemName=Zyxel"} << 0 << "AT&F&C1&D2X4" << "ATZ"
                                                  << "Error: 13.  Type mismatch";
    // 70000 lies above 32767, the largest signed 16-bit value, and fails as an overflow when the
    // text is turned into a number. The check against the list would have given error 9, as for
    // 79.
    QTest::newRow("a position past 16 bits") << QStringList{"ModemName=70000"} << 0 << "AT&F&C1&D2X4" << "ATZ"
                                             << "Error: 6.  Overflow";
}

void TestModemSetup::loading()
{
    QFETCH(QStringList, stored);
    QFETCH(int, selected);
    QFETCH(QString, initString);
    QFETCH(QString, clearString);
    QFETCH(QString, error);
    GameFixture f;
    for (const QString& entry : stored) {
        // Splits at the first equals sign, since modem strings may contain more of them.
        // "InitString=AT&F&H1&C1&D0S0=2" has it at index 10: the key is the 10 characters before
        // it, and the value from index 11 on keeps its own "S0=2".
        const int equals = entry.indexOf('=');
        f.settings.WriteSetting("Modem", entry.left(equals).toStdString(), entry.mid(equals + 1).toStdString());
    }
    ModemSetupForm form(f.game);
    form.Load();
    QCOMPARE(form.selectedModem(), selected);
    QCOMPARE(QString::fromStdString(form.initString()), initString);
    QCOMPARE(QString::fromStdString(form.clearString()), clearString);
    // Without an expected error the host must have shown nothing. Otherwise the whole list of
    // texts is compared, so a second message would fail the test as much as a wrong one.
    if (error.isEmpty()) QVERIFY(f.host.texts().empty());
    else QCOMPARE(f.host.texts(), std::vector<std::string>{error.toStdString()});
}

void TestModemSetup::closing_data()
{
    // What the user does (a model chosen, the boxes typed), then what is stored.
    QTest::addColumn<int>("chosen");           // -1: no choice
    // A marker is needed because an empty string is itself a case here: "" means the user emptied
    // the box, "(untouched)" that the box was left alone.
    QTest::addColumn<QString>("typedInit");    // "(untouched)": not typed
    QTest::addColumn<QString>("typedClear");
    QTest::addColumn<bool>("byCloseBox");
    QTest::addColumn<QString>("modemName");
    QTest::addColumn<QString>("initString");
    QTest::addColumn<QString>("clearString");
    const QString untouched = "(untouched)";
    QTest::newRow("a model, then its string edited")
        << 69 << "AT&F&H1&C1&D0M0" << untouched << false << "69" << "AT&F&H1&C1&D0M0" << "ATZ";
    QTest::newRow("a model, string kept") << 69 << untouched << untouched << false << "69" << "AT&F&H1&C1&D0" << "ATZ";
    // An emptied initialization box overrides the choice of model. Model 69 was chosen, yet
    // position 0 is stored together with that model's string, so position and string still belong
    // together.
    QTest::newRow("an empty string takes the first model")
        << 69 << "" << untouched << false << "0" << "AT&F&C1&D2X4" << "ATZ";
    QTest::newRow("an empty clear string becomes ATZ") << -1 << untouched << "" << false << "0" << "AT&F&C1&D2X4"
                                                       << "ATZ";
    QTest::newRow("both empty, by the close box") << 40 << "" << "" << true << "0" << "AT&F&C1&D2X4" << "ATZ";
    // The test for empty does not trim: a single blank counts as a string and is stored as typed,
    // and model 5 stays chosen.
    QTest::newRow("a blank is not empty") << 5 << " " << " " << true << "5" << " " << " ";
    // Choosing a model replaces what was typed for initialization, so ATQ0 gives way to AT&F, the
    // string of model 22. The clear string belongs to no model and ATZ1 stays.
    QTest::newRow("typed first, a model chosen after")
        << 22 << "ATQ0" << "ATZ1" << false << "22" << "AT&F" << "ATZ1";
}

void TestModemSetup::closing()
{
    QFETCH(int, chosen);
    QFETCH(QString, typedInit);
    QFETCH(QString, typedClear);
    QFETCH(bool, byCloseBox);
    QFETCH(QString, modemName);
    QFETCH(QString, initString);
    QFETCH(QString, clearString);
    Setup s;
    // The order of the steps comes from the row's name. If that row were renamed so that it no
    // longer began with "typed first", the model would be chosen before the typing and ATQ0 would
    // be stored instead of AT&F.
    const bool chooseLast = QString(QTest::currentDataTag()).startsWith("typed first");
    if (chosen >= 0 && !chooseLast) s.form->SelectModem(chosen);
    if (typedInit != "(untouched)") s.form->SetInitString(typedInit.toStdString());
    if (typedClear != "(untouched)") s.form->SetClearString(typedClear.toStdString());
    if (chooseLast) s.form->SelectModem(chosen);
    // Tried in each row after the user's steps, so a wrong position that moved the selection or
    // refilled the string would spoil the stored values compared below.
    s.form->SelectModem(79);   // outside the list: nothing changes
    s.form->SelectModem(-1);
    // OK and the close box follow the same rules. There is no way of closing here that discards
    // the input.
    if (byCloseBox) s.form->Close();
    else s.form->ClickOk();
    QVERIFY(s.form->closed());
    QCOMPARE(QString::fromStdString(s.stored("ModemName")), modemName);
    QCOMPARE(QString::fromStdString(s.stored("InitString")), initString);
    QCOMPARE(QString::fromStdString(s.stored("ClearString")), clearString);
    // The closing rules show their outcome in the form too.
    QCOMPARE(QString::number(s.form->selectedModem()), modemName);
    QCOMPARE(QString::fromStdString(s.form->initString()), initString);
}

void TestModemSetup::reopeningShowsTheEditedString()
{
    Setup s;
    s.form->SelectModem(69);
    QCOMPARE(s.form->initString(), std::string("AT&F&H1&C1&D0"));
    s.form->SetInitString("AT&F&H1&C1&D0&B1");
    s.form->ClickOk();
    // A second form over the same store. It must show the edited string, although loading also
    // selects model 69, whose own string lacks the final &B1.
    s.Open();
    QCOMPARE(s.form->selectedModem(), 69);
    QCOMPARE(s.form->modemNames()[69], std::string("USRobotics Sportster 14.4"));
    QCOMPARE(s.form->initString(), std::string("AT&F&H1&C1&D0&B1"));
    // Closing again without a change stores the same.
    const int writes = s.f.settings.WriteCount();
    s.form->Close();
    // Closing writes ModemName, InitString and ClearString whether or not they changed, hence
    // three more writes. The device key is not among them, because no device was chosen.
    QCOMPARE(s.f.settings.WriteCount(), writes + 3);
    QCOMPARE(s.stored("InitString"), std::string("AT&F&H1&C1&D0&B1"));
}

void TestModemSetup::devices()
{
    // The six entries leave three in the list. /dev/ttyS0 is already the standard device of port
    // 1, /etc/passwd is no device path, and the second /dev/ttyACM0 is dropped in favour of the
    // first, so its description "listed twice" does not appear. The others are given out of order
    // and must come out sorted by path.
    const std::vector<SerialDeviceInfo> found = {
        {"/dev/ttyUSB0", "USB Serial\tModem"},
        {"/dev/ttyS0", ""},
        {"/dev/ttyACM0", ""},
        {"/etc/passwd", "not a device"},
        {"/dev/ttyACM0", "listed twice"},
        {"/dev/ttyACM1", std::string(200, 'd')},
    };
    Setup s({}, found, 1);
    std::vector<std::string> shown;
    std::vector<std::string> paths;
    for (const DeviceChoice& choice : s.form->devices()) {
        shown.push_back(choice.text);
        paths.push_back(choice.path);
    }
    // Entry 0 is the standard device and has an empty path; its text alone names /dev/ttyS0. The
    // comparison covers the whole list, so an extra entry or a wrong order fails too.
    QCOMPARE(paths, (std::vector<std::string>{"", "/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyUSB0"}));
    QCOMPARE(shown[0], std::string("/dev/ttyS0 (standard)"));
    QCOMPARE(shown[1], std::string("/dev/ttyACM0"));
    QCOMPARE(shown[2], "/dev/ttyACM1 (" + std::string(60, 'd') + ")");  // cut to one short line
    // The tab in the description is shown as a blank, which keeps the entry on one line.
    QCOMPARE(shown[3], std::string("/dev/ttyUSB0 (USB Serial Modem)"));
    QCOMPARE(s.form->selectedDevice(), 0);

    // A USB modem chosen for port 1: the port opens it from now on.
    s.form->SelectDevice(3);
    // The list has entries 0 to 3, so 4 is the first position outside it. The stored path below
    // shows that entry 3 stayed chosen.
    s.form->SelectDevice(4);  // outside the list: nothing changes
    s.form->ClickOk();
    QCOMPARE(s.stored("COMPort1Device"), std::string("/dev/ttyUSB0"));
    // Checks the stored key from the side that opens ports. The "?" stands in for an empty
    // optional, so a missing result fails the comparison instead of throwing.
    QCOMPARE(SerialDeviceForPort(s.f.settings, 1).value_or("?"), std::string("/dev/ttyUSB0"));

    // Unplugged, the choice is still shown and kept.
    s.Open({{"/dev/ttyACM0", ""}}, 1);
    // The standard device, the one device found and the stored but missing one make three entries.
    // The missing one is at position 2 and is selected, so closing does not fall back to the
    // standard device.
    QCOMPARE(s.form->devices().size(), std::size_t(3));
    QCOMPARE(s.form->selectedDevice(), 2);
    QCOMPARE(s.form->devices()[2].text, std::string("/dev/ttyUSB0 (not found)"));
    const int writes = s.f.settings.WriteCount();
    s.form->Close();
    QCOMPARE(s.f.settings.WriteCount(), writes + 3);  // the three strings only
    QCOMPARE(s.stored("COMPort1Device"), std::string("/dev/ttyUSB0"));

    // Back to the standard device.
    s.Open({{"/dev/ttyUSB0", ""}}, 1);
    // Found again, the stored device is listed once, at position 1 right after the standard entry.
    QCOMPARE(s.form->selectedDevice(), 1);
    s.form->SelectDevice(0);
    s.form->Close();
    // Choosing the standard device stores an empty text and leaves the key in place.
    // SerialDeviceForPort reads that empty text as the port's standard device, /dev/ttyS0 for port
    // 1.
    QCOMPARE(s.stored("COMPort1Device"), std::string(""));
    QCOMPARE(SerialDeviceForPort(s.f.settings, 1).value_or("?"), std::string("/dev/ttyS0"));
    QVERIFY(s.f.host.texts().empty());
}

void TestModemSetup::deviceStoredForThePort()
{
    // The port comes from the connection dialog's stored list position, or is given.
    Setup stored({{"COMPort", "2"}}, {{"/dev/ttyUSB0", ""}});
    // The stored list position counts from 0 and ports count from 1, so "2" means port 3. Its
    // standard device counts from 0 again: /dev/ttyS2.
    QCOMPARE(stored.form->port(), 3);
    QCOMPARE(stored.form->devices()[0].text, std::string("/dev/ttyS2 (standard)"));
    stored.form->SelectDevice(1);
    stored.form->ClickOk();
    QCOMPARE(stored.stored("COMPort3Device"), std::string("/dev/ttyUSB0"));
    QCOMPARE(stored.stored("COMPort1Device"), std::string("(absent)"));
    QCOMPARE(stored.stored("COMPort"), std::string("2"));  // the connection dialog's own key is left alone

    Setup given({{"COMPort", "2"}}, {}, 2);
    // A port passed to the form wins over the stored position, which would have given 3.
    QCOMPARE(given.form->port(), 2);
    Setup bad({{"COMPort", "many"}});
    // Text that is no number leaves the form on port 1.
    QCOMPARE(bad.form->port(), 1);

    // A device text that is no device path (a store edited by hand) is reported,
    // shown as the standard device and replaced on closing.
    Setup edited({{"COMPort1Device", "/dev/../etc/shadow"}}, {{"/dev/ttyUSB0", ""}});
    // The path begins with /dev/ but climbs out of it through "..", so the beginning alone does
    // not decide whether a text is a device path.
    QCOMPARE(edited.f.host.texts(), std::vector<std::string>{"Error: 13.  Type mismatch"});
    QCOMPARE(edited.form->selectedDevice(), 0);
    edited.form->Close();
    // The user picked nothing here, yet the key is written. This differs from an ordinary close
    // without a device choice, which leaves the device key alone as firstUse checks.
    QCOMPARE(edited.stored("COMPort1Device"), std::string(""));
}

void TestModemSetup::dialogLayout()
{
    // The stored AT&F&H1 is shorter than the string of model 69, AT&F&H1&C1&D0, so the text in the
    // box shows which of the two won.
    Dialog d({{"ModemName", "69"}, {"InitString", "AT&F&H1"}, {"ClearString", "ATZ0"}});
    ModemSetupDialog& w = *d.dialog;
    QCOMPARE(w.objectName(), QString("frmModemSetup"));
    QCOMPARE(w.windowTitle(), QString("Modem Setup"));
    QVERIFY(w.isModal());
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QCOMPARE(w.width(), 290);  // 4350 twips
    QVERIFY(!w.windowIcon().isNull());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // One pixel of tolerance covers the rounding when an odd difference between screen and dialog
    // is halved.
    QVERIFY(qAbs(w.x() - (screen.width() - w.width()) / 2) <= 1);
    QVERIFY(qAbs(w.y() - (screen.height() - w.height()) / 2) <= 1);

    // The controls where the layout puts them (twips / 15).
    const struct {
        const char* name;
        QRect place;
        const char* text;
    } controls[] = {
        {"lblInitString", {34, 16, 117, 15}, "&Initialization String:"},
        {"txtInitString", {32, 32, 223, 19}, nullptr},
        {"lblModems", {34, 64, 83, 15}, "&Modems:"},
        {"cboModems", {32, 80, 223, 21}, nullptr},
        {"lblClearString", {34, 116, 117, 15}, "&Clear Modem String"},
        {"txtClearString", {32, 132, 223, 19}, nullptr},
        {"cmdOK", {104, 174, 73, 21}, "OK"},
    };
    // Geometry is compared for every entry, the text for labels alone, so the null texts of the
    // boxes are not read.
    for (const auto& control : controls) {
        auto* widget = d.find<QWidget>(control.name);
        QCOMPARE(widget->geometry(), control.place);
        if (auto* label = qobject_cast<QLabel*>(widget)) QCOMPARE(label->text(), QString(control.text));
    }
    // The ampersand in a label's text makes a shortcut key, and the buddy is the control that
    // receives the focus from it. Without the link the shortcut would lead nowhere.
    QCOMPARE(d.find<QLabel>("lblInitString")->buddy(), d.find<QWidget>("txtInitString"));
    QCOMPARE(d.find<QLabel>("lblModems")->buddy(), d.find<QWidget>("cboModems"));
    QCOMPARE(d.find<QLabel>("lblClearString")->buddy(), d.find<QWidget>("txtClearString"));
    QVERIFY(d.find<QPushButton>("cmdOK")->isDefault());
    QVERIFY(!d.find<QComboBox>("cboModems")->isEditable());
    // The device list sits below all of them.
    auto* device = d.find<QComboBox>("cboDevice");
    QVERIFY(device->geometry().top() > d.find<QWidget>("cmdOK")->geometry().bottom());
    QCOMPARE(d.find<QLabel>("lblDevice")->text(), QString("&Device for COM Port 1:"));
    QCOMPARE(d.find<QLabel>("lblDevice")->buddy(), device);
    // This fixture passes no device list, so how many entries follow is left open. Only the first
    // one, the standard device of port 1, is fixed.
    QVERIFY(device->count() >= 1);
    QCOMPARE(device->itemText(0), QString("/dev/ttyS0 (standard)"));

    // Loaded: the stored model, and the stored strings over the model's.
    QCOMPARE(d.find<QComboBox>("cboModems")->count(), 79);
    QCOMPARE(d.find<QComboBox>("cboModems")->currentText(), QString("USRobotics Sportster 14.4"));
    QCOMPARE(d.find<QLineEdit>("txtInitString")->text(), QString("AT&F&H1"));
    QCOMPARE(d.find<QLineEdit>("txtClearString")->text(), QString("ATZ0"));

    // The open list of models shows every name whole.
    QComboBox* models = d.find<QComboBox>("cboModems");
    // The scroll bar takes its width out of the list, so a name has to fit into what remains of
    // the view's minimum width.
    for (int i = 0; i < models->count(); ++i)
        QVERIFY2(models->view()->fontMetrics().horizontalAdvance(models->itemText(i)) <
                     models->view()->minimumWidth() - models->view()->verticalScrollBar()->sizeHint().width(),
                 qPrintable(models->itemText(i)));

    // Every control inside the dialog, every label's text within its width.
    for (QWidget* widget : w.findChildren<QWidget*>()) {
        const QString name = widget->objectName();
        // Unnamed children and those Qt names "qt_..." are inner parts of other controls. Their
        // geometry is relative to their own parent, so comparing it with the dialog's rectangle
        // would mean nothing.
        if (name.isEmpty() || name.startsWith("qt_") || !widget->isVisibleTo(&w)) continue;
        QVERIFY2(w.rect().contains(widget->geometry()), qPrintable(name));
        // The ampersand is not drawn and must not count towards the width. It is removed from a
        // copy of the text, so the label itself keeps its shortcut.
        if (auto* label = qobject_cast<QLabel*>(widget))
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text().remove('&')) <= label->width(),
                     qPrintable(name));
    }
}

void TestModemSetup::dialogClicks()
{
    Dialog d;
    // The model is chosen before the typing, since choosing it afterwards would replace the typed
    // string.
    d.choose("cboModems", 69);
    QCOMPARE(d.find<QLineEdit>("txtInitString")->text(), QString("AT&F&H1&C1&D0"));
    d.type("txtInitString", "AT&F&H1&C1&D0X3");
    d.type("txtClearString", "ATZ9");
    // The form already follows the typing while the dialog is open; the store has to wait for the
    // closing, as the next check shows.
    QCOMPARE(d.dialog->form().initString(), std::string("AT&F&H1&C1&D0X3"));
    QCOMPARE(d.stored("InitString"), std::string("(absent)"));  // nothing stored before closing
    QTest::mouseClick(d.find<QPushButton>("cmdOK"), Qt::LeftButton);
    QVERIFY(!d.dialog->isVisible());
    QCOMPARE(d.dialog->result(), int(QDialog::Accepted));
    QCOMPARE(d.stored("ModemName"), std::string("69"));
    QCOMPARE(d.stored("InitString"), std::string("AT&F&H1&C1&D0X3"));
    QCOMPARE(d.stored("ClearString"), std::string("ATZ9"));

    // Emptied boxes: the first model and ATZ come back.
    Dialog again({{"ModemName", "69"}});
    again.type("txtInitString", "");
    again.type("txtClearString", "");
    // Enter in a line edit presses the dialog's default button, so this works because cmdOK is the
    // default, which dialogLayout checks.
    QTest::keyClick(again.find<QLineEdit>("txtClearString"), Qt::Key_Return);  // Enter presses OK
    QVERIFY(!again.dialog->isVisible());
    QCOMPARE(again.stored("ModemName"), std::string("0"));
    QCOMPARE(again.stored("InitString"), std::string("AT&F&C1&D2X4"));
    QCOMPARE(again.stored("ClearString"), std::string("ATZ"));
}

void TestModemSetup::closeBoxAndEscapeStore()
{
    // Each pass has its own dialog and store, so the values found after Escape cannot be left over
    // from the close box.
    for (const bool escape : {false, true}) {
        Dialog d;
        // Entry 3 shares its name with entry 2. The stored 3 and the string AT&F\N3&K3 show that
        // the choice goes by position; a search by name could have ended at entry 2.
        d.choose("cboModems", 3);
        // QDialog turns Escape into reject(), while close() arrives as a close event. Either way
        // the choice has to be stored, so neither works as a cancel.
        if (escape) QTest::keyClick(d.dialog, Qt::Key_Escape);
        else d.dialog->close();
        QVERIFY(!d.dialog->isVisible());
        QCOMPARE(d.stored("ModemName"), std::string("3"));
        QCOMPARE(d.stored("InitString"), std::string(R"(AT&F\N3&K3)"));
        QCOMPARE(d.stored("ClearString"), std::string("ATZ"));
    }
}

void TestModemSetup::runsModally()
{
    // As the connection dialog runs it: exec() returns once OK closes it.
    GameFixture f;
    ModemSetupDialog dialog(f.game, nullptr);
    bool modalWhileOpen = false;
    // The timer is started before exec() because exec() blocks. Its zero delay lets it fire as
    // soon as the dialog's event loop runs, and the click on OK at its end is what lets exec()
    // return.
    QTimer::singleShot(0, &dialog, [&] {
        modalWhileOpen = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
        auto* clear = dialog.findChild<QLineEdit*>("txtClearString");
        clear->selectAll();
        QTest::keyClicks(clear, "ATZ5");
        QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // Recorded inside the timer's function, as the dialog is no longer the active modal widget
    // once exec() has returned.
    QVERIFY(modalWhileOpen);
    QCOMPARE(f.settings.ReadSetting("Modem", "ClearString", "(absent)"), std::string("ATZ5"));
    QCOMPARE(f.settings.ReadSetting("Modem", "InitString", "(absent)"), std::string("AT&F&C1&D2X4"));
}

void TestModemSetup::modemKeysRoundTrip()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath("Kestro.ini");
    // Every key of "Modem", with values that a plain INI writer gets wrong.
    const std::vector<std::pair<std::string, std::string>> values = {
        {"Name", "Zoë \"Z\" O'Hara"},
        {"ComputerPlayers", "6"},
        {"PlayerOrder", "2"},
        {"ConnectMode", "1"},
        {"PhoneNumber", "*70,9,,555-0123;#"},
        {"CallWaiting", "1"},
        {"COMPort", "3"},
        {"BaudRate", "0"},
        {"DialType", "1"},
        {"ModemName", "78"},
        {"InitString", R"(AT&Q5%C1W1&C1&D0S36=7&K3\N3\Q3 ;=#@x)"},
        {"ClearString", " ATZ "},
        {"LeftMessageForm", "1234.5"},
        {"TopMessageForm", "0"},
        {"COMPort1Device", "/dev/serial/by-id/usb-Maker_Modem_12:34-if00"},
        {"COMPort2Device", ""},
        {"COMPort3Device", "/dev/ttyACM0"},
        {"COMPort4Device", "/dev/ttyUSB0"},
    };
    {
        // The inner block ends this store's life before the file is opened again. The values are
        // read back once through the store that wrote them and once through a new one, so a
        // failure shows whether the writing or the reopening lost them.
        QtSettingsStore store(file);
        for (const auto& [key, value] : values) store.WriteSetting("Modem", key, value);
        for (const auto& [key, value] : values) QCOMPARE(store.ReadSetting("Modem", key, "(absent)"), value);
    }
    QtSettingsStore reopened(file);
    for (const auto& [key, value] : values)
        QCOMPARE(QString::fromStdString(reopened.ReadSetting("Modem", key, "(absent)")), QString::fromStdString(value));
    // A key that was not written must give the caller's default, while COMPort2Device, stored
    // empty, must come back empty and not as "(absent)".
    QCOMPARE(reopened.ReadSetting("Modem", "COMPort5Device", "(absent)"), std::string("(absent)"));
}

void TestModemSetup::initStringsRoundTrip()
{
    QFETCH(int, position);
    QFETCH(QString, initString);
    QTemporaryDir folder;
    const QString file = folder.filePath("Kestro.ini");
    {
        // Chosen in the dialog's form over the INI store, stored on closing...
        QtSettingsStore store(file);
        // Host, store and random source are declared before the game that is built on them, so
        // they are destroyed after it. All of them, the store included, are gone before the file
        // is opened again below.
        FakeHost host;
        ScriptedRandom random;
        KestroGame game(host, store, random);
        ModemSetupForm form(game);
        form.Load();
        form.SelectModem(position);
        form.ClickOk();
    }
    // ...and read back byte for byte by a later run.
    QtSettingsStore store(file);
    // Compares the bytes themselves, so an added quote, a doubled backslash or a changed ampersand
    // would show.
    QCOMPARE(QByteArray::fromStdString(store.ReadSetting("Modem", "InitString", "(absent)")), initString.toLatin1());
    QCOMPARE(store.ReadSetting("Modem", "ModemName", "(absent)"), std::to_string(position));
    FakeHost host;
    ScriptedRandom random;
    KestroGame game(host, store, random);
    // The store returning the right text is half of the trip. A new form must also load it, with
    // the position selected and the string in place.
    ModemSetupForm form(game);
    form.Load();
    QCOMPARE(form.selectedModem(), position);
    QCOMPARE(QString::fromStdString(form.initString()), initString);
}

// QTEST_MAIN supplies main() and the application object. The .moc include holds the meta-object
// code that Q_OBJECT requires; for a class declared in a .cpp file it has to be included there, or
// the test would not link.
QTEST_MAIN(TestModemSetup)
#include "test_modem_setup.moc"
