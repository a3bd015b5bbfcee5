#include "announcer.h"

#include "host.h"
#include "text.h"

#include <algorithm>
#include <vector>

namespace kestro {

namespace {

std::string Trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

bool SeatExists(const GameState& state, int seat) { return seat >= 0 && seat < int(state.Players.size()); }

std::string NameOf(const GameState& state, int seat)
{
    return SeatExists(state, seat) ? Trimmed(state.Players[seat].Name) : std::string("Nobody");
}

std::string CurrentName(const GameState& state) { return NameOf(state, state.CurrentPlayer); }

// The faces of the dice that pass `take`, lowest first, one blank apart: "1 5 5".
template <class Take> std::string Faces(const GameState& state, Take take)
{
    std::vector<int> faces;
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

int SetAsideThisThrow(const GameState& state)
{
    int count = 0;
    for (int i = 0; i < kDiceCount; ++i) count += state.DieValue[i] >= 1 && state.board.dice[i].kept;
    return count;
}

// The dice the next throw takes: all six after hot dice or a bust, else the free ones.
int DiceToThrow(const GameState& state)
{
    if (state.ResetDiceOnRoll) return kDiceCount;
    return int(std::count_if(state.board.dice.begin(), state.board.dice.end(),
                             [](const Die& die) { return die.state == DieState::RollAgain; }));
}

std::string DiceWord(int count) { return std::to_string(count) + (count == 1 ? " die" : " dice"); }

// The banner's words as the close of a sentence.
std::string BannerClose(const GameState& state)
{
    if (!state.banner.visible) return {};
    const std::string words = SpokenBannerText(state.banner.text);
    if (words.empty()) return {};
    const char last = words.back();
    return " " + words + (last == '.' || last == '!' || last == '?' ? "" : ".");
}

bool AtThisMachine(const GameState& state, int seat) { return SeatExists(state, seat) && IsLocalHuman(state, seat); }

} // namespace

std::string ThrowSentence(const GameState& state)
{
    const int thrown = Thrown(state);
    const int setAside = SetAsideThisThrow(state);
    static constexpr const char* kAll[] = {"", "it scores", "both score", "all three score",
                                           "all four score", "all five score", "all six score"};
    std::string sentence = CurrentName(state) + " throws " +
                           Faces(state, [](int) { return true; }) + ": ";
    if (setAside == thrown)
        sentence += kAll[std::clamp(thrown, 0, kDiceCount)];
    else
        sentence += Faces(state, [&](int i) { return state.board.dice[i].kept; }) + " set aside";
    sentence += ", turn " + std::to_string(state.TurnScore);
    if (state.ResetDiceOnRoll) sentence += ", hot dice";
    const bool onBoard = SeatExists(state, state.CurrentPlayer) && state.Players[state.CurrentPlayer].Score >= 1000;
    if (!onBoard && state.TurnScore < 1000) sentence += ", 1000 needed to bank";
    return sentence + "." + (state.ResetDiceOnRoll ? BannerClose(state) : "");
}

std::string BustSentence(const GameState& state)
{
    std::string sentence = CurrentName(state) + " throws " + Faces(state, [](int) { return true; }) + ": bust, ";
    const int count = std::max<int>(state.PlayerCount, 1);
    const int next = state.CurrentPlayer >= count - 1 ? 0 : state.CurrentPlayer + 1;
    if (next == state.FinalRoundPlayer)
        sentence += "the game is over.";
    else
        sentence += "turn passes to " + NameOf(state, next) + ".";
    return sentence + BannerClose(state);
}

std::string DieMovedSentence(const GameState& state, int die)
{
    std::string described = DescribeDie(die, state.board.dice[die]);
    if (!AtThisMachine(state, state.CurrentPlayer)) {
        described[0] = 'd';
        described = CurrentName(state) + " moves " + described;
    }
    return described + ". Turn " + std::to_string(state.TurnScore) + ".";
}

std::string BankSentence(const GameState& state)
{
    const int total = SeatExists(state, state.CurrentPlayer) ? state.Players[state.CurrentPlayer].Score : 0;
    return CurrentName(state) + " banks " + std::to_string(state.TurnScore) + ", total " + std::to_string(total) + ".";
}

std::string TakeOverSentence(const GameState& state)
{
    return CurrentName(state) + " takes over " + std::to_string(state.TurnScore) + " with Continue.";
}

std::string TurnSentence(const GameState& state)
{
    std::string sentence = AtThisMachine(state, state.CurrentPlayer) ? CurrentName(state) + ", your turn."
                                                                     : CurrentName(state) + "'s turn.";
    if (state.ContinueOffered)
        sentence += " Continue possible: " + std::to_string(state.TurnScore) + " points, " +
                    DiceWord(DiceToThrow(state)) + ".";
    if (state.FinalRoundPlayer != -1) sentence += " Final round.";
    return sentence;
}

std::string BoardSentence(const GameState& state)
{
    if (state.Players.empty()) return "No game is seated.";
    std::string sentence;
    for (int seat = 0; seat < int(state.Players.size()) && seat < std::max<int>(state.PlayerCount, 1); ++seat) {
        if (!sentence.empty()) sentence += ", ";
        sentence += NameOf(state, seat) + " " + std::to_string(state.Players[seat].Score);
        if (seat == state.CurrentPlayer) sentence += " to play";
    }
    sentence += "; turn score " + std::to_string(state.TurnScore) + "; " + DiceWord(DiceToThrow(state)) + " free";
    if (state.ContinueOffered) sentence += "; Continue possible";
    if (state.FinalRoundPlayer != -1) sentence += "; final round";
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
    if (!SeatExists(state, state.CurrentPlayer)) return;
    if (afterBust && !AtThisMachine(state, state.CurrentPlayer)) return;
    Say(TurnSentence(state));
}
void Announcer::ModemSystemMessage(const std::string& text) { Say(PrintableText(text)); }
void Announcer::ModemChat(const std::string& name, const std::string& text)
{
    Say(PrintableText(Trimmed(name)) + ": " + PrintableText(text));
}
void Announcer::Board(const GameState& state) { Say(BoardSentence(state)); }

} // namespace kestro
