// Guards the splash: every showcase roll scores its points under the game's own
// rules, the draw of a roll and its order over the dice, the timer's frames, and
// the real window's last frame.
#include "dialogs/splash_form.h"
#include "dialogs/qt/splash_window.h"
#include "game/qt/board_widgets.h"
#include "support/fake_host.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <set>

using namespace kestro;
using namespace kestro::test;

namespace {

// The program's source, where "seeding from the clock" takes a set seed.
class SeededRandom : public StdRandomSource {
public:
    // Set this before the game first uses the source: SeedFromClock hands it to Seed at each call,
    // so one value gives the same draws on every run.
    uint64_t seed = 0;
    void SeedFromClock() override { Seed(seed); }
};

// Scripted draws for the splash: "f3" or "r7" pick that choice out of 6 or out of
// the 39 rows with a u in the middle of its range; "0" is u = 0 and "top" the
// largest single-precision u below 1.
void PushDraws(ScriptedRandom& random, const QString& draws)
{
    // An empty piece from a doubled space must not get through: it would reach the last branch,
    // where its number reads as 0 and the draw becomes -0.5 / 6, below the range of u.
    for (const QString& draw : draws.split(' ', Qt::SkipEmptyParts)) {
        if (draw == "0") {
            random.values.push_back(0.0);
        } else if (draw == "top") {
            // The float arguments pick the float overload, which gives 1 - 2^-24. With doubles the
            // result would lie so near 1 that narrowing it to float would round it up to 1.
            random.values.push_back(std::nextafter(1.0f, 0.0f));
        } else {
            const int n = draw.startsWith('r') ? kShowcaseRollCount : 6;
            // Choices count from 1, and the half step keeps rounding from tipping u into a
            // neighbouring choice. For f3, u = 2.5 / 6, and u * 6 = 2.5 truncates to 2, the third
            // choice; for r7, u = 6.5 / 39 leads to 6, the seventh row.
            random.values.push_back((draw.mid(1).toInt() - 0.5) / n);
        }
    }
}

QString Joined(const std::array<int16_t, kDiceCount>& values)
{
    QStringList parts;
    for (int16_t v : values) parts << QString::number(v);
    return parts.join(',');
}

// Works on a copy, so the caller's order survives. Two rolls with equal sorted copies hold the
// same faces, whatever their positions.
std::array<int16_t, kDiceCount> Sorted(std::array<int16_t, kDiceCount> values)
{
    std::sort(values.begin(), values.end());
    return values;
}

// Every roll the splash can show: the 39 rows, then six of a kind for 1..6.
std::vector<ShowcaseRoll> AllShowcaseRolls()
{
    // The tests count on this order: index i below kShowcaseRollCount is row i + 1, and index
    // kShowcaseRollCount + v - 1 is six of v.
    std::vector<ShowcaseRoll> all(ShowcaseRolls().begin(), ShowcaseRolls().end());
    for (int v = 1; v <= 6; ++v) all.push_back(SixOfAKindRoll(v));
    return all;
}

} // namespace

class SplashTest : public QObject {
    Q_OBJECT

private slots:
    void showcaseRollsScoreTheirPoints_data()
    {
        QTest::addColumn<int>("roll");
        const std::vector<ShowcaseRoll> all = AllShowcaseRolls();
        for (int i = 0; i < int(all.size()); ++i) {
            if (i < kShowcaseRollCount)
                QTest::addRow("row %d: %s", i + 1, qPrintable(Joined(all[i].values))) << i;
            else
                QTest::addRow("six %ds", i - kShowcaseRollCount + 1) << i;
        }
    }

    // Queues the roll's faces as the next dice and lets the game throw and score them, so the
    // points that the splash claims are checked against the rules in play and not against a second
    // table.
    void showcaseRollsScoreTheirPoints()
    {
        QFETCH(int, roll);
        const ShowcaseRoll showcase = AllShowcaseRolls()[roll];
        GameFixture f;
        f.settings.WriteSetting("Players", "PlayerTwoComputer", "0");
        ChooseMessagesInListOrder(f.settings);
        f.game.Load();
        for (int16_t face : showcase.values) f.random.PushFaces({face});
        f.game.RollDice();
        // A face left in the queue would mean that fewer dice were thrown than the roll has, and
        // the score below would belong to another roll.
        QVERIFY(f.random.values.empty());
        QCOMPARE(int(f.state().TurnScore), int(showcase.points));
    }

    // In these rows the first draw settles the kind of roll. After f3 come the face for six of a
    // kind and then the order; after f1, 0 or top the order comes first and the table row last. In
    // "row 7" the order draws f3 f3 f6 f1 f6 f5 f2 f4 lose the second f3 and the second f6, which
    // leaves 3,6,1,5,2,4.
    void drawPicksARollAndItsOrder_data()
    {
        QTest::addColumn<QString>("draws");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("faces");
        QTest::addColumn<QString>("points");
        // A drawn position that is already taken is drawn again.
        QTest::newRow("row 7") << "f1 f3 f3 f6 f1 f6 f5 f2 f4 r7" << "3,6,1,5,2,4" << "1,5,1,1,1,1"
                               << "4050   Points   ! !";
        QTest::newRow("six 1s") << "f3 f1 f1 f2 f3 f4 f5 f6" << "1,2,3,4,5,6" << "1,1,1,1,1,1"
                                << "8000   Points   ! !";
        QTest::newRow("six 4s") << "f3 f4 f6 f5 f4 f3 f2 f1" << "6,5,4,3,2,1" << "4,4,4,4,4,4"
                                << "3200   Points   ! !";
        QTest::newRow("u = 0 picks row 1") << "0 0 f2 f3 f4 f5 f6 0" << "1,2,3,4,5,6"
                                           << "1,1,1,2,2,2" << "1200   Points   ! !";
        // The fifth draw is also top: it picks position 6, already taken by f6, and so is passed
        // over.
        QTest::newRow("u near 1 picks row 39") << "top f4 f5 f6 top f1 f2 f3 top" << "4,5,6,1,2,3"
                                               << "6,6,5,6,6,6" << "2450   Points   ! !";
    }

    void drawPicksARollAndItsOrder()
    {
        QFETCH(QString, draws);
        QFETCH(QString, order);
        QFETCH(QString, faces);
        QFETCH(QString, points);
        GameFixture f;
        PushDraws(f.random, draws);
        SplashForm form(f.game);
        form.Load();
        // Load must use up the whole script; a value left over would show that a draw was left out
        // or a taken position accepted.
        QVERIFY(f.random.values.empty());
        QCOMPARE(Joined(form.SplashOrder), order);
        QCOMPARE(Joined(form.SplashFace), faces);
        for (int i = 0; i < kDiceCount; ++i) QCOMPARE(form.board.dice[i].face, int(form.SplashFace[i]));
        // The tick that shows the last die also sets the points text, so it takes one tick per die
        // before the text can be compared.
        for (int i = 0; i < kDiceCount; ++i) form.Tick();
        QCOMPARE(QString::fromStdString(form.pointsText), points);
    }

    void anyDrawIsAShowcaseRollInSomeOrder()
    {
        const std::vector<ShowcaseRoll> all = AllShowcaseRolls();
        std::set<int> seen;
        for (uint64_t seed = 1; seed <= 3000; ++seed) {
            // The host, settings and source are declared before the game that is handed them, so
            // they are destroyed after it.
            FakeHost host;
            MemorySettingsStore settings;
            SeededRandom random;
            random.seed = seed;
            KestroGame game(host, settings, random);
            SplashForm form(game);
            form.Load();
            // Sorting to exactly 1 to 6 proves that the order is a permutation, with no position
            // missing or repeated.
            QCOMPARE(Sorted(form.SplashOrder), (std::array<int16_t, kDiceCount>{1, 2, 3, 4, 5, 6}));
            const auto faces = Sorted(form.SplashFace);
            const auto match = std::find_if(all.begin(), all.end(), [&](const ShowcaseRoll& r) {
                return Sorted(r.values) == faces && r.points == form.SplashPoints;
            });
            QVERIFY2(match != all.end(), qPrintable(QString("seed %1: %2 for %3 points")
                                                        .arg(seed)
                                                        .arg(Joined(faces))
                                                        .arg(form.SplashPoints)));
            // find_if stops at the first match, so the final count can reach the full list only if
            // no two entries share both their faces and their points.
            seen.insert(int(match - all.begin()));
        }
        // No row is out of reach of the draw.
        QCOMPARE(seen.size(), all.size());
    }

    void timerShowsTheDiceThenThePointsThenCloses()
    {
        GameFixture f;
        PushDraws(f.random, "f1 f1 f2 f3 f4 f5 f6 r33");
        SplashForm form(f.game);
        form.Load();
        QVERIFY(!form.tmrSplash.enabled());
        QCOMPARE(form.tmrSplash.interval(), 100);
        form.Activate();
        QVERIFY(form.tmrSplash.enabled());

        for (int tick = 1; tick <= 5; ++tick) {
            form.Tick();
            // After tick 2, for example, entries 0 and 1 are true and 2 to 5 are still false.
            for (int i = 0; i < kDiceCount; ++i) QCOMPARE(form.dieVisible[i], i < tick);
            QVERIFY(!form.pointsVisible);
            QCOMPARE(form.tmrSplash.interval(), 100);
        }
        // Taken just before the sixth tick, so that a changed value afterwards shows a restarted
        // timer and not merely a new interval.
        const uint64_t generation = form.tmrSplash.generation();
        form.Tick();
        QCOMPARE(form.dieVisible, (std::array<bool, kDiceCount>{true, true, true, true, true, true}));
        QVERIFY(form.pointsVisible);
        QCOMPARE(form.pointsText, std::string("1200   Points   ! !"));
        QCOMPARE(form.tmrSplash.interval(), 2500);
        QVERIFY(form.tmrSplash.enabled());
        QVERIFY(form.tmrSplash.generation() != generation);  // the long wait starts afresh
        QVERIFY(!form.closed());

        form.Tick();
        QVERIFY(!form.tmrSplash.enabled());
        QVERIFY(form.closed());
    }

    void windowShowsTheLastFrameThenCloses()
    {
        GameFixture f;
        PushDraws(f.random, "f1 f3 f3 f6 f1 f6 f5 f2 f4 r7");
        SplashForm form(f.game);
        form.Load();
        // The test makes no call to Activate itself; the running timer checked below shows that
        // opening the window starts the splash.
        SplashWindow window(form, QIcon());
        window.show();
        QCOMPARE(window.windowTitle(), QString("Loading Kestro..."));
        for (int i = 0; i < kDiceCount; ++i) QVERIFY(!window.die(i)->isVisible());
        QVERIFY(window.timer()->isActive());
        QCOMPARE(window.timer()->interval(), 100);

        // Ticks are called directly and no event loop runs between them, so the real timer cannot
        // add a tick of its own and the frame count stays exact.
        for (int i = 0; i < kDiceCount; ++i) window.tick();
        for (int i = 0; i < kDiceCount; ++i) {
            QVERIFY(window.die(i)->isVisible());
            // Row 7 in this order shows 1,5,1,1,1,1, so only the die at index 1 has a 5.
            QCOMPARE(window.die(i)->face(), i == 1 ? 5 : 1);
        }
        QVERIFY(window.pointsLabel()->isVisible());
        QCOMPARE(window.pointsLabel()->text(), QString("4050   Points   ! !"));
        QCOMPARE(window.timer()->interval(), 2500);

        window.tick();
        QVERIFY(!window.isVisible());
        QVERIFY(!window.timer()->isActive());
    }
};

// The window test creates widgets, which need the full application object that this macro sets up.
QTEST_MAIN(SplashTest)
#include "test_splash.moc"
