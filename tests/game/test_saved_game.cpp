// Guards the saved game on the engine: every save of real games reads back to the
// same bytes, a resumed game plays on exactly like the original, a bad save is
// refused, moved aside and told, and the save follows the game (written from its
// first action, removed when it ends or is abandoned, kept when not resumed).
#include "game/saved_game.h"
#include "game/virtual_clock.h"
#include "support/fake_host.h"

#include <QtTest>

using namespace kestro;
using namespace kestro::test;

Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(SavedGameFault)

namespace {

// A copy of the game kept in a store in memory, with three computer players at
// fast speed and dice from a seeded source, driven by a virtual clock.
struct KeptComputerGame {
    explicit KeptComputerGame(uint64_t seed, std::optional<std::string> saved = {}, bool resume = false)
    {
        if (resume) host.script.answers = {MessageAnswer::Yes};
        settings.WriteSetting("Settings", "PlayingOrder", "0");
        settings.WriteSetting("Settings", "ComputerSpeed", "1");
        settings.WriteSetting("Players", "NumOfPlayers", "3");
        for (int row = 1; row <= 3; ++row) {
            settings.WriteSetting("Players", PlayerNameKey(row), "Computer" + std::to_string(row));
            settings.WriteSetting("Players", PlayerKindKey(row), "1");
        }
        store.text = std::move(saved);
        game.setSavedGameStore(&store);
        game.Load();
        random.Seed(seed);
    }
    MemorySettingsStore settings;
    FakeHost host;
    StdRandomSource random;
    MemorySavedGameStore store;
    KestroGame game{host, settings, random};
    VirtualClock clock{game};
    GameState& state() { return game.state(); }
    bool firstGameOver() const { return !host.finalWinners.empty(); }
};

// One event from outside, as the window runs it.
template <class Routine> void Event(KestroGame& game, Routine routine)
{
    game.BeginEvent();
    routine();
    game.EndEvent();
}

// The same text with its checksum line made to match again: an edit that a
// checksum alone cannot catch.
std::string Resigned(std::string text)
{
    text.erase(text.rfind("Checksum="));
    const uint32_t sum = SavedGameChecksum(text);
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", sum);
    return text + "Checksum=" + digits + "\n";
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::logic_error("no " + from + " in the save");
    return text.replace(at, from.size(), to);
}

// The text with the value of one field's line replaced, its checksum made to match.
std::string WithField(const std::string& text, const std::string& key, const std::string& value)
{
    const std::size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) throw std::logic_error("no " + key + " in the save");
    const std::size_t from = at + key.size() + 2;
    return Resigned(std::string(text).replace(from, text.find('\n', from) - from, value));
}

// The text with one sent play frame kept, numbered `number`, and that many
// frames played.
std::string WithSentFrame(const std::string& text, const std::string& number, const std::string& body)
{
    const std::string frames = Replaced(text, "SentFrames=0\n", "SentFrames=1\nSentFrame1.Number=" + number +
                                                                    "\nSentFrame1.ChainBefore=0\nSentFrame1.Body=" +
                                                                    body + "\n");
    return WithField(frames, "PlayFrames", number);
}

// A save from the middle of a real game.
std::string MidGameSave()
{
    KeptComputerGame game(7);
    for (int tick = 0; tick < 40; ++tick) game.clock.FireNext();
    return *game.store.text;
}

} // namespace

class SavedGameTest : public QObject {
    Q_OBJECT

private slots:
    void everySaveOfARealGameReadsBackToTheSameBytes_data()
    {
        QTest::addColumn<uint64_t>("seed");
        QTest::newRow("seed 1") << uint64_t(1);
        QTest::newRow("seed 2") << uint64_t(2);
        QTest::newRow("seed 3") << uint64_t(3);
    }
    void everySaveOfARealGameReadsBackToTheSameBytes()
    {
        QFETCH(uint64_t, seed);
        KeptComputerGame g(seed);
        QVERIFY(!g.store.text);  // nothing before the first action
        long reads = 0;
        while (!g.firstGameOver()) {
            const int writes = g.store.writes;
            QVERIFY(g.clock.FireNext());
            if (g.firstGameOver()) break;
            if (g.store.writes == writes) continue;
            const std::string& text = *g.store.text;
            QCOMPARE(text, EncodeSavedGame(g.state()));
            GameState restored;
            const SavedGameReading reading = RestoreSavedGame(text, restored);
            QVERIFY2(reading.ok(), reading.detail.c_str());
            QCOMPARE(EncodeSavedGame(restored), text);
            ++reads;
        }
        QVERIFY(reads > 50);
        // The finished game is gone; the next one is written from its first action.
        QVERIFY(!g.store.text);
        QVERIFY(g.clock.FireNext());
        QVERIFY(g.store.text);
    }

    // The copy that resumes plays every following tick exactly as the original
    // does, given the same dice, to the same winner.
    void aResumedGamePlaysOnLikeTheOriginal_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::newRow("first roll") << 1;
        QTest::newRow("early") << 17;
        QTest::newRow("middle") << 90;
        QTest::newRow("late") << 250;
    }
    void aResumedGamePlaysOnLikeTheOriginal()
    {
        QFETCH(int, ticks);
        KeptComputerGame original(11);
        for (int tick = 0; tick < ticks && !original.firstGameOver(); ++tick) original.clock.FireNext();
        QVERIFY(!original.firstGameOver());

        KeptComputerGame resumed(0, original.store.text, true);
        QCOMPARE(resumed.host.playersDialogsShown, 0);
        QCOMPARE(resumed.host.script.messages.size(), std::size_t(1));
        const ShownMessage& question = resumed.host.script.messages[0];
        QVERIFY(question.text.starts_with("Resume the unfinished game?"));
        QCOMPARE(question.buttons, MessageButtons::YesNo);
        QCOMPARE(EncodeSavedGame(resumed.state()), *original.store.text);

        original.random.Seed(99);
        resumed.random.Seed(99);
        while (!original.firstGameOver()) {
            QVERIFY(original.clock.FireNext());
            QVERIFY(resumed.clock.FireNext());
            QCOMPARE(EncodeSavedGame(resumed.state()), EncodeSavedGame(original.state()));
        }
        QCOMPARE(resumed.host.finalWinners, original.host.finalWinners);
    }

    void theQuestionNamesEveryPlayerAndWhoseTurnItIs()
    {
        GameState saved;
        QVERIFY(RestoreSavedGame(MidGameSave(), saved).ok());
        KeptComputerGame g(0, MidGameSave());
        const std::string& text = g.host.script.messages.at(0).text;
        for (const PlayerRecord& player : saved.Players)
            QVERIFY2(text.find(player.Name + ": " + std::to_string(player.Score) + "\n") != std::string::npos,
                     text.c_str());
        QVERIFY(text.ends_with("It is " + saved.Players[saved.CurrentPlayer].Name + "'s turn."));
        // Answered No: a new game, and the save stays until that game has begun.
        QCOMPARE(g.host.playersDialogsShown, 1);
        QCOMPARE(*g.store.text, MidGameSave());
    }

    void everyCutAndEveryFlippedByteIsRefused()
    {
        const std::string text = MidGameSave();
        QVERIFY(CheckSavedGame(text).ok());
        for (std::size_t size = 0; size < text.size(); ++size)
            QVERIFY2(!CheckSavedGame(text.substr(0, size)).ok(), qPrintable(QString("cut at %1").arg(size)));
        for (std::size_t at = 0; at < text.size(); ++at) {
            for (const unsigned char flip : {0x01, 0x20, 0x80}) {
                std::string changed = text;
                changed[at] = char(changed[at] ^ flip);
                QVERIFY2(!CheckSavedGame(changed).ok(), qPrintable(QString("byte %1 ^ %2").arg(at).arg(flip)));
            }
        }
    }

    void aBadSaveIsMovedAsideToldAndANewGameStarts_data()
    {
        QTest::addColumn<std::string>("text");
        QTest::addColumn<SavedGameFault>("fault");
        const std::string good = MidGameSave();
        QTest::newRow("cut short") << good.substr(0, good.size() / 2) << SavedGameFault::Damaged;
        QTest::newRow("a byte changed") << Replaced(good, "TurnScore=", "TurnScorf=") << SavedGameFault::Damaged;
        QTest::newRow("empty") << std::string() << SavedGameFault::Damaged;
        QTest::newRow("oversized") << good + std::string(kMaxSavedGameBytes, 'x') << SavedGameFault::Damaged;
        QTest::newRow("an older version") << Replaced(good, "Version=2", "Version=0") << SavedGameFault::OtherVersion;
        QTest::newRow("a newer version") << Resigned(Replaced(good, "Version=2", "Version=3"))
                                         << SavedGameFault::OtherVersion;
        const std::string withFrames = WithSentFrame(good, "4", "ROLL=123456F");
        QTest::newRow("a sent frame past the frames played") << WithField(withFrames, "PlayFrames", "3")
                                                             << SavedGameFault::ImpossibleBoard;
        QTest::newRow("a sent frame that is no play frame") << WithField(withFrames, "SentFrame1.Body", "ROLL=1;rm")
                                                            << SavedGameFault::ImpossibleBoard;
        QTest::newRow("a number with a leading zero") << WithField(good, "TurnScore", "0050")
                                                      << SavedGameFault::Damaged;
        QTest::newRow("a name too long") << WithField(good, "Player1.Name", std::string(65, 'n'))
                                         << SavedGameFault::Damaged;
        QTest::newRow("a bad escape") << WithField(good, "Player1.Name", "Ann\\q") << SavedGameFault::Damaged;
        QTest::newRow("a die out of its slot") << WithField(good, "Die1.SlotCode", "35")
                                               << SavedGameFault::ImpossibleBoard;
        QTest::newRow("a seat twice") << WithField(good, "SeatOrder", "1,1,3") << SavedGameFault::ImpossibleBoard;
        QTest::newRow("a player too many") << WithField(good, "PlayerCount", "4") << SavedGameFault::ImpossibleBoard;
        QTest::newRow("the turn of a player not seated") << WithField(good, "CurrentPlayer", "5")
                                                         << SavedGameFault::ImpossibleBoard;
        // The score box disagreeing with the players it shows.
        QTest::newRow("a score box score not the player's") << WithField(good, "ScoreBox.Row2.Score", "14950")
                                                            << SavedGameFault::ImpossibleBoard;
        QTest::newRow("a score box name not the player's") << WithField(good, "ScoreBox.Row1.Player", "Ann")
                                                           << SavedGameFault::ImpossibleBoard;
        QTest::newRow("another player marked current") << WithField(good, "ScoreBox.RowIsCurrent", "0,0,0,0,0,0,0,1")
                                                       << SavedGameFault::ImpossibleBoard;
        QTest::newRow("the current line naming another player")
            << WithField(good, "ScoreBox.CurrentPlayer", "Ann") << SavedGameFault::ImpossibleBoard;
        QTest::newRow("a turn score below nothing") << WithField(good, "TurnScore", "-50")
                                                    << SavedGameFault::ImpossibleBoard;
        QTest::newRow("a banked score below nothing")
            << WithField(WithField(good, "Player2.Score", "-50"), "ScoreBox.Row2.Score", "-50")
            << SavedGameFault::ImpossibleBoard;
    }
    // A save written before the play frames were kept reads, with none; one
    // written now keeps them.
    void aSaveOfTheFirstVersionReadsWithNoPlayFrames()
    {
        const std::string now = WithSentFrame(MidGameSave(), "4", "DIECLICK=3");
        GameState read;
        QVERIFY(RestoreSavedGame(now, read).ok());
        QCOMPARE(read.PlayFrames, 4);
        QCOMPARE(read.SentPlayFrames, (std::vector<SentPlayFrame>{{4, 0, "DIECLICK=3"}}));
        QCOMPARE(EncodeSavedGame(read), now);

        std::string first = Replaced(now, "Version=2", "Version=1");
        const std::size_t from = first.find("PlayFrames=");
        first = Resigned(first.erase(from, first.find("RollBustedInModemGame=") - from));
        QVERIFY(RestoreSavedGame(first, read).ok());
        QCOMPARE(read.PlayFrames, 0);
        QCOMPARE(read.PlayChain, 0u);
        QVERIFY(read.SentPlayFrames.empty());
    }

    void aBadSaveIsMovedAsideToldAndANewGameStarts()
    {
        QFETCH(std::string, text);
        QFETCH(SavedGameFault, fault);
        QCOMPARE(CheckSavedGame(text).fault, fault);

        KeptComputerGame g(0, text);
        QCOMPARE(g.store.aside.size(), std::size_t(1));
        QCOMPARE(g.store.aside[0].first, SavedGameFaultWord(fault));
        QCOMPARE(g.store.aside[0].second, text);  // kept whole for the user
        QVERIFY(!g.store.text);
        QCOMPARE(g.host.script.messages.size(), std::size_t(1));
        QCOMPARE(g.host.script.messages[0].text,
                 "The saved game could not be read, so it was kept as saved-game." + SavedGameFaultWord(fault) +
                     " and a new game begins.");
        QCOMPARE(g.host.playersDialogsShown, 1);
        QCOMPARE(g.state().PlayerCount, int16_t(3));
    }

    // A person's game: written from the first roll, removed by an abandoned or a
    // finished game, and a failed write told once.
    void theSaveFollowsTheGame()
    {
        GameFixture f;
        ChooseMessagesInListOrder(f.settings);
        MemorySavedGameStore store;
        f.game.setSavedGameStore(&store);
        f.settings.WriteSetting("Players", PlayerKindKey(2), "0");
        f.game.Load();
        QVERIFY(!store.text);

        f.random.PushFaces({2, 3, 4, 6, 6, 1});
        Event(f.game, [&] { f.game.ClickRoll(); });
        QVERIFY(store.text);
        QCOMPARE(*store.text, EncodeSavedGame(f.state()));
        const int writes = store.writes;
        Event(f.game, [&] {});  // nothing changed: nothing written
        QCOMPARE(store.writes, writes);

        f.host.script.answers = {MessageAnswer::Yes};
        Event(f.game, [&] { f.game.MenuNewGame(); });
        QVERIFY(!store.text);

        f.random.PushFaces({1, 1, 1, 2, 3, 4});
        Event(f.game, [&] { f.game.ClickRoll(); });
        QVERIFY(store.text);
        Event(f.game, [&] { f.game.DetermineWinner(); });
        QVERIFY(!store.text);

        store.refuseWrites = true;
        f.random.PushFaces({1, 2, 3, 4, 6, 6});
        Event(f.game, [&] { f.game.ClickRoll(); });
        Event(f.game, [&] { f.game.ClickDie(0); });
        QCOMPARE(store.refusedWrites, 2);
        int told = 0;
        for (const std::string& text : f.host.texts()) told += text.starts_with("Kestro could not save");
        QCOMPARE(told, 1);
    }

    // A save the user did not resume outlives a new game abandoned before its
    // first action, and gives way to one that began.
    void aSaveNotResumedStaysUntilTheNewGameBegins()
    {
        const std::string saved = MidGameSave();
        GameFixture f;
        MemorySavedGameStore store;
        store.text = saved;
        f.game.setSavedGameStore(&store);
        f.host.script.answers = {MessageAnswer::No};
        f.game.Load();
        QCOMPARE(f.host.playersDialogsShown, 1);

        f.host.script.answers = {MessageAnswer::Yes};
        Event(f.game, [&] { f.game.MenuNewGame(); });
        QCOMPARE(*store.text, saved);

        f.random.PushFaces({2, 3, 4, 6, 6, 1});
        Event(f.game, [&] { f.game.ClickRoll(); });
        QCOMPARE(*store.text, EncodeSavedGame(f.state()));
    }
};

QTEST_GUILESS_MAIN(SavedGameTest)
#include "test_saved_game.moc"
