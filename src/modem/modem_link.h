#pragma once
// The link between one copy of the game and its serial port (commModem): the
// received text waiting in ModemInBuffer, sending frames, the port's event
// handler, the 700 ms poll that takes one frame per tick and acts on it, entering
// and leaving modem play, and resetting the modem. Each copy of the game owns one.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame_notices.h"
#include "modem_frames.h"
#include "modem_messages.h"

namespace kestro {

class KestroGame;
class ModemPort;

class ModemLink {
public:
    explicit ModemLink(KestroGame& game) : game_(game) {}
    ~ModemLink();
    ModemLink(const ModemLink&) = delete;
    ModemLink& operator=(const ModemLink&) = delete;

    // The port the link drives; it must outlive the link or be replaced first.
    // Null: no port, nothing is written and nothing is received.
    void SetPort(ModemPort* port);
    ModemPort* port() const { return port_; }

    // Characters received and not yet taken by the poll: the complete frames
    // waiting, in order, then whatever has not made a frame yet.
    const std::string& ModemInBuffer() const { return modemInBuffer_; }
    // Complete frames waiting for the poll.
    std::size_t FramesWaiting() const { return waiting_.size(); }
    // Appends received characters (the event handler's work). The text after the
    // last complete frame stays within kModemInBufferLimit; the frames wait
    // whole, up to kMostFramesWaiting (past it, Flooded()).
    void AppendToModemInBuffer(const std::string& text);
    void ClearModemInBuffer();
    // More frames wait than a copy playing the game ever leaves waiting.
    bool Flooded() const { return waiting_.size() > kMostFramesWaiting; }

    // Sends one game message (isGame) or one chat line; an empty chat line sends nothing.
    void SendModemText(const std::string& text, bool isGame);
    // The port's event (OnComm), with its code.
    void OnComm(int code);
    // Takes at most one complete frame from ModemInBuffer and acts on it.
    void PollModem();
    // Runs `action` once the poll under way has taken its frame, or at once when
    // no poll is under way: what a received frame leads to (the end of the game,
    // with its standings and the dialogs of the next game) must not run inside
    // the poll, which takes no frame until it returns.
    void RunAfterPoll(std::function<void()> action);
    // A notice of the handshake (Modem Messages) that stays for the game: it is
    // shown now, and again when the game's first player is announced, which
    // clears the window.
    void KeepNoticeForTheGame(const std::string& text);
    std::vector<std::string> TakeNoticesForTheGame() { return std::exchange(noticesForTheGame_, {}); }
    // -1 enters modem play; any other value leaves it, hangs up and tells the user.
    void UpdateModemMode(int on);
    // Who takes a carrier lost before the game is seated, instead of the end of
    // modem play: a handler answering true has taken it (the connection dialog
    // waiting for calls goes on waiting). Null: nobody.
    void SetCarrierLostBeforeSeating(std::function<bool()> handler) { carrierLostBeforeSeating_ = std::move(handler); }
    // Resets the modem in two rounds and leaves the port closed; false after an error.
    bool OpenModemPort();

    // The link's variables.
    std::string ModemBaudRate = "19200";
    std::string ModemComPort = "1";
    bool CommEventsEnabled = false;
    bool PortErrorShown = false;
    bool PlayerOrderKnown = false;
    bool OpponentReady = false;
    // The game of this connection is seated (modem play entered, its game not yet
    // over): only then are the other machine's moves replayed.
    bool GameSeated = false;

    // What the other copy said, during this connection's handshake, of going on
    // with a game both kept after the line dropped: the calling copy's offer, the
    // answering copy's reply (agrees, and its digest; empty without a save), and
    // the calling copy's word that both go on. The connection dialog acts on them.
    struct ResumeReplyWords {
        bool agrees = false;
        std::string digest;
    };
    std::optional<std::string> ResumeOffered;
    std::optional<ResumeReplyWords> ResumeReplied;
    std::optional<std::string> ResumeConfirmed;
    // What the other copy said of its play frames with its offer or reply.
    std::optional<ResumePlayFields> ResumePlayWords;
    void ForgetResumeWords()
    {
        ResumePlayWords.reset();
        ResumeOffered.reset();
        ResumeReplied.reset();
        ResumeConfirmed.reset();
    }

    // Acts on a play frame of the other copy's that a kept game lacked, as the
    // poll acts on one received.
    void ActOnCaughtUpFrame(const std::string& body);

private:
    // The carrier is gone: a call before seating goes to its handler; else what
    // arrived before is acted on, and modem play ends, a game under way kept.
    void LoseCarrier(LineDrop why);
    // Hangs up the call (the port closed and opened again, the modem reset by its
    // own side of it), then as LoseCarrier.
    void DropLine(LineDrop why);
    // Acts on every complete frame already received, when the carrier has gone.
    void ActOnFramesLeftBehind();
    void ActOnGameMessage(const GameMessage& message, const std::string& body);
    void ActOnPlayerOrder(const std::string& seats);
    void ActOnScore(int16_t total);
    void ActOnRoll(const RollFields& roll);
    bool CurrentPlayerIsRemote() const;
    void ShowPortError(int number);
    // Moves the complete frames at the end of ModemInBuffer into the waiting
    // list, then bounds the text after them.
    void FindNewFrames();
    // Takes the first waiting frame out of ModemInBuffer.
    FoundFrame TakeFirstFrame(std::string& body);
    void NormalPointer();

    KestroGame& game_;
    ModemPort* port_ = nullptr;
    std::string modemInBuffer_;
    // The complete frames in ModemInBuffer, in order; the text from tailStart_ on
    // has made no frame yet.
    std::deque<FoundFrame> waiting_;
    std::size_t tailStart_ = 0;
    // How far the tail has been searched without finding a frame: each append
    // searches only what arrived since.
    FrameScan scan_;
    bool polling_ = false;
    std::function<void()> afterPoll_;
    std::function<bool()> carrierLostBeforeSeating_;
    // While the carrier's loss is handled: the game under way was kept, and why
    // the line went.
    bool lineDroppedGameKept_ = false;
    LineDrop lineDrop_ = LineDrop::CarrierLost;
    std::vector<std::string> noticesForTheGame_;
};

} // namespace kestro
