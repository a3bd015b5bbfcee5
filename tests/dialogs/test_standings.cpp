// Guards the standings: the ranking and its tie order, the colors by kind, the
// stored place (the same text under any locale, and a place too far off reported),
// and centring the window.
#include "game/text.h"
#include "support/fake_host.h"

#include <QtTest>

#include <clocale>
#include <cstdio>
#include <locale>
#include <string>

using namespace kestro;
using namespace kestro::test;

namespace {

// A German desktop's locale, whose numbers take a decimal comma, for the C library
// and the C++ streams alike, until the end of the scope. The test set-up builds the
// locale (LOCPATH) when the system has none.
class CommaLocale {
public:
    // The old C setting is copied into a string because a later setlocale call may overwrite the
    // text its pointer refers to. It must also be read before std::locale::global runs, since
    // installing a named locale there changes the C library's locale too.
    CommaLocale()
        : savedC_(std::setlocale(LC_NUMERIC, nullptr)),
          savedCpp_(std::locale::global(std::locale("de_DE.UTF-8")))
    {
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    ~CommaLocale()
    {
        // The C++ locale goes back first: if it has a name, this call also resets the C library's
        // locale, LC_NUMERIC included. Restoring LC_NUMERIC before it would let that reset undo
        // the work.
        std::locale::global(savedCpp_);
        std::setlocale(LC_NUMERIC, savedC_.c_str());
    }
    // Whether numbers are now written with a comma.
    static bool Active()
    {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f", 0.5);
        return std::string(text) == "0,5";
    }

private:
    // Members are initialized in the order they are declared, so this one must stay above
    // savedCpp_, whose initializer already switches the locale.
    std::string savedC_;
    std::locale savedCpp_;
};

} // namespace

class StandingsTest : public QObject {
    Q_OBJECT

private slots:
    void ranking_data()
    {
        QTest::addColumn<QStringList>("players");  // "name:score"
        QTest::addColumn<QStringList>("ranked");
        QTest::newRow("equal scores, capital first") << QStringList{"bob:500", "Anne:500"} << QStringList{"Anne", "bob"};
        // Tells code order from an alphabet that ignores case: 'B' is 66 and 'a' is 97, so Bob
        // leads, where such an alphabet would put anne first.
        QTest::newRow("code order, not alphabet") << QStringList{"anne:500", "Bob:500"} << QStringList{"Bob", "anne"};
        QTest::newRow("a prefix sorts first") << QStringList{"Anne:0", "Ann:0"} << QStringList{"Ann", "Anne"};
        // B and D tie at 3000 and fall back to name order, ahead of C with 1200 and A with 100.
        QTest::newRow("highest score first") << QStringList{"A:100", "B:3000", "C:1200", "D:3000"}
                                             << QStringList{"B", "D", "C", "A"};
        QTest::newRow("one player") << QStringList{"Solo:15000"} << QStringList{"Solo"};
    }

    void ranking()
    {
        QFETCH(QStringList, players);
        QFETCH(QStringList, ranked);
        std::vector<PlayerRecord> records;
        // For "bob:500", section 0 gives the name and the text from section 1 on gives the score,
        // which has to fit 16 bits; the largest here is 15000.
        for (const QString& p : players)
            records.push_back({p.section(':', 0, 0).toStdString(), int16_t(p.section(':', 1).toInt()), kHuman});
        QStringList names;
        for (const PlayerRecord& r : RankPlayers(records)) names << QString::fromStdString(r.Name);
        QCOMPARE(names, ranked);
    }

    // Loads the form twice over the same game, first during play and then as the final standings
    // of a modem game, because captions, buttons and highlighting are all expected to differ
    // between the two.
    void rowsFollowTheModeAndTheKind()
    {
        GameFixture f;
        f.game.Load();  // Player One (human), Computer
        // Puts the second player in the lead, so that the ranked rows differ from the seating
        // order.
        f.state().Players[1].Score = 2000;
        StandingsForm play(f.game);
        play.Load();
        QCOMPARE(play.caption(), std::string("Player Standings"));
        QCOMPARE(play.winnerText(), std::string("*** Current Player Standings ***"));
        QCOMPARE(play.refreshCaption(), std::string("&Update"));
        QCOMPARE(play.refreshLeft(), 1290);
        QVERIFY(!play.playAgainVisible());
        QCOMPARE(play.rows()[0].name, std::string("Computer"));
        QVERIFY(!play.rows()[0].highlighted && play.rows()[1].highlighted);
        QVERIFY(!play.rows()[2].visible);

        f.state().ModemGame = true;
        // The highlight is now expected on the row that bears the local name, although that player
        // is of the computer kind and was not highlighted in the first form.
        f.state().LocalName = "Computer";
        f.state().GameOverStandings = true;
        StandingsForm final(f.game);
        final.Load();
        QCOMPARE(final.caption(), std::string("GAME OVER"));
        QCOMPARE(final.winnerText(), std::string("Computer is the WINNER !!"));
        QCOMPARE(final.closeCaption(), std::string("&No"));
        QCOMPARE(final.closeLeft(), 3600);
        QVERIFY(final.playAgainVisible());
        QVERIFY(final.rows()[0].highlighted && !final.rows()[1].highlighted);
        // The flag is expected as soon as the final standings have loaded, before any button is
        // pressed.
        QVERIFY(f.state().PlayAgain);
    }

    void placeIsStoredAndABadOneIsReported()
    {
        GameFixture f;
        f.game.Load();
        StandingsForm first(f.game);
        first.Load();
        // With nothing stored the window is centred. The screen is 1024 by 768 pixels at 15 twips
        // a pixel, so 15360 by 11520 twips; dividing by 2.0f keeps the half twip when the
        // difference is odd.
        QCOMPARE(first.left(), (1024 * 15 - kStandingsWidthTwips) / 2.0f);
        // 1234.5 has an exact float value, so it can be compared for equality after its trip
        // through text.
        first.Unload(1234.5f, 600);
        QCOMPARE(f.settings.ReadSetting("Settings", "LeftStandingsForm", ""), std::string("1234.5"));
        StandingsForm second(f.game);
        second.Load();
        QCOMPARE(second.left(), 1234.5f);
        QCOMPARE(second.top(), 600.0f);

        // Only the top is spoilt, so exactly one message is expected, and only the top falls back
        // to its centred value.
        f.settings.WriteSetting("Settings", "TopStandingsForm", "middle");
        StandingsForm third(f.game);
        third.Load();
        QCOMPARE(f.host.texts(), (std::vector<std::string>{"Error: 13.  Type mismatch"}));
        QCOMPARE(third.top(), (768 * 15 - kStandingsHeightTwips) / 2.0f);
    }

    // A German desktop: the place is still stored with a decimal point, reads back
    // without a complaint, and a comma that an earlier version stored still reads.
    void placeTextIsTheSameUnderACommaLocale()
    {
        GameFixture f;
        f.game.Load();
        // A failed check returns from the test function at once; the destructor then still
        // restores the locale for the tests that follow.
        const CommaLocale german;
        // Without this check the test could pass under a locale that writes a point, and so prove
        // nothing.
        QVERIFY2(CommaLocale::Active(), "no de_DE.UTF-8 locale: the test set-up builds one (LOCPATH)");

        StandingsForm first(f.game);
        first.Load();
        first.Unload(8267.5f, 1234.25f);
        QCOMPARE(f.settings.ReadSetting("Settings", "LeftStandingsForm", ""), std::string("8267.5"));
        QCOMPARE(f.settings.ReadSetting("Settings", "TopStandingsForm", ""), std::string("1234.25"));
        StandingsForm second(f.game);
        second.Load();
        QCOMPARE(f.host.texts(), std::vector<std::string>());
        QCOMPARE(second.left(), 8267.5f);
        QCOMPARE(second.top(), 1234.25f);

        f.settings.WriteSetting("Settings", "LeftStandingsForm", "8267,5");
        StandingsForm third(f.game);
        third.Load();
        QCOMPARE(f.host.texts(), std::vector<std::string>());
        QCOMPARE(third.left(), 8267.5f);

        // Whole numbers with a fraction round the same way too.
        QCOMPARE(TextToInteger("3.7"), 4);
        // Under this locale snprintf would write -0,5; the sign and the leading zero have to stay.
        QCOMPARE(SingleToText(-0.5f), std::string("-0.5"));
    }

    // A stored place that a 16-bit twips value cannot hold is an overflow; the
    // window then takes its centred place.
    void placeBeyondSixteenBitsIsAnOverflow_data()
    {
        // The sizes fail at different widths: eleven digits are too many for a 32-bit integer,
        // forty-one for a float, whose limit is about 3.4e38, and four hundred for a double, at
        // about 1.8e308. The last four rows stand on each side of the limits -32768 and 32767.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("overflow");
        QTest::newRow("eleven digits") << "99999999999" << true;
        QTest::newRow("eleven digits below") << "-99999999999" << true;
        QTest::newRow("forty-one digits") << "12345678901234567890123456789012345678901" << true;
        QTest::newRow("four hundred digits") << QString(400, '9') << true;
        QTest::newRow("one past the top") << "32768" << true;
        QTest::newRow("one past the bottom") << "-32769" << true;
        QTest::newRow("the top") << "32767" << false;
        QTest::newRow("the bottom") << "-32768" << false;
    }

    void placeBeyondSixteenBitsIsAnOverflow()
    {
        QFETCH(QString, stored);
        QFETCH(bool, overflow);
        GameFixture f;
        f.game.Load();
        f.settings.WriteSetting("Settings", "LeftStandingsForm", stored.toStdString());
        f.settings.WriteSetting("Settings", "TopStandingsForm", stored.toStdString());
        StandingsForm form(f.game);
        form.Load();
        if (overflow) {
            // Left and top hold the same bad text and each is reported, hence two equal messages.
            QCOMPARE(f.host.texts(), std::vector<std::string>(2, "Error: 6.  Overflow"));
            QCOMPARE(form.left(), (1024 * 15 - kStandingsWidthTwips) / 2.0f);
            QCOMPARE(form.top(), (768 * 15 - kStandingsHeightTwips) / 2.0f);
        } else {
            QCOMPARE(f.host.texts(), std::vector<std::string>());
            // Whole numbers of this size are exact in a float, so the two limits compare equal
            // without a tolerance.
            QCOMPARE(form.left(), stored.toFloat());
        }
    }

    void centreWindowStoresTheCentredPlace()
    {
        GameFixture f;
        f.game.Load();
        // A place far from the centre, so that the check on the left fails if the command leaves
        // the setting alone.
        f.settings.WriteSetting("Settings", "LeftStandingsForm", "5");
        // No StandingsForm exists in this test, so the command has to write the settings itself
        // and cannot count on a form's Unload to do it.
        f.game.MenuCenterStandings();
        // The stored text is read back as a number, so the check does not depend on how the value
        // is spelled.
        QCOMPARE(TextToSingle(f.settings.ReadSetting("Settings", "LeftStandingsForm", "")),
                 (1024 * 15 - kStandingsWidthTwips) / 2.0f);
        QCOMPARE(TextToSingle(f.settings.ReadSetting("Settings", "TopStandingsForm", "")),
                 (768 * 15 - kStandingsHeightTwips) / 2.0f);
    }
};

// Only the form classes are used here and no widgets, so the test runs without a display.
QTEST_GUILESS_MAIN(StandingsTest)
#include "test_standings.moc"
