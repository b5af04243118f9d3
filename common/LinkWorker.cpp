// LinkWorker.cpp - the link thread.
#include "LinkWorker.h"

namespace hal {

TLinkWorker::TLinkWorker() : Receiver(std::make_unique<QObject>()), Thread([this] { Run(); }) {}

TLinkWorker::~TLinkWorker()
{
    Stop();
    // The thread has ended: no completion can be queued any more, and the receiver's pending
    // completions are dropped with it.
    Receiver.reset();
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
