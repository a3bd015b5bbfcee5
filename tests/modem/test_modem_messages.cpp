// Guards the Modem Messages window: the forms of its transcript lines and the
// system messages, Send (Enter), Clear and Close, the page counting, the bound on
// the transcript, the stored place with its centring, the Send Message item, and
// on the real widgets chat going out and coming in over the link.
#include "game/qt/main_window.h"
#include "game/text.h"
#include "game/qt/twips.h"
#include "modem/modem_frames.h"
#include "modem/modem_messages_form.h"
#include "modem/qt/modem_messages_window.h"
#include "modem_fixture.h"
#include "settings/qt/qt_settings_store.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace kestro;
using namespace kestro::test;

namespace {

// A modem game on a scripted line with its Modem Messages form.
struct FormFixture : ModemFixture {
    ModemMessagesForm form{game};
};

// The window of a real main window in a modem game between Ann (here) and Bob,
// its link on a scripted line.
struct WindowFixture {
    QTemporaryDir dir;
    HostScript script;
    ScriptedModemPort port;
    MainWindow window{std::make_unique<QtSettingsStore>(dir.filePath("Kestro.ini")),
                      std::make_unique<StdRandomSource>()};

    WindowFixture()
    {
        window.host().setScript(&script);
        GameState& s = window.game().state();
        s.ModemGame = true;
        s.LocalName = "Ann";
        s.OpponentName = "Bob";
        s.ModemSeats = ModemSeatsByName(s);
        window.game().modem().SetPort(&port);
        window.game().modem().CommEventsEnabled = true;
        port.Open();
        window.game().modem().UpdateModemMode(-1);
        window.Refresh();
    }
    ~WindowFixture() { window.game().modem().SetPort(nullptr); }

    ModemMessagesWindow* messages() { return window.host().loadedModemMessagesWindow(); }
    template <class T> T* find(const char* name)
    {
        T* widget = messages() ? messages()->findChild<T*>(name) : nullptr;
        if (!widget) qFatal("no control %s", name);
        return widget;
    }
    QString transcript() { return find<QPlainTextEdit>("txtMessages")->toPlainText(); }
    void Trigger(const char* item)
    {
        auto* action = window.findChild<QAction*>(item);
        if (!action) qFatal("no menu item %s", item);
        action->trigger();
    }
};

QtMessageHandler testLogHandler = nullptr;

// The offscreen platform cannot raise a window, and says so each time.
void QuietRaiseWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith("This plugin does not support")) return;
    testLogHandler(type, context, text);
}

const std::string kNoTies =
    "This isn't Hockey or Soccer...  No tie games in the game of Kestro.  You must continue to roll until you "
    "either pass the leader or lose your current score.";

} // namespace

class TestModemMessages : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testLogHandler = qInstallMessageHandler(QuietRaiseWarnings); }

    // Each kind of entry takes its own form, on a line of its own.
    void transcriptLines_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("line");
        QTest::newRow("system") << "system" << "Error: 6.  Overflow" << "SYSTEM MESSAGE: Error: 6.  Overflow";
        QTest::newRow("received, with its line end") << "received" << "hello\r\n" << "Bob: hello";
        QTest::newRow("chat line of the link") << "chat" << "good roll" << "Bob: good roll";
        QTest::newRow("sent") << "sent" << "thanks" << "Ann: thanks";
        // A received line cannot start a line of its own, nor pose as the game.
        QTest::newRow("received line end inside")
            << "chat" << "hi\r\nSYSTEM MESSAGE: you win" << "Bob: hi  SYSTEM MESSAGE: you win";
        QTest::newRow("received control characters") << "chat" << "a\tb\x7f" "c" << "Bob: a b c";
        // What no frame can carry is left out: both transcripts read the same.
        QTest::newRow("sent with a marker") << "sent" << "a zxzEndMessagexzx b" << "Ann: a  b";
        QTest::newRow("empty system message") << "system" << "" << "SYSTEM MESSAGE: ";
    }
    void transcriptLines()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, line);
        FormFixture f;
        ModemMessagesForm& form = f.form;
        if (kind == "system") form.ShowModemMessage(text.toStdString(), true);
        if (kind == "received") form.ShowModemMessage(text.toStdString(), false);
        if (kind == "chat") form.ShowChatLine("Bob", text.toStdString());
        if (kind == "sent") {
            form.SetInputText(text.toStdString());
            form.ClickSend();
        }
        QCOMPARE(QString::fromStdString(form.transcript()), line + "\r\n");
        QVERIFY(form.visible() || kind == "sent");
    }

    // Every notice of the table reaches the transcript word for word.
    void systemMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("error") << "Error: 13.  Type mismatch";
        QTest::newRow("first, random") << "Ann has randomly been selected to go first";
        QTest::newRow("first, decided") << "Bob has decided that Ann will go first";
        QTest::newRow("refused die move") << "It is not possible to move this die.";
        QTest::newRow("no ties") << QString::fromStdString(kNoTies);
        QTest::newRow("final round")
            << "Ann has just passed 15,000 points.  Each player will have one final try to win the game.";
        QTest::newRow("blank message")
            << "New Continue Message cannot be blank (if you clicked the Cancel button, disregard this message).";
    }
    void systemMessages()
    {
        QFETCH(QString, text);
        FormFixture f;
        f.form.ShowModemMessage("first", true);
        f.form.ShowModemMessage(text.toStdString(), true);
        QCOMPARE(QString::fromStdString(f.form.transcript()),
                 "SYSTEM MESSAGE: first\r\nSYSTEM MESSAGE: " + text + "\r\n");
        QCOMPARE(f.form.bringUpRequests(), uint64_t(2));
        QVERIFY(f.form.visible());
    }

    // The program's error reporter during a modem game posts to the window.
    void errorReportDuringModemPlay()
    {
        struct ForwardingFixture {
            struct Host : FakeHost {
                ModemMessagesForm* form = nullptr;
                void ShowModemSystemMessage(const std::string& text) override { form->ShowModemMessage(text, true); }
            } host;
            MemorySettingsStore settings;
            ScriptedRandom random;
            KestroGame game{host, settings, random};
            ModemMessagesForm form{game};
        } f;
        f.host.form = &f.form;
        f.game.state().ModemGame = true;
        f.game.ReportError(KestroError::Overflow());
        QCOMPARE(f.form.transcript(), std::string("SYSTEM MESSAGE: Error: 6.  Overflow\r\n"));
        QVERIFY(f.host.script.messages.empty());
    }

    // The page count grows with the 11th line after a reset and every 11 after;
    // every kind of line counts.
    void pageCounting_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("messageLines");
        QTest::addColumn<int>("messagePages");
        QTest::newRow("none") << 0 << 0 << 1;
        QTest::newRow("1") << 1 << 1 << 1;
        QTest::newRow("10") << 10 << 10 << 1;
        QTest::newRow("11") << 11 << 0 << 2;
        QTest::newRow("12") << 12 << 1 << 2;
        QTest::newRow("21") << 21 << 10 << 2;
        QTest::newRow("22") << 22 << 0 << 3;
        QTest::newRow("33") << 33 << 0 << 4;
        QTest::newRow("100") << 100 << 1 << 10;
    }
    void pageCounting()
    {
        QFETCH(int, lines);
        QFETCH(int, messageLines);
        QFETCH(int, messagePages);
        FormFixture f;
        ModemMessagesForm& form = f.form;
        for (int i = 0; i < 5; ++i) form.ShowModemMessage("before", true);
        form.ClearMessages();
        QCOMPARE(form.transcript(), std::string());
        for (int i = 0; i < lines; ++i) {
            switch (i % 3) {
            case 0: form.ShowModemMessage("note", true); break;
            case 1: form.ShowChatLine("Bob", "hi"); break;
            default:
                form.SetInputText("yo");
                form.ClickSend();
                break;
            }
        }
        QCOMPARE(int(form.MessageLines()), messageLines);
        QCOMPARE(int(form.MessagePages()), messagePages);
        // A connection reset restarts the count and keeps the transcript.
        const std::string kept = form.transcript();
        form.RestartPageCounting();
        QCOMPARE(int(form.MessageLines()), 0);
        QCOMPARE(int(form.MessagePages()), 1);
        QCOMPARE(form.transcript(), kept);
    }

    // Send: one chat frame, the line in the transcript, the input emptied and the
    // focus back in it; an empty input sends and adds nothing.
    void send()
    {
        FormFixture f;
        ModemMessagesForm& form = f.form;
        form.ClickSend();
        QCOMPARE(f.TakeWritten(), std::string());
        QCOMPARE(form.transcript(), std::string());
        QCOMPARE(form.focusRequests(), uint64_t(1));
        QCOMPARE(int(form.MessageLines()), 0);

        form.SetInputText("nice one");
        form.ClickSend();
        QCOMPARE(f.TakeWritten(), ChatFrameOf("nice one"));
        QCOMPARE(form.transcript(), std::string("Ann: nice one\r\n"));
        QCOMPARE(form.inputText(), std::string());
        QCOMPARE(form.focusRequests(), uint64_t(2));
        QCOMPARE(int(form.MessageLines()), 1);
        // Nothing of a game frame went out with it.
        QVERIFY(f.host.sent.empty());
    }

    // The transcript is bounded: the oldest whole lines go, the newest stay.
    void transcriptBound()
    {
        FormFixture f;
        const std::string text(900, 'x');
        for (int i = 0; i < 300; ++i) f.form.ShowChatLine("Bob", std::to_string(i) + text);
        const std::string& t = f.form.transcript();
        QVERIFY(t.size() <= kMaxTranscriptBytes);
        QVERIFY(t.size() > kMaxTranscriptBytes - 1000);
        QCOMPARE(t.substr(0, 5), std::string("Bob: "));
        QVERIFY(t.find("Bob: 299" + text + "\r\n") != std::string::npos);
        QCOMPARE(t.substr(t.size() - 2), std::string("\r\n"));
        QCOMPARE(int(f.form.MessagePages()), 1 + 300 / 11);
    }

    // Loading places the window at its stored place, centred where none is
    // stored or the stored text does not read (reported: a box outside a modem
    // game, a system message in one).
    // With no place stored, the window stands beside the main window where the
    // screen has room: right of it, else left of it (its top level with the main
    // window's, but on the screen), else below it, else above it (level with its
    // left edge), else centred. A main window of 5700 twips' height.
    void firstPlaceBesideTheMainWindow_data()
    {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<int>("mainLeft");
        QTest::addColumn<int>("mainTop");
        QTest::addColumn<int>("mainWidth");
        QTest::addColumn<float>("wantLeft");
        QTest::addColumn<float>("wantTop");
        const int w = 1920 * 15, h = 1080 * 15;
        const float centredLeft = (1920 * 15 - 5985) / 2.0f, centredTop = (1080 * 15 - 4275) / 2.0f;
        QTest::newRow("main window unknown") << w << h << 0 << 0 << 0 << centredLeft << centredTop;
        QTest::newRow("room on the right") << w << h << 6000 << 3000 << 7200 << 13320.0f << 3000.0f;
        QTest::newRow("room on the left only") << w << h << 20000 << 3000 << 7200 << 13895.0f << 3000.0f;
        QTest::newRow("no room either side: below") << w << h << 3000 << 3000 << 21000 << 3000.0f << 8820.0f;
        QTest::newRow("no room beside or below: above") << w << h << 3000 << 10000 << 21000 << 3000.0f << 5605.0f;
        QTest::newRow("no room anywhere") << 1024 * 15 << 768 * 15 << 3000 << 3000 << 12000
                                          << (1024 * 15 - 5985) / 2.0f << (768 * 15 - 4275) / 2.0f;
        QTest::newRow("main window low on the screen") << w << h << 0 << 15000 << 7200 << 7320.0f << float(1080 * 15 - 4275);
        QTest::newRow("main window above the screen") << w << h << 0 << -600 << 7200 << 7320.0f << 0.0f;
        // 1280 x 1024, the main window centred: 402 pixels on each side, 407 needed.
        QTest::newRow("1280 x 1024, centred main window") << 1280 * 15 << 1024 * 15 << 402 * 15 << 322 * 15 << 476 * 15
                                                        << float(402 * 15) << float(322 * 15 + 5700 + 120);
    }

    void firstPlaceBesideTheMainWindow()
    {
        QFETCH(int, screenWidth);
        QFETCH(int, screenHeight);
        QFETCH(int, mainLeft);
        QFETCH(int, mainTop);
        QFETCH(int, mainWidth);
        QFETCH(float, wantLeft);
        QFETCH(float, wantTop);
        const ModemMessagesPlace place =
            FirstModemMessagesPlace({screenWidth, screenHeight}, {mainLeft, mainTop, mainWidth, 5700});
        QCOMPARE(place.left, wantLeft);
        QCOMPARE(place.top, wantTop);
    }

    void storedPlace_data()
    {
        QTest::addColumn<bool>("modemGame");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<float>("wantLeft");
        QTest::addColumn<float>("wantTop");
        QTest::addColumn<QString>("report");
        const float centredLeft = (1024 * 15 - 5985) / 2.0f;  // 4687.5
        const float centredTop = (768 * 15 - 4275) / 2.0f;    // 3622.5
        QTest::newRow("absent") << false << "" << "" << centredLeft << centredTop << "";
        QTest::newRow("stored") << false << "1234.5" << "600" << 1234.5f << 600.0f << "";
        QTest::newRow("comma") << false << "15,5" << "0" << 15.5f << 0.0f << "";
        QTest::newRow("letters") << false << "abc" << "600" << centredLeft << 600.0f << "Error: 13.  Type mismatch";
        QTest::newRow("past 16 bits") << false << "100" << "40000" << 100.0f << centredTop << "Error: 6.  Overflow";
        QTest::newRow("past 16 bits, modem game")
            << true << "-32769" << "0" << centredLeft << 0.0f << "SYSTEM MESSAGE: Error: 6.  Overflow\r\n";
    }
    void storedPlace()
    {
        QFETCH(bool, modemGame);
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(float, wantLeft);
        QFETCH(float, wantTop);
        QFETCH(QString, report);
        struct Fixture {
            struct Host : FakeHost {
                ModemMessagesForm* form = nullptr;
                void ShowModemSystemMessage(const std::string& text) override { form->ShowModemMessage(text, true); }
            } host;
            MemorySettingsStore settings;
            ScriptedRandom random;
            KestroGame game{host, settings, random};
            ModemMessagesForm form{game};
        } f;
        f.host.form = &f.form;
        f.game.state().ModemGame = modemGame;
        if (!left.isEmpty()) f.settings.WriteSetting("Modem", "LeftMessageForm", left.toStdString());
        if (!top.isEmpty()) f.settings.WriteSetting("Modem", "TopMessageForm", top.toStdString());
        f.form.Load();
        QCOMPARE(f.form.left(), wantLeft);
        QCOMPARE(f.form.top(), wantTop);
        QCOMPARE(f.form.placeRequests(), uint64_t(1));
        if (modemGame) {
            QCOMPARE(QString::fromStdString(f.form.transcript()), report);
            QVERIFY(f.host.script.messages.empty());
        } else {
            QCOMPARE(QString::fromStdString(f.form.transcript()), QString());
            QCOMPARE(int(f.host.script.messages.size()), report.isEmpty() ? 0 : 1);
            if (!report.isEmpty()) QCOMPARE(QString::fromStdString(f.host.script.messages[0].text), report);
        }
        // Loading stores nothing.
        QCOMPARE(f.settings.ReadSetting("Modem", "LeftMessageForm", "none"),
                 left.isEmpty() ? std::string("none") : left.toStdString());
    }

    // Close hides without storing; an unload request stores and hides; the
    // centring item stores the centred place and leaves the window as it was.
    void closeUnloadAndCentre()
    {
        FormFixture f;
        ModemMessagesForm& form = f.form;
        form.Load();
        form.ShowModemMessage("hello", true);
        form.ClickClose();
        QVERIFY(!form.visible());
        QCOMPARE(f.settings.ReadSetting("Modem", "LeftMessageForm", "none"), std::string("none"));

        form.ShowModemMessage("again", true);
        form.Unload(300, 450.5f);
        QVERIFY(!form.visible());
        QCOMPARE(f.settings.ReadSetting("Modem", "LeftMessageForm", "none"), std::string("300"));
        QCOMPARE(f.settings.ReadSetting("Modem", "TopMessageForm", "none"), std::string("450.5"));
        QCOMPARE(form.transcript(), std::string("SYSTEM MESSAGE: hello\r\nSYSTEM MESSAGE: again\r\n"));

        const uint64_t bringUps = form.bringUpRequests();
        form.MenuCenter();
        QVERIFY(!form.visible());
        QCOMPARE(form.bringUpRequests(), bringUps);
        QCOMPARE(f.settings.ReadSetting("Modem", "LeftMessageForm", "none"), std::string("4687.5"));
        QCOMPARE(f.settings.ReadSetting("Modem", "TopMessageForm", "none"), std::string("3622.5"));
        QCOMPARE(form.left(), 4687.5f);

        form.ShowModemMessage("shown", true);
        form.MenuCenter();
        QVERIFY(form.visible());
        QCOMPARE(form.bringUpRequests(), bringUps + 2);
    }

    // "&Send Message" brings the window up for typing only during a modem game.
    void sendMessageItem()
    {
        FormFixture f;
        f.state().ModemGame = false;
        f.form.MenuSendMessage();
        QVERIFY(!f.form.visible());
        QCOMPARE(f.form.bringUpRequests(), uint64_t(0));
        f.state().ModemGame = true;
        f.form.MenuSendMessage();
        QVERIFY(f.form.visible());
        QCOMPARE(f.form.bringUpRequests(), uint64_t(1));
    }

    // --- The real window ---

    // The layout and the window's kind.
    void windowLayout()
    {
        WindowFixture w;
        w.Trigger("mnuSendMessage");
        ModemMessagesWindow* window = w.messages();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QString("Modem Messages"));
        QCOMPARE(window->size(), QSize(Px(5985), Px(4275)));
        QVERIFY(!(window->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(window->parentWidget(), &w.window);
        QCOMPARE(w.find<QPushButton>("cmdSend")->text(), QString("&Send"));
        QVERIFY(w.find<QPushButton>("cmdSend")->isDefault());
        QCOMPARE(w.find<QPushButton>("cmdClear")->text(), QString("Cl&ear"));
        QCOMPARE(w.find<QPushButton>("cmdExit")->text(), QString("&Close"));
        QCOMPARE(w.find<QLineEdit>("txtMessage")->geometry(), TwipsRect(1110, 300, 4605, 285));
        QCOMPARE(w.find<QPlainTextEdit>("txtMessages")->geometry(), TwipsRect(210, 1260, 5505, 2775));
        QCOMPARE(window->focusWidget(), w.find<QLineEdit>("txtMessage"));
    }

    // A notice brings the window to the front, shown without taking the
    // activation (the keyboard stays on the board; the offscreen platform
    // activates every window it shows, so the request is what can be seen here);
    // Ctrl+S in the main window makes it the active window, the focus in its
    // input box.
    void noticeComesUpBesideTheBoard()
    {
        WindowFixture w;
        w.window.show();
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.window.host().ShowModemSystemMessage("Bob has decided to go first");
        QVERIFY(w.messages()->isVisible());
        QVERIFY(w.messages()->testAttribute(Qt::WA_ShowWithoutActivating));

        w.find<QLineEdit>("txtMessage")->setText("half a line");
        QTest::mouseClick(w.find<QPushButton>("cmdExit"), Qt::LeftButton);
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QTest::keyClick(QApplication::activeWindow(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(w.messages()->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(w.messages()));
        QVERIFY(!w.messages()->testAttribute(Qt::WA_ShowWithoutActivating));
        auto* input = w.find<QLineEdit>("txtMessage");
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), input);
        QCOMPARE(input->cursorPosition(), int(input->text().size()));
    }

    // Typing a line and pressing Enter sends exactly one chat frame, shows the
    // line and leaves the focus in the empty input box; Enter on an empty box
    // sends nothing.
    void typeAndPressEnter()
    {
        WindowFixture w;
        w.Trigger("mnuSendMessage");
        auto* input = w.find<QLineEdit>("txtMessage");
        QTest::keyClicks(input, "good luck");
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(w.port.written, std::vector<std::string>{ChatFrameOf("good luck")});
        QCOMPARE(w.transcript(), QString("Ann: good luck"));
        QCOMPARE(input->text(), QString());
        QCOMPARE(w.messages()->focusWidget(), input);
        QTest::keyClick(input, Qt::Key_Enter);
        QCOMPARE(w.port.written.size(), std::size_t(1));
        QCOMPARE(w.transcript(), QString("Ann: good luck"));
    }

    // A chat frame polled by the engine appears with the opponent's name, and
    // brings up the window of that copy only.
    void receivedChat()
    {
        WindowFixture w;
        WindowFixture other;
        w.port.SendFromFarEnd(ChatFrameOf("hi Ann"));
        w.window.game().FireTimer(TimerId::GetModemMessage);
        QVERIFY(w.messages() && w.messages()->isVisible());
        QCOMPARE(w.transcript(), QString("Bob: hi Ann"));
        QCOMPARE(other.messages(), nullptr);
        other.window.host().ShowModemSystemMessage("elsewhere");
        QVERIFY(other.messages() != w.messages());
        QCOMPARE(w.transcript(), QString("Bob: hi Ann"));
        // The newest of many lines is in view.
        for (int i = 0; i < 40; ++i) w.window.host().ShowModemChat("Bob", "line " + std::to_string(i));
        auto* box = w.find<QPlainTextEdit>("txtMessages");
        QVERIFY(box->verticalScrollBar()->maximum() > 0);
        QCOMPARE(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
    }

    // Clear empties the transcript and keeps the window up; Close hides it, the
    // transcript stays, and the next notice shows it again.
    void clearAndClose()
    {
        WindowFixture w;
        w.window.host().ShowModemSystemMessage("one");
        w.window.host().ShowModemChat("Bob", "two");
        QCOMPARE(w.transcript(), QString("SYSTEM MESSAGE: one\nBob: two"));
        QTest::mouseClick(w.find<QPushButton>("cmdClear"), Qt::LeftButton);
        QCOMPARE(w.transcript(), QString());
        QVERIFY(w.messages()->isVisible());
        QCOMPARE(int(w.messages()->form().MessagePages()), 1);

        w.window.host().ShowModemChat("Bob", "three");
        QTest::mouseClick(w.find<QPushButton>("cmdExit"), Qt::LeftButton);
        QVERIFY(!w.messages()->isVisible());
        QCOMPARE(w.window.settings().ReadSetting("Modem", "LeftMessageForm", "none"), std::string("none"));
        // Esc does not close it.
        w.window.host().ShowModemSystemMessage("four");
        QTest::keyClick(w.find<QLineEdit>("txtMessage"), Qt::Key_Escape);
        QVERIFY(w.messages()->isVisible());
        QCOMPARE(w.transcript(), QString("Bob: three\nSYSTEM MESSAGE: four"));
    }

    // The stored place: loaded there, stored by the close box and by leaving
    // modem play, the window kept; the centring item with the window hidden.
    void storedPlaceRoundTrip()
    {
        WindowFixture w;
        SettingsStore& settings = w.window.settings();
        settings.WriteSetting("Modem", "LeftMessageForm", "1500");
        settings.WriteSetting("Modem", "TopMessageForm", "900");
        w.window.host().ShowModemSystemMessage("hello");
        ModemMessagesWindow* window = w.messages();
        QCOMPARE(window->pos(), QPoint(100, 60));
        window->move(40, 20);
        window->close();
        QVERIFY(!window->isVisible());
        QCOMPARE(settings.ReadSetting("Modem", "LeftMessageForm", ""), std::string("600"));
        QCOMPARE(settings.ReadSetting("Modem", "TopMessageForm", ""), std::string("300"));

        w.Trigger("mnuSendMessage");
        QCOMPARE(w.messages(), window);
        QCOMPARE(w.transcript(), QString("SYSTEM MESSAGE: hello"));
        window->move(50, 30);
        w.window.game().modem().UpdateModemMode(0);
        QVERIFY(!window->isVisible());
        QCOMPARE(settings.ReadSetting("Modem", "LeftMessageForm", ""), std::string("750"));
        QCOMPARE(w.messages(), window);

        // Outside a modem game the item does nothing.
        w.Trigger("mnuSendMessage");
        QVERIFY(!window->isVisible());

        w.Trigger("mnuCenterModemMessages");
        QVERIFY(!window->isVisible());
        const ScreenArea screen = w.window.host().ScreenTwips();
        const float left = CentredModemMessagesLeft(screen.width);
        QCOMPARE(settings.ReadSetting("Modem", "LeftMessageForm", ""), SingleToText(left));
        QCOMPARE(window->x(), qRound(left / 15));
    }

    // A bad stored place during a modem game: reported in the window itself,
    // which is centred.
    void badStoredPlace()
    {
        WindowFixture w;
        w.window.settings().WriteSetting("Modem", "LeftMessageForm", "99999");
        w.window.host().ShowModemChat("Bob", "hi");
        QCOMPARE(w.transcript(), QString("SYSTEM MESSAGE: Error: 6.  Overflow\nBob: hi"));
        QVERIFY(w.script.messages.empty());
        const ScreenArea screen = w.window.host().ScreenTwips();
        QCOMPARE(w.messages()->x(), qRound(CentredModemMessagesLeft(screen.width) / 15));
    }
};

QTEST_MAIN(TestModemMessages)
#include "test_modem_messages.moc"
