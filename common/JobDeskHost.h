// JobDeskHost.h - what both programs' job hosts do alike on the desktop: the clocks, outside
// programs started and waited for, the Wexbrin board, the beep, and the colours of the status
// and loop labels. Each program's host adds its instruments, files and windows.
#pragma once

#include "JobEngine.h"

#include <QColor>
#include <QElapsedTimer>
#include <memory>

class QLabel;
class QProcess;

namespace hal {

// The colour of a job state.
QColor JobColourValue(JobColour colour);
// The status label: the text on the state's colour.
void ShowJobStatus(QLabel &label, const QString &text, JobColour colour);
// The loop labels: the pass and the count in the loop's colour.
void ShowJobLoop(QLabel &now, QLabel &total, int32_t pass, int32_t count, JobColour colour);

class TJobDeskHost : public JobHost {
public:
    TJobDeskHost();
    ~TJobDeskHost() override;

    DateTimeParts Now() override;
    int64_t Ms() override;
    // Starts the program (a relative name in StartDir()); "Can't make process!" when it does not
    // start.
    bool StartProgram(const QString &text) override;
    bool ProgramRunning() override;
    int32_t DioOpen(int32_t board) override;
    int32_t DioInput(int32_t board, int32_t &value) override;
    int32_t DioOutput(int32_t board, int32_t pattern, int32_t time) override;
    int32_t DioReset(int32_t board, int32_t pattern) override;
    void Beep() override;

protected:
    // The program window steps aside while a started program runs (true) and comes back (false).
    virtual void StepAside(bool) {}

private:
    QElapsedTimer Clock;
    std::unique_ptr<QProcess> Process;
};

} // namespace hal
