// The running game kept in its store: after each event, and offered again at start-up.
#include "kestro_game.h"
#include "invariants.h"
#include "saved_game.h"
#include "translation.h"

namespace kestro {

void KestroGame::EndEvent()
{
    if (eventDepth_ > 0) --eventDepth_;
    if (eventDepth_ > 0 || ended_) return;
    KeepGameNow();
}

void KestroGame::KeepGameBeforeBox()
{
    if (eventDepth_ == 0 || ended_ || !BoardIsSound(state_)) return;
    KeepGameNow();
}

void KestroGame::KeepGameNow()
{
    const std::string error = keeper_.KeepGame(state_);
    if (error.empty()) return;
    host_.ShowMessage(Tr("Kestro could not save the game in progress (%1), so it cannot be resumed if the program "
                         "closes now; play goes on.",
                         error),
                      "Kestro", MessageButtons::Ok, MessageIcon::Exclamation);
}

bool KestroGame::OfferSavedGame()
{
    SavedGameStore* store = keeper_.store();
    if (!store) return false;
    if (!store->HoldsSave()) {
        // Another copy plays the kept game: this one keeps nothing of its own.
        keeper_.setStore(nullptr);
        host_.ShowMessage(Tr("Kestro is already running and keeps its game in progress; this window plays a "
                             "game of its own, which is not kept."),
                          "Kestro", MessageButtons::Ok, MessageIcon::Information);
        return false;
    }
    const std::optional<std::string> text = store->ReadSavedGame();
    if (!text) return false;

    GameState saved;
    const SavedGameReading reading = RestoreSavedGame(*text, saved);
    if (!reading.ok()) {
        const std::string where = store->MoveSavedGameAside(SavedGameFaultWord(reading.fault));
        host_.ShowMessage(where.empty()
                              ? Tr("The saved game could not be read and a new game begins.")
                              : Tr("The saved game could not be read, so it was kept as %1 and a new game begins.",
                                   where),
                          "Kestro", MessageButtons::Ok, MessageIcon::Information);
        return false;
    }
    if (host_.ShowMessage(ResumeQuestion(saved), "Kestro", MessageButtons::YesNo, MessageIcon::Question) !=
        MessageAnswer::Yes)
        return false;
    // A modem game goes on only with the other machine: the Players dialog opens
    // the connection, and the handshake takes the game up when both kept it.
    if (saved.ModemGame) {
        resumingModemGameAs_ = saved.LocalName;
        return false;
    }
    RestoreSavedGame(*text, state_);
    keeper_.GameResumed(*text);
    return true;
}

std::optional<std::string> KestroGame::ReadKeptModemGame(GameState& saved)
{
    SavedGameStore* store = keeper_.store();
    if (!store) return std::nullopt;
    std::optional<std::string> text = store->ReadSavedGame();
    if (!text || !RestoreSavedGame(*text, saved).ok() || !saved.ModemGame) return std::nullopt;
    return text;
}

std::optional<std::string> KestroGame::SavedModemGameWith(const std::string& localName, const std::string& opponent)
{
    GameState saved;
    std::optional<std::string> text = ReadKeptModemGame(saved);
    if (!text || saved.LocalName != localName || saved.OpponentName != opponent) return std::nullopt;
    return text;
}

std::string KestroGame::KeptModemOpponent()
{
    GameState saved;
    return ReadKeptModemGame(saved) ? saved.OpponentName : std::string();
}

bool KestroGame::MayReplaceKeptModemGame()
{
    if (keptModemGameGivenUp_) return true;
    const std::string opponent = KeptModemOpponent();
    if (opponent.empty()) return true;
    return host_.ShowMessage(KeptModemGameNotice(opponent) + Tr("  Are you sure you want to begin a new game?"),
                             "Kestro", MessageButtons::YesNo, MessageIcon::Question) == MessageAnswer::Yes;
}

std::string KestroGame::SetSavedGameAside(const std::string& why)
{
    SavedGameStore* store = keeper_.store();
    return store ? store->MoveSavedGameAside(why) : std::string();
}

bool KestroGame::KeepGameAfterDroppedLine()
{
    if (!keeper_.keeping()) return false;
    // The board as the last frames left it, even one this copy never changed
    // since the game was seated: the other copy may have moved on it.
    keeper_.KeepGameEvenUnchanged(state_);
    return keeper_.LineDropped();
}

void KestroGame::ResumeModemGame(const std::string& text, bool calling)
{
    GameState& s = state_;
    if (!RestoreSavedGame(text, s).ok()) throw KestroError::TypeMismatch();
    resumingModemGameAs_.clear();
    // The game goes on where it stood: its first player was announced when it
    // was seated, and the window coming up now announces nothing.
    s.FirstPlayerAnnouncePending = false;
    // "1" is the calling machine's human and "2" the answering one's: when the
    // other machine calls this time, the two trade letters. Computer players are
    // played on the calling machine, so their turn moves with the call.
    const bool rolesChanged = s.IsCaller != calling;
    if (rolesChanged)
        for (char& seat : s.ModemSeats) seat = seat == '1' ? '2' : seat == '2' ? '1' : seat;
    s.IsCaller = calling;
    s.LocalGoesFirst = std::string(IsLocalHuman(s, 0) ? "Y" : "N");  // a string: gcc 12 warns falsely on a literal
    const PlayButtons buttons = s.buttons;
    modem_.PlayerOrderKnown = true;
    modem_.OpponentReady = true;
    modem_.UpdateModemMode(-1);
    s.buttons = buttons;
    if (rolesChanged) {
        computer_.StopPlaying();
        const bool computerToMove = s.Players[std::size_t(s.CurrentPlayer)].Kind == kComputer;
        if (calling && computerToMove) s.timer(TimerId::Computer).SetEnabled(true);
    }
    keeper_.GameResumed(EncodeSavedGame(s));
    resumedByConnection_ = true;
    ShowModemSystemMessage(Tr("The game with %1 goes on from where the line dropped.", s.OpponentName));
    announcer_.TurnBegins(s);
}

} // namespace kestro
