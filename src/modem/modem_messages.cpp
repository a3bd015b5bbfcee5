/*
 * Turns the body of a received game frame into a GameMessage and builds the bodies of the same
 * messages for sending. Reading takes two steps: the keyword at the front settles the kind, then
 * the reader for that kind picks the fields out by position or separator and throws KestroError
 * for one that does not read. ReadGameMessage turns that error into the message's refusal, so its
 * caller can report it with the body. The builders at the end share the keywords with the readers
 * but do not check their arguments, and no state is kept between calls.
 */
#include "modem_messages.h"

#include "game/text.h"

#include <algorithm>
#include <string_view>

namespace kestro {

namespace {

// Some readers find their field by a fixed 1-based position that follows from the keyword's
// length: "PlayerOrder=" has 12 characters, so its field starts at 13. A change of length here
// must be carried into those numbers; readers that use size() follow by themselves.
constexpr std::string_view kYouAreFirst = "YouAreFirst=";
constexpr std::string_view kOpponentName = "OpponentName=";
constexpr std::string_view kPlayerOrder = "PlayerOrder=";
constexpr std::string_view kReadyToBegin = "ReadyToBegin";
constexpr std::string_view kScore = "SCORE=";
constexpr std::string_view kDieClick = "DIECLICK=";
constexpr std::string_view kRoll = "ROLL=";
constexpr std::string_view kResumeOffer = "RESUME=";
constexpr std::string_view kResumeReply = "RESUMEREPLY=";
constexpr std::string_view kResumeConfirm = "RESUMED=";
constexpr std::string_view kResumePlay = "RESUMEPLAY=";
// As long as a digest but made of hyphens, which ReadDigest refuses, so it cannot be mistaken for
// a real one.
constexpr std::string_view kNoDigest = "--------";
constexpr std::size_t kDigestChars = 8;

// A longer received name is cut to this length, not refused.
constexpr std::size_t kMaxNameChars = 15;

bool StartsWith(const std::string& body, std::string_view keyword)
{
    // compare() clamps the count to the body's length, so a body shorter than the keyword is
    // unequal and nothing is thrown.
    return body.compare(0, keyword.size(), keyword) == 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text from a 1-based position on, as the fields are numbered.
std::string FromPosition(const std::string& body, std::size_t position)
{
    // A body that ends before the position gives an empty string, which the number readers then
    // refuse.
    return position - 1 < body.size() ? body.substr(position - 1) : std::string();
}

// "Y" when the character at the 1-based position is "Y", else "N".
std::string YesNoAt(const std::string& body, std::size_t position)
{
    // A missing character counts as "N", so a short YouAreFirst message is still accepted.
    return position - 1 < body.size() && body[position - 1] == 'Y' ? "Y" : "N";
}

// Letter case counts here, unlike in the frame markers. No keyword is the beginning of another
// ("RESUME=" and "RESUMED=" part at the seventh character), so the order of the tests does not
// matter; a new keyword should keep that true.
GameMessageKind RecogniseGameMessage(const std::string& body)
{
    if (StartsWith(body, kYouAreFirst)) return GameMessageKind::YouAreFirst;
    if (StartsWith(body, kOpponentName)) return GameMessageKind::OpponentName;
    if (StartsWith(body, kPlayerOrder)) return GameMessageKind::PlayerOrder;
    // Matched as a prefix and without fields, so text after the word is ignored.
    if (StartsWith(body, kReadyToBegin)) return GameMessageKind::ReadyToBegin;
    if (StartsWith(body, kScore)) return GameMessageKind::Score;
    if (StartsWith(body, kDieClick)) return GameMessageKind::DieClick;
    if (StartsWith(body, kRoll)) return GameMessageKind::Roll;
    if (StartsWith(body, kResumeOffer)) return GameMessageKind::ResumeOffer;
    if (StartsWith(body, kResumeReply)) return GameMessageKind::ResumeReply;
    if (StartsWith(body, kResumeConfirm)) return GameMessageKind::ResumeConfirm;
    if (StartsWith(body, kResumePlay)) return GameMessageKind::ResumePlay;
    return GameMessageKind::Unknown;
}

// The field readers raise KestroError for a field that does not read.
void ReadFields(const std::string& body, GameMessage& message);

// The field is a digit for the number of seats, then one character per seat in playing order.
// "PlayerOrder=321C" gives "21C": '2' becomes the player at the receiving machine, '1' the
// opponent and 'C' a computer.
std::string ReadPlayerOrder(const std::string& body)
{
    const std::string field = FromPosition(body, 13);
    if (field.empty() || !IsDigit(field[0])) throw KestroError::TypeMismatch();
    const std::size_t count = std::size_t(field[0] - '0');
    if (count < 2 || count > 8) throw KestroError::SubscriptOutOfRange();
    const std::string seats = field.substr(1);
    if (seats.size() != count) throw KestroError::SubscriptOutOfRange();
    for (char seat : seats)
        if (seat != '1' && seat != '2' && seat != 'C') throw KestroError::TypeMismatch();
    // One human on each machine.
    if (std::count(seats.begin(), seats.end(), '1') != 1 || std::count(seats.begin(), seats.end(), '2') != 1)
        throw KestroError::TypeMismatch();
    return seats;
}

int16_t ReadScore(const std::string& body)
{
    const std::string field = FromPosition(body, 7);
    if (field.empty()) throw KestroError::TypeMismatch();
    int value = 0;
    bool overflow = false;
    for (char c : field) {
        if (!IsDigit(c)) throw KestroError::TypeMismatch();
        value = value * 10 + (c - '0');
        // Clamping keeps the next step within int however many digits follow: 32767 * 10 + 9 is
        // 327679. The flag is needed because the clamped value looks like a valid score of 32767.
        if (value > INT16_MAX) {
            overflow = true;
            value = INT16_MAX;  // read on: a later character may still be no digit
        }
    }
    if (overflow) throw KestroError::Overflow();
    return int16_t(value);
}

int ReadDieClick(const std::string& body)
{
    const std::string field = FromPosition(body, 10);
    // Text that is no number and a number out of range are different errors: "x" is a type
    // mismatch, while "6" or "12" is out of range. Dice are numbered from 0 to 5.
    if (field.empty() || !std::all_of(field.begin(), field.end(), IsDigit)) throw KestroError::TypeMismatch();
    if (field.size() != 1 || field[0] > '5') throw KestroError::SubscriptOutOfRange();
    return field[0] - '0';
}

RollFields ReadRoll(const std::string& body)
{
    // This check lets the loop below index the body without testing its end.
    if (body.size() < kRoll.size() + kDiceCount) throw KestroError::TypeMismatch();
    RollFields roll;
    for (int die = 0; die < kDiceCount; ++die) {
        const char c = body[kRoll.size() + die];
        if (!IsDigit(c)) throw KestroError::TypeMismatch();
        // Face 0 is let through: it stands for a die that was not thrown, and ActOnRoll puts the
        // shown face in its place if that die is free here.
        if (c > '6') throw KestroError::SubscriptOutOfRange();
        roll.faces[die] = int16_t(c - '0');
    }
    const std::size_t how = kRoll.size() + kDiceCount;
    // The character is not checked here. ActOnRoll rolls for 'T' or 'F'; with anything else, or 0
    // when the body ends early, it just stores the faces.
    roll.how = how < body.size() ? body[how] : 0;
    return roll;
}

// Exactly eight lower-case hex digits and nothing after them.
std::string ReadDigest(const std::string& field)
{
    if (field.size() != kDigestChars) throw KestroError::TypeMismatch();
    for (char c : field)
        if (!IsDigit(c) && (c < 'a' || c > 'f')) throw KestroError::TypeMismatch();
    return field;
}

// The pieces between separators; more than `most` is a field too many, or with
// `tooManyIsRange`, a list past its bound.
std::vector<std::string_view> SplitAt(std::string_view text, char separator, std::size_t most,
                                      bool tooManyIsRange = false)
{
    std::vector<std::string_view> pieces;
    for (;;) {
        // Tested before a piece is added, so exactly `most` pieces pass and one more throws. The
        // result has at least one piece, since empty text gives one empty piece, and callers rely
        // on that for parts[0]. The pieces are views and need the original text to stay alive.
        if (pieces.size() == most) {
            if (tooManyIsRange) throw KestroError::SubscriptOutOfRange();
            throw KestroError::TypeMismatch();
        }
        const std::size_t at = text.find(separator);
        pieces.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return pieces;
        text.remove_prefix(at + 1);
    }
}

// A frame number: 1 .. 8 digits, no leading zero; `least` at the least.
int32_t ReadFrameNumber(std::string_view field, int32_t least)
{
    // Eight digits reach 99,999,999 at most, which fits int32_t, so the loop below needs no
    // overflow test.
    if (field.empty() || field.size() > 8 || !std::all_of(field.begin(), field.end(), IsDigit))
        throw KestroError::TypeMismatch();
    if (field.size() > 1 && field[0] == '0') throw KestroError::TypeMismatch();
    int32_t value = 0;
    for (char c : field) value = value * 10 + (c - '0');
    if (value < least) throw KestroError::SubscriptOutOfRange();
    return value;
}

uint32_t ReadChain(std::string_view field)
{
    const std::string digits = ReadDigest(std::string(field));
    uint32_t value = 0;
    // Eight hex digits fill the 32 bits exactly: "0000001f" gives 1 * 16 + 15 = 31.
    for (char c : digits) value = value * 16 + uint32_t(IsDigit(c) ? c - '0' : c - 'a' + 10);
    return value;
}

std::string ChainDigits(uint32_t chain)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string digits(8, '0');
    // The shift runs from 28 down to 0, highest digit first, with leading zeros kept because
    // ReadChain demands all eight: 31 gives "0000001f".
    for (int i = 0; i < 8; ++i) digits[i] = kHex[(chain >> (28 - 4 * i)) & 15];
    return digits;
}

// Only what this copy itself sends as a play frame: a roll, a die moved, a bank.
std::string ReadPlayBody(std::string_view field)
{
    const std::string body(field);
    const GameMessageKind kind = RecogniseGameMessage(body);
    if (kind != GameMessageKind::Roll && kind != GameMessageKind::DieClick && kind != GameMessageKind::Score)
        throw KestroError::TypeMismatch();
    GameMessage play;
    play.kind = kind;
    // Called for its checks; the fields read are dropped, apart from the roll's last character
    // tested below. The kinds let through above exclude ResumePlay, so ReadFields cannot come back
    // here through a nested list.
    ReadFields(body, play);
    // ReadRoll tolerates a missing last character and extra text after it; a frame to be replayed
    // must have neither.
    if (kind == GameMessageKind::Roll && (body.size() != kRoll.size() + kDiceCount + 1 ||
                                          (play.roll.how != 'T' && play.roll.how != 'F')))
        throw KestroError::TypeMismatch();
    return body;
}

// "RESUMEPLAY=3,0000001f/3,0000000a,SCORE=50" reads as 3 frames with chain 31, then one sent
// frame: number 3, chain before it 10, body "SCORE=50". Splitting is unambiguous because an
// accepted play body holds neither '/' nor ','.
ResumePlayFields ReadResumePlay(const std::string& body)
{
    // One piece more than the frame limit, for the head in front of the first '/'.
    const std::vector<std::string_view> parts =
        SplitAt(std::string_view(body).substr(kResumePlay.size()), '/', kMostResumePlayFrames + 1, true);
    const std::vector<std::string_view> head = SplitAt(parts[0], ',', 2);
    if (head.size() != 2) throw KestroError::TypeMismatch();
    ResumePlayFields play;
    play.frames = ReadFrameNumber(head[0], 0);
    if (play.frames > kMostPlayFrames) throw KestroError::SubscriptOutOfRange();
    play.chain = ReadChain(head[1]);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::vector<std::string_view> fields = SplitAt(parts[i], ',', 3);
        if (fields.size() != 3) throw KestroError::TypeMismatch();
        SentPlayFrame frame;
        // Gaps are allowed: with 7 frames in the head, numbers 5 and 7 pass, while 5 and 5, or 8,
        // are refused.
        frame.Number = ReadFrameNumber(fields[0], 1);
        // Numbers rise, and none is past the frames acted on.
        if (frame.Number > play.frames || (!play.sent.empty() && frame.Number <= play.sent.back().Number))
            throw KestroError::SubscriptOutOfRange();
        frame.ChainBefore = ReadChain(fields[1]);
        frame.Body = ReadPlayBody(fields[2]);
        play.sent.push_back(std::move(frame));
    }
    return play;
}

void ReadResumeReply(const std::string& body, GameMessage& message)
{
    const std::string field = body.substr(kResumeReply.size());
    if (field.empty() || (field[0] != 'Y' && field[0] != 'N')) throw KestroError::TypeMismatch();
    message.agrees = field[0] == 'Y';
    const std::string digest = field.substr(1);
    // Without a saved game there is nothing to agree with.
    if (digest == kNoDigest && !message.agrees) return;
    // "N--------" has already returned with an empty digest; "Y--------" gets here and is refused,
    // as a hyphen is no hex digit.
    message.digest = ReadDigest(digest);
}

// The kind must be set before the call; it decides which fields are filled.
void ReadFields(const std::string& body, GameMessage& message)
{
    switch (message.kind) {
    case GameMessageKind::YouAreFirst:
        message.youAreFirst = {YesNoAt(body, 13), YesNoAt(body, 14)};
        break;
    case GameMessageKind::OpponentName:
        // The name is shown in labels and boxes: read like a typed one.
        message.opponentName = LeftChars(PrintableText(FromPosition(body, 14)), kMaxNameChars);
        break;
    case GameMessageKind::PlayerOrder:
        message.seats = ReadPlayerOrder(body);
        break;
    case GameMessageKind::Score:
        message.score = ReadScore(body);
        break;
    case GameMessageKind::DieClick:
        message.die = ReadDieClick(body);
        break;
    case GameMessageKind::Roll:
        message.roll = ReadRoll(body);
        break;
    case GameMessageKind::ResumeOffer:
        message.digest = ReadDigest(body.substr(kResumeOffer.size()));
        break;
    case GameMessageKind::ResumeReply:
        ReadResumeReply(body, message);
        break;
    case GameMessageKind::ResumeConfirm:
        message.digest = ReadDigest(body.substr(kResumeConfirm.size()));
        break;
    case GameMessageKind::ResumePlay:
        message.resumePlay = ReadResumePlay(body);
        break;
    case GameMessageKind::ReadyToBegin:
    case GameMessageKind::Unknown:
        break;
    }
}

} // namespace

GameMessage ReadGameMessage(const std::string& body)
{
    GameMessage message;
    message.kind = RecogniseGameMessage(body);
    try {
        ReadFields(body, message);
    } catch (const KestroError& error) {
        const GameMessageKind kind = message.kind;
        // Drops fields filled before the error, such as agrees in a reply whose digest did not
        // read. The kind is kept because the poll still counts a refused play frame.
        message = GameMessage{};
        message.kind = kind;
        message.refusal = error;
    }
    return message;
}

// Looks at the keyword alone; a body with bad fields still gets its kind.
GameMessageKind GameMessageKindOf(const std::string& body) { return RecogniseGameMessage(body); }

std::string RollBody(const std::array<int16_t, kDiceCount>& faces, bool continued)
{
    std::string text(kRoll);
    // Each face must be a single digit, or the positions of those after it shift; ReadRoll accepts
    // 0 to 6.
    for (int16_t face : faces) text += char('0' + face);
    return text + (continued ? "T" : "F");
}

std::string DieClickBody(int die) { return std::string(kDieClick) + std::to_string(die); }

// The other copy refuses a negative total or one above 32767.
std::string ScoreBody(int total) { return std::string(kScore) + std::to_string(total); }

std::string ResumeOfferBody(const std::string& digest) { return std::string(kResumeOffer) + digest; }

std::string ResumeReplyBody(bool agrees, const std::string& digest)
{
    // Agreeing with an empty digest would write "Y--------", which ReadResumeReply refuses.
    return std::string(kResumeReply) + (agrees ? "Y" : "N") + (digest.empty() ? std::string(kNoDigest) : digest);
}

std::string ResumeConfirmBody(const std::string& digest) { return std::string(kResumeConfirm) + digest; }

std::string ResumePlayBody(const ResumePlayFields& play)
{
    std::string text = std::string(kResumePlay) + std::to_string(play.frames) + "," + ChainDigits(play.chain);
    // The frames must already be in rising order and within the reader's limits, or the other copy
    // refuses the whole message.
    for (const SentPlayFrame& frame : play.sent)
        text.append("/").append(std::to_string(frame.Number)).append(",").append(ChainDigits(frame.ChainBefore))
            .append(",")
            .append(frame.Body);
    return text;
}

} // namespace kestro
