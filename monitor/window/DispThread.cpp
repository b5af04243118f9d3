// DispThread.cpp - the display pacing timer.
#include "DispThread.h"

#include <algorithm>

namespace halmon {

namespace {
constexpr int MinInterval = 10;     // ms: a repaint takes a few ms; faster pacing only burns a core
constexpr int MaxInterval = 60000;  // ms
constexpr int DefaultInterval = 256;
} // namespace

TDispThread::TDispThread(std::function<void()> step, QObject *parent) : QObject(parent), Step(std::move(step))
{
    Timer.setTimerType(Qt::PreciseTimer);
    Timer.setInterval(DefaultInterval);
    connect(&Timer, &QTimer::timeout, this, &TDispThread::Tick);
}

int TDispThread::UsableInterval(int ms)
{
    if (ms <= 0)
        return DefaultInterval;
    return std::clamp(ms, MinInterval, MaxInterval);
}

void TDispThread::SetInterval(int ms) { Timer.setInterval(UsableInterval(ms)); }

void TDispThread::Suspend() { Timer.stop(); }

void TDispThread::Resume()
{
    if (!Ended)
        Timer.start();
}

void TDispThread::Terminate()
{
    Ended = true;
    Timer.stop();
}

void TDispThread::Tick()
{
    if (!Ended && Enabled && Step)
        Step();
}

} // namespace halmon
