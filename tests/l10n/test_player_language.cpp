// Kestro in the player's language, on the real windows: started in German
// (LANGUAGE=de, the build tree's catalogues) the menus, dialogs, banner, help,
// spoken sentences and Qt's own buttons are German; an unedited message list
// follows the language while an edited one stays as written; and what goes
// into the settings file, the saved game and the modem line is the same bytes
// under German as under "C".
#include "dialogs/messages_form.h"
#include "dialogs/qt/help_window.h"
#include "dialogs/qt/players_dialog.h"
#include "game/announcer.h"
#include "game/qt/main_window.h"
#include "game/qt/player_language.h"
#include "game/saved_game.h"
#include "game/text.h"
#include "modem/two_boards.h"
#include "settings/qt/qt_settings_store.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <clocale>

using namespace kestro;
using namespace kestro::test;

namespace {

// A German locale of the test's own (localedef into a temporary folder, read
// through LOCPATH), so that the C library's numbers use a decimal comma; where
// it cannot be made, C.UTF-8 with LANGUAGE=de still gives the German texts.
QTemporaryDir localeFolder;
bool germanLocale = false;

void UseLanguage(const char* language)
{
    if (*language) {
        qputenv("LANGUAGE", language);
    } else {
        qunsetenv("LANGUAGE");
    }
    qputenv("LC_ALL", *language ? (germanLocale ? "de_DE.UTF-8" : "C.UTF-8") : "C");
    StartPlayerLanguage(QStringLiteral(KESTRO_BUILD_LOCALE_DIR));
}

struct Window {
    QTemporaryDir dir;
    QString ini = dir.filePath("Kestro.ini");
    HostScript script;
    std::unique_ptr<MainWindow> window;
    std::function<void(PlayersDialog&)> onDialog = [](PlayersDialog& d) { d.okButton()->click(); };

    explicit Window(const std::function<void(QtSettingsStore&)>& stored = {})
    {
        auto settings = std::make_unique<QtSettingsStore>(ini);
        settings->WriteSetting("Settings", "PlayingOrder", "0");
        if (stored) stored(*settings);
        window = std::make_unique<MainWindow>(std::move(settings), std::make_unique<StdRandomSource>());
        window->host().setSplashEnabled(false);
        window->host().setScript(&script);
        window->host().setPlayersDialogDriver([this](PlayersDialog& d) { onDialog(d); });
    }
    template <class T> T* find(const char* name) { return window->findChild<T*>(name); }
};

// What a scripted modem game between two copies sends down the line, and the
// save each copy keeps, with the shown texts a save carries left out.
struct Played {
    std::vector<std::string> callerSent;
    std::vector<std::string> answererSent;
    std::string callerSave;
    std::string answererSave;
};

std::string WithoutShownTexts(const std::string& save)
{
    std::string kept;
    std::size_t at = 0;
    while (at < save.size()) {
        const std::size_t end = save.find('\n', at);
        const std::string line = save.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        at = end == std::string::npos ? save.size() : end + 1;
        if (line.rfind("Banner.Text=", 0) == 0 || line.rfind("ScoreBox.TotalScore1=", 0) == 0 ||
            line.rfind("ConnectedText=", 0) == 0 || line.rfind("Checksum=", 0) == 0)
            continue;
        kept += line;
    }
    return kept;
}

Played PlayScriptedModemGame()
{
    TwoBoards b({{"Ann"}, {"Bob"}}, "Ann", "Bob", true);
    Machine& ann = b.calling;
    Machine& bob = b.answering;
    ann.random.PushFaces({1, 1, 1, 5, 2, 3});
    bob.random.PushFaces({6, 6, 6, 6, 6, 6});  // drawn by the replay, replaced by the faces received
    ann.game.RollDice();
    b.Pass(800);
    ann.game.ClickDie(3);
    b.Pass(1200);
    ann.game.ClickScore();
    b.Pass(2000);
    ann.game.modem().SendModemText("Gut gemacht, Bob: 1.000,5 % \xC3\xBC", false);
    bob.game.modem().SendModemText("Danke!", false);
    b.Pass(1500);
    for (int i = 0; i < 4; ++i) {  // whatever each board draws next, the same in both runs
        bob.random.PushFaces({2, 3, 4, 6, 6, 2});
        ann.random.PushFaces({2, 3, 4, 6, 6, 2});
    }
    bob.game.RollDice();
    b.Pass(3000);
    return {ann.port.written, bob.port.written, WithoutShownTexts(EncodeSavedGame(ann.state())),
            WithoutShownTexts(EncodeSavedGame(bob.state()))};
}

// The settings file after a start, the Messages dialog's Apply (its defaults
// untouched) and the standings window centred (a position with a fraction).
QByteArray SettingsFileAfterUse()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("Kestro.ini");
    {
        QtSettingsStore settings(ini);
        FakeHost host;
        ScriptedRandom random;
        KestroGame game(host, settings, random);
        settings.WriteSetting("Settings", "PlayingOrder", "0");
        game.Load();
        MessagesForm messages(game);
        messages.Load();
        messages.ClickApply();
        settings.WriteSetting("Settings", "LeftStandingsForm", SingleToText(1234.5f));
    }
    QFile file(ini);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class PlayerLanguageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(localeFolder.isValid());
        QProcess localedef;
        localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", localeFolder.filePath("de_DE.UTF-8")});
        germanLocale = localedef.waitForFinished(60000) && localedef.exitStatus() == QProcess::NormalExit &&
                       localedef.exitCode() == 0;
        if (germanLocale) qputenv("LOCPATH", localeFolder.path().toLocal8Bit());
        qInfo("German locale for the C library: %s", germanLocale ? "de_DE.UTF-8 (decimal comma)" : "none, C.UTF-8");
    }
    void init() { UseLanguage("de"); }
    void cleanupTestCase() { UseLanguage(""); }

    void mainWindowSpeaksGerman_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("New Game") << "mnuNewGame" << "&Neues Spiel";
        QTest::newRow("Exit") << "mnuExit" << "&Beenden";
        QTest::newRow("Colors") << "mnuColors" << "&Farben...";
        QTest::newRow("About") << "mnuAbout" << "Ü&ber Kestro";
        QTest::newRow("Roll") << "cmdRoll" << "Wü&rfeln";
        QTest::newRow("Stop/Score") << "cmdScore" << "Stopp/&Werten";
        QTest::newRow("Continue") << "cmdContinue" << "Wei&ter";
        QTest::newRow("KEEP") << "lblKeep" << " FEST ";
        QTest::newRow("current player") << "lblCurrentPlayerLabel" << "Am Zug:";
    }
    void mainWindowSpeaksGerman()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        Window w;
        QString dialogTitle, kind, name;
        w.onDialog = [&](PlayersDialog& d) {
            dialogTitle = d.windowTitle();
            kind = d.kindList(0)->currentText();
            name = d.nameBox(0)->text();
            d.okButton()->click();
        };
        QVERIFY(w.window->Start());
        QCOMPARE(dialogTitle, QString("Spieler"));
        QCOMPARE(kind, QString("Mensch"));
        QCOMPARE(name, QString("Spieler Eins"));
        QStringList menus;
        for (QAction* menu : w.window->menuBar()->actions()) menus << menu->text();
        QCOMPARE(menus, QStringList({"&Spiel", "&Optionen", "&Modem", "&Hilfe"}));
        QObject* found = w.window->findChild<QObject*>(control);
        QVERIFY(found);
        QCOMPARE(found->property("text").toString(), text);
    }

    // The banner's lists: defaults follow the language, stored in English;
    // a line the player wrote stays as written.
    void bannerListsFollowTheLanguageUnlessEdited_data()
    {
        QTest::addColumn<QString>("stored");  // the first Kestro line as the settings hold it, "" for none
        QTest::addColumn<QString>("shown");
        QTest::newRow("never stored") << "" << "K E S T R O   Z A H L T   N I C H T S  ! !";
        QTest::newRow("unedited default kept") << "C R A S H   A N D   B U R N  ! !" << "A B S T U R Z  ! !";
        QTest::newRow("edited") << "Pech gehabt!" << "Pech gehabt!";
    }
    void bannerListsFollowTheLanguageUnlessEdited()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Window w([&](QtSettingsStore& settings) {
            if (!stored.isEmpty()) settings.WriteSetting("Messages", "KestroMessageOne", stored.toStdString());
        });
        QVERIFY(w.window->Start());
        GameState& s = w.window->game().state();
        const MessageList& list = s.messages.list(MessageListId::Kestro);
        QCOMPARE(QString::fromStdString(list.lines[stored.isEmpty() ? 2 : 0]), shown);
        QCOMPARE(QString::fromStdString(s.messages.WinnerMessageText),
                 QString("W I R   HABEN   E I N E N   S I E G E R  ! !"));

        // Apply keeps a default line in English and an edited one as written.
        MessagesForm form(w.window->game());
        form.Load();
        form.ClickApply();
        QSettings ini(w.ini, QSettings::IniFormat);
        const QString kept = ini.value("Messages/KestroMessageOne").toString();
        QCOMPARE(kept, stored.isEmpty() ? QString("K  E  S  T  R  O  ! !") : stored);

        // The banner of a bust, as the board shows it.
        s.banner = Banner{true, w.window->game().PickMessage(MessageListId::Kestro), BannerKind::Kestro};
        w.window->Refresh();
        const QString banner = w.find<QLabel>("lblKestro")->text();
        QVERIFY2(QStringList({"K  E  S  T  R  O  ! !", "A B S T U R Z  ! !", "K E S T R O   Z A H L T   N I C H T S  ! !",
                              "Pech gehabt!"})
                     .contains(banner),
                 qPrintable(banner));
    }

    void helpOpensInGermanWithEnglishForWhatIsNotTranslated()
    {
        QWidget owner;
        ShowHelpTopic(&owner, 0);
        auto* help = owner.findChild<HelpWindow*>();
        QVERIFY(help);
        auto* topic = help->findChild<QTextBrowser*>("txtTopic");
        QCOMPARE(help->windowTitle(), QString("Kestro-Hilfe – Inhalt"));
        QVERIFY(topic->toPlainText().contains("Ein Wort finden"));
        QCOMPARE(help->findChild<QPushButton*>("cmdContents")->text(), QString("&Inhalt"));
        topic->setSource(QUrl("rules.html"));
        QVERIFY(topic->toPlainText().contains("Die letzte Runde bei 15.000"));
        ShowHelpTopic(&owner, kHelpMainScreen);
        QCOMPARE(help->currentTopic(), QString("main_screen.html"));
        QVERIFY(topic->toPlainText().contains("Was die Würfelfarben bedeuten"));
        ShowHelpTopic(&owner, kHelpModemConnect);
        QCOMPARE(help->currentTopic(), QString("modem_play.html"));
        QVERIFY(topic->toPlainText().contains("Verbindung von Modem zu Modem"));
        // What a language lacks (here the style sheet every page links to) is read in English.
        const QVariant sheet = topic->loadResource(QTextDocument::StyleSheetResource, QUrl("qrc:/help/de/help.css"));
        QVERIFY(!sheet.toByteArray().isEmpty());
        QVERIFY(topic->loadResource(QTextDocument::HtmlResource, QUrl("qrc:/help/de/no_such_page.html")).isNull());
    }

    // The desktop's language as a German desktop sets it: LANG alone, or
    // LC_MESSAGES over an English LANG; LANGUAGE over a "C" locale is not heeded.
    void languageFollowsTheDesktopsSettings_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("roll");
        QTest::newRow("LANG") << "de_DE.UTF-8" << "" << "" << "Wü&rfeln";
        QTest::newRow("LC_MESSAGES") << "C.UTF-8" << "de_DE.UTF-8" << "" << "Wü&rfeln";
        QTest::newRow("LANGUAGE over C.UTF-8") << "C.UTF-8" << "" << "fr" << "&Lancer";
        QTest::newRow("LANGUAGE over C") << "C" << "" << "de" << "&Roll";
        QTest::newRow("C") << "C" << "" << "" << "&Roll";
    }
    void languageFollowsTheDesktopsSettings()
    {
        QFETCH(QString, lang);
        QFETCH(QString, messages);
        QFETCH(QString, language);
        QFETCH(QString, roll);
        if (!germanLocale && (lang.startsWith("de") || messages.startsWith("de")))
            QSKIP("no German locale could be made for the C library (localedef)");
        qunsetenv("LC_ALL");
        qputenv("LANG", lang.toLatin1());
        if (messages.isEmpty()) qunsetenv("LC_MESSAGES"); else qputenv("LC_MESSAGES", messages.toLatin1());
        if (language.isEmpty()) qunsetenv("LANGUAGE"); else qputenv("LANGUAGE", language.toLatin1());
        StartPlayerLanguage(QStringLiteral(KESTRO_BUILD_LOCALE_DIR));
        QCOMPARE(QTr("&Roll"), roll);
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", "C.UTF-8");
    }

    void spokenSentencesAndQtsOwnTextsInGerman()
    {
        GameFixture f;
        f.game.Load();
        GameState& s = f.state();
        s.Players = {{"Ann", 2150, kHuman}, {"Cy", 0, kHuman}};
        s.PlayerCount = 2;
        s.CurrentPlayer = 0;
        s.TurnScore = 2150;
        QCOMPARE(BankSentence(s), std::string("Ann sichert 2150, gesamt 2150."));
        // A name is put in as typed: its own "%2" is no placeholder.
        s.Players[0].Name = "50%2 %1";
        QCOMPARE(BankSentence(s), std::string("50%2 %1 sichert 2150, gesamt 2150."));
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove('&'), QString("Abbrechen"));
        QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove('&'), QString("Ja"));
    }

    // The same bytes down the modem line, into the save and into the settings
    // file under German (with the German locale's decimal comma, where it could
    // be made) as under "C".
    void wireSaveAndSettingsAreTheSameBytesInGerman()
    {
        UseLanguage("");
        const Played english = PlayScriptedModemGame();
        const QByteArray englishSettings = SettingsFileAfterUse();
        UseLanguage("de");
        std::setlocale(LC_ALL, germanLocale ? "de_DE.UTF-8" : "C.UTF-8");  // numbers too, not only texts
        const Played german = PlayScriptedModemGame();
        const QByteArray germanSettings = SettingsFileAfterUse();
        if (germanLocale) QCOMPARE(std::localeconv()->decimal_point, std::string(","));

        // A roll, a die click, a bank and a chat line one way; a roll and a chat line the other.
        QCOMPARE(english.callerSent.size(), std::size_t(4));
        QVERIFY(english.answererSent.size() >= 2);
        QCOMPARE(german.callerSent, english.callerSent);
        QCOMPARE(german.answererSent, english.answererSent);
        QCOMPARE(german.callerSave, english.callerSave);
        QCOMPARE(german.answererSave, english.answererSave);
        // The names offered for the players are the player's language's ("Spieler
        // Eins"), kept as names are; every other byte is the same.
        static const QRegularExpression names(QStringLiteral("(?m)^Player(One|Two|Three|Four|Five|Six|Seven|Eight)=.*$"));
        QCOMPARE(QString::fromUtf8(germanSettings).remove(names), QString::fromUtf8(englishSettings).remove(names));
        QVERIFY(germanSettings.contains("PlayerOne=Spieler Eins"));
        QVERIFY(englishSettings.contains("LeftStandingsForm=1234.5"));
        std::string frames;
        for (const std::string& text : english.answererSent) frames += text;
        QVERIFY(frames.find("ROLL=234662") != std::string::npos);
        QVERIFY(frames.find("Danke!") != std::string::npos);
    }
};

QTEST_MAIN(PlayerLanguageTest)
#include "test_player_language.moc"
