/*
 * Saves a running game by comparing its encoded text with the last one and writing only on a
 * difference. Seating or resuming starts the keeping; a dropped line or the game's end stops it,
 * and only the end removes a save, if this keeper owns it.
 */
#include "game_keeper.h"

#include "saved_game.h"
#include "translation.h"

namespace kestro {

void GameKeeper::GameSeated(const GameState& state)
{
    if (!store_) return;
    keeping_ = true;
    last_ = EncodeSavedGame(state);
}

void GameKeeper::GameResumed(const std::string& text)
{
    if (!store_) return;
    keeping_ = true;
    ownsSave_ = true;
    last_ = text;
}

std::string GameKeeper::KeepGame(const GameState& state)
{
    if (!store_ || !keeping_) return {};
    // A store that writes later answers what went wrong since, once.
    std::string failure = store_->TakeWriteFailure();
    std::string text = EncodeSavedGame(state);
    if (text == last_) return failure;
    std::string error;
    if (!store_->WriteSavedGame(text, error)) {
        // last_ keeps the older text, so a later call with this same game tries the write again.
        if (failureTold_) return failure;
        failureTold_ = true;
        return !failure.empty() ? failure : error.empty() ? Tr("the store refused it") : error;
    }
    failureTold_ = false;
    ownsSave_ = true;
    last_ = std::move(text);
    ++writes_;
    return failure;
}

std::string GameKeeper::KeepGameEvenUnchanged(const GameState& state)
{
    // An emptied last_ no longer matches the encoded text, which forces the write.
    if (store_ && keeping_ && !ownsSave_) last_.clear();
    return KeepGame(state);
}

bool GameKeeper::LineDropped()
{
    const bool kept = ownsSave_;
    keeping_ = false;
    ownsSave_ = false;
    last_.clear();
    return kept;
}

void GameKeeper::GameOver()
{
    if (!store_) return;
    if (ownsSave_) store_->RemoveSavedGame();
    ownsSave_ = false;
    keeping_ = false;
    last_.clear();
}

} // namespace kestro
