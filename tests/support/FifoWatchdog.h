// FifoWatchdog.h - runs a call that may block in the open() of a FIFO, so that a blocking open
// fails the test instead of hanging it: after a few seconds the watchdog takes the call for
// blocked and opens the FIFO for writing (again and again) until the call has returned.
#pragma once

#include <QFile>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace testsupport {

// Runs `call`; true when it returned by itself, false when the watchdog had to release it from
// the FIFO `fifo`.
inline bool ReturnsUnaided(const QString &fifo, const std::function<void()> &call,
                           std::chrono::milliseconds patience = std::chrono::seconds(3))
{
    std::mutex m;
    std::condition_variable cv;
    bool done = false, blocked = false;
    const QByteArray native = QFile::encodeName(fifo);
    std::thread dog([&] {
        std::unique_lock lock(m);
        if (cv.wait_for(lock, patience, [&] { return done; }))
            return;
        blocked = true;
        while (!done) {
            lock.unlock();
            const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            lock.lock();
            cv.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; });
        }
    });
    call();
    {
        std::lock_guard lock(m);
        done = true;
    }
    cv.notify_all();
    dog.join();
    return !blocked;
}

} // namespace testsupport
