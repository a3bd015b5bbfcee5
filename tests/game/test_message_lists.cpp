// Guards the banner's message lists on the engine: reading them from the store
// and picking the next message at random, in order or always the same line.
#include "support/fake_host.h"

#include "game/text.h"

#include <QtTest>
#include <algorithm>

using namespace kestro;
using namespace kestro::test;

namespace {

// QStringList::value gives an empty string past the end, so a short list is padded with empty
// lines; entries beyond kMessageLines are dropped.
MessageLines Lines(const QStringList& list)
{
    MessageLines lines;
    for (int i = 0; i < kMessageLines; ++i) lines[i] = list.value(i).toStdString();
    return lines;
}

} // namespace

class MessageListsTest : public QObject {
    Q_OBJECT

private slots:
    void emptyStoreLoadsTheDefaults()
    {
        GameFixture f;
        f.game.LoadMessages();
        const MessageLists& m = f.state().messages;
        QCOMPARE(m.ContinueMessages.lines, (MessageLines{"K E E P   O N   G O I N'  ! !",
                                                         "S O M E B O D Y   S T O P   M E  ! !",
                                                         "O H    Y E A H  ! !"}));
        QCOMPARE(m.KestroMessages.lines, (MessageLines{"K  E  S  T  R  O  ! !",
                                                       "C R A S H   A N D   B U R N  ! !",
                                                       "K E S T R O   D O E S N ' T   P A Y  ! !"}));
        QCOMPARE(m.WinnerMessageText, std::string("W E   HAVE   A   W I N N E R  ! !"));
        // Both lists start the same way: all lines in use, position 0, random order.
        for (const MessageList* list : {&m.ContinueMessages, &m.KestroMessages}) {
            QCOMPARE(list->useAll, int16_t(1));
            QCOMPARE(list->number, int16_t(0));
            QVERIFY(list->isRandom);
        }
        // A key missing from the store is no error, so loading the defaults shows the user
        // nothing.
        QVERIFY(f.host.script.messages.empty());
    }

    void anEmptiedSlotStaysEmpty()
    {
        GameFixture f;
        // A stored empty text differs from a missing key: lines two and three stay empty, while
        // line one, never written, gets its default.
        f.settings.WriteSetting("Messages", "KestroMessageTwo", "");
        f.settings.WriteSetting("Messages", "KestroMessageThree", "");
        f.settings.WriteSetting("Messages", "ContinueMessageIsRandom", "false");
        f.game.LoadMessages();
        const MessageList& bust = f.state().messages.KestroMessages;
        QCOMPARE(bust.lines, (MessageLines{"K  E  S  T  R  O  ! !", "", ""}));
        QVERIFY(!f.state().messages.ContinueMessages.isRandom);
    }

    // A bad stored text is reported; its variable keeps the value it had and the
    // other keys are still read.
    void badStoredValuesAreReportedAndKeepTheVariable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("continueNumber");
        QTest::addColumn<bool>("continueRandom");
        QTest::addColumn<int>("kestroUseAll");
        QTest::addColumn<QString>("used");  // the value kept, as the setting would hold it
        // The test presets number 2, order false and check box 0. The bad key keeps its preset,
        // here 2, while the two keys missing from the store load their defaults, here true and 1.
        QTest::newRow("number not a number") << "ContinueMessageNumber" << "x"
                                             << "Error: 13.  Type mismatch" << 2 << true << 1 << "2";
        // The text 3 reads as a number, but a list of three lines has positions 0 to 2, so the
        // error is one of range and not of type.
        QTest::newRow("number past the list") << "ContinueMessageNumber" << "3"
                                              << "Error: 9.  Subscript out of range" << 2 << true << 1 << "2";
        QTest::newRow("order not a truth") << "ContinueMessageIsRandom" << "maybe"
                                           << "Error: 13.  Type mismatch" << 0 << false << 1 << "False";
        QTest::newRow("check box out of range") << "KestroMessageCheckBox" << "2"
                                                << "Error: 9.  Subscript out of range" << 0 << true << 0 << "0";
    }

    void badStoredValuesAreReportedAndKeepTheVariable()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, error);
        QFETCH(int, continueNumber);
        QFETCH(bool, continueRandom);
        QFETCH(int, kestroUseAll);
        QFETCH(QString, used);
        GameFixture f;
        MessageLists& m = f.state().messages;
        // These presets all differ from the defaults 0, true and 1, so a kept value cannot be
        // mistaken for a default that was loaded.
        m.ContinueMessages.number = 2;
        m.ContinueMessages.isRandom = false;
        m.KestroMessages.useAll = 0;
        f.settings.WriteSetting("Messages", key.toStdString(), value.toStdString());
        // A good value stored beside the bad one shows that the load carries on after the report.
        f.settings.WriteSetting("Messages", "WinnerMessage", "Done");
        f.game.LoadMessages();

        const QString report = error +
                               "\n\nThe setting \"" + key + "\" in section \"Messages\" of the settings holds \"" +
                               value + "\", which Kestro cannot use; it uses " + used + " instead.";
        // Comparing the whole list also proves that the one bad value is reported exactly once.
        QCOMPARE(f.host.texts(), std::vector<std::string>{report.toStdString()});
        QCOMPARE(m.ContinueMessages.number, int16_t(continueNumber));
        QCOMPARE(m.ContinueMessages.isRandom, continueRandom);
        QCOMPARE(m.KestroMessages.useAll, int16_t(kestroUseAll));
        QCOMPARE(m.WinnerMessageText, std::string("Done"));
    }

    void pickMessage_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("useAll");
        QTest::addColumn<bool>("isRandom");
        QTest::addColumn<int>("number");
        QTest::addColumn<QList<double>>("draws");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<int>("numberAfter");
        const QStringList abc{"A", "B", "C"};
        // A draw times three, rounded down, gives the line: 0.0 gives 0, 0.5 gives 1 (1.5) and
        // 0.99 gives 2 (2.97). The stored number plays no part and stays 1.
        QTest::newRow("random, one draw each") << abc << 1 << true << 1 << QList<double>{0.0, 0.5, 0.99}
                                               << QStringList{"A", "B", "C"} << 1;
        QTest::newRow("random redraws past the empty slot")
            << QStringList{"A", "B", ""} << 1 << true << 0 << QList<double>{0.9, 0.4, 0.95, 0.7, 0.1}
            << QStringList{"B", "A"} << 0;
        QTest::newRow("in order, two lines") << QStringList{"A", "B", ""} << 1 << false << 0 << QList<double>{}
                                             << QStringList{"A", "B", "A", "B"} << 0;
        QTest::newRow("in order from line 1") << abc << 1 << false << 1 << QList<double>{}
                                              << QStringList{"B", "C", "A", "B"} << 2;
        QTest::newRow("in order, one line") << QStringList{"A", "", ""} << 1 << false << 0 << QList<double>{}
                                            << QStringList{"A", "A"} << 0;
        // With useAll 0 the number itself names the line and does not move. The random flag is set
        // here but has no effect, as no draw is supplied.
        QTest::newRow("only the selected line") << abc << 0 << true << 1 << QList<double>{}
                                                << QStringList{"B", "B", "B"} << 1;
        // Position 7 names no line, so the first line is used and the number is put back to 0.
        QTest::newRow("selected line past the list") << abc << 0 << false << 7 << QList<double>{}
                                                     << QStringList{"A", "A"} << 0;
        // With nothing to find, redrawing would never end, so the pick must return an empty text
        // without a single draw.
        QTest::newRow("every line empty, random") << QStringList{"", "", ""} << 1 << true << 0
                                                  << QList<double>{} << QStringList{"", ""} << 0;
        QTest::newRow("every line empty, in order") << QStringList{"", "", ""} << 1 << false << 2
                                                    << QList<double>{} << QStringList{"", ""} << 0;
    }

    void pickMessage()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, useAll);
        QFETCH(bool, isRandom);
        QFETCH(int, number);
        QFETCH(QList<double>, draws);
        QFETCH(QStringList, picked);
        QFETCH(int, numberAfter);
        GameFixture f;
        // Both lists get the same setup and script in turn, so each must keep its own position.
        for (const MessageListId id : {MessageListId::Continue, MessageListId::Kestro}) {
            MessageList& list = f.state().messages.list(id);
            list.lines = Lines(lines);
            list.useAll = int16_t(useAll);
            list.isRandom = isRandom;
            list.number = int16_t(number);
            f.random.values.assign(draws.begin(), draws.end());
            QStringList got;
            // The scripted source fails the test on a draw it was not given.
            for (qsizetype i = 0; i < picked.size(); ++i)
                got << QString::fromStdString(f.game.PickMessage(id));
            QCOMPARE(got, picked);
            QCOMPARE(list.number, int16_t(numberAfter));
            // An extra draw already fails in the source, so an empty script here means the picks
            // used exactly the draws listed.
            QVERIFY(f.random.values.empty());
        }
    }

    void defaultsAtRandomGiveEveryDefaultLineAndNothingElse()
    {
        // The fixture's scripted dice are not used here; a real source with a fixed seed makes the
        // 300 picks random in spread but the same on every run.
        MemorySettingsStore settings;
        FakeHost host;
        StdRandomSource random;
        random.Seed(7);
        KestroGame game(host, settings, random);
        game.LoadMessages();
        const MessageLines& lines = game.state().messages.KestroMessages.lines;
        std::array<int, kMessageLines> seen{};
        for (int i = 0; i < 300; ++i) {
            const std::string message = game.PickMessage(MessageListId::Kestro);
            const auto found = std::find(lines.begin(), lines.end(), message);
            // QVERIFY leaves the test on failure, so the count below is never indexed with the end
            // position.
            QVERIFY(found != lines.end());
            ++seen[found - lines.begin()];
        }
        // Three lines share 300 picks, about 100 each, so a floor of 50 catches a line that is
        // missed or badly favoured against.
        for (int count : seen) QVERIFY(count > 50);
    }

    // What a screen reader is given for a banner: words, not spaced letters.
    void bannersAreSpokenAsWords_data()
    {
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("spoken");
        // Gaps of one or two spaces join single letters into a word, and the marks at the end
        // close up too; the rows below part words at three spaces or more.
        QTest::newRow("kestro") << "K  E  S  T  R  O  ! !" << "Kestro!!";
        QTest::newRow("crash") << "C R A S H   A N D   B U R N  ! !" << "Crash and burn!!";
        QTest::newRow("an apostrophe") << "K E S T R O   D O E S N ' T   P A Y  ! !" << "Kestro doesn't pay!!";
        QTest::newRow("keep on") << "K E E P   O N   G O I N'  ! !" << "Keep on goin'!!";
        QTest::newRow("wide gap") << "O H    Y E A H  ! !" << "Oh yeah!!";
        // HAVE is written without spaces inside, so it must come through as one word and still be
        // lowered like the spaced ones.
        QTest::newRow("a word not spaced") << "W E   HAVE   A   W I N N E R  ! !" << "We have a winner!!";
        // Text that is not spelled out in letters keeps its own capitals, and its double spaces
        // shrink to one instead of joining the words.
        QTest::newRow("a player's own") << "Well  done,  Ann!" << "Well done, Ann!";
        QTest::newRow("empty") << "" << "";
    }
    void bannersAreSpokenAsWords()
    {
        QFETCH(QString, banner);
        QFETCH(QString, spoken);
        QCOMPARE(QString::fromStdString(SpokenBannerText(banner.toStdString())), spoken);
    }
};

QTEST_GUILESS_MAIN(MessageListsTest)
#include "test_message_lists.moc"
