#include "modem_messages.h"

#include "game/text.h"

#include <algorithm>
#include <string_view>

namespace kestro {

namespace {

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
constexpr std::string_view kNoDigest = "--------";
constexpr std::size_t kDigestChars = 8;

constexpr std::size_t kMaxNameChars = 15;

bool StartsWith(const std::string& body, std::string_view keyword)
{
    return body.compare(0, keyword.size(), keyword) == 0;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The text from a 1-based position on, as the fields are numbered.
std::string FromPosition(const std::string& body, std::size_t position)
{
    return position - 1 < body.size() ? body.substr(position - 1) : std::string();
}

// "Y" when the character at the 1-based position is "Y", else "N".
std::string YesNoAt(const std::string& body, std::size_t position)
{
    return position - 1 < body.size() && body[position - 1] == 'Y' ? "Y" : "N";
}

GameMessageKind RecogniseGameMessage(const std::string& body)
{
    if (StartsWith(body, kYouAreFirst)) return GameMessageKind::YouAreFirst;
    if (StartsWith(body, kOpponentName)) return GameMessageKind::OpponentName;
    if (StartsWith(body, kPlayerOrder)) return GameMessageKind::PlayerOrder;
    if (StartsWith(body, kReadyToBegin)) return GameMessageKind::ReadyToBegin;
    if (StartsWith(body, kScore)) return GameMessageKind::Score;
    if (StartsWith(body, kDieClick)) return GameMessageKind::DieClick;
    if (StartsWith(body, kRoll)) return GameMessageKind::Roll;
    if (StartsWith(body, kResumeOffer)) return GameMessageKind::ResumeOffer;
    if (StartsWith(body, kResumeReply)) return GameMessageKind::ResumeReply;
    if (StartsWith(body, kResumeConfirm)) return GameMessageKind::ResumeConfirm;
    return GameMessageKind::Unknown;
}

// The field readers raise KestroError for a field that does not read.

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
    if (field.empty() || !std::all_of(field.begin(), field.end(), IsDigit)) throw KestroError::TypeMismatch();
    if (field.size() != 1 || field[0] > '5') throw KestroError::SubscriptOutOfRange();
    return field[0] - '0';
}

RollFields ReadRoll(const std::string& body)
{
    if (body.size() < kRoll.size() + kDiceCount) throw KestroError::TypeMismatch();
    RollFields roll;
    for (int die = 0; die < kDiceCount; ++die) {
        const char c = body[kRoll.size() + die];
        if (!IsDigit(c)) throw KestroError::TypeMismatch();
        if (c > '6') throw KestroError::SubscriptOutOfRange();
        roll.faces[die] = int16_t(c - '0');
    }
    const std::size_t how = kRoll.size() + kDiceCount;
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

void ReadResumeReply(const std::string& body, GameMessage& message)
{
    const std::string field = body.substr(kResumeReply.size());
    if (field.empty() || (field[0] != 'Y' && field[0] != 'N')) throw KestroError::TypeMismatch();
    message.agrees = field[0] == 'Y';
    const std::string digest = field.substr(1);
    // Without a saved game there is nothing to agree with.
    if (digest == kNoDigest && !message.agrees) return;
    message.digest = ReadDigest(digest);
}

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
        message = GameMessage{};
        message.kind = kind;
        message.refusal = error;
    }
    return message;
}

std::string RollBody(const std::array<int16_t, kDiceCount>& faces, bool continued)
{
    std::string text(kRoll);
    for (int16_t face : faces) text += char('0' + face);
    return text + (continued ? "T" : "F");
}

std::string DieClickBody(int die) { return std::string(kDieClick) + std::to_string(die); }

std::string ScoreBody(int total) { return std::string(kScore) + std::to_string(total); }

std::string ResumeOfferBody(const std::string& digest) { return std::string(kResumeOffer) + digest; }

std::string ResumeReplyBody(bool agrees, const std::string& digest)
{
    return std::string(kResumeReply) + (agrees ? "Y" : "N") + (digest.empty() ? std::string(kNoDigest) : digest);
}

std::string ResumeConfirmBody(const std::string& digest) { return std::string(kResumeConfirm) + digest; }

} // namespace kestro
