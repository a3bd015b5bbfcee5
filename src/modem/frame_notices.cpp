/*
 * Builds the translated sentences shown for refused or ill-fitting frames, dropped lines and
 * replayed moves. The functions keep no state: each works from its arguments alone. A frame body
 * goes through QuotedFrame before it enters a sentence. LineDropReasonText and
 * ThrownDiceDifferText return an empty string when there is nothing to say, so a caller has to
 * allow for that.
 */
#include "frame_notices.h"

#include "game/game_state.h"
#include "game/text.h"
#include "game/translation.h"

namespace kestro {

namespace {

constexpr std::size_t kQuotedChars = 40;

// "1, 3 and 5" (dice numbered from 1, as the player sees them), or "none".
std::string NumberedDice(const std::array<bool, kDiceCount>& dice)
{
    // With dice 1, 3 and 5 set, count is 3: "1" is added bare, "3" behind a comma, and "5" behind
    // " and ", because listed has then reached count - 1. Two dice give "1 and 3" with no comma.
    std::string text;
    int count = 0, listed = 0;
    for (bool die : dice) count += die;
    for (int die = 0; die < kDiceCount; ++die) {
        if (!dice[die]) continue;
        if (listed > 0) text += listed == count - 1 ? Tr(" and ") : ", ";
        text += std::to_string(die + 1);
        ++listed;
    }
    return count == 0 ? Tr("none") : text;
}

} // namespace

std::string QuotedFrame(const std::string& body)
{
    const std::string shown = PrintableText(body);
    const std::string cut = LeftChars(shown, kQuotedChars);
    // The cut text is shorter in bytes exactly when something was left off, so the dots appear
    // only then.
    return "\"" + cut + (cut.size() < shown.size() ? "...\"" : "\"");
}

std::string UnreadFrameText(const std::string& body)
{
    return Tr("the other machine sent %1, which this board cannot read; it was ignored.", QuotedFrame(body));
}

std::string UnseatedFrameText(const std::string& body)
{
    return Tr("The other machine sent %1 before the game was seated; it was ignored.", QuotedFrame(body));
}

std::string LineDropReasonText(const std::string& opponent, LineDrop why)
{
    switch (why) {
    case LineDrop::Flooded:
        return Tr("%1's machine sent far more than the game can take, so the line to it was closed.", opponent);
    case LineDrop::StoppedReading:
        return Tr("%1's machine stopped taking the game, so the line to it was closed.", opponent);
    case LineDrop::CarrierLost:
        break;
    }
    return "";
}

std::string LineDroppedGameKeptText(const std::string& opponent, LineDrop why)
{
    const std::string keep = Tr("The game is kept: connect to %1 again to go on with it.", opponent);
    // A lost carrier needs its own sentence here, because LineDropReasonText returns an empty
    // string for it and the box would open with two blanks.
    if (why == LineDrop::CarrierLost) return Tr("The line to %1 dropped.", opponent) + "  " + keep;
    return LineDropReasonText(opponent, why) + "  " + keep;
}

std::string ResumeDuringPlayText(const std::string& body)
{
    return Tr("The other machine sent %1 about going on with a saved game while this game is under way; it was "
              "ignored.",
              QuotedFrame(body));
}

std::string FrameOnLocalTurnText(const std::string& body, const std::string& player)
{
    return Tr("The other machine sent %1 on the turn of %2, who is played on this machine; it was ignored.",
              QuotedFrame(body), PrintableText(player));
}

std::string UnmovableDieText(const std::string& body)
{
    return Tr("The other machine sent %1, but that die cannot move on this board; it was left where it is.",
              QuotedFrame(body));
}

std::string ThrownDiceDifferText(const std::array<int16_t, kDiceCount>& sent,
                                 const std::array<bool, kDiceCount>& free)
{
    std::array<bool, kDiceCount> thrown{};
    // Any face other than 0 counts as a thrown die, so sent faces {4, 0, 2, ...} mark dice 1 and 3
    // as thrown.
    for (int die = 0; die < kDiceCount; ++die) thrown[die] = sent[die] != 0;
    if (thrown == free) return "";
    return Tr("The two boards differ: the other machine threw dice %1, this board's free dice are %2.  This board "
              "throws its free dice, with the faces sent where there are any.",
              NumberedDice(thrown), NumberedDice(free));
}

int16_t ShownFace(const GameState& state, int die)
{
    // The index is not checked: die must lie in 0 .. kDiceCount - 1. A face outside 1 .. 6, such
    // as 0, comes back as 1.
    const int face = state.board.dice[die].face;
    return int16_t(face >= 1 && face <= 6 ? face : 1);
}

std::string CaughtUpMovesText(const std::string& opponent, int moves)
{
    // The placeholders differ between the two sentences: here %1 is the opponent, while in the
    // plural %1 is the number and %2 the opponent. A count of 0 would take the plural.
    if (moves == 1)
        return Tr("The last move made on %1's machine had not arrived before the line dropped; this board has "
                  "played it now.",
                  opponent);
    return Tr("The last %1 moves made on %2's machine had not arrived before the line dropped; this board has "
              "played them now.",
              moves, opponent);
}

} // namespace kestro
