// Notices.cpp - the queue of messages told from the event loop.
#include "Notices.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <vector>

namespace hal {

struct TNotices::State {
    std::deque<std::function<void()>> Queue;
    bool Scheduled = false; // a turn of the event loop will show the next one
    bool Showing = false;   // a box is open
};

namespace {

// Every queue that lives (GUI thread only), for ShowAllNow.
std::vector<std::weak_ptr<void>> &Queues()
{
    static std::vector<std::weak_ptr<void>> queues;
    return queues;
}

} // namespace

TNotices::TNotices() : S(std::make_shared<State>())
{
    auto &queues = Queues();
    queues.erase(std::remove_if(queues.begin(), queues.end(), [](const auto &q) { return q.expired(); }), queues.end());
    queues.push_back(S);
}

TNotices::~TNotices() = default;

void TNotices::Tell(std::function<void()> show)
{
    S->Queue.push_back(std::move(show));
    Schedule(S);
}

bool TNotices::Pending() const { return S->Showing || !S->Queue.empty(); }

void TNotices::ShowAllNow()
{
    const std::vector<std::weak_ptr<void>> queues = Queues();
    for (const auto &q : queues)
        if (const auto state = std::static_pointer_cast<State>(q.lock()))
            while (!state->Showing && !state->Queue.empty())
                ShowNext(state);
}

void TNotices::Schedule(const std::shared_ptr<State> &state)
{
    if (state->Scheduled || state->Showing || state->Queue.empty() || !QCoreApplication::instance())
        return;
    state->Scheduled = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [weak = std::weak_ptr<State>(state)] {
        if (const std::shared_ptr<State> s = weak.lock())
            ShowNext(s);
    });
}

void TNotices::ShowNext(const std::shared_ptr<State> &state)
{
    state->Scheduled = false;
    if (state->Showing || state->Queue.empty())
        return;
    std::function<void()> show = std::move(state->Queue.front());
    state->Queue.pop_front();
    state->Showing = true;
    show(); // may destroy the owner: the state lives on here
    state->Showing = false;
    Schedule(state);
}

} // namespace hal
