#pragma once
// The saved game as a file in the user's state folder ($XDG_STATE_HOME/Kestro,
// by default ~/.local/state/Kestro). A write goes to a new file beside it, is
// flushed to the disk and renamed over the old one, so that a crash or a power
// cut at any moment leaves the old save or the new one. The save belongs to one
// running copy: the store holds a lock on saved-game.lock in the folder for as
// long as it lives, which the system lets go when the process ends, even killed.
//
// Writes and removes run on a writer thread of the store's own, in the order
// asked, so that a slow disk never holds up the window: a write asked while an
// earlier one still waits replaces it (only the latest text is written). Reads
// and moves wait for the writer first; the store's end writes what is left.
#include "game/saved_game_store.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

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
    // Hands the text to the writer; false only when the folder cannot be made.
    // What goes wrong on the writer is answered by TakeWriteFailure.
    bool WriteSavedGame(const std::string& text, std::string& error) override;
    void RemoveSavedGame() override;
    // "saved-game.<why>-<date>-<time>.txt" in the same folder.
    std::string MoveSavedGameAside(const std::string& why) override;
    // False when another copy held the lock as this store was made.
    bool HoldsSave() const override { return holdsSave_; }
    std::string TakeWriteFailure() override;
    // Waits until the writer has done everything asked of it.
    void FinishWrites() override;

    // Removes what writes cut short by a crash left behind (only by the holder:
    // another copy's may be a write still under way).
    void RemoveUnfinishedWrites();

protected:
    // Each step of the writer, on its thread: a text about to be written, written,
    // failed, or the save removed. For tests that follow the disk.
    enum class WriterStep { Writing, Written, Failed, Removed };
    virtual void WriterStepped(WriterStep /*step*/, const std::string& /*text*/) {}
    // Flushes the new file to the disk (fsync), on the writer's thread.
    virtual int FlushFile(int fd);
    // Subclasses that override the hooks above stop the writer in their own
    // destructor, before their part of the object is gone.
    void StopWriter();

private:
    struct Job {
        bool remove = false;
        std::string text;
    };
    bool WriteFile(const std::string& text, std::string& error);
    void RunWriter();

    QString folder_;
    int lockFd_ = -1;
    bool holdsSave_ = true;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;         // at most a remove and a write after it
    bool busy_ = false;            // the writer is doing a job taken off the list
    bool stopping_ = false;
    std::string failure_;          // the writer's last failure, not yet told
    bool failureTold_ = false;     // told once until a write succeeds again
    std::thread writer_;
};

} // namespace kestro
