// WriteGate.h - a gate for the file writer thread in tests: a write that passes it waits there
// until the test opens it, so the test sees what happens while a file is still being written.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

class WriteGate {
public:
    // Test thread: lets every write through, the waiting one and all later ones.
    void Open()
    {
        {
            std::lock_guard<std::mutex> lock(M);
            Opened = true;
        }
        C.notify_all();
    }
    // Writer thread: waits until the gate is open.
    void Pass()
    {
        Arrived = true;
        std::unique_lock<std::mutex> lock(M);
        C.wait(lock, [this] { return Opened; });
    }
    std::atomic<bool> Arrived = false; // a write has reached the gate

private:
    std::mutex M;
    std::condition_variable C;
    bool Opened = false;
};
