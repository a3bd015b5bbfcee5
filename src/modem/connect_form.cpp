// The connection dialog's settings, field handlers and buttons.
#include "connect_form.h"

#include "game/kestro_game.h"
#include "game/text.h"
#include "modem_port.h"
#include "modem_port_switch.h"
#include "game/translation.h"

namespace kestro {

namespace {

const char* kSection = "Modem";

// A stored list position: its decimal text, within the list. Anything else is
// reported and the default stays.
int ReadListSetting(KestroGame& game, const char* key, int fallback, std::size_t size)
{
    const std::string text = game.settings().ReadSetting(kSection, key, std::to_string(fallback));
    int value = 0;
    // Two digits at most keep the sum below 100, so it cannot overflow. A sign, a blank or an
    // empty text fails; "07" reads as 7.
    bool reads = !text.empty() && text.size() <= 2;
    for (char c : text) {
        if (c < '0' || c > '9') reads = false;
        else value = value * 10 + (c - '0');
    }
    if (!reads) throw KestroError::TypeMismatch();
    // For the seven computer-player entries, "6" is the last one accepted and "7" raises Subscript
    // out of range.
    if (value < 0 || std::size_t(value) >= size) throw KestroError::SubscriptOutOfRange();
    return value;
}

// A typed text without control characters: nothing typed into the boxes can end
// a modem command line or start a new one.
std::string WithoutControls(const std::string& text)
{
    // The cast keeps the bytes of UTF-8 characters from 0x80 up; as signed chars they would be
    // negative and be dropped.
    std::string kept;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) kept += c;
    return kept;
}

bool Within(int index, const std::vector<std::string>& list)
{
    // The sign is tested before the cast, which would turn -1 into a very large index.
    return index >= 0 && std::size_t(index) < list.size();
}

} // namespace

const std::vector<std::string>& ConnectComputerPlayerList()
{
    static const std::vector<std::string> list{"0", "1", "2", "3", "4", "5", "6"};
    return list;
}
const std::vector<std::string>& ConnectPlayerOrderList()
{
    // The entries stay in English here, since N_ only marks them. Their order has to match
    // PlayerOrderChoice, and the settings store the index, so moving an entry changes what a
    // stored choice means.
    static const std::vector<std::string> list{N_("Caller goes first"), N_("Receiver goes first"), N_("Random Order")};
    return list;
}
const std::vector<std::string>& ConnectModeList()
{
    static const std::vector<std::string> list{N_("Call"), N_("Answer")};
    return list;
}
const std::vector<std::string>& ConnectPortList()
{
    // The index plus one is the port number given to the link: entry 0 is port 1, and "Internet",
    // entry 4, goes out as 5.
    static const std::vector<std::string> list{"1", "2", "3", "4", N_("Internet")};
    return list;
}
const std::vector<std::string>& ConnectBaudList()
{
    // These texts go unchanged into the port's settings string, so each must be a plain line
    // speed.
    static const std::vector<std::string> list{"2400", "9600", "14400", "19200"};
    return list;
}
const std::vector<std::string>& ConnectDialList()
{
    static const std::vector<std::string> list{N_("Tone"), N_("Pulse")};
    return list;
}

ConnectForm::ConnectForm(KestroGame& game) : game_(game) {}

// The callback set in Load captures this form, so the link must not keep it once the form is gone.
ConnectForm::~ConnectForm() { game_.modem().SetCarrierLostBeforeSeating(nullptr); }

void ConnectForm::NormalPointer()
{
    game_.state().busyPointer = false;
    game_.host().SetBusyPointer(false);
}

void ConnectForm::Load()
{
    game_.host().SetBusyPointer(true);
    game_.modem().CommEventsEnabled = true;
    completed_ = false;
    // From here until Unload or the destructor, the link reports a carrier lost before seating to
    // this form.
    game_.modem().SetCarrierLostBeforeSeating([this] { return AnsweredCallDropped(); });
    ReadSettings();
    ModemLink& link = game_.modem();
    // Indexing without a check relies on ReadSettings, which leaves baud_ at its default or at a
    // position inside the list.
    link.ModemBaudRate = ConnectBaudList()[baud_];
    link.ModemComPort = std::to_string(port_ + 1);
    beganInModemPlay_ = game_.state().ModemGame;
    // In modem play the connection is already there, so the settings that would make one are
    // closed. This must follow ReadSettings, whose ApplyModeAndDial sets phone, baud and dial
    // again.
    if (game_.state().ModemGame) {
        connectCaption_ = Tr("Be&gin");
        controls_.setup = controls_.mode = controls_.phone = false;
        controls_.port = controls_.baud = controls_.dial = false;
    }
    NormalPointer();
}

// Each setting on its own: one that does not read is reported and keeps its default.
void ConnectForm::ReadSettings()
{
    SettingsStore& settings = game_.settings();
    bool failed = false;
    // Catching the error inside the helper lets the remaining settings still be read; `failed`
    // remembers it for the single reset at the end.
    auto list = [&](const char* key, int fallback, const std::vector<std::string>& entries) {
        int value = fallback;
        try {
            value = ReadListSetting(game_, key, fallback, entries.size());
        } catch (const KestroError& error) {
            game_.ReportError(error);
            failed = true;
        }
        return value;
    };
    // Going on with a kept game: under the name this machine played it with.
    const std::string& resumingAs = game_.ResumingModemGameAs();
    SetName(resumingAs.empty() ? settings.ReadSetting(kSection, "Name", "") : resumingAs);
    computerPlayers_ = list("ComputerPlayers", 0, ConnectComputerPlayerList());
    playerOrder_ = list("PlayerOrder", 2, ConnectPlayerOrderList());
    mode_ = list("ConnectMode", 0, ConnectModeList());
    SetPhone(settings.ReadSetting(kSection, "PhoneNumber", ""));
    // The two-entry list makes the stored flag pass the same checks: "1" is on, "0" is off, and
    // "2" is reported and leaves it off.
    callWaiting_ = list("CallWaiting", 0, {"0", "1"}) == 1;
    port_ = list("COMPort", 0, ConnectPortList());
    baud_ = list("BaudRate", 3, ConnectBaudList());
    dial_ = list("DialType", 0, ConnectDialList());
    ApplyModeAndDial();
    if (failed) ResetToConnectStart();
}

// Lists are stored as positions, not as the words shown, so a stored choice still reads after the
// player changes language. ReadSettings takes the same keys back.
void ConnectForm::StoreSettings()
{
    SettingsStore& settings = game_.settings();
    settings.WriteSetting(kSection, "Name", name_);
    settings.WriteSetting(kSection, "ComputerPlayers", std::to_string(computerPlayers_));
    settings.WriteSetting(kSection, "PlayerOrder", std::to_string(playerOrder_));
    settings.WriteSetting(kSection, "ConnectMode", std::to_string(mode_));
    settings.WriteSetting(kSection, "PhoneNumber", phone_);
    settings.WriteSetting(kSection, "CallWaiting", callWaiting_ ? "1" : "0");
    settings.WriteSetting(kSection, "COMPort", std::to_string(port_));
    settings.WriteSetting(kSection, "BaudRate", std::to_string(baud_));
    settings.WriteSetting(kSection, "DialType", std::to_string(dial_));
}

void ConnectForm::SetName(const std::string& text)
{
    // Cleaned before it is cut, so dropped control characters do not use up any of the 15 places.
    name_ = LeftChars(PrintableText(text), kMaxConnectNameChars);
}

void ConnectForm::SetPhone(const std::string& text)
{
    phone_ = LeftChars(WithoutControls(text), kMaxPhoneChars);
}

void ConnectForm::SelectComputerPlayers(int index)
{
    // A position outside the list, such as -1 for no selection, leaves the earlier choice
    // standing.
    if (Within(index, ConnectComputerPlayerList())) computerPlayers_ = index;
}

void ConnectForm::SelectPlayerOrder(int index)
{
    if (Within(index, ConnectPlayerOrderList())) playerOrder_ = index;
}

void ConnectForm::SelectMode(int index)
{
    if (!Within(index, ConnectModeList())) return;
    mode_ = index;
    ApplyModeAndDial();
}

void ConnectForm::SelectPort(int index)
{
    if (!Within(index, ConnectPortList())) return;
    port_ = index;
    ApplyModeAndDial();
}

void ConnectForm::SelectBaud(int index)
{
    if (Within(index, ConnectBaudList())) baud_ = index;
}

void ConnectForm::SelectDial(int index)
{
    if (!Within(index, ConnectDialList())) return;
    dial_ = index;
    ApplyModeAndDial();
}

void ConnectForm::SetCallWaiting(bool checked)
{
    callWaiting_ = checked;
}

// The mode, dial and port lists' handler: the caller's own choices are open only
// in Call mode; the line speed and the way of dialling mean nothing to the
// built-in modem on "Internet" (what they hold stays, for a telephone modem).
void ConnectForm::ApplyModeAndDial()
{
    const bool call = Calling();
    const bool telephone = port_ + 1 != kInternetPortNumber;
    // In Call mode on "Internet" the phone box stays open while dial, call waiting and baud close;
    // in Answer mode on port 1, of these four only baud is open.
    controls_.computerPlayers = controls_.playerOrder = controls_.phone = call;
    controls_.dial = call && telephone;
    // Call waiting also depends on tone dialling, which is why SelectDial comes through here too.
    controls_.callWaiting = call && Tone() && telephone;
    controls_.baud = telephone;
}

// Overrides the rules of ApplyModeAndDial for all controls at once; ResetToConnectStart brings
// those rules back.
void ConnectForm::EnableAll(bool enabled)
{
    controls_.name = controls_.computerPlayers = controls_.playerOrder = controls_.mode = enabled;
    controls_.phone = controls_.callWaiting = controls_.port = controls_.baud = controls_.dial = enabled;
    controls_.connect = controls_.setup = controls_.help = controls_.cancel = enabled;
}

void ConnectForm::ClickHelp()
{
    game_.host().ShowHelpTopic(6);
}

// Checks the boxes, then takes one of three ways: end the attempt under way, go on over the
// connection of the last game, or open the port and send the modem its strings. The first two
// return early. After the strings, the Initialize timer carries the handshake on.
void ConnectForm::ClickConnect()
{
    Host& host = game_.host();
    ModemLink& link = game_.modem();
    focus_ = ConnectFocus::None;
    if (name_.empty()) {
        host.ShowMessage(Tr("You must first enter a name before continuing."), Tr("Name cannot be blank"),
                         MessageButtons::Ok, MessageIcon::Information);
        // focusRequest_ is handed to the window once, while focus_ keeps the answer until the next
        // click.
        focus_ = focusRequest_ = ConnectFocus::Name;
        return;
    }
    if (phone_.empty() && Calling()) {
        host.ShowMessage(Tr("You must first enter a phone number before continuing."),
                         Tr("Phone number cannot be blank"),
                         MessageButtons::Ok, MessageIcon::Information);
        focus_ = focusRequest_ = ConnectFocus::Phone;
        return;
    }
    link.CommEventsEnabled = true;
    // Cleared on each click, so a port error can be shown again for a new attempt.
    link.PortErrorShown = false;
    EnableAll(false);
    InitializeModemVariables();
    host.HideModemMessages();
    // The caption doubles as the button's state. Both sides come from Tr, so the comparison holds
    // in whatever language is set.
    if (connectCaption_ == Tr("Disconn&ect")) {
        ResetToConnectStart();
        return;
    }
    connectCaption_ = Tr("Disconn&ect");
    // Stored before the port is tried, so the choices survive a failed attempt.
    StoreSettings();
    link.ModemBaudRate = ConnectBaudList()[baud_];
    link.ModemComPort = std::to_string(port_ + 1);
    // With modem play still on, no port is opened and nothing is dialled; the Connect timer picks
    // up from the existing connection.
    rematch_ = game_.state().ModemGame;
    if (rematch_) {
        status_ = Tr("Reconnecting...");
        timer(ConnectTimer::Connect).SetEnabled(true);
        return;
    }
    host.SetBusyPointer(true);
    if (!link.OpenModemPort()) {
        if (link.ModemComPort == "1") port_ = 0;  // the link's answer to a port that does not exist
        ResetToConnectStart();
        return;
    }
    ModemPort* port = link.port();
    try {
        // A missing port is raised as a port error, so it ends in the same handler as a port
        // number that does not exist.
        if (!port) throw KestroError(kErrPortOpen, N_("Invalid Port Number"));
        // A port left open is closed first, so that the new speed and number are set on a closed
        // port and apply when it opens.
        if (port->IsOpen()) port->Close();
        // At the default speed this reads "19200,n,8,1": no parity, eight data bits, one stop bit.
        port->SetSettings(link.ModemBaudRate + ",n,8,1");
        port->SetCommPort(port_ + 1);
        port->Open();
        // CTS is the line by which a modem signals that it can take data; without it no strings
        // are sent and the player gets the checklist.
        if (port->CTSHolding()) {
            SettingsStore& settings = game_.settings();
            port->Output(settings.ReadSetting(kSection, "ClearString", "ATZ") + "\r\n");
            port->Output(settings.ReadSetting(kSection, "InitString", "AT&F&C1&D2X4") + "\r\n");
            // The timer's one second gives the modem time to act on both strings before the next
            // stage.
            timer(ConnectTimer::Initialize).SetEnabled(true);
        } else {
            const std::string nl = "\r\n";
            host.ShowMessage(Tr("Your modem is not responding.  Make sure the following criteria is met before "
                                "trying again:") + nl + nl +
                                 Tr("(1)  Your modem has properly been installed onto your computer.") + nl +
                                 Tr("(2)  Your modem, if external, is turned on.") + nl +
                                 Tr("(3)  You selected the correct COM Port number on the connect screen."),
                             Tr("Modem is not responding"), MessageButtons::Ok, MessageIcon::Information);
            ResetToConnectStart();
            NormalPointer();
        }
    } catch (const KestroError& error) {
        // The pointer goes back before a box opens, so the player does not face it with a busy
        // pointer.
        NormalPointer();
        if (error.number() == kErrPortOpen) {
            port_ = 0;
            link.ModemComPort = "1";
        }
        if (error.number() == kErrPortOpen || error.number() == kErrPortAlreadyOpen) {
            // The flag lives on the link, so one already set there keeps a second box from
            // appearing for the same attempt.
            if (!link.PortErrorShown) {
                link.PortErrorShown = true;
                if (error.number() == kErrPortOpen) {
                    // StoreSettings has already written the port that failed; position 0 replaces
                    // it, or the next Load would choose it again. A port in use by another device
                    // stays chosen.
                    game_.settings().WriteSetting(kSection, "COMPort", "0");
                    host.ShowMessage(Tr("The COM Port you selected is not valid for your computer."),
                                     Tr("Invalid COM Port"), MessageButtons::Ok, MessageIcon::Information);
                } else {
                    host.ShowMessage(Tr("Another device (such as your mouse) is already using this COM Port.  "
                                        "Change the COM Port setting to the one your modem is using."),
                                     Tr("COM Port is already being used"), MessageButtons::Ok,
                                     MessageIcon::Information);
                }
            }
        } else {
            game_.ReportError(error);
        }
        ResetToConnectStart();
    }
}

void ConnectForm::ClickCancel()
{
    // Resetting first stops the handshake timers, so none of them is left running when the dialog
    // closes.
    ResetToConnectStart();
    Unload();
}

void ConnectForm::Unload()
{
    if (closed_) return;
    // Set before LetEventsRun, because an event handled there may call Unload again; that second
    // call then returns at once.
    closed_ = true;
    game_.modem().SetCarrierLostBeforeSeating(nullptr);
    game_.host().LetEventsRun();
    // After a completed handshake the game owns the connection, so modem play is ended only when
    // the dialog closes without one.
    if (!completed_) game_.modem().UpdateModemMode(0);
}

void ConnectForm::InitializeModemVariables()
{
    GameState& s = game_.state();
    ModemLink& link = game_.modem();
    // Skipped in modem play: the buffer may already hold the opponent's opening words for the next
    // game, and clearing it would lose them.
    if (!s.ModemGame) {
        s.OpponentName.clear();
        s.LocalName.clear();
        s.LocalGoesFirst.clear();
        s.RandomPlayerOrder.clear();
        link.ClearModemInBuffer();
        link.PlayerOrderKnown = false;
        link.OpponentReady = false;
        link.ForgetResumeWords();
        link.TakeNoticesForTheGame();
    }
    s.FirstPlayerAnnouncePending = true;
    s.IsCaller = false;
    // The time-outs count from here, so each attempt gets its full number of ticks.
    ticks_ = 0;
    resume_ = ResumeStage::None;
    resumeText_.clear();
    s.ModemDieValue.fill(0);
    game_.host().RestartModemMessagePages();
    game_.host().HideModemMessages();
}

void ConnectForm::ResetToConnectStart()
{
    ModemLink& link = game_.modem();
    // Events go off before the timers stop and the port is touched, so the reset is not answered
    // as part of the attempt.
    link.CommEventsEnabled = false;
    for (ConnectTimer id : {ConnectTimer::Initialize, ConnectTimer::Connect, ConnectTimer::GetOpponentName,
                            ConnectTimer::ReadyToBegin})
        timer(id).SetEnabled(false);

    link.OpenModemPort();
    timer(ConnectTimer::GetModemMessage).SetEnabled(false);
    // The game has its own message timer beside the dialog's; both have to stop, or one would go
    // on polling the modem.
    game_.state().timer(TimerId::GetModemMessage).SetEnabled(false);
    status_.clear();
    connectCaption_ = Tr("&Connect");
    controls_.connect = controls_.setup = controls_.help = controls_.cancel = true;
    controls_.name = controls_.baud = controls_.port = controls_.mode = true;
    // Comes last because it corrects the line above: baud closes again on "Internet", and the
    // caller's own boxes open only in Call mode.
    ApplyModeAndDial();
}

} // namespace kestro
