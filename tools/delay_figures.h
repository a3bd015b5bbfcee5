/*
 * Reduces measured delays to a few summary figures and prints them as a table whose header and
 * rows share column widths, so a width changed in one format string must change in all three.
 */
#pragma once
// Figures of a set of measured delays next to the value they should have:
// count, minimum, median, maximum and the worst deviation in per cent.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace kestro::tools {

struct DelayFigures {
    std::size_t count = 0;
    double min = 0, median = 0, max = 0;
    double worstDeviationPercent = 0;
};

inline DelayFigures FiguresOf(std::vector<double> samples, double intended)
{
    DelayFigures f;
    f.count = samples.size();
    if (samples.empty()) return f;
    std::sort(samples.begin(), samples.end());
    f.min = samples.front();
    f.max = samples.back();
    // With an even count the two middle samples are averaged: for 10, 20, 30, 40 mid is 2 and the
    // median 25.
    const std::size_t mid = samples.size() / 2;
    f.median = samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
    // Early and late both count: 630 and 770 against 700 each give 10 per cent. The intended value
    // must not be zero.
    for (double s : samples)
        f.worstDeviationPercent = std::max(f.worstDeviationPercent, std::abs(s - intended) * 100.0 / intended);
    return f;
}

inline void PrintDelayHeader()
{
    std::printf("%-28s %9s %6s %9s %9s %9s %10s\n", "timer", "set ms", "count", "min ms", "median ms", "max ms",
                "worst dev");
}

inline void PrintDelayRow(const std::string& name, double intended, const DelayFigures& f)
{
    // Without samples the figures are only their initial zeros, so dashes are printed instead.
    if (f.count == 0) {
        std::printf("%-28s %9.0f %6zu %9s %9s %9s %10s\n", name.c_str(), intended, f.count, "-", "-", "-", "-");
        return;
    }
    std::printf("%-28s %9.0f %6zu %9.1f %9.1f %9.1f %9.1f%%%s\n", name.c_str(), intended, f.count, f.min, f.median,
                f.max, f.worstDeviationPercent, f.worstDeviationPercent > 5.0 ? "  over 5%" : "");
}

} // namespace kestro::tools
