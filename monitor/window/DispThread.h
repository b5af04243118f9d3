// DispThread.h - TDispThread, the display pacing of the main window: every interval it has the
// GUI thread repaint the view while its enabled flag is set. Built as a precise timer on the GUI
// thread, so a repaint never overlaps a handler and nothing ever waits for another thread.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace halmon {

class TDispThread : public QObject {
    Q_OBJECT
public:
    // Created suspended with the interval 256 ms and the flag clear; Resume starts the pacing.
    explicit TDispThread(std::function<void()> step, QObject *parent = nullptr);

    bool Enabled = false; // false: the pacing goes on but nothing is repainted

    // Milliseconds between two repaints; a value of 0, below or absurdly large (from a settings
    // file) is bounded so the pacing never becomes a busy loop.
    void SetInterval(int ms);
    int Interval() const { return Timer.interval(); }

    void Suspend();
    void Resume();
    bool Suspended() const { return !Timer.isActive(); }
    // Ends the pacing for good; no step runs afterwards.
    void Terminate();
    bool Terminated() const { return Ended; }

    static int UsableInterval(int ms);

private:
    void Tick();
    std::function<void()> Step;
    QTimer Timer;
    bool Ended = false;
};

} // namespace halmon
