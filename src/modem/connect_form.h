#pragma once
// frmConnect without its widgets: the nine connection settings, the field
// handlers, Connect ("Disconn&ect", "Be&gin") and Cancel, and the stages of the
// handshake on the dialog's own timers (reset and init, dialling or waiting for
// the call, the name exchange, ready), ending in the seated game in modem play.
// The window paints this form, mirrors its timers and forwards their ticks.
#include "game/engine_timer.h"
#include "game/game_state.h"
#include "kept_game_catch_up.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>
#include "game/translation.h"

namespace kestro {

class KestroGame;

enum class ConnectTimer {
    Initialize,        // tmrInitialize, once, 1 s after the modem strings
    Connect,           // tmrConnect, every 100 ms until the carrier
    GetOpponentName,   // tmrGetOpponentName, every 100 ms
    ReadyToBegin,      // tmrReadyToBegin, every 100 ms
    GetModemMessage,   // the dialog's tmrGetModemMessage (PollModem), 700 ms
};
inline constexpr int kConnectTimerCount = 5;

inline constexpr std::size_t kMaxConnectNameChars = 15;
inline constexpr std::size_t kMaxPhoneChars = 30;
// Stage time-outs, in 100 ms ticks, and the tick from which an attempt may be abandoned.
inline constexpr int kCarrierTimeoutTicks = 600;
inline constexpr int kExchangeTimeoutTicks = 450;
inline constexpr int kAbandonableTicks = 50;
// How long the calling copy waits for the answer to its offer to go on with a
// saved game; a copy that does not know the offer never answers.
inline constexpr int kResumeReplyTicks = 80;

enum class PlayerOrderChoice { CallerFirst = 0, ReceiverFirst = 1, Random = 2 };
enum class ConnectMode { Call = 0, Answer = 1 };

const std::vector<std::string>& ConnectComputerPlayerList();  // "0" .. "6"
const std::vector<std::string>& ConnectPlayerOrderList();
const std::vector<std::string>& ConnectModeList();
const std::vector<std::string>& ConnectPortList();            // "1" .. "4", "Internet"
const std::vector<std::string>& ConnectBaudList();
const std::vector<std::string>& ConnectDialList();

// The enabled state of every control of the dialog.
struct ConnectControls {
    bool name = true, computerPlayers = true, playerOrder = true, mode = true, phone = true, callWaiting = true,
         port = true, baud = true, dial = true;
    bool connect = true, setup = true, help = true, cancel = true;
};

// Where a box asked the focus to go.
enum class ConnectFocus { None, Name, Phone };

class ConnectForm {
public:
    explicit ConnectForm(KestroGame& game);
    ~ConnectForm();
    ConnectForm(const ConnectForm&) = delete;
    ConnectForm& operator=(const ConnectForm&) = delete;

    // Opening: the settings into the controls, the Be&gin form during a modem game.
    void Load();

    // The field handlers.
    void SetName(const std::string& text);
    void SetPhone(const std::string& text);
    void SelectComputerPlayers(int index);
    void SelectPlayerOrder(int index);
    void SelectMode(int index);
    void SelectPort(int index);
    void SelectBaud(int index);
    void SelectDial(int index);
    void SetCallWaiting(bool checked);

    void ClickConnect();
    void ClickHelp();
    // Cancel (also Escape): back to the start, then the dialog closes.
    void ClickCancel();
    // The dialog closes: unless the handshake completed, modem play ends.
    void Unload();

    void InitializeModemVariables();
    void ResetToConnectStart();

    EngineTimer& timer(ConnectTimer id) { return timers_[int(id)]; }
    const EngineTimer& timer(ConnectTimer id) const { return timers_[int(id)]; }
    // One tick of a dialog timer; a disabled timer does nothing.
    void FireTimer(ConnectTimer id);

    const std::string& name() const { return name_; }
    const std::string& phone() const { return phone_; }
    int computerPlayers() const { return computerPlayers_; }
    PlayerOrderChoice playerOrder() const { return PlayerOrderChoice(playerOrder_); }
    ConnectMode mode() const { return ConnectMode(mode_); }
    int portIndex() const { return port_; }
    int baudIndex() const { return baud_; }
    int dialIndex() const { return dial_; }
    bool callWaiting() const { return callWaiting_; }
    const ConnectControls& controls() const { return controls_; }
    const std::string& connectCaption() const { return connectCaption_; }
    const std::string& status() const { return status_; }
    bool statusVisible() const { return statusVisible_; }
    ConnectFocus focus() const { return focus_; }
    // The focus request not yet carried out by the window, which takes it once.
    ConnectFocus TakeFocusRequest()
    {
        const ConnectFocus request = focusRequest_;
        focusRequest_ = ConnectFocus::None;
        return request;
    }
    int ConnectTicks() const { return ticks_; }
    bool ConnectCompleted() const { return completed_; }
    // The dialog has closed; closesPlayersDialog: the Players dialog closes with it.
    bool closed() const { return closed_; }
    bool closesPlayersDialog() const { return closesPlayers_; }

private:
    void ReadSettings();
    void StoreSettings();
    void ApplyModeAndDial();
    void EnableAll(bool enabled);
    void NormalPointer();
    void CouldNotConnect();
    // The modem's final answer to the dial or answer command ("BUSY", ...): the
    // attempt ends, and a box says what happened.
    void CallFailed(const std::string& result);
    void ConnectTick();
    void CarrierDetected();
    // A call this dialog answered dropped before the game was seated (a caller
    // that gave up, a port scan), seen by the dialog or not: back to waiting for
    // a call, still listening.
    bool AnsweredCallDropped();
    void ChooseSeatOrder();
    void OpponentNameTick();
    void ReadyTick();
    void SeatGame();
    // The calling copy seats a new game: the players, "PlayerOrder=" and "ReadyToBegin".
    void SendSeating();
    // Going on with a game both copies kept: the calling copy offers it when it
    // kept one with this opponent (true), and acts on the reply; the answering
    // copy replies and, once the caller confirms, goes on (true).
    bool OfferSavedGame();
    // The game this machine kept with the opponent now named, and its digest;
    // false when it kept none.
    bool TakeKeptGame();
    void AwaitResumeReply();
    bool AnswerResumeOffer();
    // The other copy's play frames that the kept game lacks, replayed on it:
    // when they bring it to `theirDigest`, the handshake goes on with that board.
    void TakeFramesThisCopyLacks(const std::string& theirDigest);
    void GoOnWithSavedGame();
    // The offer came to nothing: the kept game is set aside, whole, and a new one
    // seated. `why` ends "The game kept with Bob, but Bob's machine ...";
    // empty: the two machines kept different games.
    void SetAsideUnresumedGame(const std::string& why = "");
    void SendGame(const std::string& body);
    bool Tone() const { return dial_ == 0; }
    bool Calling() const { return mode_ == int(ConnectMode::Call); }

    KestroGame& game_;
    std::array<EngineTimer, kConnectTimerCount> timers_{
        EngineTimer(1000), EngineTimer(100), EngineTimer(100), EngineTimer(100), EngineTimer(700)};
    std::string name_, phone_;
    int computerPlayers_ = 0, playerOrder_ = 2, mode_ = 0, port_ = 0, baud_ = 3, dial_ = 0;
    bool callWaiting_ = false;
    ConnectControls controls_;
    std::string connectCaption_ = Tr("&Connect");
    std::string status_ = Tr("Connecting...");
    bool statusVisible_ = false;
    ConnectFocus focus_ = ConnectFocus::None;
    ConnectFocus focusRequest_ = ConnectFocus::None;
    int ticks_ = 0;
    bool completed_ = false;
    bool closed_ = false;
    bool closesPlayers_ = false;
    bool rematch_ = false;  // "Be&gin": the call of the game before goes on
    bool beganInModemPlay_ = false;  // loaded during modem play (the "Be&gin" form)
    // Offered: the caller's offer is out. Agreed: the answerer's save matched the
    // offer. Refused: it did not; the answerer's save stays on offer.
    enum class ResumeStage { None, Offered, Agreed, Refused };
    ResumeStage resume_ = ResumeStage::None;
    std::string resumeText_, resumeDigest_;  // the kept game this handshake may go on with
    GameState resumeKept_;                   // that game, read
    std::optional<CaughtUpGame> caughtUp_;   // that game caught up with the other copy's frames
};

} // namespace kestro
