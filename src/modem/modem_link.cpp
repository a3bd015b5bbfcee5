// The link's buffer, sending, the port's event handler and the poll with its dispatch.
#include "modem_link.h"

#include "game/kestro_game.h"
#include "frame_notices.h"
#include "play_frames.h"
#include "game/text.h"
#include "modem_frames.h"
#include "modem_messages.h"
#include "modem_port.h"
#include "remote_play.h"

#include <algorithm>
#include <utility>
#include "game/translation.h"

namespace kestro {

ModemLink::~ModemLink()
{
    if (port_) port_->SetEventHandler(nullptr);
}

void ModemLink::SetPort(ModemPort* port)
{
    if (port_) port_->SetEventHandler(nullptr);
    port_ = port;
    if (port_) port_->SetEventHandler([this](int code) { OnComm(code); });
}

void ModemLink::AppendToModemInBuffer(const std::string& text)
{
    modemInBuffer_ += text;
    FindNewFrames();
}

void ModemLink::FindNewFrames()
{
    while (const auto found = FindFrame(std::string_view(modemInBuffer_).substr(tailStart_), scan_)) {
        FoundFrame frame = *found;
        frame.bodyStart += tailStart_;
        frame.end += tailStart_;
        waiting_.push_back(frame);
        tailStart_ = frame.end;
        scan_ = FrameScan{};
    }
    // The tail that has made no frame is bounded; the frames before it wait whole.
    if (modemInBuffer_.size() - tailStart_ <= kModemInBufferLimit) return;
    std::string tail = modemInBuffer_.substr(tailStart_);
    const std::size_t dropped = BoundModemInBuffer(tail);
    modemInBuffer_.replace(tailStart_, std::string::npos, tail);
    scan_.DroppedFront(dropped);
}

FoundFrame ModemLink::TakeFirstFrame(std::string& body)
{
    const FoundFrame frame = waiting_.front();
    waiting_.pop_front();
    body = modemInBuffer_.substr(frame.bodyStart, frame.bodyLength);
    modemInBuffer_.erase(0, frame.end);
    for (FoundFrame& later : waiting_) {
        later.bodyStart -= frame.end;
        later.end -= frame.end;
    }
    tailStart_ -= frame.end;
    return frame;
}

void ModemLink::ClearModemInBuffer()
{
    modemInBuffer_.clear();
    waiting_.clear();
    tailStart_ = 0;
    scan_ = FrameScan{};
}

void ModemLink::NormalPointer()
{
    game_.state().busyPointer = false;
    game_.host().SetBusyPointer(false);
}

void ModemLink::SendModemText(const std::string& text, bool isGame)
{
    std::string frame;
    if (isGame) {
        if (GameSeated && IsPlayFrame(GameMessageKindOf(text))) RecordSentPlayFrame(game_.state(), text);
        frame = GameFrame(text);
        game_.host().SendModemText(text, true);
    } else {
        const std::string chat = ChatText(text);
        if (chat.empty()) return;
        frame = ChatFrame(chat);
        game_.host().SendModemText(chat, false);
    }
    if (!port_) return;
    game_.ReportingErrors([&] { port_->Output(frame); });
}

void ModemLink::OnComm(int code)
{
    if (CommEventsEnabled) {
        game_.ReportingErrors([&] {
            switch (code) {
            case kCommEvReceive:
                if (!port_) break;
                AppendToModemInBuffer(port_->Input());
                if (Flooded()) DropLine(LineDrop::Flooded);
                break;
            case kCommEvCD:
                if (port_ && !port_->CDHolding()) LoseCarrier(LineDrop::CarrierLost);
                break;
            case kCommEventCDTO:
                game_.host().ShowMessage(Tr("Timed out.  Could not connect."), Tr("Could not connect"),
                                         MessageButtons::Ok, MessageIcon::None);
                game_.host().HideConnectStatus();
                OpenModemPort();
                break;
            case kCommEventRxOver:
                game_.host().ShowMessage(Tr("Receive Buffer overflow."), Tr("Receive Buffer overflow"),
                                         MessageButtons::Ok, MessageIcon::None);
                break;
            case kCommEventTxFull:
                // The port took none of the text. In modem play that is a frame
                // that cannot go: the other machine has stopped taking the game.
                if (game_.state().ModemGame && port_ && port_->CDHolding()) {
                    DropLine(LineDrop::StoppedReading);
                    break;
                }
                game_.host().ShowMessage(Tr("Transmit Buffer overflow."), Tr("Transmit Buffer overflow"),
                                         MessageButtons::Ok, MessageIcon::None);
                break;
            default:
                break;
            }
        });
    }
    NormalPointer();
}

void ModemLink::LoseCarrier(LineDrop why)
{
    if (!GameSeated && carrierLostBeforeSeating_ && carrierLostBeforeSeating_()) return;
    // A flood is not replayed: it is what ended the call.
    if (why == LineDrop::Flooded)
        ClearModemInBuffer();
    else
        ActOnFramesLeftBehind();
    // A game under way is kept for going on with it once the two machines are
    // connected again.
    lineDroppedGameKept_ = GameSeated && game_.state().ModemGame && game_.KeepGameAfterDroppedLine();
    lineDrop_ = why;
    UpdateModemMode(0);
    lineDroppedGameKept_ = false;
    lineDrop_ = LineDrop::CarrierLost;
}

void ModemLink::DropLine(LineDrop why)
{
    if (port_ && port_->IsOpen()) {
        port_->Close();
        // Open again, on hook: a modem waiting for calls before the game is seated
        // is set to answer again by its handler.
        try {
            port_->Open();
        } catch (const KestroError&) {
            // The port is gone; modem play ends all the same.
        }
    }
    LoseCarrier(why);
}

void ModemLink::ActOnFramesLeftBehind()
{
    // The other copy often hangs up right after its last message (a bank that
    // ends the game, then "No" to another game): what it sent before the carrier
    // went is still acted on, so that both boards end alike.
    if (!game_.state().ModemGame) return;
    constexpr int kMostReads = 1000;  // 25,000 characters: more than the port holds
    for (int read = 0; port_ && port_->IsOpen() && port_->InBufferCount() > 0 && read < kMostReads && !Flooded(); ++read)
        AppendToModemInBuffer(port_->Input());
    for (std::size_t taken = 0; taken <= kMostFramesWaiting && game_.state().ModemGame && !game_.ended(); ++taken) {
        if (waiting_.empty() || polling_) break;  // a poll under way takes the rest on its own ticks
        PollModem();
    }
}

void ModemLink::PollModem()
{
    // Letting events run inside a dispatch may fire the poll's timer again; that
    // tick waits for the next one, so frames stay one at a time and in order.
    if (polling_ || waiting_.empty()) return;
    {
        struct PollInProgress {
            bool& flag;
            explicit PollInProgress(bool& f) : flag(f) { flag = true; }
            ~PollInProgress() { flag = false; }
        } inProgress(polling_);
        // The frame leaves the buffer before it is acted on: an error while it
        // is acted on is reported, and it is not read again on the next tick.
        std::string body;
        const FoundFrame frame = TakeFirstFrame(body);
        try {
            if (frame.kind == FrameKind::Game) {
                if (!body.empty()) ActOnGameMessage(ReadGameMessage(body), body);
            } else {
                game_.host().LetEventsRun();
                if (!body.empty())
                    game_.ShowModemChat(game_.state().OpponentName, LeftChars(body, kMaxChatChars));
            }
        } catch (const KestroError& error) {
            game_.ReportError(error);
        }
    }
    if (auto action = std::exchange(afterPoll_, nullptr)) game_.ReportingErrors(action);
}

void ModemLink::KeepNoticeForTheGame(const std::string& text)
{
    game_.ShowModemSystemMessage(text);
    noticesForTheGame_.push_back(text);
}

void ModemLink::RunAfterPoll(std::function<void()> action)
{
    if (polling_)
        afterPoll_ = std::move(action);
    else
        action();
}

bool ModemLink::CurrentPlayerIsRemote() const
{
    const GameState& s = game_.state();
    if (!s.ModemGame || s.CurrentPlayer < 0 || s.CurrentPlayer >= int(s.Players.size())) return false;
    return !PlayedHere(s, s.CurrentPlayer);
}

void ModemLink::ActOnGameMessage(const GameMessage& message, const std::string& body)
{
    GameState& s = game_.state();
    Host& host = game_.host();
    const bool play = IsPlayFrame(message.kind);
    // Every play frame of the seated game counts, acted on or refused, as the
    // sender counted it.
    if (play && GameSeated) RecordReceivedPlayFrame(s, body);
    if (play || message.kind == GameMessageKind::YouAreFirst || message.kind == GameMessageKind::OpponentName)
        host.LetEventsRun();
    // A message whose fields did not read is refused and told, as is a move that
    // cannot be a replay: before the game is seated, or on a turn played here.
    if (message.refusal) {
        const KestroError& error = *message.refusal;
        game_.ReportError(KestroError(error.number(), error.description() + ": " + UnreadFrameText(body)));
        return;
    }
    const bool rolls = message.kind == GameMessageKind::Roll && (message.roll.how == 'T' || message.roll.how == 'F');
    if (play && !GameSeated) {
        game_.ShowModemSystemMessage(UnseatedFrameText(body));
        return;
    }
    if ((play && message.kind != GameMessageKind::Roll) || rolls) {
        if (!CurrentPlayerIsRemote()) {
            const bool seated = s.CurrentPlayer >= 0 && s.CurrentPlayer < int(s.Players.size());
            game_.ShowModemSystemMessage(FrameOnLocalTurnText(body, seated ? s.Players[s.CurrentPlayer].Name : ""));
            return;
        }
    }
    switch (message.kind) {
    case GameMessageKind::YouAreFirst:
        s.LocalGoesFirst = message.youAreFirst.LocalGoesFirst;
        s.RandomPlayerOrder = message.youAreFirst.RandomPlayerOrder;
        break;
    case GameMessageKind::OpponentName:
        // The name comes once per connection; a second one would rename the
        // opponent in the middle of play.
        if (s.OpponentName.empty()) s.OpponentName = message.opponentName;
        break;
    case GameMessageKind::PlayerOrder:
        ActOnPlayerOrder(message.seats);
        break;
    case GameMessageKind::ReadyToBegin:
        OpponentReady = true;
        break;
    case GameMessageKind::Score:
        ActOnScore(message.score);
        break;
    case GameMessageKind::DieClick:
        if (!game_.pnlDieClickForModem(message.die)) game_.ShowModemSystemMessage(UnmovableDieText(body));
        break;
    case GameMessageKind::Roll:
        ActOnRoll(message.roll);
        break;
    case GameMessageKind::ResumeOffer:
    case GameMessageKind::ResumeReply:
    case GameMessageKind::ResumeConfirm:
    case GameMessageKind::ResumePlay:
        // Words of the handshake only: a seated game is never replaced.
        if (GameSeated) {
            game_.ShowModemSystemMessage(ResumeDuringPlayText(body));
            break;
        }
        if (message.kind == GameMessageKind::ResumePlay) ResumePlayWords = message.resumePlay;
        else if (message.kind == GameMessageKind::ResumeOffer) ResumeOffered = message.digest;
        else if (message.kind == GameMessageKind::ResumeReply) ResumeReplied = ResumeReplyWords{message.agrees, message.digest};
        else ResumeConfirmed = message.digest;
        break;
    case GameMessageKind::Unknown:
        break;
    }
}

void ModemLink::ActOnCaughtUpFrame(const std::string& body) { ActOnGameMessage(ReadGameMessage(body), body); }

void ModemLink::ActOnPlayerOrder(const std::string& seats)
{
    GameState& s = game_.state();
    // A seat order already settled is not replaced (the game it seated is under way).
    if (PlayerOrderKnown) return;
    s.PlayerCount = int16_t(seats.size());
    s.Players.clear();
    s.ModemSeats = seats;
    // The seats are in playing order already: the order of this board is theirs.
    s.SeatOrder.resize(seats.size());
    for (std::size_t j = 0; j < seats.size(); ++j) s.SeatOrder[j] = int16_t(j + 1);
    int computers = 0;
    for (char seat : seats) {
        if (seat == '2')
            s.Players.push_back({s.LocalName, 0, kHuman});
        else if (seat == '1')
            s.Players.push_back({s.OpponentName, 0, kHuman});
        else
            s.Players.push_back({"Computer" + std::to_string(++computers), 0, kComputer});
    }
    // The seats are taken from the first one when the game is seated; until then
    // the index of the player to move must still name a seat.
    if (s.CurrentPlayer >= s.PlayerCount) s.CurrentPlayer = 0;
    PlayerOrderKnown = true;
}

// The play messages below replay the other machine's moves on its own turns.

void ModemLink::ActOnScore(int16_t total)
{
    GameState& s = game_.state();
    CheckReceivedScore(game_, total);
    s.Players[s.CurrentPlayer].Score = total;
    s.scoreBox.lblScore[s.CurrentPlayer] = std::to_string(total);
    game_.host().LetEventsRun();
    if (!CurrentPlayerIsRemote()) return;
    game_.ScorePoints();
}

void ModemLink::ActOnRoll(const RollFields& roll)
{
    GameState& s = game_.state();
    std::array<int16_t, kDiceCount> faces = roll.faces;
    if (roll.how == 'T' || roll.how == 'F') {
        // The roll throws this board's free dice with the faces sent for them (the
        // dice that start home again, after hot dice or a roll instead of a
        // Continue, are all free). Where the other machine threw other dice the
        // boards have parted: that is told, and a free die it did not throw keeps
        // the face it shows, so that play goes on.
        const bool allHome = s.ResetDiceOnRoll || (roll.how == 'F' && s.ContinueOffered);
        std::array<bool, kDiceCount> free{};
        for (int die = 0; die < kDiceCount; ++die) {
            free[die] = allHome || s.board.dice[die].state == DieState::RollAgain;
            if (free[die] && faces[die] == 0) faces[die] = ShownFace(s, die);
        }
        if (std::string text = ThrownDiceDifferText(roll.faces, free); !text.empty())
            game_.ShowModemSystemMessage(text);
    }
    s.ModemDieValue = faces;
    if (roll.how == 'T')
        game_.ContinueRolling();
    else if (roll.how == 'F')
        game_.RollDice();
}

} // namespace kestro
