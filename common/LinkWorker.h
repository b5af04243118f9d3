// LinkWorker.h - the link thread of both programs: one thread that makes the link calls handed
// to it, one task at a time in the order they were handed over, so the GUI thread never calls the
// link library and never waits for it. A task's result goes back to the thread that made the
// worker (the GUI thread) as a queued copy, where its completion runs.
//
// Stop (and the destructor) ends the thread after the task it is running; tasks not yet started
// are dropped, and completions not yet delivered never run. A completion may destroy the worker
// (a close that ends the program while a completion waits in a nested event loop): the
// completions after it are dropped and nothing of the worker is touched again.
#pragma once

#include <QSocketNotifier>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace hal {

class TLinkWorker {
public:
    TLinkWorker();
    ~TLinkWorker();
    TLinkWorker(const TLinkWorker &) = delete;
    TLinkWorker &operator=(const TLinkWorker &) = delete;

    // Runs `task` on the link thread after every task handed over before it.
    void Post(std::function<void()> task);

    // Runs `task` on the link thread; then `done` with a copy of its result on the thread that made
    // the worker.
    template <class R> void Post(std::function<R()> task, std::function<void(const R &)> done)
    {
        Post([this, task = std::move(task), done = std::move(done)] {
            Deliver([done, result = task()] { done(result); });
        });
    }

    // Ends the thread after its current task. The worker takes no tasks afterwards.
    void Stop();
    // Ends the thread once every task handed over so far has run (their completions are not
    // delivered), and waits for it.
    void Finish();
    bool Running() const;
    // True while a task runs or waits (for tests and the shut-down).
    bool Busy() const;

private:
    void Run();
    // Link thread: queues a completion and wakes the making thread, which runs it. Only this
    // object's queue, under its lock, passes between the threads; the wake-up is an event
    // counter the making thread's event loop watches.
    void Deliver(std::function<void()> completion);
    void RunCompletions();
    // While completions run: the flag that the destructor raises, so the running loops end
    // without touching the destroyed worker (nested loops each have their own flag, chained).
    bool *Destroyed = nullptr;

    int WakeFd = -1;
    std::unique_ptr<QSocketNotifier> Receiver;
    std::mutex CompletionMutex;
    std::deque<std::function<void()>> Completions;
    mutable std::mutex Mutex;
    std::condition_variable Wake;
    std::deque<std::function<void()>> Tasks;
    bool Stopping = false;
    bool Finishing = false;
    bool Active = false;
    std::thread Thread; // last: starts once the members above exist
};

} // namespace hal
