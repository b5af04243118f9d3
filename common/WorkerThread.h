// WorkerThread.h - the worker threads of both programs (the link threads, TLinkWorker; the file
// writer, FileWriter.h): one thread that runs the tasks handed to it, one at a time in the order
// they were handed over, so the GUI thread never waits for them. A task's result goes back to the
// thread that made the worker (the GUI thread) as a queued copy, where its completion runs.
//
// Stop (and the destructor) ends the thread after the task it is running; tasks not yet started
// are dropped, and completions not yet delivered never run. A completion may destroy the worker
// (a close that ends the program while a completion waits in a nested event loop): the
// completions after it are dropped and nothing of the worker is touched again. A close that must
// not wait for ever
// waits a bounded time (WaitIdle) and, when a task hangs, leaves the thread to the end of the
// process (Abandon): the queues live as long as the thread that uses them.
#pragma once

#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <thread>

namespace hal {

class TWorkerThread {
public:
    TWorkerThread();
    ~TWorkerThread();
    TWorkerThread(const TWorkerThread &) = delete;
    TWorkerThread &operator=(const TWorkerThread &) = delete;

    // Runs `task` on the worker thread after every task handed over before it.
    void Post(std::function<void()> task);

    // Runs `task` on the worker thread; then `done` with a copy of its result on the thread that made
    // the worker.
    template <class R> void Post(std::function<R()> task, std::function<void(const R &)> done)
    {
        Post([state = S.get(), task = std::move(task), done = std::move(done)] {
            Deliver(*state, [done, result = task()] { done(result); });
        });
    }

    // What a task may call, on the worker thread, to run `call` on the thread that made the
    // worker, in order with the completions (before the completion of the task that called it):
    // a task's progress. It may outlive the worker; what it hands over then never runs.
    std::function<void(std::function<void()> call)> Messenger() const;

    // Ends the thread after its current task. The worker takes no tasks afterwards.
    void Stop();
    // Ends the thread once every task handed over so far has run (their completions are not
    // delivered), and waits for it.
    void Finish();
    // Waits at most `ms` until every task handed over so far has run; true when they all have.
    bool WaitIdle(int ms);
    // Runs the completions delivered so far, here and now (on the thread that made the worker):
    // for a close that cannot wait for the event loop to pass them on.
    void DeliverNow();
    // Leaves a thread that is stuck in its task to the end of the process: the tasks not started
    // are dropped, the thread runs on detached (it takes no further task), no completion is run
    // from then on (neither those delivered already nor those of the task it finishes later,
    // whatever event loop runs), and this object may be destroyed meanwhile.
    void Abandon();
    bool Running() const;
    // True on the thread that made a worker while one of its completions runs there: no message
    // box is opened then (TNotices).
    static bool InCompletion();
    // True while a task runs or waits (for tests and the shut-down).
    bool Busy() const;

private:
    struct State;
    // Worker thread: queues a completion and wakes the making thread, which runs it. Only the
    // state's queue, under its lock, passes between the threads; the wake-up is an event counter
    // the making thread's event loop watches.
    static void Deliver(State &state, std::function<void()> completion);

    // Shared with the thread, which holds it until it ends (an abandoned thread outlives this), and
    // with a delivery of completions while it runs (a completion may destroy this).
    std::shared_ptr<State> S;
    std::unique_ptr<QSocketNotifier> Receiver;
    std::thread Thread; // last: starts once the members above exist
};

} // namespace hal
