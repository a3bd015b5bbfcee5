#pragma once
// The saved game as a file in the user's state folder ($XDG_STATE_HOME/Kestro,
// by default ~/.local/state/Kestro). A write goes to a new file beside it, is
// flushed to the disk and renamed over the old one, so that a crash or a power
// cut at any moment leaves the old save or the new one.
#include "game/saved_game_store.h"

#include <QString>

namespace kestro {

class FileSavedGameStore : public SavedGameStore {
public:
    explicit FileSavedGameStore(QString folder);

    // $XDG_STATE_HOME/Kestro when that is an absolute path, else ~/.local/state/Kestro.
    static QString DefaultFolder();
    QString filePath() const;

    std::optional<std::string> ReadSavedGame() override;
    bool WriteSavedGame(const std::string& text, std::string& error) override;
    void RemoveSavedGame() override;
    // "saved-game.<why>-<date>-<time>.txt" in the same folder.
    std::string MoveSavedGameAside(const std::string& why) override;

    // Removes what writes cut short by a crash left behind.
    void RemoveUnfinishedWrites();

private:
    QString folder_;
};

} // namespace kestro
