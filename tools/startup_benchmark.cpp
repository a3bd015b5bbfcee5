// startup_benchmark: how long Kestro takes to come up and how much memory it
// needs, next to the least Qt program that shows a window with one label.
//
// Each measurement runs in a fresh child process: Kestro is this tool started
// again with "--t0 <ns> kestro"; the reference programs are startup_reference,
// built beside it and linked with Qt Widgets alone ("label": one window with one
// label, the reference the ratios are against; "empty": one empty QMainWindow).
// The start time is the parent's CLOCK_MONOTONIC reading taken just before
// posix_spawn, so each figure includes exec, dynamic loading and QApplication
// set-up. Every child stops the clock at the same point (startup_child.h): its
// window shown and the event queue drained; it reads its peak resident set
// (VmHWM) there and prints both.
//
// Kestro is set up as main.cpp sets it up, with the splash skipped (it waits on
// purpose), the Players dialog answered with OK and the settings in memory.
// The programs take turns, run after run, so that all see the same machine load.
//
// The figures are printed for information only; the tool never fails on a slow
// machine, only when a child fails. Usage: startup_benchmark [--runs N]
// (QT_QPA_PLATFORM is offscreen unless set.)
#include "startup_child.h"

#include "dialogs/qt/players_dialog.h"
#include "game/qt/application_font.h"
#include "game/qt/application_icon.h"
#include "game/qt/application_style.h"
#include "game/qt/main_window.h"
#include "settings/memory_settings_store.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Aims for Kestro next to the one-label program.
constexpr double kTimeAim = 1.5;
constexpr double kMemoryAim = 1.2;

long long MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

int RunKestro(int argc, char* argv[], long long t0)
{
    QApplication app(argc, argv);
    // As main.cpp sets the program up, with settings in memory, never the user's.
    QApplication::setApplicationName("Kestro");
    kestro::SetApplicationStyle();
    kestro::SetApplicationFont();
    QApplication::setWindowIcon(kestro::ApplicationIcon());
    QGuiApplication::setDesktopFileName("org.example.kestro");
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
    return startup::ReportWhenIdle(app, window, t0);
}

struct Program {
    const char* name;
    std::string path;
    const char* kind;
    std::vector<double> ms;
    std::vector<double> kb;
};

// Copies what a failed child wrote on stderr (kept aside, as Qt's warnings
// would drown the figures) to this tool's stderr.
void ShowErrors(std::FILE* errors)
{
    std::rewind(errors);
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, errors)) > 0;)
        std::fwrite(buffer, 1, n, stderr);
}

// Starts one child; false when it could not start, crashed or printed no figures.
bool Measure(Program& program)
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::FILE* errors = std::tmpfile();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (errors) posix_spawn_file_actions_adddup2(&actions, fileno(errors), STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    const long long t0 = MonotonicNs();
    const std::string t0Text = std::to_string(t0);
    const char* args[] = {program.path.c_str(), "--t0", t0Text.c_str(), program.kind, nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.path.c_str(), &actions, nullptr,
                                    const_cast<char**>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(n));
    close(fds[0]);
    if (spawned != 0) {
        if (errors) std::fclose(errors);
        return false;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    long long ns = -1;
    long kb = -1;
    const bool measured = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                          std::sscanf(output.c_str(), "%lld %ld", &ns, &kb) == 2 && ns >= 0 &&
                          kb >= 0;
    if (errors) {
        if (!measured) ShowErrors(errors);
        std::fclose(errors);
    }
    if (!measured) return false;
    program.ms.push_back(double(ns) / 1e6);
    program.kb.push_back(double(kb));
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The directory this tool lies in, where startup_reference is built.
std::string OwnDirectory()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string text(path, size_t(n));
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

} // namespace

int main(int argc, char* argv[])
{
    const long long t0 = startup::StartTime(argc, argv);
    if (t0 >= 0) return RunKestro(argc, argv, t0);

    int runs = 15;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::atoi(argv[++i]);
        else runs = 0;
    }
    if (runs < 1) {
        std::fprintf(stderr, "usage: startup_benchmark [--runs N]  (N >= 1, default 15)\n");
        return 2;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || !*platform) setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const std::string reference = OwnDirectory() + "/startup_reference";
    Program programs[] = {{"kestro", "/proc/self/exe", "kestro", {}, {}},
                          {"label", reference, "label", {}, {}},
                          {"empty", reference, "empty", {}, {}}};
    for (int run = 0; run < runs; ++run) {
        for (Program& program : programs) {
            if (!Measure(program)) {
                std::fprintf(stderr, "startup_benchmark: the %s child failed (%s)\n",
                             program.name, program.path.c_str());
                return 1;
            }
        }
    }

    std::printf("Start-up to the shown, idle window (%d runs each, platform %s; medians)\n",
                runs, std::getenv("QT_QPA_PLATFORM"));
    std::printf("%-8s %10s %10s %14s\n", "program", "time ms", "(min)", "peak memory kB");
    for (const Program& program : programs)
        std::printf("%-8s %10.1f %10.1f %14.0f\n", program.name, Median(program.ms),
                    *std::min_element(program.ms.begin(), program.ms.end()), Median(program.kb));
    const Program& kestro = programs[0];
    const Program& label = programs[1];
    const double timeRatio = Median(kestro.ms) / Median(label.ms);
    const double memoryRatio = Median(kestro.kb) / Median(label.kb);
    std::printf("Kestro / one-label program: time %.2fx (aim: within %.1fx) %s, "
                "peak memory %.2fx (aim: within %.1fx) %s\n",
                timeRatio, kTimeAim, timeRatio <= kTimeAim ? "met" : "NOT met", memoryRatio,
                kMemoryAim, memoryRatio <= kMemoryAim ? "met" : "NOT met");
    std::printf("(information only: the aims are never a failure)\n");
    return 0;
}
