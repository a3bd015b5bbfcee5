/*
 * Turns a GameState into lines of "key=value" text and back, with a version line in front and a
 * checksum line at the end. One walk over the fields, VisitSavedGame, serves both directions:
 * FieldWriter and FieldReader offer the same methods, and the walk calls them in one fixed order.
 * Reading goes first into a scratch state, where ranges, rules of play and dice are checked; the
 * running state is written only after all of that has passed. A fault anywhere is thrown as a
 * Refusal, which Read turns into a result for the caller. The remaining functions make a digest of
 * a game and texts about a saved one.
 */
#include "saved_game.h"

#include "invariants.h"
#include "modem/play_frames.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstdint>
#include <vector>
#include "translation.h"

namespace kestro {

namespace {

// Longest texts a saved field may hold, in bytes. A name is at most 15
// characters of up to four bytes; the banner shows a message a player wrote.
constexpr std::size_t kNameBytes = 64;
constexpr std::size_t kLabelBytes = 512;
constexpr std::size_t kBannerBytes = 4096;
// A play frame's body ("DIECLICK=5", "ROLL=123456F", "SCORE=32767"), and the
// largest frame number kept.
constexpr std::size_t kPlayFrameBytes = 16;
// Also fits the int32_t with which CheckPlayFrames follows the frame numbers.
constexpr long kMostPlayFrames = 99999999;

// Every saved field, in the order of the text. The same walk writes the text
// (with a const state) and reads it back (with a scratch state), so a field is
// never written without being read.
template <class State, class Fields> void VisitSavedGame(State& s, Fields& f, int version)
{
    // Must come before the loop: when reading, Count gives the vector its size, and the loop then
    // fills that many players. The lower bound of 1 refuses a text without players.
    f.Count("Players", s.Players, 1, kMaxPlayers);
    for (std::size_t i = 0; i < s.Players.size(); ++i) {
        auto& player = s.Players[i];
        const std::string key = "Player" + std::to_string(i + 1);
        f.Text(key + ".Name", player.Name, kNameBytes);
        f.Number(key + ".Score", player.Score, INT16_MIN, INT16_MAX);
        f.Number(key + ".Kind", player.Kind, kHuman, kComputer);
    }
    // Saved apart from the length of Players; each is within range by itself, and CheckGameRules
    // then demands that they agree.
    f.Number("PlayerCount", s.PlayerCount, 1, kMaxPlayers);
    f.List("SeatOrder", s.SeatOrder, 1, kMaxPlayers, kMaxPlayers);
    f.Number("CurrentPlayer", s.CurrentPlayer, 0, kMaxPlayers - 1);
    f.Numbers("ConsecutiveBusts", s.ConsecutiveBusts, 0, INT16_MAX);

    f.Number("TurnScore", s.TurnScore, INT16_MIN, INT16_MAX);
    f.Number("TurnJustEnded", s.TurnJustEnded, 0, 1);
    f.Number("ContinueOffered", s.ContinueOffered, 0, 1);
    f.Number("ResetDiceOnRoll", s.ResetDiceOnRoll, 0, 1);
    f.Number("DiceRolledCount", s.DiceRolledCount, 0, kDiceCount);
    f.Number("KeptThisRoll", s.KeptThisRoll, 0, kDiceCount);
    // -1 is within range, so that a game with no such player can be saved; CheckGameRules sets the
    // upper limit more tightly, by PlayerCount.
    f.Number("FinalRoundPlayer", s.FinalRoundPlayer, -1, kMaxPlayers - 1);

    f.Numbers("DieValue", s.DieValue, -1, 6);
    f.Numbers("FaceCount", s.FaceCount, 0, kDiceCount);
    for (int die = 0; die < kDiceCount; ++die) {
        auto& d = s.board.dice[die];
        const std::string key = "Die" + std::to_string(die + 1);
        // The enum travels as its number. The bounds are its first and last values, so the
        // reader's cast cannot produce a number beyond them.
        f.Number(key + ".State", d.state, int(DieState::RollAgain), int(DieState::Dead));
        f.Number(key + ".Kept", d.kept, 0, 1);
        f.Number(key + ".Left", d.place.left, INT16_MIN, INT16_MAX);
        f.Number(key + ".Top", d.place.top, INT16_MIN, INT16_MAX);
        f.Number(key + ".SlotCode", d.slotCode, 0, 99);
        f.Number(key + ".Face", d.face, 0, 6);
    }
    f.Numbers("KeepSlots", s.board.KeepSlots, -1, kDiceCount - 1);
    f.Numbers("RollAgainSlots", s.board.RollAgainSlots, -1, kDiceCount - 1);
    f.Number("KeepCaptionVisible", s.board.keepCaptionVisible, 0, 1);
    f.Number("RollAgainCaptionVisible", s.board.rollAgainCaptionVisible, 0, 1);

    f.Number("ModemGame", s.ModemGame, 0, 1);
    f.Text("LocalName", s.LocalName, kNameBytes);
    f.Text("OpponentName", s.OpponentName, kNameBytes);
    f.Numbers("ModemDieValue", s.ModemDieValue, -1, 6);
    f.Number("FirstPlayerAnnouncePending", s.FirstPlayerAnnouncePending, 0, 1);
    f.Number("IsCaller", s.IsCaller, 0, 1);
    f.Text("LocalGoesFirst", s.LocalGoesFirst, kNameBytes);
    f.Text("RandomPlayerOrder", s.RandomPlayerOrder, kNameBytes);
    // The length limit is one byte per seat; which characters may stand there is decided in
    // CheckGameRules.
    f.Text("ModemSeats", s.ModemSeats, kMaxPlayers);
    f.Number("ConnectedVisible", s.connectedVisible, 0, 1);
    f.Text("ConnectedText", s.connectedText, kLabelBytes);
    // A version 1 text has no such lines. The reader takes lines strictly in order, so asking for
    // them there would refuse the text at the next key. A field added later needs a version
    // condition of its own for the same reason.
    if (version >= 2) {
        f.Number("PlayFrames", s.PlayFrames, 0, kMostPlayFrames);
        f.Number("PlayChain", s.PlayChain, 0, UINT32_MAX);
        // As with the players, the count sizes the vector before its entries are read.
        f.Count("SentFrames", s.SentPlayFrames, 0, kKeptSentPlayFrames);
        for (std::size_t i = 0; i < s.SentPlayFrames.size(); ++i) {
            auto& frame = s.SentPlayFrames[i];
            const std::string key = "SentFrame" + std::to_string(i + 1);
            f.Number(key + ".Number", frame.Number, 1, kMostPlayFrames);
            f.Number(key + ".ChainBefore", frame.ChainBefore, 0, UINT32_MAX);
            f.Text(key + ".Body", frame.Body, kPlayFrameBytes);
        }
    }

    f.Number("RollBustedInModemGame", s.RollBustedInModemGame, 0, 1);
    f.Number("ContinuePending", s.ContinuePending, 0, 1);
    f.Number("RollIsContinue", s.RollIsContinue, 0, 1);
    f.Number("GameEndedByRoll", s.GameEndedByRoll, 0, 1);
    f.Number("ComputerAttitudeChosen", s.ComputerAttitudeChosen, 0, 1);
    f.Number("ComputerPickDone", s.ComputerPickDone, 0, 1);
    f.Number("ComputerAttitude", s.ComputerTurn.Attitude, 0, kAttitudeCount - 1);
    f.Number("ComputerDiceToRoll", s.ComputerTurn.DiceToRoll, 0, 2 * kDiceCount);
    f.Number("SecondComputerDie", s.SecondComputerDie, -1, kDiceCount - 1);
    f.Number("BankAfterSecondComputerDie", s.BankAfterSecondComputerDie, 0, 1);
    f.Number("DieClickPending", s.DieClickPending, 0, 1);

    f.Number("Banner.Visible", s.banner.visible, 0, 1);
    f.Text("Banner.Text", s.banner.text, kBannerBytes);
    f.Number("Banner.Kind", s.banner.kind, int(BannerKind::Continue), int(BannerKind::Notice));
    f.Number("Button.Score", s.buttons.cmdScoreEnabled, 0, 1);
    f.Number("Button.Roll", s.buttons.cmdRollEnabled, 0, 1);
    f.Number("Button.Continue", s.buttons.cmdContinueEnabled, 0, 1);

    f.Number("ScoreBox.Visible", s.scoreBox.visible, 0, 1);
    f.Numbers("ScoreBox.RowVisible", s.scoreBox.rowVisible, 0, 1);
    f.Numbers("ScoreBox.RowIsCurrent", s.scoreBox.rowIsCurrent, 0, 1);
    for (int row = 0; row < kMaxPlayers; ++row) {
        // Rows are numbered from 1 in the text and from 0 in the arrays: row 0 is "ScoreBox.Row1".
        // All rows are written, seated or not, so the number of lines here does not depend on the
        // players.
        const std::string key = "ScoreBox.Row" + std::to_string(row + 1);
        f.Text(key + ".Player", s.scoreBox.lblPlayer[row], kNameBytes);
        f.Text(key + ".Score", s.scoreBox.lblScore[row], kNameBytes);
    }
    f.Text("ScoreBox.CurrentPlayer", s.scoreBox.lblCurrentPlayer, kNameBytes);
    f.Text("ScoreBox.CurrentScore", s.scoreBox.lblCurrentScore, kNameBytes);
    f.Text("ScoreBox.TotalScore1", s.scoreBox.lblTotalScore1, kLabelBytes);
    f.Text("ScoreBox.TotalScore2", s.scoreBox.lblTotalScore2, kNameBytes);
    f.Number("ScoreBox.TotalLineEnabled", s.scoreBox.totalLineEnabled, 0, 1);

    // The game's own timers. The modem poll's timer belongs to the link, which
    // starts it when a line is up.
    f.Timer("Timer.Computer", s.timer(TimerId::Computer));
    f.Timer("Timer.CompPickAndChoose", s.timer(TimerId::CompPickAndChoose));
    f.Timer("Timer.SpaceModemRolling", s.timer(TimerId::SpaceModemRolling));
    f.Timer("Timer.SpaceModemMoveDie", s.timer(TimerId::SpaceModemMoveDie));
    f.Timer("Timer.MoveSecondModemCompDie", s.timer(TimerId::MoveSecondModemCompDie));
}

constexpr char kHexDigits[] = "0123456789abcdef";

// The checksum of a text as its line writes it: eight lower-case hex digits.
std::string ChecksumText(std::string_view text)
{
    const uint32_t sum = SavedGameChecksum(text);
    std::string digits(8, '0');
    // Takes four bits at a time from the top: i = 0 shifts by 28 for the first digit, i = 7 by 0
    // for the last. Leading zeros stay, so the length is fixed, which ReadInto relies on.
    for (int i = 0; i < 8; ++i) digits[i] = kHexDigits[(sum >> (28 - 4 * i)) & 15];
    return digits;
}

// Backslash and control bytes escaped, so that a value is one line: "\\" and
// "\xHH" (lower-case hex). Every other byte is written as it is.
void AppendEscaped(std::string& out, std::string_view value)
{
    for (const char c : value) {
        // Through unsigned char, because where char is signed a byte of a multi-byte character
        // would be negative and pass for a control byte below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (byte < 0x20 || byte == 0x7f) {
            // A line feed, for example, becomes the four characters \x0a, so a name or message
            // cannot start a new line in the saved text.
            out += "\\x";
            out += kHexDigits[byte >> 4];
            out += kHexDigits[byte & 15];
        } else {
            out += c;
        }
    }
}

// Takes the same arguments as FieldReader so that one walk fits both. The limits are left unnamed
// because writing does not check them: a value outside its range is written as it is, and refused
// on reading.
class FieldWriter {
public:
    std::string text;

    template <class T> void Number(std::string_view key, const T& value, long, long)
    {
        Line(key, std::to_string(static_cast<long>(value)));
    }
    template <class T, std::size_t N> void Numbers(std::string_view key, const std::array<T, N>& values, long, long)
    {
        Values(key, values.begin(), values.end());
    }
    template <class T> void List(std::string_view key, const std::vector<T>& values, long, long, std::size_t)
    {
        Values(key, values.begin(), values.end());
    }
    template <class T> void Count(std::string_view key, const std::vector<T>& values, std::size_t, std::size_t)
    {
        // Writes only the number of elements; the walk then writes each element under its own
        // keys.
        Line(key, std::to_string(values.size()));
    }
    void Text(std::string_view key, const std::string& value, std::size_t)
    {
        text.append(key).append("=");
        AppendEscaped(text, value);
        text += '\n';
    }
    // Only whether the timer runs is kept, not how far it has come.
    void Timer(std::string_view key, const EngineTimer& timer) { Line(key, timer.enabled() ? "1" : "0"); }

private:
    // append returns the string itself, so the closing += adds the line end to text and not to a
    // copy.
    void Line(std::string_view key, std::string_view value) { text.append(key).append("=").append(value) += '\n'; }
    // Joins the values with commas and no spaces: {2, 1, 3} gives "2,1,3". An empty range gives an
    // empty value, which Split reads back as no values.
    template <class It> void Values(std::string_view key, It first, It last)
    {
        std::string joined;
        for (It it = first; it != last; ++it) {
            if (it != first) joined += ',';
            joined += std::to_string(static_cast<long>(*it));
        }
        Line(key, joined);
    }
};

// The text refused, with what was wrong.
struct Refusal {
    // Thrown by value from any depth of the reading and caught in Read, so the checks need not
    // pass errors upwards by hand.
    SavedGameFault fault;
    std::string detail;
};

// Never returns, so the code after a failed check can count on the condition it tested.
[[noreturn]] void Refuse(SavedGameFault fault, std::string detail) { throw Refusal{fault, std::move(detail)}; }

// A whole number written as the writer writes it: an optional minus, digits, no
// leading zero, within [min, max].
long ReadNumber(std::string_view key, std::string_view token, long min, long max)
{
    // from_chars accepts some spellings the writer never makes. Writing the value out again and
    // comparing catches them: "007" reads as 7 and "-0" as 0, and neither matches its token.
    // Trailing characters leave end short of the token's end.
    long value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size() || token.empty() ||
        std::to_string(value) != token)
        Refuse(SavedGameFault::Damaged, std::string(key) + " is not a number");
    // Checked while the value is still a long, before a caller narrows it to the field's type.
    if (value < min || value > max) Refuse(SavedGameFault::Damaged, std::string(key) + " is out of range");
    return value;
}

// Upper-case letters give -1 too, because the writer makes only lower-case digits; "\x0A" is
// therefore refused where "\x0a" is read.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Hands out the lines one after another, each to the key the walk asks for next. It holds views
// and no text, so the saved text must outlive the reader.
class FieldReader {
public:
    explicit FieldReader(std::vector<std::string_view> lines) : lines_(std::move(lines)) {}

    template <class T> void Number(std::string_view key, T& value, long min, long max)
    {
        value = static_cast<T>(ReadNumber(key, Next(key), min, max));
    }
    template <class T, std::size_t N> void Numbers(std::string_view key, std::array<T, N>& values, long min, long max)
    {
        // Split refuses more than N values and the next line fewer, so every element of the array
        // is assigned on success.
        std::vector<std::string_view> tokens = Split(key, Next(key), N);
        if (tokens.size() != N) Refuse(SavedGameFault::Damaged, std::string(key) + " has the wrong number of values");
        for (std::size_t i = 0; i < N; ++i) values[i] = static_cast<T>(ReadNumber(key, tokens[i], min, max));
    }
    template <class T>
    void List(std::string_view key, std::vector<T>& values, long min, long max, std::size_t most)
    {
        // Earlier contents are dropped first. Fewer values than the maximum are accepted, even
        // none; whether the number suits the players is left to CheckGameRules.
        values.clear();
        for (std::string_view token : Split(key, Next(key), most))
            values.push_back(static_cast<T>(ReadNumber(key, token, min, max)));
    }
    template <class T> void Count(std::string_view key, std::vector<T>& values, std::size_t least, std::size_t most)
    {
        // The count is checked against its limits before anything is allocated, so a huge number
        // in the text does not size the vector.
        values.assign(std::size_t(ReadNumber(key, Next(key), long(least), long(most))), T{});
    }
    void Text(std::string_view key, std::string& value, std::size_t most)
    {
        const std::string_view raw = Next(key);
        value.clear();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            const auto byte = static_cast<unsigned char>(raw[i]);
            // The writer escapes these bytes, so a raw one means the text was not written by it. A
            // carriage return before the line end is refused here too.
            if (byte < 0x20 || byte == 0x7f) Refuse(SavedGameFault::Damaged, std::string(key) + " holds a control byte");
            if (raw[i] != '\\') {
                value += raw[i];
                continue;
            }
            if (i + 1 < raw.size() && raw[i + 1] == '\\') {
                value += '\\';
                ++i;
                continue;
            }
            // Only the escapes the writer makes: control bytes, in lower-case hex.
            const int high = i + 3 < raw.size() && raw[i + 1] == 'x' ? HexValue(raw[i + 2]) : -1;
            // Looked up only when the first digit was good; that test has also made sure that i +
            // 3 lies inside the value.
            const int low = high >= 0 ? HexValue(raw[i + 3]) : -1;
            // "\x0a" gives 0 * 16 + 10 = 10 and is accepted. "\x41" gives 65, the letter A, which
            // the writer leaves unescaped, so it is refused. Each value thus has just one accepted
            // spelling.
            const int escaped = high * 16 + low;
            if (high < 0 || low < 0 || (escaped >= 0x20 && escaped != 0x7f))
                Refuse(SavedGameFault::Damaged, std::string(key) + " holds a bad escape");
            value += static_cast<char>(escaped);
            // Skips the x and both digits; the loop's own step moves on from there.
            i += 3;
        }
        // Measured after the escapes are undone, so the limit counts the bytes of the value and
        // not those of the line.
        if (value.size() > most) Refuse(SavedGameFault::Damaged, std::string(key) + " is too long");
    }
    void Timer(std::string_view key, EngineTimer& timer) { timer.SetEnabled(ReadNumber(key, Next(key), 0, 1) != 0); }

    // ReadInto asks this after the walk, to refuse lines that no field has claimed.
    bool AtEnd() const { return next_ == lines_.size(); }

private:
    std::string_view Next(std::string_view key)
    {
        if (next_ == lines_.size()) Refuse(SavedGameFault::Damaged, "the text ends before " + std::string(key));
        const std::string_view line = lines_[next_++];
        // The length test comes first, so that line[key.size()] exists. The "=" must follow the
        // key directly; a line with a longer key that merely begins the same is not taken.
        if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=')
            Refuse(SavedGameFault::Damaged, "expected " + std::string(key));
        return line.substr(key.size() + 1);
    }
    static std::vector<std::string_view> Split(std::string_view key, std::string_view value, std::size_t most)
    {
        std::vector<std::string_view> tokens;
        // Without this an empty value would come back as one empty token, and an empty list could
        // not be read.
        if (value.empty()) return tokens;
        for (;;) {
            // Tested before each token is added, so no more than the allowed number is ever
            // collected.
            if (tokens.size() == most) Refuse(SavedGameFault::Damaged, std::string(key) + " has too many values");
            const std::size_t comma = value.find(',');
            // Without a comma, find gives npos and substr takes all that is left. Two commas in a
            // row or a trailing one give an empty token, which ReadNumber refuses.
            tokens.push_back(value.substr(0, comma));
            if (comma == std::string_view::npos) return tokens;
            value.remove_prefix(comma + 1);
        }
    }

    std::vector<std::string_view> lines_;
    // Index of the next line to hand out; it only moves forward.
    std::size_t next_ = 0;
};

// The score box shows the players as they are: each seated row the player's
// name and banked score, the current player's row marked and named on the
// current line; no score is below nothing. Called once the players and the
// current player are known to be seated.
void CheckScoreBox(const GameState& s)
{
    // The field's range lets negative scores through, so they are refused here and, for the
    // players, in the loop below.
    if (s.TurnScore < 0) Refuse(SavedGameFault::ImpossibleBoard, "TurnScore is below nothing");
    const ScoreBox& box = s.scoreBox;
    for (int row = 0; row < s.PlayerCount; ++row) {
        const PlayerRecord& player = s.Players[std::size_t(row)];
        if (player.Score < 0) Refuse(SavedGameFault::ImpossibleBoard, "a player's score is below nothing");
        // Compared as text: a score of 1250 must stand in its row as exactly "1250".
        if (box.lblPlayer[row] != player.Name || box.lblScore[row] != std::to_string(player.Score))
            Refuse(SavedGameFault::ImpossibleBoard, "the score box shows another player or score");
        if (box.rowIsCurrent[row] != (row == s.CurrentPlayer))
            Refuse(SavedGameFault::ImpossibleBoard, "the score box marks another current player");
    }
    const PlayerRecord& current = s.Players[std::size_t(s.CurrentPlayer)];
    if (box.lblCurrentPlayer != current.Name)
        Refuse(SavedGameFault::ImpossibleBoard, "the current line names another player");
}

// The sent frames kept are frames of this game, numbers rising, each a body
// of letters, digits and "=" only.
void CheckPlayFrames(const GameState& s)
{
    // Starting from 0 and asking for a larger number each time refuses repeats as well as steps
    // back: 4, 5, 5 fails at the third frame. PlayFrames is the highest number allowed.
    int32_t last = 0;
    for (const SentPlayFrame& frame : s.SentPlayFrames) {
        if (frame.Number <= last || frame.Number > s.PlayFrames)
            Refuse(SavedGameFault::ImpossibleBoard, "the sent frames are not frames of this game");
        last = frame.Number;
        // An empty body is refused separately, since all_of is true for an empty range.
        const bool plain = !frame.Body.empty() && std::all_of(frame.Body.begin(), frame.Body.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '=';
        });
        if (!plain) Refuse(SavedGameFault::ImpossibleBoard, "a sent frame is no play frame");
    }
}

// What the rules of play ask of a board between two actions, beyond each
// field's own range.
void CheckGameRules(const GameState& s)
{
    // The order of the checks matters: the counts and the current player are settled first,
    // because CheckScoreBox uses them as indexes into Players.
    const std::size_t count = std::size_t(s.PlayerCount);
    if (s.Players.size() != count) Refuse(SavedGameFault::ImpossibleBoard, "PlayerCount does not match the players");
    // Sorts a copy, so the order of play in the state stays as it was read.
    std::vector<int16_t> seats = s.SeatOrder;
    std::sort(seats.begin(), seats.end());
    // Sorted, the seats must be 1, 2, 3 and so on. {2, 1, 3} passes; {1, 1, 3} fails at its second
    // value, and clearing the list ends the loop and makes the size differ from count, which is at
    // least 1.
    for (std::size_t i = 0; i < seats.size(); ++i)
        if (seats[i] != int16_t(i + 1)) seats.clear();
    if (seats.size() != count) Refuse(SavedGameFault::ImpossibleBoard, "SeatOrder is not an order of the players");
    if (s.CurrentPlayer >= s.PlayerCount) Refuse(SavedGameFault::ImpossibleBoard, "CurrentPlayer is not seated");
    if (s.FinalRoundPlayer >= s.PlayerCount)
        Refuse(SavedGameFault::ImpossibleBoard, "FinalRoundPlayer is not seated");
    for (int row = 0; row < kMaxPlayers; ++row)
        if (s.scoreBox.rowVisible[row] != (row < s.PlayerCount))
            Refuse(SavedGameFault::ImpossibleBoard, "the score box shows another number of players");
    CheckScoreBox(s);
    // One character for each player, out of 1, 2 and C. An empty text passes here, but a modem
    // game must have its seats, as the next check demands.
    if (!s.ModemSeats.empty() &&
        (s.ModemSeats.size() != count || s.ModemSeats.find_first_not_of("12C") != std::string::npos))
        Refuse(SavedGameFault::ImpossibleBoard, "ModemSeats does not seat the players");
    if (s.ModemGame && (s.LocalName.empty() || s.OpponentName.empty() || s.LocalName == s.OpponentName ||
                        s.ModemSeats.size() != count))
        Refuse(SavedGameFault::ImpossibleBoard, "a modem game without its two players");
    CheckPlayFrames(s);
    // An empty string means that no rule is broken; any other text names the broken one and goes
    // into the refusal.
    if (std::string fault = CheckBoardInvariants(s); !fault.empty())
        Refuse(SavedGameFault::ImpossibleBoard, "the dice break the rules: " + fault);
}

// The text's lines, each without its line end; a text whose last line has no
// line end is cut short.
std::vector<std::string_view> SplitLines(std::string_view rest)
{
    // The views point into the caller's text. An empty line is kept as an empty entry, so it is
    // not skipped but fails against the key expected there.
    std::vector<std::string_view> lines;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos) Refuse(SavedGameFault::Damaged, "the last line is cut short");
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    return lines;
}

// The lines of the fields: those between the version line and the checksum line.
std::vector<std::string_view> FieldLines(const std::vector<std::string_view>& lines)
{
    // Needs at least three lines, or the end would come before the beginning; ReadInto makes sure
    // of that before its call, and Read calls this again only after ReadInto has passed.
    return {lines.begin() + 2, lines.end() - 1};
}

// Checks the frame of the text (format line, version, checksum), then reads its
// fields into a scratch state and checks them.
int ReadInto(const std::string& text, GameState& scratch)
{
    // The size is tested before any other work, so an oversized text is not even split.
    if (text.size() > kMaxSavedGameBytes) Refuse(SavedGameFault::Damaged, "the text is too long");
    const std::vector<std::string_view> lines = SplitLines(text);
    if (lines.empty() || lines[0] != kSavedGameFormatLine) Refuse(SavedGameFault::Damaged, "no format line");
    // The version first: another version's checksum or fields may differ.
    constexpr std::string_view kVersionKey = "Version=";
    if (lines.size() < 2 || lines[1].substr(0, kVersionKey.size()) != kVersionKey)
        Refuse(SavedGameFault::Damaged, "no version line");
    const std::string_view versionText = lines[1].substr(kVersionKey.size());
    // A version that is no number is damage.
    const long version = ReadNumber("Version", versionText, 0, INT_MAX);
    // A readable number outside the supported versions gets its own fault, so the caller can tell
    // it from damage.
    if (version < kOldestSavedGameVersion || version > kSavedGameVersion)
        Refuse(SavedGameFault::OtherVersion, "version " + std::string(versionText));

    constexpr std::string_view kChecksumKey = "Checksum=";
    const std::string_view last = lines.back();
    if (lines.size() < 3 || last.size() != kChecksumKey.size() + 8 ||
        last.substr(0, kChecksumKey.size()) != kChecksumKey)
        Refuse(SavedGameFault::Damaged, "no checksum line");
    // Everything before the checksum line, including the line end in front of it; the 1 is the
    // checksum line's own line end. EncodeSavedGame takes its checksum over the same bytes.
    const std::size_t covered = text.size() - last.size() - 1;
    if (last.substr(kChecksumKey.size()) != ChecksumText(std::string_view(text).substr(0, covered)))
        Refuse(SavedGameFault::Damaged, "the checksum does not match");

    FieldReader reader(FieldLines(lines));
    VisitSavedGame(scratch, reader, int(version));
    if (!reader.AtEnd()) Refuse(SavedGameFault::Damaged, "lines follow the last field");
    // Comes after the whole walk, because the rules compare fields that stand far apart in the
    // text.
    CheckGameRules(scratch);
    return int(version);
}

// With a null state the text is only checked. Otherwise the state is written after the scratch
// reading has passed, so a refused text leaves it unchanged.
SavedGameReading Read(const std::string& text, GameState* state)
{
    try {
        GameState scratch;
        const int version = ReadInto(text, scratch);
        if (state) {
            // Sound: the same walk writes the fields into the running state. A
            // text older than the play frames has none.
            ForgetPlayFrames(*state);
            // A new reader, since the first has used up its lines. The fields are walked again
            // instead of copying the scratch state over, so whatever the walk does not visit keeps
            // its value in the running state.
            FieldReader reader(FieldLines(SplitLines(text)));
            VisitSavedGame(*state, reader, version);
        }
        return {};
    } catch (const Refusal& refusal) {
        // Only refusals become a result; other exceptions, such as a failed allocation, go on to
        // the caller.
        return {refusal.fault, refusal.detail};
    }
}

} // namespace

std::string EncodeSavedGame(const GameState& state)
{
    FieldWriter writer;
    // Only spares repeated growing; a longer text still fits.
    writer.text.reserve(3072);
    writer.text.append(kSavedGameFormatLine).append("\nVersion=").append(std::to_string(kSavedGameVersion)) += '\n';
    VisitSavedGame(state, writer, kSavedGameVersion);
    // Taken before the checksum line is added, because the line cannot cover itself.
    const std::string checksum = ChecksumText(writer.text);
    writer.text.append("Checksum=").append(checksum) += '\n';
    // The string is a member of writer, not a local of its own, so without the move it would be
    // copied.
    return std::move(writer.text);
}

SavedGameReading RestoreSavedGame(const std::string& text, GameState& state) { return Read(text, &state); }

SavedGameReading CheckSavedGame(const std::string& text) { return Read(text, nullptr); }

// The widely used reflected CRC-32, as in zlib: the text "123456789" gives cbf43926 and an empty
// text 0. It finds accidental damage. Changing it would make texts already saved fail their check.
uint32_t SavedGameChecksum(std::string_view text)
{
    // Built during compilation: each entry is the effect of one byte value on the sum, so the loop
    // below handles a byte with one lookup instead of eight steps.
    static constexpr std::array<uint32_t, 256> kTable = [] {
        std::array<uint32_t, 256> table{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        return table;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : text) crc = kTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Covers only names, kinds and scores of the players, the current and final-round players, the
// turn score, and each die's face and slot code. Two states that agree in these give the same
// digest even if their timers, buttons or banners differ.
std::string SharedGameDigest(const GameState& s)
{
    std::string shared;
    for (const PlayerRecord& player : s.Players) {
        AppendEscaped(shared, player.Name);
        // A player Ann of kind 0 with 500 points adds "Ann,0,500;". The separators keep
        // neighbouring numbers apart: 1 and 23 do not read like 12 and 3.
        shared.append(",").append(std::to_string(player.Kind)).append(",").append(std::to_string(player.Score)) += ';';
    }
    shared.append("|").append(std::to_string(s.CurrentPlayer)).append("|").append(std::to_string(s.TurnScore));
    shared.append("|").append(std::to_string(s.FinalRoundPlayer)) += '|';
    for (const Die& die : s.board.dice)
        shared.append(std::to_string(die.face)).append(",").append(std::to_string(die.slotCode)) += ';';
    return ChecksumText(shared);
}

std::string ResumeQuestion(const GameState& saved)
{
    std::string text = Tr("Resume the unfinished game?") + "\n\n";
    for (const PlayerRecord& player : saved.Players)
        text.append(player.Name).append(": ").append(std::to_string(player.Score)) += '\n';
    // at throws if CurrentPlayer is not seated, so this expects a state that has passed the checks
    // of a reading.
    text.append("\n").append(Tr("It is %1's turn.", saved.Players.at(std::size_t(saved.CurrentPlayer)).Name));
    if (saved.ModemGame)
        text.append("\n\n").append(Tr("This game is played with %1 on another machine: Yes opens the connection, "
                                       "and the game goes on once you are connected to %1 again (either of you "
                                       "may call).",
                                       saved.OpponentName));
    return text;
}

std::string KeptModemGameNotice(const std::string& opponent)
{
    return Tr("The game with %1 is kept for going on with it when you connect again; a new game will replace it.",
              opponent);
}

std::string SavedGameFaultWord(SavedGameFault fault)
{
    // Has no default case, so a compiler can warn when a new fault lacks its word. None leaves the
    // switch and gets the word after it.
    switch (fault) {
    case SavedGameFault::Damaged: return "damaged";
    case SavedGameFault::OtherVersion: return "other-version";
    case SavedGameFault::ImpossibleBoard: return "impossible-board";
    case SavedGameFault::None: break;
    }
    return "sound";
}

} // namespace kestro
