// Plays thousands of all-computer games on the engine in virtual time, for every
// number of players: the board stays sound after every action, and every game
// ends where it should, with the final standings naming the highest score.
#include "game/invariants.h"
#include "game/virtual_clock.h"
#include "support/fake_host.h"

#include <QtTest>

using namespace kestro;
using namespace kestro::test;

namespace {

// Each test row builds a Soak, which seats computer players and plays 250 games back to back by
// firing timers on a virtual clock. Control runs through callbacks: the players dialog starts and
// seeds a game, BoardWatch inspects the board after each action, and the standings dialog checks
// the result before asking for another game or closing. Both checkers store their first fault as
// text, and the row's loop stops on it and reports it with the seed.
constexpr int kGamesPerCount = 250;  // 2,000 games over 1 to 8 players

// Checks the board after every action; keeps the first fault it sees.
struct BoardWatch : ActionObserver {
    // Must be set before the first action, because ActionDone dereferences it; Soak's constructor
    // does so before attaching the observer.
    const GameState* state = nullptr;
    std::string fault;
    long actions = 0;
    void ActionDone(GameAction action, int die) override
    {
        ++actions;
        // After a fault, later actions are still counted but not checked, so a follow-on error
        // cannot replace the first one.
        if (!fault.empty()) return;
        std::string broken = CheckBoardInvariants(*state);
        if (broken.empty()) broken = CheckFaceCounts(*state);
        if (!broken.empty())
            fault = broken + " after action " + std::to_string(int(action)) + " (die " + std::to_string(die) + ")";
    }
};

struct Soak {
    MemorySettingsStore settings;
    FakeHost host;
    StdRandomSource random;
    // game takes the three members above it and clock takes game, so the declaration order is also
    // the required construction order.
    KestroGame game{host, settings, random};
    VirtualClock clock{game};
    BoardWatch watch;
    int started = 0, finished = 0;
    uint64_t seed = 0;
    std::string fault;

    Soak(int players, bool randomOrder, uint64_t firstSeed)
    {
        settings.WriteSetting("Settings", "PlayingOrder", randomOrder ? "1" : "0");
        watch.state = &game.state();
        game.setActionObserver(&watch);
        host.playersDialog = [=, this](PlayersForm& form) {
            form.SelectNumberOfPlayers(players - 1);
            for (int row = 0; row < players; ++row) form.SelectKind(row, kComputer);
            form.ClickOk();
            // Seeds run on within a row: two players start at 15838 and end at 16087, so no row of
            // 250 games shares a seed with another.
            seed = firstSeed + uint64_t(started++);
            random.Seed(seed);
        };
        host.finalStandings = [this](StandingsForm& form) {
            CheckTheEnd(form);
            if (++finished < kGamesPerCount) form.ClickRefreshYes();
            else form.ClickCloseNo();
        };
    }

    void CheckTheEnd(const StandingsForm& form)
    {
        const GameState& s = game.state();
        auto fail = [&](const std::string& what) {
            if (fault.empty()) fault = what + " in the game of seed " + std::to_string(seed);
        };
        if (!form.gameOver() || !s.GameOverStandings) fail("the standings are not the final ones");
        if (s.FinalRoundPlayer < 0 || s.CurrentPlayer != s.FinalRoundPlayer)
            fail("the game ended before play came back to the final round's starter");
        int best = 0;
        for (int p = 1; p < s.PlayerCount; ++p)
            if (s.Players[p].Score > s.Players[best].Score) best = p;
        if (s.Players[best].Score < 15000) fail("nobody reached 15,000");
        // Equal top scores are ranked by name; the winner line names the first.
        const std::string& first = form.rows()[0].name;
        // best is the lowest seat among equal scores, so with seats 0 and 2 both at 15200 the
        // standings may rightly name seat 2; a seat matching both that name and the top score
        // passes.
        bool firstHasTheHighest = false;
        for (int p = 0; p < s.PlayerCount; ++p)
            firstHasTheHighest |= s.Players[p].Name == first && s.Players[p].Score == s.Players[best].Score;
        if (!firstHasTheHighest) fail("the standings' first does not have the highest score");
        if (form.winnerText() != first + " is the WINNER !!") fail("the winner line does not name the standings' first");
        if (s.banner.kind != BannerKind::Winner || !s.banner.visible) fail("no winner banner");
    }
};

} // namespace

class SoakTest : public QObject {
    Q_OBJECT

private slots:
    void everyGameStaysSoundAndEndsWithTheRightWinner_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<bool>("randomOrder");
        for (int players = 1; players <= kMaxPlayers; ++players)
            QTest::addRow("%d players", players) << players << (players % 2 == 0);
    }

    void everyGameStaysSoundAndEndsWithTheRightWinner()
    {
        QFETCH(int, players);
        QFETCH(bool, randomOrder);
        Soak soak(players, randomOrder, 7919u * uint64_t(players));
        soak.game.Load();
        long ticks = 0;
        while (!soak.game.ended() && soak.watch.fault.empty() && soak.fault.empty()) {
            QVERIFY2(soak.clock.FireNext(), "no timer runs, yet the game goes on");
            // The budget covers the whole row, not one game: 500,000 timer firings for one player,
            // 1,000,000 for two.
            QVERIFY2(++ticks < 2000L * kGamesPerCount * players, "the games do not end");
        }
        QVERIFY2(soak.watch.fault.empty(), (soak.watch.fault + ", seed " + std::to_string(soak.seed)).c_str());
        QVERIFY2(soak.fault.empty(), soak.fault.c_str());
        QCOMPARE(soak.started, kGamesPerCount);
        QCOMPARE(soak.finished, kGamesPerCount);
        QCOMPARE(soak.host.finalWinners.size(), std::size_t(kGamesPerCount));
        QVERIFY(soak.host.programEnded);
        for (const ShownMessage& m : soak.host.script.messages)
            QVERIFY2(m.text.rfind("Error: ", 0) != 0, m.text.c_str());
        // More than 25,000 actions must have been watched; otherwise an observer that was never
        // called would let the row pass.
        QVERIFY(soak.watch.actions > 100L * kGamesPerCount);
    }
};

QTEST_GUILESS_MAIN(SoakTest)
#include "test_soak.moc"
