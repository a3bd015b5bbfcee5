#pragma once
// Keeps the running game in a store: written after each event that changed it,
// from the game's first action on, and removed when the game ends or is abandoned.
#include "game_state.h"
#include "saved_game_store.h"

#include <string>

namespace kestro {

class GameKeeper {
public:
    // Null (the default) keeps nothing.
    void setStore(SavedGameStore* store) { store_ = store; }
    SavedGameStore* store() const { return store_; }

    // A new game was seated: it is written once its board differs from this one,
    // so a save of another game stays until the new one has begun.
    void GameSeated(const GameState& state);
    // The saved game with this text was resumed: it is the game kept now.
    void GameResumed(const std::string& text);
    // After an event: writes the game when it changed since the last write. A
    // failed write answers what went wrong, once until a write succeeds again.
    std::string KeepGame(const GameState& state);
    // As KeepGame, and the game is written even when its board is still the one
    // it was seated with: a modem game whose line dropped is kept whoever moved.
    std::string KeepGameEvenUnchanged(const GameState& state);
    // The game ended or was abandoned: what this keeper wrote is removed. A save
    // it did not write (a game the user chose not to resume) stays.
    void GameOver();

    // The line of the modem game dropped: the last save stays for going on with
    // the game later, and nothing more is written until a game is seated or
    // resumed; a new game replaces it from its first action. True when a save
    // of this game is kept.
    bool LineDropped();
    bool keeping() const { return keeping_; }
    // The game now on the board is not kept: nothing is written, and the save
    // in the store stays, until a game is seated or resumed.
    void KeepNothing() { LineDropped(); }

    // Writes made since the program started, for the benchmark and the tests.
    long writes() const { return writes_; }

private:
    SavedGameStore* store_ = nullptr;
    bool keeping_ = false;   // a game is on the board
    bool ownsSave_ = false;  // the store holds this keeper's text (written or resumed)
    std::string last_;       // the board at seating, then the text last written
    bool failureTold_ = false;
    long writes_ = 0;
};

} // namespace kestro
