// StallProbe.h - the event loop's longest stall, for the benchmarks of both programs: a 1 ms
// precise timer records the longest gap between its ticks while the loop runs, and a sampling
// thread says where the loop's thread was while a long gap lasted.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace bench {

struct Stall {
    double WorstMs = 0;    // the longest gap between two ticks
    double WorstAtS = 0;   // when that gap ended, from the start
    double ElapsedS = 0;   // the whole measurement
    bool Done = false;     // `done` held before the limit
    double LaterMs = 0;    // the longest gap after `later` first held (0 without one)
    // Where the longest gap went, from the kernel's accounting of the event loop's thread: running
    // on a processor, and runnable but waiting for one (other programs had the processors); the
    // rest it was blocked (a system call, a page to be read). -1 when the kernel does not say.
    double WorstOnCpuMs = -1, WorstQueuedMs = -1;
    // Where the thread was most often during the longest gap, sampled every 2 ms once a gap
    // passed 10 ms: its state letter (R running or runnable, S sleeping, D waiting for a disk)
    // and the innermost kernel functions it waited in. Empty when the gap was shorter.
    std::string WorstWhere;
};

// Samples the state and kernel stack of thread `tid` of this process while the gap since the
// last Tick() is longer than 10 ms.
class GapSampler {
public:
    explicit GapSampler(long tid) : Tid(tid), Thread([this] { Run(); }) {}
    ~GapSampler()
    {
        Stopping = true;
        Thread.join();
    }
    GapSampler(const GapSampler &) = delete;
    GapSampler &operator=(const GapSampler &) = delete;

    // The event loop's thread: a tick ended the gap; returns where the gap went most often.
    std::string Tick()
    {
        LastTick = Now();
        std::lock_guard<std::mutex> lock(M);
        std::string where;
        int most = 0;
        for (const auto &[sample, count] : Samples)
            if (count > most) {
                most = count;
                where = sample + " (" + std::to_string(count) + " samples)";
            }
        Samples.clear();
        return where;
    }

private:
    static int64_t Now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::string Sample() const
    {
        const std::string task = "/proc/self/task/" + std::to_string(Tid);
        std::ifstream stat(task + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t paren = line.rfind(')');
        const char state = paren != std::string::npos && paren + 2 < line.size() ? line[paren + 2] : '?';
        std::string out(1, state);
        if (state == 'R')
            return out;
        std::ifstream stack(task + "/stack");
        for (int i = 0; i < 3 && std::getline(stack, line); ++i) {
            const std::size_t name = line.find("] ");
            const std::string fn = name == std::string::npos ? line : line.substr(name + 2);
            out += (i ? " < " : " ") + fn.substr(0, fn.find('+'));
        }
        return out;
    }
    void Run()
    {
        while (!Stopping) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (Now() - LastTick < 10'000'000)
                continue;
            const std::string sample = Sample();
            std::lock_guard<std::mutex> lock(M);
            ++Samples[sample];
        }
    }

    long Tid;
    std::atomic<int64_t> LastTick{Now()};
    std::atomic<bool> Stopping{false};
    std::mutex M;
    std::map<std::string, int> Samples; // of the gap under way
    std::thread Thread;                 // last: starts once the members above exist
};

// The calling thread's time on a processor and waiting in a run queue, in ns; false when the
// kernel gives no scheduler statistics.
inline bool ThreadSchedStat(uint64_t &onCpu, uint64_t &queued)
{
    std::FILE *f = std::fopen("/proc/thread-self/schedstat", "r");
    if (!f)
        return false;
    unsigned long long run = 0, wait = 0;
    const bool ok = std::fscanf(f, "%llu %llu", &run, &wait) == 2;
    std::fclose(f);
    onCpu = run;
    queued = wait;
    return ok;
}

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
    uint64_t lastCpu = 0, lastQueued = 0;
    bool sched = ThreadSchedStat(lastCpu, lastQueued);
    GapSampler sampler(long(::syscall(SYS_gettid)));
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        uint64_t cpu = 0, queued = 0;
        sched = sched && ThreadSchedStat(cpu, queued);
        const std::string where = sampler.Tick();
        if (now - last > worst) {
            worst = now - last;
            worstAt = now;
            s.WorstWhere = where;
            s.WorstOnCpuMs = sched ? double(cpu - lastCpu) / 1e6 : -1;
            s.WorstQueuedMs = sched ? double(queued - lastQueued) / 1e6 : -1;
        }
        lastCpu = cpu;
        lastQueued = queued;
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
