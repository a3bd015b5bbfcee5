#include "startup_child.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace startup {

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

bool Exposed(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return window.isVisible() && handle && handle->isExposed();
}

} // namespace

long long StartTime(int argc, char* argv[])
{
    if (argc < 3 || std::strcmp(argv[1], "--t0") != 0) return -1;
    return std::atoll(argv[2]);
}

int ReportWhenIdle(QApplication& app, QWidget& window, long long t0)
{
    long long elapsed = -1;
    long peak = -1;
    QTimer::singleShot(0, &app, [&] {
        // On a display server the window is exposed once the server has mapped
        // it; the guard wakes the wait should that never come.
        QTimer guard;
        guard.setSingleShot(true);
        guard.start(10000);
        while (!Exposed(window) && guard.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (Exposed(window)) {
            elapsed = MonotonicNs() - t0;
            peak = PeakKb();
        }
        QCoreApplication::quit();
    });
    app.exec();
    std::printf("%lld %ld\n", elapsed, peak);
    return elapsed < 0 || peak < 0 ? 1 : 0;
}

} // namespace startup
