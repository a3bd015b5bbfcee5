#pragma once
// Where the running game's text is kept: text in, text out. The program keeps it
// in a file of the user's state folder, replaced atomically; tests keep it in memory.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestro {

class SavedGameStore {
public:
    virtual ~SavedGameStore() = default;
    // The saved text, or nothing when no game is saved. A store reads at most a
    // little more than the largest save, so an oversized file reads as damaged.
    virtual std::optional<std::string> ReadSavedGame() = 0;
    // Replaces the saved text so that a crash at any moment leaves the old text
    // or the new one. False, with what went wrong in `error`, when it could not.
    virtual bool WriteSavedGame(const std::string& text, std::string& error) = 0;
    virtual void RemoveSavedGame() = 0;
    // Moves the saved text aside under a name that has `why` in it, keeping it
    // for the user; answers where it now is, or empty when it could not be moved.
    virtual std::string MoveSavedGameAside(const std::string& why) = 0;
    // False when another running copy of the program holds the save: this copy
    // must then neither read, write nor remove it.
    virtual bool HoldsSave() const { return true; }
    // A store that writes after WriteSavedGame has returned: what went wrong
    // since, answered once until a write succeeds again; empty when nothing did.
    virtual std::string TakeWriteFailure() { return {}; }
    // Waits until every write and remove asked so far is done.
    virtual void FinishWrites() {}
};

// A store in memory, for tests and the simulator.
class MemorySavedGameStore : public SavedGameStore {
public:
    std::optional<std::string> text;
    std::vector<std::pair<std::string, std::string>> aside;  // (why, text)
    int writes = 0;
    bool refuseWrites = false;
    int refusedWrites = 0;

    std::optional<std::string> ReadSavedGame() override { return text; }
    bool WriteSavedGame(const std::string& written, std::string& error) override
    {
        if (refuseWrites) {
            ++refusedWrites;
            error = "the store refuses writes";
            return false;
        }
        text = written;
        ++writes;
        return true;
    }
    void RemoveSavedGame() override { text.reset(); }
    std::string MoveSavedGameAside(const std::string& why) override
    {
        if (!text) return {};
        aside.emplace_back(why, *text);
        text.reset();
        return "saved-game." + why;
    }
};

} // namespace kestro
