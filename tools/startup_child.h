#pragma once
// The child side of the start-up benchmark, shared by Kestro's child and the
// reference programs, so that every program is measured at the same point.
class QApplication;
class QWidget;

namespace startup {

// Start time handed over by the parent: "--t0 <CLOCK_MONOTONIC ns>" as argv[1..2];
// -1 when the arguments are not that.
long long StartTime(int argc, char* argv[]);

// Runs the event loop until `window` is shown (exposed: on a display server it is
// mapped and painted) and the queued events have run, then stops the clock, reads
// the peak resident set (VmHWM) at that same point and prints
// "<nanoseconds since t0> <VmHWM kB>". Returns the exit code for main.
int ReportWhenIdle(QApplication& app, QWidget& window, long long t0);

} // namespace startup
