// Entering and leaving modem play, and resetting the modem (every hang-up goes through it).
#include "game/kestro_game.h"
#include "frame_notices.h"
#include "modem_link.h"
#include "modem_port.h"
#include "game/translation.h"

namespace kestro {

namespace {

const char* kNewLine = "\r\n";
const char* kDisconnectedBanner = N_("Disconnected  -  start a New Game");

int PortNumber(const std::string& text)
{
    if (text.empty() || text.size() > 2) throw KestroError::TypeMismatch();
    int number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') throw KestroError::TypeMismatch();
        number = number * 10 + (c - '0');
    }
    return number;
}

} // namespace

void ModemLink::UpdateModemMode(int on)
{
    GameState& s = game_.state();
    const bool wasModemGame = s.ModemGame;
    if (on != -1) s.ModemGame = false;
    GameSeated = s.ModemGame && on == -1;
    game_.ReportingErrors([&] { game_.ApplyComputerSpeed(-1); });
    game_.ReportingErrors([&] { game_.ApplyPlayingOrder(-1); });
    s.buttons = PlayButtons{false, false, false};
    game_.host().HideModemMessages();

    s.timer(TimerId::GetModemMessage).SetEnabled(s.ModemGame);
    s.menus.newGameEnabled = !s.ModemGame;
    s.menus.modemMenuVisible = s.ModemGame;
    s.menus.sendMessageEnabled = s.ModemGame;
    s.connectedVisible = s.ModemGame;
    if (s.ModemGame) {
        s.connectedText = Tr("(Connected to %1)", s.OpponentName);
        s.buttons.cmdRollEnabled = s.LocalGoesFirst == "Y" && IsLocalHuman(s, s.CurrentPlayer);
        return;
    }

    // Out of modem play no computer turn goes on: tmrComputer stops, and so do the
    // follow-ups a computer may have pending (they would start it again).
    game_.computer().StopPlaying();
    if (port_ && port_->IsOpen()) OpenModemPort();
    if (on != -1 && wasModemGame) {
        const std::string reason = LineDropReasonText(s.OpponentName, lineDrop_);
        if (lineDroppedGameKept_)
            game_.host().ShowMessage(LineDroppedGameKeptText(s.OpponentName, lineDrop_), Tr("Disconnected from %1", s.OpponentName), MessageButtons::Ok,
                                     MessageIcon::Information);
        else if (!s.OpponentName.empty())
            game_.host().ShowMessage(reason.empty() ? Tr("You were disconnected from %1", s.OpponentName) : reason,
                                     Tr("Disconnected from %1", s.OpponentName), MessageButtons::Ok,
                                     MessageIcon::Information);
        else
            game_.host().ShowMessage(Tr("You were disconnected from your opponent"), Tr("Disconnected from opponent"),
                                     MessageButtons::Ok, MessageIcon::Information);
        // The board of that game stays as it was, every play button off: it says
        // how to play on (a finished game keeps its winner).
        if (!(s.banner.visible && s.banner.kind == BannerKind::Winner))
            s.banner = Banner{true, Tr(kDisconnectedBanner), BannerKind::Notice};
    }
}

bool ModemLink::OpenModemPort()
{
    // A copy without a line has no modem to reset.
    if (!port_) return true;
    try {
        for (int round = 0; round < 2; ++round) {
            if (port_->IsOpen()) port_->Close();
            port_->SetSettings(ModemBaudRate + ",n,8,1");
            port_->SetCommPort(PortNumber(ModemComPort));
            if (!port_->IsOpen()) port_->Open();
            if (port_->CTSHolding()) {
                SettingsStore& settings = game_.settings();
                port_->Output(settings.ReadSetting("Modem", "ClearString", "ATZ") + kNewLine);
                port_->Output(settings.ReadSetting("Modem", "InitString", "AT&F&C1&D2X4") + kNewLine);
            }
            if (port_->IsOpen()) port_->Close();
        }
        return true;
    } catch (const KestroError& error) {
        NormalPointer();
        if (error.number() == kErrPortOpen || error.number() == kErrPortAlreadyOpen)
            ShowPortError(error.number());
        else
            game_.ReportError(error);
        return false;
    }
}

// The box of a port that does not exist (8002) or is in use (8005), once per
// connection attempt.
void ModemLink::ShowPortError(int number)
{
    if (PortErrorShown) return;
    PortErrorShown = true;
    Host& host = game_.host();
    if (number == kErrPortOpen) {
        ModemComPort = std::string("1");  // a string: gcc 12 warns falsely on a literal here
        game_.settings().WriteSetting("Modem", "COMPort", "0");
        host.ShowMessage(Tr("The COM Port you selected is not valid for your computer."), Tr("Invalid COM Port"),
                         MessageButtons::Ok, MessageIcon::Information);
    } else {
        host.ShowMessage(Tr("Another device (such as your mouse) is already using this COM Port.  "
                            "Change the COM Port setting to the one your modem is using."),
                         Tr("COM Port is already being used"), MessageButtons::Ok, MessageIcon::Information);
    }
}

} // namespace kestro
