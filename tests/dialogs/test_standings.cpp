// Guards the standings: the ranking and its tie order, the colors by kind, the
// stored place, and centring the window.
#include "game/text.h"
#include "support/fake_host.h"

#include <QtTest>

using namespace kestro;
using namespace kestro::test;

class StandingsTest : public QObject {
    Q_OBJECT

private slots:
    void ranking_data()
    {
        QTest::addColumn<QStringList>("players");  // "name:score"
        QTest::addColumn<QStringList>("ranked");
        QTest::newRow("equal scores, capital first") << QStringList{"bob:500", "Anne:500"} << QStringList{"Anne", "bob"};
        QTest::newRow("code order, not alphabet") << QStringList{"anne:500", "Bob:500"} << QStringList{"Bob", "anne"};
        QTest::newRow("a prefix sorts first") << QStringList{"Anne:0", "Ann:0"} << QStringList{"Ann", "Anne"};
        QTest::newRow("highest score first") << QStringList{"A:100", "B:3000", "C:1200", "D:3000"}
                                             << QStringList{"B", "D", "C", "A"};
        QTest::newRow("one player") << QStringList{"Solo:15000"} << QStringList{"Solo"};
    }

    void ranking()
    {
        QFETCH(QStringList, players);
        QFETCH(QStringList, ranked);
        std::vector<PlayerRecord> records;
        for (const QString& p : players)
            records.push_back({p.section(':', 0, 0).toStdString(), int16_t(p.section(':', 1).toInt()), kHuman});
        QStringList names;
        for (const PlayerRecord& r : RankPlayers(records)) names << QString::fromStdString(r.Name);
        QCOMPARE(names, ranked);
    }

    void rowsFollowTheModeAndTheKind()
    {
        GameFixture f;
        f.game.Load();  // Player One (human), Computer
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
        QVERIFY(f.state().PlayAgain);
    }

    void placeIsStoredAndABadOneIsReported()
    {
        GameFixture f;
        f.game.Load();
        StandingsForm first(f.game);
        first.Load();
        QCOMPARE(first.left(), (1024 * 15 - kStandingsWidthTwips) / 2.0f);
        first.Unload(1234.5f, 600);
        QCOMPARE(f.settings.ReadSetting("Settings", "LeftStandingsForm", ""), std::string("1234.5"));
        StandingsForm second(f.game);
        second.Load();
        QCOMPARE(second.left(), 1234.5f);
        QCOMPARE(second.top(), 600.0f);

        f.settings.WriteSetting("Settings", "TopStandingsForm", "middle");
        StandingsForm third(f.game);
        third.Load();
        QCOMPARE(f.host.texts(), (std::vector<std::string>{"Error: 13.  Type mismatch"}));
        QCOMPARE(third.top(), (768 * 15 - kStandingsHeightTwips) / 2.0f);
    }

    void centreWindowStoresTheCentredPlace()
    {
        GameFixture f;
        f.game.Load();
        f.settings.WriteSetting("Settings", "LeftStandingsForm", "5");
        f.game.MenuCenterStandings();
        QCOMPARE(TextToSingle(f.settings.ReadSetting("Settings", "LeftStandingsForm", "")),
                 (1024 * 15 - kStandingsWidthTwips) / 2.0f);
        QCOMPARE(TextToSingle(f.settings.ReadSetting("Settings", "TopStandingsForm", "")),
                 (768 * 15 - kStandingsHeightTwips) / 2.0f);
    }
};

QTEST_GUILESS_MAIN(StandingsTest)
#include "test_standings.moc"
