/*
 * Turns the game state into short spoken sentences and passes them to the host. The sentence
 * functions only read the state, so their wording depends on when they are called: a bank is told
 * after the score has changed but before the player does, and a bust while the player who threw is
 * still current. The Announcer methods pick the sentence, drop calls that have nothing to tell,
 * and send the rest through Say.
 */
#include "announcer.h"

#include "host.h"
#include "text.h"

#include <algorithm>
#include <vector>
#include "translation.h"

namespace kestro {

namespace {

// Strips blanks from the end only; leading and inner ones stay part of the name.
std::string Trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool SeatExists(const GameState& state, int seat) { return seat >= 0 && seat < int(state.Players.size()); }

std::string NameOf(const GameState& state, int seat)
{
    return SeatExists(state, seat) ? Trimmed(state.Players[seat].Name) : Tr("Nobody");
}

std::string CurrentName(const GameState& state) { return NameOf(state, state.CurrentPlayer); }

// The faces of the dice that pass `take`, lowest first, one blank apart: "1 5 5".
template <class Take> std::string Faces(const GameState& state, Take take)
{
    std::vector<int> faces;
    // A die without a face from 1 to 6 in DieValue is left out, even if it passes the test.
    for (int i = 0; i < kDiceCount; ++i)
        if (state.DieValue[i] >= 1 && state.DieValue[i] <= 6 && take(i)) faces.push_back(state.DieValue[i]);
    std::sort(faces.begin(), faces.end());
    std::string text;
    for (const int face : faces) text += (text.empty() ? "" : " ") + std::to_string(face);
    return text;
}

int Thrown(const GameState& state)
{
    return int(std::count_if(state.DieValue.begin(), state.DieValue.end(), [](int16_t f) { return f >= 1; }));
}

// Counts a kept die only if it also has a face in DieValue, the same condition Thrown uses, so
// that the two counts can be compared.
int SetAsideThisThrow(const GameState& state)
{
    int count = 0;
    for (int i = 0; i < kDiceCount; ++i) count += state.DieValue[i] >= 1 && state.board.dice[i].kept;
    return count;
}

// The dice the next throw takes: all six after hot dice or a bust, else the free ones.
int DiceToThrow(const GameState& state)
{
    // Tested first because a pending reset brings all six dice back, whatever the state of each
    // die on the board says.
    if (state.ResetDiceOnRoll) return kDiceCount;
    return int(std::count_if(state.board.dice.begin(), state.board.dice.end(),
                             [](const Die& die) { return die.state == DieState::RollAgain; }));
}

std::string DiceWord(int count) { return TrN("%1 die", "%1 dice", count); }

// The banner's words as the close of a sentence.
std::string BannerClose(const GameState& state)
{
    if (!state.banner.visible) return {};
    const std::string words = SpokenBannerText(state.banner.text);
    if (words.empty()) return {};
    const char last = words.back();
    // The leading blank lets the result be appended directly to a finished sentence; a full stop
    // is added only where the banner lacks closing punctuation.
    return " " + words + (last == '.' || last == '!' || last == '?' ? "" : ".");
}

bool AtThisMachine(const GameState& state, int seat) { return SeatExists(state, seat) && IsLocalHuman(state, seat); }

} // namespace

// With 1 2 5 thrown, 1 and 5 kept and a turn score of 150, a player with no points gets "Ann
// throws 1 2 5: 1 5 set aside, turn 150, 1000 needed to bank."
std::string ThrowSentence(const GameState& state)
{
    const int thrown = Thrown(state);
    const int setAside = SetAsideThisThrow(state);
    // Indexed by the number of dice thrown, so the entries must stay in this order; the empty one
    // at 0 leaves out the words for what scored.
    static constexpr const char* kAll[] = {"", N_("it scores"), N_("both score"), N_("all three score"),
                                           N_("all four score"), N_("all five score"), N_("all six score")};
    const char* all = kAll[std::clamp(thrown, 0, kDiceCount)];
    const std::string scored = setAside != thrown ? Tr("%1 set aside", Faces(state, [&](int i) { return state.board.dice[i].kept; }))
                               : *all           ? Tr(all)
                                                : std::string();
    // TRANSLATORS: %1 a name, %2 the faces thrown ("1 2 5"), %3 what scored.
    std::string sentence = Tr("%1 throws %2: %3", CurrentName(state), Faces(state, [](int) { return true; }), scored);
    sentence += Tr(", turn %1", state.TurnScore);
    if (state.ResetDiceOnRoll) sentence += Tr(", hot dice");
    // The reminder needs both a total and a turn score below 1000: a total of 0 with turn 350 gets
    // it, a total of 1000 with turn 50 does not.
    const bool onBoard = SeatExists(state, state.CurrentPlayer) && state.Players[state.CurrentPlayer].Score >= 1000;
    if (!onBoard && state.TurnScore < 1000) sentence += Tr(", 1000 needed to bank");
    return sentence + "." + (state.ResetDiceOnRoll ? BannerClose(state) : "");
}

std::string BustSentence(const GameState& state)
{
    const int count = std::max<int>(state.PlayerCount, 1);
    // Works out the next seat itself, as play has not passed on yet: with three players seat 2
    // wraps to 0. If that seat opened the final round, everyone has had the last try and the game
    // is over.
    const int next = state.CurrentPlayer >= count - 1 ? 0 : state.CurrentPlayer + 1;
    const std::string thrown = Faces(state, [](int) { return true; });
    std::string sentence = next == state.FinalRoundPlayer
                               ? Tr("%1 throws %2: bust, the game is over.", CurrentName(state), thrown)
                               : Tr("%1 throws %2: bust, turn passes to %3.", CurrentName(state), thrown,
                                    NameOf(state, next));
    return sentence + BannerClose(state);
}

// Uses `die` as an index unchecked, so it must be 0 to 5; MovedDie tests this before calling. A
// player at this machine hears no name, since the move was their own.
std::string DieMovedSentence(const GameState& state, int die)
{
    const std::string described =
        AtThisMachine(state, state.CurrentPlayer)
            ? DescribeDie(die, state.board.dice[die])
            : Tr("%1 moves %2", CurrentName(state), DescribeDieInSentence(die, state.board.dice[die]));
    return described + Tr(". Turn %1.", state.TurnScore);
}

std::string BankSentence(const GameState& state)
{
    const int total = SeatExists(state, state.CurrentPlayer) ? state.Players[state.CurrentPlayer].Score : 0;
    return Tr("%1 banks %2, total %3.", CurrentName(state), state.TurnScore, total);
}

// ContinueRolling calls for this before it rolls, so the turn score is still the one left on the
// table.
std::string TakeOverSentence(const GameState& state)
{
    return Tr("%1 takes over %2 with Continue.", CurrentName(state), state.TurnScore);
}

std::string TurnSentence(const GameState& state)
{
    std::string sentence = AtThisMachine(state, state.CurrentPlayer) ? Tr("%1, your turn.", CurrentName(state))
                                                                     : Tr("%1's turn.", CurrentName(state));
    // With 500 points and three dice left this adds " Continue possible: 500 points, 3 dice."
    if (state.ContinueOffered)
        sentence += Tr(" Continue possible: %1 points, %2.", state.TurnScore, DiceWord(DiceToThrow(state)));
    if (state.FinalRoundPlayer != -1) sentence += Tr(" Final round.");
    return sentence;
}

std::string BoardSentence(const GameState& state)
{
    if (state.Players.empty()) return Tr("No game is seated.");
    std::string sentence;
    // Stops at the shorter of the player list and PlayerCount, but reads at least one seat when
    // PlayerCount is 0. Two seats give "Ann 1500 to play, Bob 900; turn score 300; 4 dice free."
    for (int seat = 0; seat < int(state.Players.size()) && seat < std::max<int>(state.PlayerCount, 1); ++seat) {
        if (!sentence.empty()) sentence += ", ";
        sentence += seat == state.CurrentPlayer ? Tr("%1 %2 to play", NameOf(state, seat), state.Players[seat].Score)
                                                : NameOf(state, seat) + " " + std::to_string(state.Players[seat].Score);
    }
    sentence += Tr("; turn score %1; %2 free", state.TurnScore, DiceWord(DiceToThrow(state)));
    if (state.ContinueOffered) sentence += Tr("; Continue possible");
    if (state.FinalRoundPlayer != -1) sentence += Tr("; final round");
    return sentence + ".";
}

void Announcer::Say(const std::string& sentence) { host_.Announce(sentence); }

void Announcer::Threw(const GameState& state) { Say(ThrowSentence(state)); }
void Announcer::Busted(const GameState& state) { Say(BustSentence(state)); }
void Announcer::MovedDie(const GameState& state, int die)
{
    if (die >= 0 && die < kDiceCount) Say(DieMovedSentence(state, die));
}
void Announcer::Banked(const GameState& state) { Say(BankSentence(state)); }
void Announcer::TookOver(const GameState& state) { Say(TakeOverSentence(state)); }
void Announcer::TurnBegins(const GameState& state, bool afterBust)
{
    // TurnSentence would otherwise announce a turn for nobody.
    if (!SeatExists(state, state.CurrentPlayer)) return;
    if (afterBust && !AtThisMachine(state, state.CurrentPlayer)) return;
    Say(TurnSentence(state));
}
void Announcer::ModemSystemMessage(const std::string& text) { Say(PrintableText(text)); }
void Announcer::ModemChat(const std::string& name, const std::string& text)
{
    // The name loses its trailing blanks first, so that the colon follows it directly.
    Say(PrintableText(Trimmed(name)) + ": " + PrintableText(text));
}
void Announcer::Board(const GameState& state) { Say(BoardSentence(state)); }

} // namespace kestro
