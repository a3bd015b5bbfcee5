// The connection dialog's stages, one per timer: dial or wait for the call, the
// carrier and the seat order, the name exchange, ready, and the seated game.
#include "connect_form.h"
#include "kept_game_catch_up.h"
#include "play_frames.h"

#include "game/kestro_game.h"
#include "game/saved_game.h"
#include "hayes/dial_string.h"
#include "modem_port.h"
#include "modem_messages.h"
#include "modem_port_switch.h"
#include "modem_results.h"
#include "game/score_wording.h"
#include "game/translation.h"

namespace kestro {

void ConnectForm::FireTimer(ConnectTimer id)
{
    if (!timer(id).enabled()) return;
    try {
        switch (id) {
        case ConnectTimer::Initialize: {
            timer(id).SetEnabled(false);
            std::string number = phone_;
            if (callWaiting_ && Tone()) number = "*70," + number;
            const std::string letter = Tone() ? "T" : "P";
            ModemPort* port = game_.modem().port();
            if (!port) throw KestroError(kErrPortOpen, N_("Invalid Port Number"));
            // What the modem answers from here on tells how the call goes; what
            // it said to the set-up strings is done with.
            game_.modem().ClearModemInBuffer();
            if (!Calling()) {
                status_ = Tr("Waiting for call...");
                port->Output("AT S0=1 S7=30\r");
            } else {
                port->Output("ATD" + letter + " " + number + "\r");
            }
            statusVisible_ = true;
            timer(ConnectTimer::Connect).SetEnabled(true);
            NormalPointer();
            break;
        }
        case ConnectTimer::Connect:
            ConnectTick();
            break;
        case ConnectTimer::GetOpponentName:
            OpponentNameTick();
            break;
        case ConnectTimer::ReadyToBegin:
            ReadyTick();
            break;
        case ConnectTimer::GetModemMessage:
            game_.modem().PollModem();
            break;
        }
    } catch (const KestroError& error) {
        game_.ReportError(error);
        ResetToConnectStart();
    }
}

void ConnectForm::CouldNotConnect()
{
    // An attempt that timed out before its game was seated leaves no modem play
    // behind: the next Connect dials or answers afresh, and closing the dialog
    // tells of no disconnection. The call of a game before ("Be&gin") stays.
    if (!beganInModemPlay_) game_.state().ModemGame = false;
    ResetToConnectStart();
    game_.host().ShowMessage(Tr("Could not make connection."), Tr("Could Not Connect"), MessageButtons::Ok,
                             MessageIcon::Information);
}

void ConnectForm::CallFailed(const std::string& result)
{
    std::string text;
    if (result == "NO CARRIER" && AnsweredBeforeFinalResult(game_.modem().ModemInBuffer())) {
        text = Tr("The other machine at %1 answered and hung up.", phone_);
    } else if (result == "BUSY") {
        text = Tr("The line is busy.");
    } else if (result == "NO ANSWER") {
        text = Tr("Nobody answered at %1.", phone_);
    } else if (result == "NO CARRIER") {
        text = Tr("No modem answered at %1.", phone_);
    } else if (result == "NO DIALTONE") {
        text = Tr("The modem hears no dial tone.  Check that it is connected to the telephone line.");
    } else if (Calling()) {
        text = Tr("The modem refused to dial %1 (ERROR).", phone_);
    } else if (portIndex() + 1 == kInternetPortNumber) {
        const std::string port = std::to_string(ReadAnswerPort(game_.settings()));
        text = Tr("Calls cannot be answered on port %1: another program is using it, or this machine does not "
                  "allow it.  Close that program, or choose another port as \"AnswerPort\" in the \"Modem\" "
                  "section of the settings file.",
                  port);
    } else {
        text = Tr("The modem refused the command to answer calls (ERROR).");
    }
    ResetToConnectStart();
    // The status line keeps what the modem said.
    status_ = result;
    statusVisible_ = true;
    game_.host().ShowMessage(text, Tr("Could Not Connect"), MessageButtons::Ok, MessageIcon::Information);
}

void ConnectForm::SendGame(const std::string& body)
{
    game_.modem().SendModemText(body, true);
}

void ConnectForm::ConnectTick()
{
    ModemPort* port = game_.modem().port();
    if (!port || !port->CDHolding()) {
        // A final answer of the modem ends the attempt at once; silence waits for the
        // time-out. While answering, only a refused command ends it: a ring whose
        // caller never connected ("NO CARRIER") leaves the modem waiting for the next.
        if (const std::optional<std::string> result = FinalResultCode(game_.modem().ModemInBuffer())) {
            if (Calling() || *result == "ERROR") {
                CallFailed(*result);
                return;
            }
            game_.modem().ClearModemInBuffer();
        }
        ++ticks_;
        if (ticks_ == kAbandonableTicks) controls_.connect = controls_.cancel = true;
        if (ticks_ >= kCarrierTimeoutTicks) CouldNotConnect();
        return;
    }
    CarrierDetected();
}

void ConnectForm::CarrierDetected()
{
    GameState& s = game_.state();
    status_ = Tr("Connecting...");
    s.IsCaller = Calling();
    s.LocalName = name_;
    timer(ConnectTimer::GetModemMessage).SetEnabled(true);
    controls_.connect = controls_.cancel = true;
    timer(ConnectTimer::Connect).SetEnabled(false);
    s.ModemGame = true;
    ticks_ = 0;
    if (s.IsCaller) ChooseSeatOrder();
    ticks_ = 0;
    SendGame("OpponentName=" + s.LocalName);
    game_.host().LetEventsRun();
    timer(ConnectTimer::GetOpponentName).SetEnabled(true);
}

bool ConnectForm::AnsweredCallDropped()
{
    if (Calling() || rematch_ || closed_ || completed_) return false;
    if (timer(ConnectTimer::Connect).enabled()) {
        // A call that came and went between two ticks of the carrier wait (a port
        // scan, a caller that gave up at once): the modem, still set to answer,
        // takes the next one; nothing of this one is kept for it.
        game_.modem().ClearModemInBuffer();
        return true;
    }
    const bool exchanging = timer(ConnectTimer::GetOpponentName).enabled() ||
                            timer(ConnectTimer::ReadyToBegin).enabled();
    if (!exchanging) return false;
    game_.state().ModemGame = false;
    InitializeModemVariables();
    for (ConnectTimer id : {ConnectTimer::GetOpponentName, ConnectTimer::ReadyToBegin, ConnectTimer::GetModemMessage})
        timer(id).SetEnabled(false);
    // The modem is back in command mode: it answers the next call (the built-in
    // modem listens again).
    if (ModemPort* port = game_.modem().port(); port && port->IsOpen()) port->Output("AT S0=1 S7=30\r");
    status_ = Tr("Waiting for call...");
    statusVisible_ = true;
    timer(ConnectTimer::Connect).SetEnabled(true);
    return true;
}

// The calling machine decides who sits where: 1 its own human, 2 the answering
// machine's, 3 and on the computer players.
void ConnectForm::ChooseSeatOrder()
{
    GameState& s = game_.state();
    s.PlayerCount = int16_t(2 + computerPlayers_);
    std::string answererFirst;
    switch (playerOrder()) {
    case PlayerOrderChoice::CallerFirst:
    case PlayerOrderChoice::ReceiverFirst: {
        const bool callerFirst = playerOrder() == PlayerOrderChoice::CallerFirst;
        s.SeatOrder.resize(s.PlayerCount);
        for (int j = 0; j < s.PlayerCount; ++j) s.SeatOrder[j] = int16_t(j + 1);
        if (!callerFirst) std::swap(s.SeatOrder[0], s.SeatOrder[1]);
        s.RandomPlayerOrder = "N";
        s.LocalGoesFirst = callerFirst ? "Y" : "N";
        answererFirst = callerFirst ? "N" : "Y";
        break;
    }
    case PlayerOrderChoice::Random:
        game_.ShuffleSeatOrder();
        s.RandomPlayerOrder = "Y";
        s.LocalGoesFirst = s.SeatOrder[0] == 1 ? "Y" : "N";
        answererFirst = s.SeatOrder[0] == 2 ? "Y" : "N";
        break;
    }
    SendGame("YouAreFirst=" + answererFirst + s.RandomPlayerOrder);
}

void ConnectForm::OpponentNameTick()
{
    GameState& s = game_.state();
    Host& host = game_.host();
    if (s.OpponentName.empty() || !s.ModemGame) {
        if (++ticks_ >= kExchangeTimeoutTicks) CouldNotConnect();
        return;
    }
    status_ = Tr("Connecting to %1", s.OpponentName);
    timer(ConnectTimer::GetOpponentName).SetEnabled(false);
    if (s.OpponentName == s.LocalName) {
        host.ShowMessage(Tr("Each player must have a different name when playing a modem-to-modem game."),
                         Tr("Both players are named %1", s.LocalName), MessageButtons::Ok, MessageIcon::Information);
        game_.modem().UpdateModemMode(0);
        return;
    }
    if (s.IsCaller && !OfferSavedGame()) SendSeating();
    host.LetEventsRun();
    ticks_ = 0;
    timer(ConnectTimer::ReadyToBegin).SetEnabled(true);
}

void ConnectForm::SendSeating()
{
    GameState& s = game_.state();
    s.Players.assign(s.PlayerCount, PlayerRecord{});
    std::string letters;
    int computers = 0;
    for (int j = 0; j < s.PlayerCount; ++j) {
        const int seat = s.SeatOrder[j];
        if (seat == 1) {
            s.Players[j] = PlayerRecord{s.LocalName, 0, kHuman};
            letters += '1';
        } else if (seat == 2) {
            s.Players[j] = PlayerRecord{s.OpponentName, 0, kHuman};
            letters += '2';
        } else {
            s.Players[j] = PlayerRecord{"Computer" + std::to_string(++computers), 0, kComputer};
            letters += 'C';
        }
    }
    s.ModemSeats = letters;
    SendGame("PlayerOrder=" + std::to_string(s.PlayerCount) + letters);
    game_.host().LetEventsRun();
    game_.modem().PlayerOrderKnown = true;
    SendGame("ReadyToBegin");
}

bool ConnectForm::TakeKeptGame()
{
    const GameState& s = game_.state();
    resumeText_ = game_.SavedModemGameWith(s.LocalName, s.OpponentName).value_or("");
    resumeDigest_.clear();
    caughtUp_.reset();
    resumeKept_ = GameState{};
    if (resumeText_.empty()) return false;
    RestoreSavedGame(resumeText_, resumeKept_);
    resumeDigest_ = SharedGameDigest(resumeKept_);
    return true;
}

bool ConnectForm::OfferSavedGame()
{
    if (!TakeKeptGame()) return false;
    // The frames first: a copy that knows them takes the offer with them; an
    // older one passes over words it does not know.
    SendGame(ResumePlayBody(PlayWordsOf(resumeKept_)));
    SendGame(ResumeOfferBody(resumeDigest_));
    resume_ = ResumeStage::Offered;
    return true;
}

void ConnectForm::AwaitResumeReply()
{
    ModemLink& link = game_.modem();
    if (link.ResumeReplied) {
        const ModemLink::ResumeReplyWords reply = *link.ResumeReplied;
        link.ResumeReplied.reset();
        // The answering copy was ahead: its frames this copy lacks came before
        // the reply, and the kept game goes on once they bring it to the board
        // the reply names.
        if (reply.agrees && reply.digest != resumeDigest_) TakeFramesThisCopyLacks(reply.digest);
        if (reply.agrees && reply.digest == resumeDigest_) {
            SendGame(ResumeConfirmBody(resumeDigest_));
            game_.host().LetEventsRun();
            GoOnWithSavedGame();
            return;
        }
    } else if (++ticks_ < kResumeReplyTicks) {
        return;
    }
    // A reply that differs, or none (a copy that does not know the offer): a new game.
    SetAsideUnresumedGame();
    ticks_ = 0;
    SendSeating();
}

bool ConnectForm::AnswerResumeOffer()
{
    ModemLink& link = game_.modem();
    if (link.ResumeOffered && resume_ == ResumeStage::None) {
        const std::string offered = *link.ResumeOffered;
        link.ResumeOffered.reset();
        TakeKeptGame();
        bool agrees = !resumeDigest_.empty() && resumeDigest_ == offered;
        // Boards that differ by the frames in flight at the drop are one game:
        // the copy behind replays what it lacks. This copy ahead sends its
        // frames before the reply, and only when the caller's chain shows that
        // it acted on every frame before them: a stranger learns nothing.
        if (!resumeDigest_.empty() && !agrees && link.ResumePlayWords) {
            if (auto lacking = FramesTheOtherLacks(resumeKept_, *link.ResumePlayWords)) {
                SendGame(ResumePlayBody(*lacking));
                agrees = true;
            } else {
                TakeFramesThisCopyLacks(offered);
                agrees = resumeDigest_ == offered;
            }
        }
        link.ResumePlayWords.reset();
        // A refusal names no digest: whoever made the offer learns nothing to
        // offer next time in the other player's name.
        SendGame(ResumeReplyBody(agrees, agrees ? resumeDigest_ : std::string()));
        if (agrees) {
            resume_ = ResumeStage::Agreed;
        } else if (!resumeText_.empty()) {
            // Anyone may call under the other player's name: an offer that does
            // not match leaves the kept game on offer for the real player, and the
            // game seated on this call is not kept over it.
            resume_ = ResumeStage::Refused;
            resumeText_.clear();
        }
    }
    if (resume_ == ResumeStage::Agreed && link.ResumeConfirmed) {
        const bool same = *link.ResumeConfirmed == resumeDigest_;
        link.ResumeConfirmed.reset();
        if (same) {
            GoOnWithSavedGame();
            return true;
        }
    }
    return false;
}

void ConnectForm::TakeFramesThisCopyLacks(const std::string& theirDigest)
{
    ModemLink& link = game_.modem();
    if (!link.ResumePlayWords) return;
    std::optional<CaughtUpGame> caught = CatchUpKeptGame(resumeText_, *link.ResumePlayWords);
    link.ResumePlayWords.reset();
    if (!caught || caught->digest != theirDigest) return;
    resumeText_ = caught->text;
    resumeDigest_ = caught->digest;
    caughtUp_ = std::move(caught);
}

void ConnectForm::GoOnWithSavedGame()
{
    timer(ConnectTimer::ReadyToBegin).SetEnabled(false);
    timer(ConnectTimer::GetModemMessage).SetEnabled(false);
    resume_ = ResumeStage::None;
    game_.ResumeModemGame(resumeText_, Calling());
    if (caughtUp_) {
        const std::string& opponent = game_.state().OpponentName;
        game_.ShowModemSystemMessage(CaughtUpMovesText(opponent, caughtUp_->moves));
        for (const std::string& notice : caughtUp_->notices) game_.ShowModemSystemMessage(notice);
        // The board goes on from the moves replayed: it is kept as it stands now.
        game_.keeper().GameResumed("");
        caughtUp_.reset();
    }
    resumeText_.clear();
    completed_ = true;
    closesPlayers_ = true;
    Unload();
}

void ConnectForm::SetAsideUnresumedGame(const std::string& why)
{
    resume_ = ResumeStage::None;
    if (resumeText_.empty()) return;
    resumeText_.clear();
    const std::string opponent = game_.state().OpponentName;
    const std::string where = game_.SetSavedGameAside("not-resumed");
    const std::string reason = why.empty() ? Tr(" is not the one %1's machine kept", opponent)
                                           : Tr(", but %1's machine%2", opponent, Tr(why.c_str()));
    // Told again once the new game is announced, which clears the window.
    game_.modem().KeepNoticeForTheGame(where.empty()
                                           ? Tr("The game kept with %1%2, so a new game begins.", opponent, reason)
                                           : Tr("The game kept with %1%2, so a new game begins; it was kept as %3.",
                                                opponent, reason, where));
}

void ConnectForm::ReadyTick()
{
    GameState& s = game_.state();
    ModemLink& link = game_.modem();
    if (s.IsCaller && resume_ == ResumeStage::Offered) {
        AwaitResumeReply();
        return;
    }
    if (!s.IsCaller && AnswerResumeOffer()) return;
    if (!link.PlayerOrderKnown || !link.OpponentReady) {
        if (++ticks_ >= kExchangeTimeoutTicks) CouldNotConnect();
        return;
    }
    timer(ConnectTimer::ReadyToBegin).SetEnabled(false);
    // The caller seats a new game. A game this copy kept with the same player
    // is set aside first when the caller agreed to go on with it but did not, or
    // kept no game at all; it stays on offer when the caller offered another one.
    const bool keepsKeptGame = !s.IsCaller && resume_ == ResumeStage::Refused;
    if (!s.IsCaller && resume_ == ResumeStage::Agreed) SetAsideUnresumedGame(N_(" did not go on with it"));
    else if (!s.IsCaller && resume_ == ResumeStage::None && TakeKeptGame()) SetAsideUnresumedGame(N_(" kept no game"));
    if (keepsKeptGame)
        link.KeepNoticeForTheGame(Tr("The game kept with %1 stays kept for going on with it: %1's machine offered "
                                     "another game.  This new game is not kept.",
                                     s.OpponentName));
    resume_ = ResumeStage::None;
    if (!s.IsCaller) SendGame("ReadyToBegin");
    game_.host().LetEventsRun();
    timer(ConnectTimer::GetModemMessage).SetEnabled(false);
    SeatGame();
    link.UpdateModemMode(-1);
    if (keepsKeptGame)
        game_.keeper().KeepNothing();
    else
        game_.keeper().GameSeated(s);
    completed_ = true;
    closesPlayers_ = true;
    Unload();
}

// As the Players dialog's OK seats a game: every score 0, one shown row per player,
// the first seat to move.
void ConnectForm::SeatGame()
{
    GameState& s = game_.state();
    if (s.PlayerCount < 2 || s.PlayerCount > kMaxPlayers || int(s.Players.size()) != s.PlayerCount ||
        int(s.ModemSeats.size()) != s.PlayerCount)
        throw KestroError::SubscriptOutOfRange();
    // Whatever the board showed (a finished game, frames of the other machine
    // before this point), the game starts from a clean one.
    game_.ClearBoard();
    // The seat order decides who goes first; the other machine's word on it
    // cannot contradict it.
    s.LocalGoesFirst = IsLocalHuman(s, 0) ? "Y" : "N";
    ScoreBox& box = s.scoreBox;
    box.rowVisible.fill(false);
    for (int j = 0; j < s.PlayerCount; ++j) {
        s.Players[j].Score = 0;
        box.rowVisible[j] = true;
        box.lblScore[j] = "0";
        box.lblPlayer[j] = s.Players[j].Name;
    }
    box.visible = true;
    s.CurrentPlayer = 0;
    box.lblCurrentPlayer = s.Players[0].Name;
    box.lblCurrentScore = std::to_string(s.Players[0].Score);
    game_.SetTotalScore2(std::to_string(s.TurnScore + s.Players[0].Score));
    box.lblTotalScore1 = TotalScoreWording(s.Players[0].Name);
}

} // namespace kestro
