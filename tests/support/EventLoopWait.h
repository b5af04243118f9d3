// EventLoopWait.h - runs the event loop until a condition holds, for tests of threads whose
// completions come back through it (no widgets needed).
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

inline void SpinUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
