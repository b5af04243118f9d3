// LinkWorker.cpp - the link thread.
#include "LinkWorker.h"

#include <QCoreApplication>

#include <sys/eventfd.h>
#include <unistd.h>

namespace hal {

TLinkWorker::TLinkWorker() : Thread([this] { Run(); })
{
    // Completions need an event loop to run in; a worker made without an application (a test of
    // tasks alone) takes none.
    if (!QCoreApplication::instance())
        return;
    WakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    Receiver = std::make_unique<QSocketNotifier>(qintptr(WakeFd), QSocketNotifier::Read);
    QObject::connect(Receiver.get(), &QSocketNotifier::activated, [this] {
        uint64_t count = 0;
        [[maybe_unused]] const auto n = ::read(WakeFd, &count, sizeof count);
        RunCompletions();
    });
}

TLinkWorker::~TLinkWorker()
{
    if (Destroyed)
        *Destroyed = true;
    Stop();
    // The thread has ended: no completion can be queued any more, and the receiver's pending
    // calls and the completions not yet run are dropped with it.
    Receiver.reset();
    Completions.clear();
    if (WakeFd >= 0)
        ::close(WakeFd);
}

void TLinkWorker::Post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(Mutex);
        if (Stopping || Finishing)
            return;
        Tasks.push_back(std::move(task));
    }
    Wake.notify_one();
}

void TLinkWorker::Stop()
{
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Stopping = true;
        Tasks.clear();
    }
    Wake.notify_all();
    if (Thread.joinable() && Thread.get_id() != std::this_thread::get_id())
        Thread.join();
}

void TLinkWorker::Deliver(std::function<void()> completion)
{
    {
        std::lock_guard<std::mutex> lock(CompletionMutex);
        Completions.push_back(std::move(completion));
    }
    const uint64_t one = 1;
    if (WakeFd >= 0)
        [[maybe_unused]] const auto n = ::write(WakeFd, &one, sizeof one);
}

void TLinkWorker::RunCompletions()
{
    bool destroyed = false;
    bool *const outer = Destroyed;
    Destroyed = &destroyed;
    for (;;) {
        std::function<void()> completion;
        {
            std::lock_guard<std::mutex> lock(CompletionMutex);
            if (Completions.empty())
                break;
            completion = std::move(Completions.front());
            Completions.pop_front();
        }
        completion();
        if (destroyed) {
            // The worker is gone: tell a loop further out, and touch nothing of it.
            if (outer)
                *outer = true;
            return;
        }
    }
    Destroyed = outer;
}

void TLinkWorker::Finish()
{
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Finishing = true;
    }
    Wake.notify_all();
    if (Thread.joinable() && Thread.get_id() != std::this_thread::get_id())
        Thread.join();
    std::lock_guard<std::mutex> lock(Mutex);
    Stopping = true;
}

bool TLinkWorker::Running() const
{
    std::lock_guard<std::mutex> lock(Mutex);
    return !Stopping;
}

bool TLinkWorker::Busy() const
{
    std::lock_guard<std::mutex> lock(Mutex);
    return Active || !Tasks.empty();
}

void TLinkWorker::Run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(Mutex);
            Wake.wait(lock, [this] { return Stopping || Finishing || !Tasks.empty(); });
            if (Stopping || (Finishing && Tasks.empty()))
                return;
            task = std::move(Tasks.front());
            Tasks.pop_front();
            Active = true;
        }
        task();
        std::lock_guard<std::mutex> lock(Mutex);
        Active = false;
    }
}

} // namespace hal
