// JobDeskHost.cpp - the desktop side both job hosts share.
#include "JobDeskHost.h"

#include "PathUtil.h"
#include "Prompter.h"
#include "Win.h"
#include "wexbrin.h"

#include <QLabel>
#include <QProcess>

namespace hal {

QColor JobColourValue(JobColour colour)
{
    switch (colour) {
    case JobColour::Red: return QColor(255, 0, 0);
    case JobColour::Yellow: return QColor(255, 255, 0);
    case JobColour::Aqua: return QColor(0, 255, 255);
    case JobColour::Black: return QColor(0, 0, 0);
    case JobColour::Maroon: return QColor(128, 0, 0);
    case JobColour::Lime: return QColor(0, 255, 0);
    // White, and any value outside the listed ones, gives white.
    case JobColour::White: break;
    }
    return QColor(255, 255, 255);
}

void ShowJobStatus(QLabel &label, const QString &text, JobColour colour)
{
    label.setText(text);
    QPalette p = label.palette();
    p.setColor(QPalette::Window, JobColourValue(colour));
    p.setColor(QPalette::WindowText, QColor(0, 0, 0));
    label.setPalette(p);
}

void ShowJobLoop(QLabel &now, QLabel &total, int32_t pass, int32_t count, JobColour colour)
{
    // The loop labels keep their background; only their text takes the colour.
    for (QLabel *l : {&now, &total}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, JobColourValue(colour));
        l->setPalette(p);
    }
    now.setText(QString::number(pass));
    total.setText(QString::number(count));
}

// The clock starts at construction, so Ms counts from when the host was made.
TJobDeskHost::TJobDeskHost() { Clock.start(); }

TJobDeskHost::~TJobDeskHost()
{
    // The process's signals are disconnected before the unique_ptr destroys it, so none of them
    // reach a host that is being torn down.
    if (Process)
        Process->disconnect();
}

DateTimeParts TJobDeskHost::Now()
{
    DateTimeParts parts;
    NowText(&parts);
    return parts;
}

int64_t TJobDeskHost::Ms() { return Clock.elapsed(); }

bool TJobDeskHost::StartProgram(const QString &text)
{
    // A process object left from an earlier start is replaced.
    Process = std::make_unique<QProcess>();
    // Input comes from the null device, so the started program never waits for input from here.
    // Its output goes to this program's own channels.
    Process->setStandardInputFile(QProcess::nullDevice());
    Process->setProcessChannelMode(QProcess::ForwardedChannels);
    // A relative name is taken in the start folder, as every file name of a job is.
    const QString file = IsAbsolutePath(text) ? text : JoinPath(StartDir(), text);
    bool started = win::PrepareProcess(*Process, file, {}, QString());
    if (started) {
        Process->start();
        // A program that has not started within 5 s counts as failed, and its process object is
        // dropped.
        started = Process->waitForStarted(5000);
    }
    if (!started) {
        Process.reset();
        win::CurrentPrompter().MessageBox(win::MsgIcon::None, QString(), QStringLiteral("Can't make process!"),
                                          win::BtnOk);
        return false;
    }
    // The window steps aside only after a start that succeeded.
    StepAside(true);
    return true;
}

bool TJobDeskHost::ProgramRunning()
{
    // Once the program has ended, or when none was started, the object is dropped and
    // StepAside(false) is called. This happens on every such call, not only the first.
    if (Process && Process->state() != QProcess::NotRunning)
        return true;
    Process.reset();
    StepAside(false);
    return false;
}

// The board calls pass the Kivo_DIO results back unchanged.
int32_t TJobDeskHost::DioOpen(int32_t board) { return Kivo_DIO_Open(board); }
int32_t TJobDeskHost::DioInput(int32_t board, int32_t &value) { return Kivo_DIO_Input(board, &value); }
int32_t TJobDeskHost::DioOutput(int32_t board, int32_t pattern, int32_t time)
{
    return Kivo_DIO_Output(board, pattern, time);
}
int32_t TJobDeskHost::DioReset(int32_t board, int32_t pattern) { return Kivo_DIO_Reset_Output(board, pattern); }

void TJobDeskHost::Beep() { win::MessageBeep(0); }

} // namespace hal
