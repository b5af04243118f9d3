// RepeatedStall.h - a stall case run several times, for the benchmarks of both programs: the
// median and the worst of the runs, and where each run's longest stall went; and the command line
// of the stall benches.
#pragma once

#include "StallProbe.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs `one` `runs` times; prints the median and the worst stall, their excess over `baseline`
// (none when it is negative) and, per run, where its longest stall went and what the case did.
inline double Repeated(const char *name, int runs, double baseline, const std::function<Stall(std::string *)> &one)
{
    std::vector<double> stalls;
    std::string notes;
    bool finished = true;
    for (int i = 0; i < runs; ++i) {
        std::string note;
        const Stall s = one(&note);
        stalls.push_back(s.WorstMs);
        finished = finished && s.Done;
        notes += QStringLiteral("\n    run %1: %2 ms at %3 of %4 s (on a processor %5 ms, waiting for one %6 ms), %7")
                     .arg(i + 1)
                     .arg(s.WorstMs, 0, 'f', 1)
                     .arg(s.WorstAtS, 0, 'f', 2)
                     .arg(s.ElapsedS, 0, 'f', 1)
                     .arg(s.WorstOnCpuMs, 0, 'f', 1)
                     .arg(s.WorstQueuedMs, 0, 'f', 1)
                     .arg(QString::fromStdString(note))
                     .toStdString();
        if (!s.WorstWhere.empty())
            notes += "\n      the thread during it, most often: " + s.WorstWhere;
    }
    const double worst = *std::max_element(stalls.begin(), stalls.end());
    const std::string excess = baseline < 0 ? std::string()
                                            : QStringLiteral("  excess_ms median %1 worst %2 (target <= 16)")
                                                  .arg(Median(stalls) - baseline, 7, 'f', 2)
                                                  .arg(worst - baseline, 7, 'f', 2)
                                                  .toStdString();
    std::printf("%-44s median %7.2f  worst %7.2f%s%s%s\n", name, Median(stalls), worst, excess.c_str(),
                finished ? "" : "  DID NOT FINISH", notes.c_str());
    std::fflush(stdout);
    return worst;
}

// A stall bench's command line: [seconds per case] [--writes [runs]]; --writes runs only the file
// writer's cases.
struct BenchArgs {
    int Seconds = 0;
    int Runs = 3;
    bool WritesOnly = false;
};

inline BenchArgs ParseBenchArgs(int argc, char **argv, int defaultSeconds, int minSeconds)
{
    BenchArgs a;
    a.Seconds = defaultSeconds;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--writes") == 0) {
            a.WritesOnly = true;
            if (i + 1 < argc && std::atoi(argv[i + 1]) > 0)
                a.Runs = std::atoi(argv[++i]);
        } else {
            a.Seconds = std::max(minSeconds, std::atoi(argv[i]));
        }
    }
    return a;
}

} // namespace bench
