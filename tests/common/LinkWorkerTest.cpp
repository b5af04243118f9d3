// LinkWorkerTest.cpp - the link thread both programs share: tasks run in the order handed over,
// off the GUI thread; results come back to the GUI thread as copies; a stop ends the thread after
// its current task and drops the rest; the ping check's attempt rule.
#include "EventLoopWait.h"
#include "LinkSeams.h"
#include "LinkWorker.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

TEST(LinkWorker, RunsInOrderOffTheGuiThreadAndDeliversCopiesBack)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    const auto gui = std::this_thread::get_id();
    hal::TLinkWorker worker;
    std::vector<int> ran; // written on the link thread only until the last completion
    std::vector<int> delivered;
    bool offGui = true, onGui = true;
    for (int i = 0; i < 20; ++i)
        worker.Post<int>(
            [&, i] {
                offGui = offGui && std::this_thread::get_id() != gui;
                ran.push_back(i);
                return i * i;
            },
            [&](const int &r) {
                onGui = onGui && std::this_thread::get_id() == gui;
                delivered.push_back(r);
            });
    SpinUntil([&] { return delivered.size() == 20; });
    ASSERT_EQ(delivered.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(delivered[std::size_t(i)], i * i);
    EXPECT_TRUE(offGui);
    EXPECT_TRUE(onGui);
    EXPECT_FALSE(worker.Busy());
}

TEST(LinkWorker, StopEndsAfterTheCurrentTaskAndFinishRunsWhatWasHandedOver)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    std::atomic<int> count = 0;
    {
        hal::TLinkWorker worker;
        std::atomic<bool> started = false;
        worker.Post([&] {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ++count;
        });
        for (int i = 0; i < 5; ++i)
            worker.Post([&] { ++count; });
        while (!started)
            std::this_thread::yield();
        worker.Stop();
        EXPECT_EQ(count, 1);
        worker.Post([&] { ++count; }); // taken no more
        EXPECT_FALSE(worker.Running());
    }
    EXPECT_EQ(count, 1);
    hal::TLinkWorker finishing;
    for (int i = 0; i < 5; ++i)
        finishing.Post([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++count;
        });
    finishing.Finish();
    EXPECT_EQ(count, 6);
}

TEST(LinkWorker, ACompletionThatDestroysTheWorkerEndsTheDeliveriesSafely)
{
    // A close that ends the program from inside a completion (its message box's event loop ran
    // the close) frees the worker while the completions are being run.
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    auto worker = std::make_unique<hal::TLinkWorker>();
    std::atomic<int> ran = 0;
    std::vector<int> delivered;
    for (int i = 0; i < 3; ++i)
        worker->Post<int>([&, i] { return ++ran, i; },
                          [&](const int &r) {
                              delivered.push_back(r);
                              if (r == 0)
                                  worker.reset();
                          });
    // All three results wait before the first completion runs.
    while (ran < 3)
        std::this_thread::yield();
    while (worker->Busy())
        std::this_thread::yield();
    SpinUntil([&] { return !worker; });
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(delivered, std::vector<int>{0});
}

TEST(PingCheck, AttemptsAndOutcomes)
{
    const struct {
        std::vector<int> Answers;
        int Attempts;
        bool Answered;
        int Tried;
    } cases[] = {
        {{hal::PingAnswered}, 5, true, 1},
        {{-1, -1, hal::PingAnswered}, 5, true, 3},
        {{hal::PingNotOpened}, 5, true, 1},            // nothing sent: the outcome stays answered
        {{-1, hal::PingNotOpened, hal::PingNotOpened, hal::PingNotOpened, hal::PingNotOpened}, 5, false, 5},
        {{-1, -1, -1, -1, -1}, 5, false, 5},
        {{-1}, 1, false, 1},
    };
    for (const auto &c : cases) {
        int tried = 0, slept = 0;
        hal::TComSeams s;
        s.Sleep = [&](int ms) { slept += ms; };
        s.Ping = [&](const char *, std::string &v) {
            v = "v";
            return c.Answers[std::size_t(tried++)];
        };
        std::string version;
        EXPECT_EQ(hal::PingCheck(s, "127.0.0.2", c.Attempts, 500, version), c.Answered)
            << ::testing::PrintToString(c.Answers);
        EXPECT_EQ(tried, c.Tried);
        EXPECT_EQ(slept, 500 * c.Tried);
        EXPECT_EQ(version, "v");
    }
}

} // namespace
