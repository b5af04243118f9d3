// WorkerThread.cpp - the worker thread.
#include "WorkerThread.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <sys/eventfd.h>
#include <unistd.h>

namespace hal {

namespace {
thread_local int CompletionDepth = 0; // completions running on this thread, one inside another
}

struct TWorkerThread::State {
    ~State()
    {
        if (WakeFd >= 0)
            ::close(WakeFd);
    }
    void Run();
    void RunCompletions();
    void StopTaking(); // no further task: those waiting are dropped

    int WakeFd = -1;
    std::mutex CompletionMutex;
    std::deque<std::function<void()>> Completions;
    mutable std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Idle; // a task ended with none waiting
    std::deque<std::function<void()>> Tasks;
    bool Stopping = false;
    bool Finishing = false;
    bool Active = false;
    // Given up by the close (under CompletionMutex): nothing the thread still finishes is delivered.
    bool Abandoned = false;
};

TWorkerThread::TWorkerThread() : S(std::make_shared<State>())
{
    // Completions need an event loop to run in; a worker made without an application (a test of
    // tasks alone) takes none.
    if (QCoreApplication::instance()) {
        S->WakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        Receiver = std::make_unique<QSocketNotifier>(qintptr(S->WakeFd), QSocketNotifier::Read);
        QObject::connect(Receiver.get(), &QSocketNotifier::activated, [weak = std::weak_ptr<State>(S)] {
            const std::shared_ptr<State> state = weak.lock();
            if (!state)
                return;
            uint64_t count = 0;
            [[maybe_unused]] const auto n = ::read(state->WakeFd, &count, sizeof count);
            state->RunCompletions();
        });
    }
    Thread = std::thread([state = S] { state->Run(); });
}

TWorkerThread::~TWorkerThread()
{
    Stop();
    // The thread has ended (or was abandoned): the receiver's pending calls and the completions
    // not yet run are dropped with it. A delivery under way (this destroyed by one of its
    // completions) holds the state and finds nothing more to run.
    Receiver.reset();
    std::lock_guard<std::mutex> lock(S->CompletionMutex);
    S->Completions.clear();
}

void TWorkerThread::Post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(S->Mutex);
        if (S->Stopping || S->Finishing)
            return;
        S->Tasks.push_back(std::move(task));
    }
    S->Wake.notify_one();
}

void TWorkerThread::State::StopTaking()
{
    std::deque<std::function<void()>> dropped; // destroyed outside the lock
    {
        std::lock_guard<std::mutex> lock(Mutex);
        Stopping = true;
        dropped.swap(Tasks);
    }
    Wake.notify_all();
    Idle.notify_all();
}

void TWorkerThread::Stop()
{
    S->StopTaking();
    if (Thread.joinable() && Thread.get_id() != std::this_thread::get_id())
        Thread.join();
}

void TWorkerThread::Deliver(State &state, std::function<void()> completion)
{
    {
        std::lock_guard<std::mutex> lock(state.CompletionMutex);
        if (state.Abandoned)
            return; // dropped here, on the thread that was given up
        state.Completions.push_back(std::move(completion));
    }
    const uint64_t one = 1;
    if (state.WakeFd >= 0)
        [[maybe_unused]] const auto n = ::write(state.WakeFd, &one, sizeof one);
}

std::function<void(std::function<void()>)> TWorkerThread::Messenger() const
{
    return [state = S](std::function<void()> call) { Deliver(*state, std::move(call)); };
}

void TWorkerThread::State::RunCompletions()
{
    for (;;) {
        std::function<void()> completion;
        {
            std::lock_guard<std::mutex> lock(CompletionMutex);
            if (Completions.empty() || Abandoned)
                return;
            completion = std::move(Completions.front());
            Completions.pop_front();
        }
        struct Depth {
            Depth() { ++CompletionDepth; }
            ~Depth() { --CompletionDepth; }
        } inside;
        completion();
    }
}

void TWorkerThread::DeliverNow()
{
    const std::shared_ptr<State> state = S; // a completion may destroy this
    state->RunCompletions();
}

void TWorkerThread::Finish()
{
    {
        std::lock_guard<std::mutex> lock(S->Mutex);
        S->Finishing = true;
    }
    S->Wake.notify_all();
    if (Thread.joinable() && Thread.get_id() != std::this_thread::get_id())
        Thread.join();
    std::lock_guard<std::mutex> lock(S->Mutex);
    S->Stopping = true;
}

bool TWorkerThread::WaitIdle(int ms)
{
    std::unique_lock<std::mutex> lock(S->Mutex);
    return S->Idle.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)),
                            [this] { return S->Stopping || (!S->Active && S->Tasks.empty()); }) &&
           !S->Active && S->Tasks.empty();
}

void TWorkerThread::Abandon()
{
    S->StopTaking();
    // The close that gives up has told the user what was not finished: what the thread still
    // finishes is not delivered, in a later event loop or a modal box's.
    std::deque<std::function<void()>> dropped; // destroyed outside the lock
    {
        std::lock_guard<std::mutex> lock(S->CompletionMutex);
        S->Abandoned = true;
        dropped.swap(S->Completions);
    }
    Receiver.reset();
    if (Thread.joinable() && Thread.get_id() != std::this_thread::get_id())
        Thread.detach();
}

bool TWorkerThread::InCompletion() { return CompletionDepth > 0; }

bool TWorkerThread::Running() const
{
    std::lock_guard<std::mutex> lock(S->Mutex);
    return !S->Stopping;
}

bool TWorkerThread::Busy() const
{
    std::lock_guard<std::mutex> lock(S->Mutex);
    return S->Active || !S->Tasks.empty();
}

void TWorkerThread::State::Run()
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
        task = nullptr; // its captures go before the task counts as done
        std::lock_guard<std::mutex> lock(Mutex);
        Active = false;
        if (Tasks.empty())
            Idle.notify_all();
    }
}

} // namespace hal
