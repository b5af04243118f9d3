// StallProbe.h - the event loop's longest stall, for the benchmarks of both programs: a 1 ms
// precise timer records the longest gap between its ticks while the loop runs.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace bench {

struct Stall {
    double WorstMs = 0;    // the longest gap between two ticks
    double WorstAtS = 0;   // when that gap ended, from the start
    double ElapsedS = 0;   // the whole measurement
    bool Done = false;     // `done` held before the limit
    double LaterMs = 0;    // the longest gap after `later` first held (0 without one)
};

// Runs the event loop with the probe: `start` (if any) runs in the loop's first pass, and the
// measurement ends `tailMs` after `done` first holds (checked at every tick), or at `limitMs`.
// Time spent inside `start` counts as a stall. With `later`, the longest gap after the tick at which
// it first held is also kept apart (LaterMs): a case's own phase after a costly first step.
inline Stall MeasureStall(const std::function<void()> &start, const std::function<bool()> &done, int tailMs,
                          int limitMs, const std::function<bool()> &later = {})
{
    Stall s;
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed(), worst = 0, worstAt = 0, worstLater = 0;
    bool inLater = false;
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last > worst) {
            worst = now - last;
            worstAt = now;
        }
        if (inLater)
            worstLater = std::max(worstLater, now - last);
        else if (later && later())
            inLater = true;
        last = now;
        if (!s.Done && done()) {
            s.Done = true;
            QTimer::singleShot(tailMs, &loop, &QEventLoop::quit);
        }
    });
    probe.start();
    if (start)
        QTimer::singleShot(0, &loop, start);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    s.WorstMs = double(worst) / 1e6;
    s.WorstAtS = double(worstAt) / 1e9;
    s.LaterMs = double(worstLater) / 1e6;
    s.ElapsedS = double(clock.nsecsElapsed()) / 1e9;
    return s;
}

// Longest gap between two ticks of a 1 ms timer while the event loop runs for `ms`.
inline double LongestStall(int ms)
{
    return MeasureStall({}, [] { return false; }, 0, ms).WorstMs;
}

} // namespace bench
