// Guards going on with a modem game after the line dropped, on two copies in
// one process in virtual time: a scripted game between Alice and Bob is cut
// after each move in turn, the two connect again (either calling), take the game
// up where it stood and finish it with the same boards and the same winner as
// the game played without a cut. Saves that differ seat a new game and are set
// aside whole; a peer that does not know the offer gets the ordinary handshake;
// a hang-up by Disconnect is not offered again.
#include "connect_fixture.h"
#include "game/saved_game.h"
#include "modem_fixture.h"

#include <QtTest>

#include <algorithm>
#include <optional>

using namespace kestro;
using namespace kestro::test;

namespace {

// One move of the script: by the machine whose human is to move.
struct Move {
    const char* button;  // "Roll", "Score"
    std::vector<int> faces;
    // A roller's copy of six dice that score nothing draws once more: a 2 keeps them.
    std::vector<int> rollerOnly = {};
};

// Alice banks 8000, Bob banks 8000, Alice rolls afresh and banks 16000, which
// starts the final round; Bob's last turn is a bust and Alice wins.
const std::vector<Move> kScript = {
    {"Roll", {1, 1, 1, 1, 1, 1}}, {"Score", {}}, {"Roll", {1, 1, 1, 1, 1, 1}}, {"Score", {}},
    {"Roll", {1, 1, 1, 1, 1, 1}}, {"Score", {}}, {"Roll", {2, 2, 3, 3, 4, 6}, {2}},
};

template <class Routine> void Event(KestroGame& game, Routine routine)
{
    game.BeginEvent();
    routine();
    game.EndEvent();
}

// Two copies of the game on a line, each keeping its game in memory, each able
// to open the connection dialog again.
struct KeptLine {
    KeptLine() : alice("Alice", true), bob("Bob", false)
    {
        alice.port.JoinTo(&bob.port);
        bob.port.JoinTo(&alice.port);
        for (ConnectMachine* m : {&alice, &bob}) {
            m->game.setSavedGameStore(&store(*m));
            m->host.finalStandings = [](StandingsForm& form) { form.ClickCloseNo(); };
        }
    }
    MemorySavedGameStore& store(ConnectMachine& m) { return &m == &alice ? aliceStore : bobStore; }

    // Both copies open a fresh connection dialog and connect, `aliceCalls` or Bob calling.
    void Connect(bool aliceCalls)
    {
        alice.settings.WriteSetting("Modem", "ConnectMode", aliceCalls ? "0" : "1");
        bob.settings.WriteSetting("Modem", "ConnectMode", aliceCalls ? "1" : "0");
        bob.settings.WriteSetting("Modem", "PhoneNumber", "555 0100");
        for (ConnectMachine* m : {&bob, &alice}) {
            std::optional<ConnectForm>& form = m == &alice ? aliceForm : bobForm;
            std::optional<ConnectClock>& clock = m == &alice ? aliceFormClock : bobFormClock;
            clock.reset();
            form.emplace(m->game);
            clock.emplace(*form);
            form->Load();
            form->ClickConnect();
        }
        Pass(1100);
        alice.port.SetCarrier(true);
        bob.port.SetCarrier(true);
        Pass(20000);
    }
    // `m` alone opens a fresh connection dialog, calling or answering, and its
    // carrier comes up: the test plays the other machine by hand.
    void ConnectAlone(ConnectMachine& m, bool calling)
    {
        m.port.JoinTo(nullptr);
        m.settings.WriteSetting("Modem", "ConnectMode", calling ? "0" : "1");
        std::optional<ConnectForm>& form = &m == &alice ? aliceForm : bobForm;
        std::optional<ConnectClock>& clock = &m == &alice ? aliceFormClock : bobFormClock;
        clock.reset();
        form.emplace(m.game);
        clock.emplace(*form);
        form->Load();
        form->ClickConnect();
        m.host.sent.clear();
        Pass(1100);
        m.port.SetCarrier(true);
    }
    void Cut()
    {
        alice.port.SetCarrier(false);
        bob.port.SetCarrier(false);
        Pass(2000);
    }
    void Pass(int64_t ms)
    {
        for (int64_t t = 0; t < ms; t += 50) {
            for (ConnectMachine* m : {&alice, &bob}) {
                if (std::optional<ConnectClock>& clock = m == &alice ? aliceFormClock : bobFormClock) clock->Advance(50);
                m->clock.Advance(50);
            }
        }
    }
    // The machine whose human is to move plays the script's next move.
    void Play(const Move& move)
    {
        ConnectMachine& m = alice.state().Players[alice.state().CurrentPlayer].Name == "Alice" ? alice : bob;
        // The other copy's replay of a roll draws as many numbers as the roll.
        for (ConnectMachine* copy : {&alice, &bob})
            for (int face : move.faces) copy->random.PushFaces({face});
        for (int face : move.rollerOnly) m.random.PushFaces({face});
        Event(m.game, [&] {
            if (std::string(move.button) == "Roll") m.game.ClickRoll();
            else m.game.ClickScore();
        });
        Pass(4000);
        QVERIFY(alice.random.values.empty() && bob.random.values.empty());
    }
    // As Play, but the move's frames never reach the other copy: lost in flight.
    void PlayUnheard(const Move& move)
    {
        ConnectMachine& m = alice.state().Players[alice.state().CurrentPlayer].Name == "Alice" ? alice : bob;
        m.port.JoinTo(nullptr);
        for (int face : move.faces) m.random.PushFaces({face});
        for (int face : move.rollerOnly) m.random.PushFaces({face});
        Event(m.game, [&] {
            if (std::string(move.button) == "Roll") m.game.ClickRoll();
            else m.game.ClickScore();
        });
        Pass(4000);
        m.port.JoinTo(&m == &alice ? &bob.port : &alice.port);
        QVERIFY(m.random.values.empty());
    }
    // What the two boards agree on.
    std::string Digest(ConnectMachine& m) { return SharedGameDigest(m.state()); }

    MemorySavedGameStore aliceStore, bobStore;
    ConnectMachine alice, bob;
    std::optional<ConnectForm> aliceForm, bobForm;
    std::optional<ConnectClock> aliceFormClock, bobFormClock;
};

bool Shown(const FakeHost& host, const std::string& text)
{
    for (const std::string& shown : host.texts())
        if (shown == text) return true;
    return false;
}

// The final standings' winner lines and scores of a game played to its end.
std::string Ending(ConnectMachine& m)
{
    std::string ending;
    for (const std::string& winner : m.host.finalWinners) ending += winner + ";";
    return ending;
}

// The ending of the script's game played without a cut, the same on both copies.
std::string UncutEnding()
{
    KeptLine line;
    line.Connect(true);
    for (const Move& move : kScript) line.Play(move);
    const std::string ending = Ending(line.alice);
    return Ending(line.bob) == ending ? ending : "the two copies ended apart";
}

} // namespace

class TestModemResume : public QObject {
    Q_OBJECT

private slots:
    void aGameCutAfterEachMoveGoesOnToTheSameEnd_data()
    {
        QTest::addColumn<int>("cutAfter");
        QTest::addColumn<bool>("aliceCallsAgain");
        for (int cut = 1; cut < int(kScript.size()); ++cut)
            for (bool aliceCalls : {true, false})
                QTest::newRow(qPrintable(QString("after move %1, %2 calls").arg(cut).arg(aliceCalls ? "Alice" : "Bob")))
                    << cut << aliceCalls;
    }
    void aGameCutAfterEachMoveGoesOnToTheSameEnd()
    {
        QFETCH(int, cutAfter);
        QFETCH(bool, aliceCallsAgain);

        const std::string uncut = UncutEnding();
        QVERIFY(uncut.find("Alice") != std::string::npos);

        KeptLine line;
        line.Connect(true);
        QVERIFY(line.alice.state().ModemGame && line.bob.state().ModemGame);
        for (int i = 0; i < cutAfter; ++i) line.Play(kScript[i]);
        const std::string before = line.Digest(line.alice);
        QCOMPARE(line.Digest(line.bob), before);

        line.Cut();
        for (ConnectMachine* m : {&line.alice, &line.bob}) {
            QVERIFY(!m->state().ModemGame);
            const std::string other = m == &line.alice ? "Bob" : "Alice";
            QVERIFY(Shown(m->host, "The line to " + other + " dropped.  The game is kept: connect to " + other +
                                       " again to go on with it."));
            QVERIFY(line.store(*m).text);
        }

        line.Connect(aliceCallsAgain);
        for (ConnectMachine* m : {&line.alice, &line.bob}) {
            QVERIFY(m->state().ModemGame);
            QCOMPARE(line.Digest(*m), before);
            const std::string other = m == &line.alice ? "Bob" : "Alice";
            QCOMPARE(m->host.modemMessages.back(),
                     "The game with " + other + " goes on from where the line dropped.");
            QVERIFY(line.store(*m).aside.empty());
        }
        for (std::size_t i = std::size_t(cutAfter); i < kScript.size(); ++i) line.Play(kScript[i]);
        QCOMPARE(Ending(line.alice), uncut);
        QCOMPARE(Ending(line.bob), uncut);
    }

    // Moves made on one machine whose frames never reached the other before the
    // line dropped: the copy behind takes them from the other when the two
    // connect again, either calling, plays them, and both go on to the end of
    // the game played without a cut.
    void movesInFlightAtTheDropArePlayedOnTheBoardBehind_data()
    {
        QTest::addColumn<int>("firstLost");
        QTest::addColumn<int>("lost");
        QTest::addColumn<bool>("aliceCallsAgain");
        const struct {
            const char* name;
            int firstLost, lost;
        } cases[] = {
            {"Alice's bank", 1, 1}, {"Bob's roll", 2, 1}, {"Bob's roll and bank", 2, 2}, {"Alice's last bank", 5, 1}};
        for (const auto& c : cases)
            for (bool aliceCalls : {true, false})
                QTest::newRow(qPrintable(QString("%1 lost, %2 calls").arg(c.name).arg(aliceCalls ? "Alice" : "Bob")))
                    << c.firstLost << c.lost << aliceCalls;
    }
    void movesInFlightAtTheDropArePlayedOnTheBoardBehind()
    {
        QFETCH(int, firstLost);
        QFETCH(int, lost);
        QFETCH(bool, aliceCallsAgain);

        const std::string uncut = UncutEnding();

        KeptLine line;
        line.Connect(true);
        for (int i = 0; i < firstLost; ++i) line.Play(kScript[i]);
        ConnectMachine& mover =
            line.alice.state().Players[line.alice.state().CurrentPlayer].Name == "Alice" ? line.alice : line.bob;
        ConnectMachine& behind = &mover == &line.alice ? line.bob : line.alice;
        for (int i = firstLost; i < firstLost + lost; ++i) line.PlayUnheard(kScript[i]);
        const std::string ahead = line.Digest(mover);
        QVERIFY(line.Digest(behind) != ahead);
        line.Cut();

        line.Connect(aliceCallsAgain);
        for (ConnectMachine* m : {&line.alice, &line.bob}) {
            QVERIFY(m->state().ModemGame);
            QCOMPARE(line.Digest(*m), ahead);
            QVERIFY(line.store(*m).aside.empty());
        }
        const std::string moverName = &mover == &line.alice ? "Alice" : "Bob";
        const std::string caughtUp = lost == 1
            ? "The last move made on " + moverName + "'s machine had not arrived before the line dropped; this board has played it now."
            : "The last " + std::to_string(lost) + " moves made on " + moverName +
                  "'s machine had not arrived before the line dropped; this board has played them now.";
        const auto told = [&](ConnectMachine& m) {
            return std::count(m.host.modemMessages.begin(), m.host.modemMessages.end(), caughtUp);
        };
        QCOMPARE(told(behind), 1);
        QCOMPARE(told(mover), 0);
        // The board caught up is the one kept: a crash now would resume it.
        QVERIFY(line.store(behind).text);
        GameState kept;
        QVERIFY(RestoreSavedGame(*line.store(behind).text, kept).ok());
        QCOMPARE(SharedGameDigest(kept), ahead);

        for (std::size_t i = std::size_t(firstLost + lost); i < kScript.size(); ++i) line.Play(kScript[i]);
        QCOMPARE(Ending(line.alice), uncut);
        QCOMPARE(Ending(line.bob), uncut);
    }

    // After the line dropped, a local game begun by New Game, or by the Players
    // dialog's OK at the next start, first says what happens to the kept game,
    // once: No keeps it, Yes lets the new game replace it from its first action.
    void aNewLocalGameSaysThatItReplacesTheKeptModemGame_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<bool>("replace");
        QTest::newRow("New Game, No") << false << false;
        QTest::newRow("New Game, Yes") << false << true;
        QTest::newRow("OK at the next start, No") << true << false;
        QTest::newRow("OK at the next start, Yes") << true << true;
    }
    void aNewLocalGameSaysThatItReplacesTheKeptModemGame()
    {
        QFETCH(bool, atStart);
        QFETCH(bool, replace);
        KeptLine line;
        line.Connect(true);
        line.Play(kScript[0]);
        line.Cut();
        const std::string kept = *line.aliceStore.text;

        GameFixture restarted;  // Alice's program started again on the kept game
        MemorySavedGameStore restartedStore;
        restartedStore.text = kept;
        restarted.game.setSavedGameStore(&restartedStore);
        GameFixture& alice = atStart ? restarted : line.alice;
        MemorySavedGameStore& store = atStart ? restartedStore : line.aliceStore;
        QCOMPARE(alice.game.KeptModemOpponent(), std::string("Bob"));
        bool seated = false;
        alice.host.playersDialog = [&](PlayersForm& form) {
            form.ClickOk();
            seated = form.closed();
            if (!seated) form.ClickExit();
        };
        alice.host.script.messages.clear();
        const MessageAnswer answer = replace ? MessageAnswer::Yes : MessageAnswer::No;
        if (atStart) {
            alice.host.script.answers = {MessageAnswer::No, answer};  // not resumed now; then OK's question
            alice.game.Load();
        } else {
            alice.host.script.answers = {answer};
            Event(alice.game, [&] { alice.game.MenuNewGame(); });
        }

        const std::string question = "The game with Bob is kept for going on with it when you connect again; a new "
                                     "game will replace it.  Are you sure you want to begin a new game?";
        std::vector<ShownMessage> asked;
        for (const ShownMessage& shown : alice.host.script.messages)
            if (shown.text == question) asked.push_back(shown);
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(asked[0].buttons, MessageButtons::YesNo);
        QCOMPARE(asked[0].title, std::string(atStart ? "Kestro" : "Abort current game?"));
        QCOMPARE(seated, replace);
        QCOMPARE(store.text, std::optional<std::string>(kept));  // nothing is replaced before the game begins
        if (!replace) {
            QCOMPARE(alice.game.ended(), atStart);  // refused at start, the Players dialog was left by Exit
            return;
        }
        QVERIFY(!alice.state().ModemGame);
        alice.random.PushFaces({2, 3, 4, 6, 6, 1});
        Event(alice.game, [&] { alice.game.ClickRoll(); });
        QVERIFY(store.text && *store.text != kept);
        QCOMPARE(alice.game.KeptModemOpponent(), std::string());
        QVERIFY(store.aside.empty());
    }

    // A game taken up again goes on where it stood: the main windows coming up
    // afterwards announce no first player, whichever copy calls this time, and
    // the Modem Messages window keeps the word that the game goes on.
    void aResumedGameAnnouncesNoFirstPlayer_data()
    {
        QTest::addColumn<bool>("aliceCallsAgain");
        QTest::newRow("the same copy calls") << true;
        QTest::newRow("the other copy calls") << false;
    }
    void aResumedGameAnnouncesNoFirstPlayer()
    {
        QFETCH(bool, aliceCallsAgain);
        KeptLine line;
        line.Connect(true);
        line.Play(kScript[0]);
        line.Cut();
        line.Connect(aliceCallsAgain);
        for (ConnectMachine* m : {&line.alice, &line.bob}) {
            QVERIFY(m->state().ModemGame);
            const std::size_t shown = m->host.modemMessages.size();
            const int cleared = m->host.modemMessagesCleared;
            m->game.Activate();
            for (std::size_t i = shown; i < m->host.modemMessages.size(); ++i) {
                const std::string& text = m->host.modemMessages[i];
                QVERIFY2(text.find("go first") == std::string::npos && text.find("has decided") == std::string::npos,
                         text.c_str());
            }
            QCOMPARE(m->host.modemMessagesCleared, cleared);
            const std::string other = m == &line.alice ? "Bob" : "Alice";
            QCOMPARE(m->host.modemWindow.back(), "The game with " + other + " goes on from where the line dropped.");
        }
    }

    // The answering copy seats the players in the order the caller sent, so
    // its save reads back whatever game it had seated alone before.
    void theAnsweringCopysSaveReadsBack()
    {
        KeptLine line;
        line.bob.state().SeatOrder = {3, 1, 2};  // a game of three before the call
        line.Connect(true);
        line.Play(kScript[0]);
        QVERIFY(line.bobStore.text);
        const SavedGameReading reading = CheckSavedGame(*line.bobStore.text);
        QVERIFY2(reading.ok(), reading.detail.c_str());
    }

    // Bob's copy missed Alice's last move: the saves differ and a new game is
    // seated. The calling copy sets its save aside whole; the answering copy,
    // which cannot tell the real player from anyone calling in that name, keeps
    // its save on offer and does not keep the new game over it.
    void savesThatDifferSeatANewGame()
    {
        KeptLine line;
        line.Connect(true);
        line.Play(kScript[0]);
        line.Play(kScript[1]);
        const std::string bobsSave = *line.bobStore.text;
        line.Play(kScript[2]);
        line.Cut();
        line.bobStore.text = bobsSave;  // as if the line dropped before the frame arrived

        const std::string alicesSave = *line.aliceStore.text;
        line.Connect(true);
        for (ConnectMachine* m : {&line.alice, &line.bob}) {
            QVERIFY(m->state().ModemGame);
            QCOMPARE(m->state().Players[0].Score + m->state().Players[1].Score, 0);
        }
        QCOMPARE(line.aliceStore.aside.size(), std::size_t(1));
        QCOMPARE(line.aliceStore.aside[0].first, std::string("not-resumed"));
        QCOMPARE(line.aliceStore.aside[0].second, alicesSave);
        line.Play(kScript[0]);
        QVERIFY(line.bobStore.aside.empty());
        QCOMPARE(line.bobStore.text, std::optional<std::string>(bobsSave));
        // The notices are still in the Modem Messages window once the new game's
        // first player is announced (as the main window comes up), on both sides.
        const std::vector<std::pair<ConnectMachine*, std::string>> notices = {
            {&line.alice, "The game kept with Bob is not the one Bob's machine kept, so a new game begins; it was kept as "},
            {&line.bob, "The game kept with Alice stays kept for going on with it: Alice's machine offered another game."}};
        for (const auto& [m, notice] : notices) {
            m->game.Activate();
            const std::vector<std::string>& shown = m->host.modemWindow;
            QVERIFY(m->host.modemMessagesCleared > 0);
            QVERIFY2(std::any_of(shown.begin(), shown.end(), [&](const std::string& text) { return text.starts_with(notice); }),
                     notice.c_str());
            QVERIFY(shown.back().find("go first") != std::string::npos);
        }
    }

    // A call in Alice's name with a made-up offer: Bob's copy
    // refuses it without naming its own digest, keeps its game on offer (the
    // game seated with the caller is not kept over it), and the real Alice then
    // takes the game up where it stood.
    void aMadeUpOfferLeavesTheKeptGameForTheRealPlayer_data()
    {
        QTest::addColumn<std::string>("words");
        QTest::newRow("a digest alone") << std::string();
        // Claims to have acted on no frame, where anyone can start.
        QTest::newRow("no frame acted on") << GameFrameOf("RESUMEPLAY=0,00000000");
        // Claims to be ahead, with a frame that does not chain on from Bob's.
        QTest::newRow("a frame of another game") << GameFrameOf("RESUMEPLAY=3,0badf00d/3,0badf00d,ROLL=111111F");
    }
    void aMadeUpOfferLeavesTheKeptGameForTheRealPlayer()
    {
        QFETCH(std::string, words);
        KeptLine line;
        line.Connect(true);
        line.Play(kScript[0]);
        line.Play(kScript[1]);
        line.Cut();
        const std::string kept = *line.bobStore.text;
        const std::string before = line.Digest(line.bob);

        ConnectMachine& bob = line.bob;
        line.ConnectAlone(bob, false);
        bob.port.SendFromFarEnd(GameFrameOf("OpponentName=Alice") + GameFrameOf("YouAreFirst=NN") + words +
                                GameFrameOf(ResumeOfferBody("0badf00d")));
        line.Pass(5000);
        QCOMPARE(bob.host.sent.back(), ResumeReplyBody(false, ""));
        // Nothing of Bob's game goes to the stranger: no digest, no frame.
        for (const std::string& sent : bob.host.sent) QVERIFY(!sent.starts_with("RESUMEPLAY="));
        bob.port.SendFromFarEnd(GameFrameOf("PlayerOrder=221") + GameFrameOf("ReadyToBegin"));
        line.Pass(4000);
        QVERIFY(line.bobForm->ConnectCompleted());
        // Bob plays a roll of the game with the stranger, then the stranger hangs up.
        bob.random.PushFaces({1, 1, 1, 1, 1, 1});
        Event(bob.game, [&] { bob.game.ClickRoll(); });
        QCOMPARE(bob.state().TurnScore, int16_t(8000));
        line.Pass(2000);
        bob.port.SetCarrier(false);
        line.Pass(2000);
        QVERIFY(line.bobStore.aside.empty());
        QCOMPARE(line.bobStore.text, std::optional<std::string>(kept));

        bob.port.JoinTo(&line.alice.port);
        line.Connect(true);
        for (ConnectMachine* m : {&line.alice, &line.bob}) {
            QVERIFY(m->state().ModemGame);
            QCOMPARE(line.Digest(*m), before);
        }
    }

    // The caller kept no game with Bob: Bob's kept game is set aside whole as the
    // new one is seated, and Bob is told where it went.
    void aCallerWithoutAKeptGameHasTheAnswerersSetAside()
    {
        KeptLine line;
        line.Connect(true);
        line.Play(kScript[0]);
        line.Cut();
        const std::string kept = *line.bobStore.text;
        line.aliceStore.text.reset();
        line.Connect(true);
        QVERIFY(line.alice.state().ModemGame && line.bob.state().ModemGame);
        QCOMPARE(line.bobStore.aside.size(), std::size_t(1));
        QCOMPARE(line.bobStore.aside[0].second, kept);
        line.bob.game.Activate();
        const std::vector<std::string>& shown = line.bob.host.modemWindow;
        QVERIFY(std::any_of(shown.begin(), shown.end(), [](const std::string& text) {
            return text.starts_with("The game kept with Alice, but Alice's machine kept no game, so a new game begins; "
                                    "it was kept as ");
        }));
    }

    // Bob's copy agreed to go on with the kept game, then the caller seated a
    // new one instead of confirming: Bob's kept game is set aside whole, not
    // overwritten, and Bob is told.
    void aNewGameAfterAnAgreedOfferSetsTheKeptGameAside()
    {
        KeptLine line;
        line.Connect(true);
        line.Play(kScript[0]);
        line.Cut();
        const std::string kept = *line.bobStore.text;
        GameState saved;
        RestoreSavedGame(kept, saved);

        ConnectMachine& bob = line.bob;
        line.ConnectAlone(bob, false);
        bob.port.SendFromFarEnd(GameFrameOf("OpponentName=Alice") + GameFrameOf("YouAreFirst=NN") +
                                GameFrameOf(ResumeOfferBody(SharedGameDigest(saved))));
        line.Pass(4000);
        QCOMPARE(bob.host.sent.back(), ResumeReplyBody(true, SharedGameDigest(saved)));
        QVERIFY(line.bobStore.aside.empty());
        bob.port.SendFromFarEnd(GameFrameOf("PlayerOrder=212") + GameFrameOf("ReadyToBegin"));
        line.Pass(4000);
        QVERIFY(line.bobForm->ConnectCompleted());
        QCOMPARE(bob.state().Players[0].Score + bob.state().Players[1].Score, 0);
        QCOMPARE(line.bobStore.aside.size(), std::size_t(1));
        QCOMPARE(line.bobStore.aside[0].first, std::string("not-resumed"));
        QCOMPARE(line.bobStore.aside[0].second, kept);
        bob.game.Activate();
        const std::vector<std::string>& shown = bob.host.modemWindow;
        QVERIFY(std::any_of(shown.begin(), shown.end(), [](const std::string& text) {
            return text.starts_with("The game kept with Alice, but Alice's machine did not go on with it, so a new "
                                    "game begins; it was kept as ");
        }));
    }

    // The line closed by this side because the other machine flooded it, or
    // stopped taking the game: the game is kept as for a dropped line, the box
    // says why, and the next call takes it up.
    void aFloodOrAStalledPeerClosesTheLineAndKeepsTheGame_data()
    {
        QTest::addColumn<bool>("flood");
        QTest::addColumn<QString>("reason");
        QTest::newRow("flood") << true << "Bob's machine sent far more than the game can take, so the line to it was closed.";
        QTest::newRow("stopped taking the game") << false << "Bob's machine stopped taking the game, so the line to it was closed.";
    }
    void aFloodOrAStalledPeerClosesTheLineAndKeepsTheGame()
    {
        QFETCH(bool, flood);
        QFETCH(QString, reason);
        KeptLine line;
        line.Connect(true);
        line.Play(kScript[0]);
        line.Play(kScript[1]);
        const std::string before = line.Digest(line.alice);
        ConnectMachine& alice = line.alice;
        alice.host.chats.clear();
        if (flood) {
            std::string frames;
            for (std::size_t i = 0; i <= kMostFramesWaiting; ++i) frames += ChatFrameOf("spam " + std::to_string(i));
            alice.port.SendFromFarEnd(frames);
        } else {
            alice.port.RaiseCommEvent(kCommEventTxFull);
        }
        QVERIFY(!alice.state().ModemGame);
        QVERIFY(alice.host.chats.empty());  // nothing of the flood was shown
        QVERIFY(Shown(alice.host, reason.toStdString() + "  The game is kept: connect to Bob again to go on with it."));
        QCOMPARE(std::count_if(alice.host.script.messages.begin(), alice.host.script.messages.end(),
                               [](const auto& m) { return m.title == "Disconnected from Bob"; }),
                 std::ptrdiff_t(1));
        QVERIFY(line.aliceStore.text);
        line.bob.port.SetCarrier(false);  // Bob's modem hears the hang-up
        line.Pass(2000);
        line.Connect(true);
        for (ConnectMachine* m : {&line.alice, &line.bob}) {
            QVERIFY(m->state().ModemGame);
            QCOMPARE(line.Digest(*m), before);
        }
    }

    // An answering copy that does not know the offer: it is ignored, and after a
    // few seconds the caller seats a new game the ordinary way.
    void aPeerThatIgnoresTheOfferGetsANewGame()
    {
        KeptLine line;
        line.Connect(true);
        line.Play(kScript[0]);
        line.Cut();
        const std::string kept = *line.aliceStore.text;

        ConnectMachine& alice = line.alice;
        line.ConnectAlone(alice, true);
        alice.port.SendFromFarEnd(GameFrameOf("OpponentName=Bob"));
        line.Pass(2000);
        QCOMPARE(alice.host.sent.back(), ResumeOfferBody(SharedGameDigest([&] {
                     GameState saved;
                     RestoreSavedGame(kept, saved);
                     return saved;
                 }())));
        line.Pass(kResumeReplyTicks * 100 - 2500);
        QVERIFY(alice.host.sent.back().starts_with("RESUME="));  // still waiting for the reply
        line.Pass(1500);
        QVERIFY(alice.host.sent.back() == "ReadyToBegin");
        alice.port.SendFromFarEnd(GameFrameOf("ReadyToBegin"));
        line.Pass(2000);
        QVERIFY(line.aliceForm->ConnectCompleted());
        QCOMPARE(alice.state().Players[0].Score, int16_t(0));
        QCOMPARE(line.aliceStore.aside.at(0).second, kept);
    }

    // Hung up on purpose: nothing is offered next time.
    void aHangUpByDisconnectIsNotOfferedAgain()
    {
        KeptLine line;
        line.Connect(true);
        line.Play(kScript[0]);
        Event(line.alice.game, [&] { line.alice.game.MenuDisconnect(); });
        line.Cut();  // the other modem hears the hang-up
        QVERIFY(!line.aliceStore.text);
        QVERIFY(Shown(line.alice.host, "You were disconnected from Bob"));
        QVERIFY(Shown(line.bob.host, "The line to Alice dropped.  The game is kept: connect to Alice again to go "
                                     "on with it."));
        line.Connect(false);
        QCOMPARE(line.bob.state().Players[0].Score + line.bob.state().Players[1].Score, 0);
        QCOMPARE(line.bobStore.aside.size(), std::size_t(1));
    }

    // Alice's program stopped after the line dropped. Started again, it asks,
    // opens the connection under the name the game was played with, and the
    // call takes the game up; it is played to its end on both.
    void aKeptModemGameIsTakenUpAfterTheProgramStartsAgain()
    {
        KeptLine line;
        line.Connect(true);
        for (int i = 0; i < 3; ++i) line.Play(kScript[i]);
        line.Cut();
        const std::string before = line.Digest(line.bob);

        GameFixture alice;
        ChooseMessagesInListOrder(alice.settings);
        alice.settings.WriteSetting("Modem", "Name", "Someone else");
        alice.settings.WriteSetting("Modem", "ConnectMode", "0");
        alice.settings.WriteSetting("Modem", "PhoneNumber", "555 0199");
        alice.settings.WriteSetting("Modem", "PlayerOrder", "0");
        alice.host.finalStandings = [](StandingsForm& form) { form.ClickCloseNo(); };
        MemorySavedGameStore store;
        store.text = line.aliceStore.text;
        alice.game.setSavedGameStore(&store);
        ScriptedModemPort port;
        alice.game.modem().SetPort(&port);
        port.JoinTo(&line.bob.port);
        line.bob.port.JoinTo(&port);
        VirtualClock clock(alice.game);
        auto pass = [&](ConnectClock* aliceForm, int64_t ms) {
            for (int64_t t = 0; t < ms; t += 50) {
                if (aliceForm) aliceForm->Advance(50);
                clock.Advance(50);
                line.bobFormClock->Advance(50);
                line.bob.clock.Advance(50);
            }
        };
        std::string nameInDialog;
        alice.host.playersDialog = [](PlayersForm& form) {
            form.Activate();
            if (!form.closed()) form.ClickOk();
        };
        alice.host.connectDialog = [&] {
            ConnectForm form(alice.game);
            ConnectClock formClock(form);
            form.Load();
            nameInDialog = form.name();
            form.ClickConnect();
            line.bobForm.emplace(line.bob.game);
            line.bobFormClock.emplace(*line.bobForm);
            line.bobForm->Load();
            line.bobForm->ClickConnect();
            pass(&formClock, 1100);
            port.SetCarrier(true);
            line.bob.port.SetCarrier(true);
            pass(&formClock, 20000);
            return form.ConnectCompleted() && form.closesPlayersDialog();
        };
        alice.host.script.answers = {MessageAnswer::Yes};
        alice.game.Load();

        QVERIFY(alice.host.script.messages.at(0).text.starts_with("Resume the unfinished game?"));
        QVERIFY(alice.host.script.messages.at(0).text.find("with Bob on another machine") != std::string::npos);
        QCOMPARE(alice.host.connectDialogsShown, 1);
        QCOMPARE(nameInDialog, std::string("Alice"));
        QVERIFY(alice.state().ModemGame && line.bob.state().ModemGame);
        QCOMPARE(SharedGameDigest(alice.state()), before);
        QCOMPARE(SharedGameDigest(line.bob.state()), before);
        QVERIFY(alice.game.ResumingModemGameAs().empty());

        for (std::size_t i = 3; i < kScript.size(); ++i) {
            const Move& move = kScript[i];
            const bool alices = alice.state().Players[alice.state().CurrentPlayer].Name == "Alice";
            for (int face : move.faces) {
                alice.random.PushFaces({face});
                line.bob.random.PushFaces({face});
            }
            for (int face : move.rollerOnly) (alices ? alice.random : line.bob.random).PushFaces({face});
            KestroGame& game = alices ? alice.game : line.bob.game;
            Event(game, [&] {
                if (std::string(move.button) == "Roll") game.ClickRoll();
                else game.ClickScore();
            });
            pass(nullptr, 4000);
        }
        QVERIFY(!alice.host.finalWinners.empty());
        QCOMPARE(alice.host.finalWinners, line.bob.host.finalWinners);
        alice.game.modem().SetPort(nullptr);
    }

    // Yes at start-up opens the connection once: given up, the next Players
    // dialog is an ordinary one, and the kept game stays for another try.
    void aConnectionGivenUpAtStartLeavesAnOrdinaryPlayersDialog()
    {
        KeptLine line;
        line.Connect(true);
        line.Play(kScript[0]);
        line.Cut();
        GameFixture alice;
        MemorySavedGameStore store;
        store.text = line.aliceStore.text;
        alice.game.setSavedGameStore(&store);
        alice.host.playersDialog = [](PlayersForm& form) {
            form.Activate();
            if (!form.closed()) form.ClickOk();
        };
        // Yes to go on; the connection dialog is given up (nothing connects), and
        // the Players dialog's OK is agreed to replace the kept game once a new one begins.
        alice.host.script.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
        alice.game.Load();
        QCOMPARE(alice.host.connectDialogsShown, 1);
        QVERIFY(alice.game.ResumingModemGameAs().empty());
        alice.host.script.answers = {MessageAnswer::Yes};
        Event(alice.game, [&] { alice.game.MenuNewGame(); });
        QCOMPARE(alice.host.connectDialogsShown, 1);
        QCOMPARE(store.text, line.aliceStore.text);
    }

    // The resume words are refused outside the handshake and when they do not read.
    void resumeWordsOutsideTheHandshakeChangeNothing()
    {
        KeptLine line;
        line.Connect(true);
        line.Play(kScript[0]);
        const std::string board = line.Digest(line.bob);
        for (const char* body : {"RESUME=0123abcd", "RESUMED=0123abcd", "RESUMEREPLY=Y0123abcd", "RESUME=XYZ",
                                 "RESUMEREPLY=Q--------", "RESUMED=0123abcd0", "RESUMEPLAY=1,00000000"})
            line.bob.port.SendFromFarEnd(GameFrameOf(body));
        line.Pass(6000);
        QCOMPARE(line.Digest(line.bob), board);
        QVERIFY(line.bob.state().ModemGame);
        QVERIFY(!line.bob.game.modem().ResumeOffered && !line.bob.game.modem().ResumeConfirmed);
        QVERIFY(!line.bob.game.modem().ResumePlayWords);
        QCOMPARE(line.bob.host.modemMessages.size(), std::size_t(7));
    }
};

QTEST_GUILESS_MAIN(TestModemResume)
#include "test_modem_resume.moc"
