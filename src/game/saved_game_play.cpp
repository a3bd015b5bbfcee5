// The running game kept in its store: after each event, and offered again at start-up.
#include "kestro_game.h"
#include "saved_game.h"

namespace kestro {

void KestroGame::EndEvent()
{
    if (eventDepth_ > 0) --eventDepth_;
    if (eventDepth_ > 0 || ended_) return;
    const std::string error = keeper_.KeepGame(state_);
    if (error.empty()) return;
    host_.ShowMessage("Kestro could not save the game in progress (" + error +
                          "), so it cannot be resumed if the program closes now; play goes on.",
                      "Kestro", MessageButtons::Ok, MessageIcon::Exclamation);
}

bool KestroGame::OfferSavedGame()
{
    SavedGameStore* store = keeper_.store();
    if (!store) return false;
    const std::optional<std::string> text = store->ReadSavedGame();
    if (!text) return false;

    GameState saved;
    const SavedGameReading reading = RestoreSavedGame(*text, saved);
    if (!reading.ok()) {
        const std::string where = store->MoveSavedGameAside(SavedGameFaultWord(reading.fault));
        host_.ShowMessage(where.empty()
                              ? "The saved game could not be read and a new game begins."
                              : "The saved game could not be read, so it was kept as " + where +
                                    " and a new game begins.",
                          "Kestro", MessageButtons::Ok, MessageIcon::Information);
        return false;
    }
    // A modem game goes on only with the other machine: it stays saved.
    if (saved.ModemGame) return false;

    if (host_.ShowMessage(ResumeQuestion(saved), "Kestro", MessageButtons::YesNo, MessageIcon::Question) !=
        MessageAnswer::Yes)
        return false;
    RestoreSavedGame(*text, state_);
    keeper_.GameResumed(*text);
    return true;
}

} // namespace kestro
