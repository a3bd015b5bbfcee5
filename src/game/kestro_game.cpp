/*
 * Joins the game's state to its host and to the listening player: it hands timer ticks to the
 * computer player or the modem code, reports errors and ends the program. Reports go to the Modem
 * Messages window during a modem game and to a message box otherwise. Once EndProgram has run,
 * ended_ stops later timer ticks and a second ending.
 */
#include "kestro_game.h"
#include "modem/remote_play.h"

#include <array>
#include "translation.h"

namespace kestro {

namespace {
const std::array<const char*, kMaxPlayers> kRowWords = {"One", "Two",   "Three", "Four",
                                                        "Five", "Six", "Seven", "Eight"};
} // namespace

// Rows count from 1: row 3 gives "PlayerThree" and, through PlayerKindKey, "PlayerThreeComputer".
// Row 0 or a row past the table makes at() throw std::out_of_range.
std::string PlayerNameKey(int row) { return std::string("Player") + kRowWords.at(row - 1); }
std::string PlayerKindKey(int row) { return PlayerNameKey(row) + "Computer"; }

KestroGame::KestroGame(Host& host, SettingsStore& settings, RandomSource& random)
    : host_(host), settings_(settings), random_(random)
{
    InitColorTable(state_.ColorTable);
}

void KestroGame::ReportError(const KestroError& error)
{
    // An error can leave a routine between its SetBusy(true) and SetBusy(false), so the busy
    // pointer is cleared here.
    SetBusy(false);
    const std::string text = Tr("Error: %1.  %2", error.number(), Tr(error.description().c_str()));
    if (state_.ModemGame)
        ShowModemSystemMessage(text);
    else
        host_.ShowMessage(text, "Kestro", MessageButtons::Ok, MessageIcon::None);
}

void KestroGame::ReportSettingError(const KestroError& error, const std::string& section, const std::string& key,
                                    const std::string& value, const std::string& used)
{
    SetBusy(false);
    const std::string text =
        Tr("Error: %1.  %2", error.number(), Tr(error.description().c_str())) +
        Tr("\n\nThe setting \"%1\" in section \"%2\" of %3 holds \"%4\", which Kestro cannot use; it uses %5 instead.",
           key, section, settings_.Where(), value, used);
    if (state_.ModemGame)
        ShowModemSystemMessage(text);
    else
        host_.ShowMessage(text, "Kestro", MessageButtons::Ok, MessageIcon::None);
}

void KestroGame::ShowModemSystemMessage(const std::string& text)
{
    host_.ShowModemSystemMessage(text);
    announcer_.ModemSystemMessage(text);
}

void KestroGame::ShowModemChat(const std::string& name, const std::string& text)
{
    host_.ShowModemChat(name, text);
    announcer_.ModemChat(name, text);
}

void KestroGame::EndProgram()
{
    if (ended_) return;
    // Set before the host is told, so a call that comes back in while the windows close returns at
    // the test above.
    ended_ = true;
    for (auto& timer : state_.timers) timer.SetEnabled(false);
    // The last save is on the disk before the program ends.
    if (keeper_.store()) keeper_.store()->FinishWrites();
    host_.EndProgram();
}

void KestroGame::SetBusy(bool busy)
{
    state_.busyPointer = busy;
    host_.SetBusyPointer(busy);
}

void KestroGame::InitializeDice()
{
    SetBusy(true);
    // The kestro:: is needed: inside the class the bare name finds this member, not the free
    // function that works on the board.
    kestro::InitializeDice(state_.board);
    SetBusy(false);
}

void KestroGame::DrawDieFace(int die, int face, const std::string& window)
{
    if (window != "frmKestro") return;
    kestro::DrawDieFace(state_.board, die, face);
}

void KestroGame::FireTimer(TimerId id)
{
    if (ended_) return;
    switch (id) {
    case TimerId::Computer:
        computer_.ComputerTimerTick();
        break;
    case TimerId::CompPickAndChoose:
        computer_.PickAndChooseTick();
        break;
    case TimerId::MoveSecondModemCompDie:
        computer_.MoveSecondModemCompDie();
        break;
    case TimerId::GetModemMessage:
        modem_.PollModem();
        break;
    case TimerId::SpaceModemRolling:
        SpaceModemRollingTick(*this);
        break;
    case TimerId::SpaceModemMoveDie:
        SpaceModemMoveDieTick(*this);
        break;
    }
}

} // namespace kestro
