/*
 * Keeps the saved text in one file and does the slow disk work on a thread of its own. Callers put
 * jobs into a short list under mutex_; the writer thread, started by the constructor, takes them
 * off the front and works with the mutex released. The one condition variable wakes both sides:
 * the writer when a job or the stop comes in, and FinishWrites when the writer is done with a job.
 * Reading and moving aside touch the file from the calling thread, so they go through FinishWrites
 * first.
 */
#include "file_saved_game_store.h"

#include "game/saved_game.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "game/translation.h"

namespace kestro {

namespace {
constexpr char kFileName[] = "saved-game.txt";
// WriteFile adds a unique ending to this prefix and RemoveUnfinishedWrites deletes whatever begins
// with it, so neither the save itself nor a save moved aside may match it.
constexpr char kUnfinishedPrefix[] = "saved-game.txt.writing-";
constexpr char kLockName[] = "saved-game.lock";

std::string ErrnoText(const char* what) { return Tr(what) + ": " + std::strerror(errno); }

bool WriteAll(int fd, const std::string& text)
{
    // One write may take less than was offered: of 10 bytes it may take 6, and the next turn
    // offers the last 4. An empty text succeeds without a write.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// The rename reaches the disk only once the folder's entry is flushed too.
void FlushFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Not reported as a failure, since by now the rename has already put the new save in place.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace

FileSavedGameStore::FileSavedGameStore(QString folder) : folder_(std::move(folder))
{
    // A lock file that cannot be made (no folder, no room) tells of no other
    // copy: the store goes on as the holder and its writes report the trouble.
    if (QDir().mkpath(folder_)) {
        lockFd_ = ::open(QFile::encodeName(folder_ + "/" + kLockName).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                         0600);
        if (lockFd_ >= 0) {
            int taken;
            // LOCK_NB answers at once instead of waiting for another holder, and a signal in
            // between just repeats the call. The lock stays until lockFd_ is closed in the
            // destructor.
            do taken = ::flock(lockFd_, LOCK_EX | LOCK_NB);
            while (taken != 0 && errno == EINTR);
            if (taken != 0 && errno == EWOULDBLOCK) holdsSave_ = false;
        }
    }
    // Started last, because the thread uses the folder, the mutex and the job list from its first
    // moment.
    writer_ = std::thread([this] { RunWriter(); });
}

FileSavedGameStore::~FileSavedGameStore()
{
    // The writer is joined before the lock is let go, so the jobs still waiting are done while the
    // folder belongs to this copy. After a subclass has already called StopWriter this is
    // harmless: the thread is no longer joinable.
    StopWriter();
    if (lockFd_ >= 0) ::close(lockFd_);
}

void FileSavedGameStore::StopWriter()
{
    {
        // Set under the mutex, so that the writer cannot test its condition, miss the change and
        // then sleep through the notify.
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
}

QString FileSavedGameStore::DefaultFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + "/.local/state";
    return base + "/Kestro";
}

QString FileSavedGameStore::filePath() const { return folder_ + "/" + kFileName; }

std::optional<std::string> FileSavedGameStore::ReadSavedGame()
{
    FinishWrites();
    // Opened without waiting and without following a link: a pipe or a device
    // put in the save's place must not hold up the start.
    const int fd = ::open(QFile::encodeName(filePath()).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    // Only a missing file answers "no save"; the other failures below give an empty text, which
    // the caller can tell apart from it.
    if (fd < 0 && errno == ENOENT) return std::nullopt;
    // What cannot be opened, or is not a plain file, reads as an empty, damaged
    // save, and is moved aside like any other.
    if (fd < 0) return std::string();
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::string();
    }
    // One byte more than a save may have: an oversized file reads as damaged.
    std::string text(kMaxSavedGameBytes + 1, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::close(fd);
    text.resize(done);
    return text;
}

bool FileSavedGameStore::WriteSavedGame(const std::string& text, std::string& error)
{
    if (!QDir().mkpath(folder_)) {
        error = Tr("cannot make the folder %1", folder_.toStdString());
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // A job being written has already left the list, so a text that comes in meanwhile waits
        // behind it. After a waiting remove the text is added, not merged, which keeps the order.
        if (!jobs_.empty() && !jobs_.back().remove)
            jobs_.back().text = text;  // the waiting text is never written: a newer one replaces it
        else
            jobs_.push_back({false, text});
    }
    changed_.notify_all();
    return true;
}

void FileSavedGameStore::RemoveSavedGame()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!jobs_.empty() && !jobs_.back().remove) jobs_.pop_back();  // removed anyway
        // With remove and write waiting, the write was just dropped and the remove before it
        // serves for both.
        if (jobs_.empty() || !jobs_.back().remove) jobs_.push_back({true, {}});
    }
    changed_.notify_all();
}

std::string FileSavedGameStore::TakeWriteFailure()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // After one failure has been told, later ones stay silent until RunWriter clears the flag on a
    // successful write.
    if (failure_.empty() || failureTold_) return {};
    failureTold_ = true;
    return std::exchange(failure_, {});
}

void FileSavedGameStore::FinishWrites()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // An empty list is not enough: the writer takes a job off before doing it, and busy_ covers
    // that time.
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void FileSavedGameStore::RunWriter()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // The list is tested, not stopping_, so a stop with two jobs waiting does both before the
        // thread ends.
        if (jobs_.empty()) return;  // stopping, with everything written
        const Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // Let go during the disk work, so that callers can add jobs without waiting for it.
        lock.unlock();
        std::string error;
        bool written = true;
        if (job.remove) {
            QFile::remove(filePath());
            WriterStepped(WriterStep::Removed, {});
        } else {
            WriterStepped(WriterStep::Writing, job.text);
            written = WriteFile(job.text, error);
            WriterStepped(written ? WriterStep::Written : WriterStep::Failed, written ? job.text : error);
        }
        lock.lock();
        busy_ = false;
        // A remove leaves failure_ and failureTold_ as they were; only a finished write shows that
        // saving works again.
        if (!written) {
            failure_ = error.empty() ? Tr("the write failed") : error;
        } else if (!job.remove) {
            failure_.clear();
            failureTold_ = false;
        }
        changed_.notify_all();
    }
}

int FileSavedGameStore::FlushFile(int fd) { return ::fsync(fd); }

bool FileSavedGameStore::WriteFile(const std::string& text, std::string& error)
{
    const QByteArray folder = QFile::encodeName(folder_);
    // The new file must be in the save's own folder for the rename to replace the save in one
    // step. mkstemp fills in the X's in place, so pattern then holds the real name for rename and
    // unlink.
    QByteArray pattern = QFile::encodeName(folder_ + "/" + kUnfinishedPrefix) + "XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        error = ErrnoText(N_("cannot create a file"));
        return false;
    }
    std::string failure;
    if (!WriteAll(fd, text)) failure = ErrnoText(N_("cannot write the file"));
    else if (FlushFile(fd) != 0) failure = ErrnoText(N_("cannot flush the file to the disk"));
    // Closed after a failure too, but the first failure is the one reported.
    if (::close(fd) != 0 && failure.empty()) failure = ErrnoText(N_("cannot close the file"));
    if (!failure.empty()) {
        error = failure;
        ::unlink(pattern.constData());
        return false;
    }
    if (::rename(pattern.constData(), QFile::encodeName(filePath()).constData()) != 0) {
        error = ErrnoText(N_("cannot replace the save"));
        ::unlink(pattern.constData());
        return false;
    }
    FlushFolder(folder);
    return true;
}

std::string FileSavedGameStore::MoveSavedGameAside(const std::string& why)
{
    FinishWrites();
    const QString stem = folder_ + "/saved-game." + QString::fromStdString(why) + "-" +
                         QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString aside = stem + ".txt";
    // A second move within the same second, for the same reason, gets "-2" before ".txt", the next
    // "-3".
    for (int n = 2; QFileInfo::exists(aside); ++n) aside = stem + "-" + QString::number(n) + ".txt";
    // A plain rename: whatever stands in the save's place is moved, never copied.
    if (::rename(QFile::encodeName(filePath()).constData(), QFile::encodeName(aside).constData()) != 0) return {};
    return aside.toStdString();
}

void FileSavedGameStore::RemoveUnfinishedWrites()
{
    if (!holdsSave_) return;
    QDir folder(folder_);
    for (const QString& name : folder.entryList({QString(kUnfinishedPrefix) + "*"}, QDir::Files | QDir::Hidden))
        folder.remove(name);
}

} // namespace kestro
