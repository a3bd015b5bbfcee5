#pragma once
// The saved game as a file in the user's state folder ($XDG_STATE_HOME/Kestro,
// by default ~/.local/state/Kestro). A write goes to a new file beside it, is
// flushed to the disk and renamed over the old one, so that a crash or a power
// cut at any moment leaves the old save or the new one. The save belongs to one
// running copy: the store holds a lock on saved-game.lock in the folder for as
// long as it lives, which the system lets go when the process ends, even killed.
#include "game/saved_game_store.h"

#include <QString>

namespace kestro {

class FileSavedGameStore : public SavedGameStore {
public:
    explicit FileSavedGameStore(QString folder);
    ~FileSavedGameStore() override;
    FileSavedGameStore(const FileSavedGameStore&) = delete;
    FileSavedGameStore& operator=(const FileSavedGameStore&) = delete;

    // $XDG_STATE_HOME/Kestro when that is an absolute path, else ~/.local/state/Kestro.
    static QString DefaultFolder();
    QString filePath() const;

    std::optional<std::string> ReadSavedGame() override;
    bool WriteSavedGame(const std::string& text, std::string& error) override;
    void RemoveSavedGame() override;
    // "saved-game.<why>-<date>-<time>.txt" in the same folder.
    std::string MoveSavedGameAside(const std::string& why) override;
    // False when another copy held the lock as this store was made.
    bool HoldsSave() const override { return holdsSave_; }

    // Removes what writes cut short by a crash left behind (only by the holder:
    // another copy's may be a write still under way).
    void RemoveUnfinishedWrites();

private:
    QString folder_;
    int lockFd_ = -1;
    bool holdsSave_ = true;
};

} // namespace kestro
