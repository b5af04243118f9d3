// Notices.h - messages told from the event loop, never from inside the completion that learnt of
// them (a link's result, a file writer's outcome). A box opened inside a completion runs an event
// loop of its own, and the completions behind it would then run inside the box, out of order.
// The messages are shown in the order told, one box at a time; whatever must wait until the user
// has read them (a job's next row) waits while Pending().
#pragma once

#include <functional>
#include <memory>

namespace hal {

class TNotices {
public:
    TNotices();
    // Messages not shown yet are dropped with their owner.
    ~TNotices();
    TNotices(const TNotices &) = delete;
    TNotices &operator=(const TNotices &) = delete;

    // Queues `show` (it opens the box, and may do what must follow the box) to run from the event
    // loop after the messages told before it.
    void Tell(std::function<void()> show);
    // A message is queued or its box is open.
    bool Pending() const;
    // Shows every message still queued, of every queue, here and now: for a close after which no
    // event loop may run.
    static void ShowAllNow();

private:
    struct State;
    static void Schedule(const std::shared_ptr<State> &state);
    static void ShowNext(const std::shared_ptr<State> &state);
    std::shared_ptr<State> S;
};

} // namespace hal
