// startup_benchmark: how long Kestro takes to come up and how much memory it
// needs, next to a bare Qt program that shows one empty main window.
//
// Each measurement runs in a fresh child process: the tool starts itself again
// with "--child kestro" or "--child bare". The start time is the parent's
// CLOCK_MONOTONIC reading taken just before posix_spawn, passed to the child
// with "--t0"; so the figure includes exec, dynamic loading and QApplication
// set-up. The child stops the clock once its window is shown and the event queue
// has been drained, then prints "<nanoseconds> <VmHWM in kB>" on stdout.
//
// The figures are printed for information only; the tool never fails on a slow
// machine. Usage: startup_benchmark [--runs N]
#include "dialogs/players_dialog.h"
#include "game/application_font.h"
#include "game/main_window.h"
#include "settings/memory_settings_store.h"

#include <QApplication>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// The peak resident set of this process so far, in kB.
long PeakKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

// Once the window is shown: lets the queued events run, then prints the figures.
int RunUntilIdle(QApplication& app, long long t0)
{
    long long elapsed = -1;
    QTimer::singleShot(0, &app, [&] {
        QCoreApplication::processEvents();
        elapsed = MonotonicNs() - t0;
        QCoreApplication::quit();
    });
    app.exec();
    std::printf("%lld %ld\n", elapsed, PeakKb());
    return elapsed < 0 ? 1 : 0;
}

int RunChild(const std::string& kind, long long t0, int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (kind == "bare") {
        QMainWindow window;
        window.show();
        return RunUntilIdle(app, t0);
    }
    // Set up as main.cpp does, but with settings in memory, never the user's.
    // The splash is skipped: it waits on purpose, and that is not start-up work.
    QApplication::setApplicationName("Kestro");
    kestro::SetApplicationFont();
    kestro::MainWindow window(std::make_unique<kestro::MemorySettingsStore>(),
                              std::make_unique<kestro::StdRandomSource>());
    window.host().setSplashEnabled(false);
    window.host().setOnEnd([] { QCoreApplication::exit(0); });
    window.host().setPlayersDialogDriver(
        [](kestro::PlayersDialog& dialog) { dialog.okButton()->click(); });
    if (!window.Start()) {
        std::fprintf(stderr, "Kestro ended during start-up\n");
        return 1;
    }
    return RunUntilIdle(app, t0);
}

struct Sample {
    double ms = 0;
    long kb = 0;
};

// Starts the tool again as a child of the given kind; false when it failed.
bool Measure(const std::string& self, const char* kind, Sample& sample)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    const long long t0 = MonotonicNs();
    const std::string t0Text = std::to_string(t0);
    const char* args[] = {self.c_str(), "--child", kind, "--t0", t0Text.c_str(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr,
                                    const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(n));
    close(fds[0]);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    long long ns = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(output.c_str(), "%lld %ld", &ns, &sample.kb) != 2 || ns < 0)
        return false;
    sample.ms = double(ns) / 1e6;
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc >= 5 && std::strcmp(argv[1], "--child") == 0 && std::strcmp(argv[3], "--t0") == 0)
        return RunChild(argv[2], std::atoll(argv[4]), argc, argv);

    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::atoi(argv[++i]);
    }
    if (runs < 1) {
        std::fprintf(stderr, "usage: startup_benchmark [--runs N]  (N >= 1)\n");
        return 2;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string self = "/proc/self/exe";  // this very program, wherever it lies

    const char* kinds[] = {"kestro", "bare"};
    std::vector<double> times[2];
    long peaks[2] = {0, 0};
    for (int run = 0; run < runs; ++run) {
        for (int k = 0; k < 2; ++k) {  // alternate, so both see the same machine load
            Sample sample;
            if (!Measure(self, kinds[k], sample)) {
                std::fprintf(stderr, "startup_benchmark: the %s child failed\n", kinds[k]);
                return 1;
            }
            times[k].push_back(sample.ms);
            peaks[k] = std::max(peaks[k], sample.kb);
        }
    }

    const double medians[2] = {Median(times[0]), Median(times[1])};
    std::printf("Start-up to idle main window (%d runs each, platform %s)\n", runs,
                std::getenv("QT_QPA_PLATFORM"));
    std::printf("%-8s %16s %16s\n", "program", "median time ms", "peak memory kB");
    for (int k = 0; k < 2; ++k)
        std::printf("%-8s %16.1f %16ld\n", kinds[k], medians[k], peaks[k]);
    std::printf("ratio Kestro/bare: time %.2fx, memory %.2fx (aim: both within 1.5x; "
                "information only)\n",
                medians[0] / medians[1], double(peaks[0]) / double(peaks[1]));
    return 0;
}
