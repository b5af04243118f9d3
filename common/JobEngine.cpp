// JobEngine.cpp - the job interpreter's commands, names and checks.
#include "JobEngine.h"

#include "JobFile.h"
#include "PathUtil.h"
#include "SharedTexts.h"
#include "SlotSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace hal {

JobHost::~JobHost() = default;

namespace {

// Counts a loop or wait down by one; a count at or below 0 (any "%d" value may stand in the row)
// stays 0 instead of running over. True while some of it is left.
bool CountDown(int32_t &left)
{
    // left 3 becomes 2 (true), left 1 becomes 0 (false), and left -5 becomes 0 (false). So a LOOP
    // of 3 runs its body three times: its NEXT jumps back at 2 and at 1 and falls through at 0.
    left = left > 0 ? left - 1 : 0;
    return left > 0;
}

// These are the codes of JobStep::Code. Codes 18..21 are the clear-mode rows, handed to
// SetClearMode as 0..3.
enum Op : int16_t {
    OpEnd = 0, OpAcquire = 1, OpStop = 2, OpWait = 3, OpWrite = 4, OpRead = 5, OpProgram = 6, OpLoop = 7,
    OpClear = 8, OpNext = 9, OpHCopy = 10, OpPrintRoi = 11, OpWakeup = 12, OpLoop2 = 13, OpNext2 = 14,
    OpInBit = 15, OpOutBit = 16, OpResetBit = 17, OpFirstClearMode = 18, OpLastClearMode = 21
};

QString ParamOf(const JobStep &s) { return QString::fromUtf8(GetText(s.Param)); }

// A whole decimal number in 32 bits (surrounding blanks allowed).
std::optional<int32_t> ReadInt(const QString &text)
{
    // The pattern allows only an optional sign and digits, so "12abc", "1.5" and a blank fail.
    // toLongLong then rejects values past 64 bits, and the range test rejects those past 32.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(v);
}

std::optional<int32_t> ReadHex(const QString &text)
{
    bool ok = false;
    // The unsigned result is cast to 32 bits: "FFFFFFFF" becomes -1.
    const uint v = text.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return int32_t(v);
}

// Tokens of a parameter split at any of `separators`, empty tokens skipped.
QStringList Tokens(const QString &text, const QString &separators)
{
    QStringList out;
    QString cur;
    // A run of separators counts as one: "2024/01/02 03:04:05" split at "/:. " gives six tokens.
    for (QChar c : text) {
        if (separators.contains(c)) {
            if (!cur.isEmpty())
                out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        out << cur;
    return out;
}

const QString WakeupSeparators = QStringLiteral("/:. ");
const QString DioSeparators = QStringLiteral(", ");
// Each DIO field may have at most four characters.
constexpr int DioTokenChars = 4;

struct WakeupTarget {
    uint16_t Field[6] = {};
};

std::optional<WakeupTarget> ReadWakeup(const QString &param)
{
    const QStringList t = Tokens(param, WakeupSeparators);
    // Fewer than six tokens fail; tokens past the sixth are ignored.
    if (t.size() < 6)
        return std::nullopt;
    WakeupTarget w;
    for (int i = 0; i < 6; ++i) {
        const auto v = ReadInt(t[i]);
        if (!v)
            return std::nullopt;
        // The cast keeps the low 16 bits: 2024 stays 2024, and -1 becomes 65535.
        w.Field[i] = uint16_t(int16_t(*v)); // held as 16-bit numbers, compared unsigned
    }
    return w;
}

struct DioParams {
    int32_t Board = 0, Pattern = 0, Time = 0;
};

// Board, pattern (hexadecimal) and, for OUTBIT, the time; an empty result names what is wrong.
std::optional<DioParams> ReadDio(const QString &param, bool withTime, QString *why)
{
    const QStringList t = Tokens(param, DioSeparators);
    auto fail = [why](const QString &reason) -> std::optional<DioParams> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // Board and pattern are required. OUTBIT may add a time, so it takes two or three fields, and
    // the other DIO rows take exactly two.
    if (t.size() < 2)
        return fail(QStringLiteral("needs a board number and a bit pattern"));
    if (t.size() > (withTime ? 3 : 2))
        return fail(QStringLiteral("has too many fields"));
    for (const QString &s : t)
        if (s.size() > DioTokenChars)
            return fail(QStringLiteral("\"%1\" is longer than %2 characters").arg(s).arg(DioTokenChars));
    DioParams d;
    const auto board = ReadInt(t[0]);
    const auto pattern = ReadHex(t[1]);
    if (!board)
        return fail(QStringLiteral("board \"%1\" is not a number").arg(t[0]));
    if (!pattern)
        return fail(QStringLiteral("bit pattern \"%1\" is not a hexadecimal number").arg(t[1]));
    d.Board = *board;
    d.Pattern = *pattern;
    if (withTime && t.size() == 3) {
        const auto time = ReadInt(t[2]);
        if (!time)
            return fail(QStringLiteral("time \"%1\" is not a number").arg(t[2]));
        // A negative time becomes 0. Without a third field, Time stays 0.
        d.Time = std::max(*time, 0);
    }
    return d;
}

// Splits a name at the first '.' of its last path component: the part before it (folder
// included) and the rest from the '.' (empty without one).
void SplitName(const QString &name, QString &stem, QString &ext)
{
    // "run/a.b.asc" gives stem "run/a" and ext ".b.asc". The search for '.' starts after the last
    // '/', so a dot in a folder name is not taken; without a '/', it starts at 0.
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = name.indexOf(QLatin1Char('.'), slash + 1);
    stem = dot < 0 ? name : name.left(dot);
    ext = dot < 0 ? QString() : name.mid(dot);
}

QString InStartDir(const QString &name, const QString &startDir)
{
    return IsAbsolutePath(name) ? name : JoinPath(startDir, name);
}

} // namespace

JobFileNames JobWriteNames(const QString &param, bool inLoop, int32_t loopNo, int32_t loop2No, int digits,
                           const QString &startDir)
{
    QString stem, ext;
    SplitName(param, stem, ext);
    JobFileNames n;
    if (inLoop) {
        // With digits 2, loopNo 3 and loop2No 0, d is "03"; with loop2No 5, d is "0305". "RUN.SPC"
        // then gives "RUN03.SPC" and the picture "RUN03.bmp".
        QString d = QStringLiteral("%1").arg(loopNo, digits, 10, QLatin1Char('0'));
        if (loop2No != 0)
            d += QStringLiteral("%1").arg(loop2No, digits, 10, QLatin1Char('0'));
        n.File = stem + d + ext;
        n.Picture = stem + d + QStringLiteral(".bmp");
    } else {
        // Outside a loop, the name stays as given, and the picture puts ".img" in place of the
        // extension.
        n.File = param;
        n.Picture = stem + QStringLiteral(".img");
    }
    n.File = InStartDir(n.File, startDir);
    n.Picture = InStartDir(n.Picture, startDir);
    return n;
}

QString JobSlotWriteName(const QString &param, bool inLoop, int32_t loopNo, int32_t loop2Left, int slot,
                         const QString &startDir)
{
    QString name = param;
    if (inLoop) {
        QString stem, ext;
        SplitName(param, stem, ext);
        const qsizetype component = stem.lastIndexOf(QLatin1Char('/')) + 1;
        // Counts the '$' in the last path component of the stem, then cuts that many characters
        // off the stem's end. The width is capped at 10.
        const int k = int(stem.mid(component).count(QLatin1Char('$')));
        const int width = std::min(k, 10);
        const auto number = [width](int64_t v) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); };
        // "data/R$$.spc" with loopNo 0 and loop2Left 4 gives "data/R0105.spc". Without any '$',
        // the width is 0 and the numbers are not padded.
        name = stem.left(stem.size() - k) + number(int64_t(loopNo) + 1) + number(int64_t(loop2Left) + 1) + ext;
    }
    // The slot number follows the extension: slot 3 appends ".#03".
    return InStartDir(name + QString::asprintf(".#%02d", slot), startDir);
}

QString JobReadName(const QString &param, bool inLoop, int32_t readNo, const QString &startDir)
{
    QString stem, ext;
    SplitName(param, stem, ext);
    // The number is ReadNo + 1 in four digits: ReadNo 0 turns "IN.SPC" into "IN0001.SPC".
    const QString name = inLoop ? stem + QStringLiteral("%1").arg(readNo + 1, 4, 10, QLatin1Char('0')) + ext : param;
    return InStartDir(name, startDir);
}

QString CheckJobTable(const JobTable &table, const char (*names)[12], int *row, int32_t acquireMax)
{
    // The check stops at the first END row or after JobRows rows.
    for (int i = 0; i < JobRows && table[std::size_t(i)].Code != OpEnd; ++i) {
        const JobStep &s = table[std::size_t(i)];
        const QString p = ParamOf(s);
        QString why;
        switch (s.Code) {
        case OpAcquire: case OpWait: case OpLoop: case OpLoop2: {
            const auto v = ReadInt(p);
            if (!v)
                why = QStringLiteral("\"%1\" is not a number").arg(p);
            else if (s.Code == OpAcquire && acquireMax > 0 && *v != -1 && (*v < 1 || *v > acquireMax))
                why = QStringLiteral("the preset %1 is outside -1 and 1..%2").arg(*v).arg(acquireMax);
            break;
        }
        case OpPrintRoi:
            // A PRINTROI parameter may be blank.
            if (!p.trimmed().isEmpty() && !ReadInt(p))
                why = QStringLiteral("\"%1\" is not a number").arg(p);
            break;
        case OpWakeup:
            if (!ReadWakeup(p))
                why = QStringLiteral("\"%1\" is not a date and time YYYY/MM/DD tt:mm:ss").arg(p);
            break;
        case OpInBit: case OpOutBit: case OpResetBit:
            // ReadDio writes its reason into `why` when it fails.
            ReadDio(p, s.Code == OpOutBit, &why);
            break;
        default:
            break;
        }
        if (!why.isEmpty()) {
            // `row` gets the 1-based number of the first bad row, and 0 when the whole table
            // passes.
            if (row)
                *row = i + 1;
            return QStringLiteral("Row %1 (%2): %3.").arg(i + 1).arg(QString::fromUtf8(JobNameOf(names, s.Code)), why);
        }
    }
    if (row)
        *row = 0;
    return {};
}

void MakeWriteFolders(const JobTable &table, const QString &startDir)
{
    for (int i = 0; i < JobRows && table[std::size_t(i)].Code != OpEnd; ++i) {
        const JobStep &s = table[std::size_t(i)];
        if (s.Code != OpWrite)
            continue;
        const QString p = ParamOf(s);
        // Only parameters with a '/' name a folder. Each such folder, parents included, is made
        // under the start folder ahead of the run.
        if (!p.contains(QLatin1Char('/')))
            continue;
        QDir().mkpath(QFileInfo(InStartDir(p, startDir)).path());
    }
}

// ---- the engine --------------------------------------------------------------------------------

JobEngine::JobEngine(JobHost &host, JobPolicy policy) : Policy(policy), Host(host) {}

void JobEngine::Start(const JobTable &table)
{
    // The table is copied, so a change to the caller's table does not reach a running job.
    Table = table;
    Host.CancelPrint();
    StepIndex = 0;
    InLoop = InLoop2 = false;
    LoopLeft = LoopTotal = Loop2Left = Loop2Total = 0;
    LoopStart = Loop2Start = 0;
    LoopNo = Loop2No = ReadNo = 0;
    WakeupDone = false;
    WaitCount = 0;
    WaitingProgram = false;
    WaitingPrint = false;
    HoldUntil = 0;
    // Runs counts starts, so a completion can tell whether the job has been restarted since it was
    // handed over (see WriteEverySlot).
    ++Runs;
    Running = true;
    StepTimerOn = true;
    // Only the step flag is on. OpWait hands over to the wait or status-check flag, and WaitTick
    // or CheckStatTick hands back, so one of the three drives the job at a time.
    WaitTimerOn = CheckTimerOn = false;
}

void JobEngine::Status(const char *text, JobColour colour)
{
    if (Policy.RowStatusTexts)
        Host.ShowStatus(QString::fromLatin1(text), colour);
}

void JobEngine::Stop()
{
    StepTimerOn = WaitTimerOn = CheckTimerOn = false;
    Running = false;
    WaitingProgram = false;
    WaitingPrint = false;
    // Without per-row texts, the status returns to "STATUS" when the job stops.
    if (!Policy.RowStatusTexts)
        Host.ShowStatus(QStringLiteral("STATUS"), JobColour::White);
    Host.CancelPrint();
    Host.Stopped();
}

void JobEngine::LinkLost()
{
    Stop();
    // The job is stopped before the user is told the link was lost.
    Host.Notify(SharedTextOf(SharedText::JobLinkLost));
}

void JobEngine::StepTick()
{
    // A command still under way holds the job on its next row; the link state is then in flux
    // and is not judged either.
    if (!Running || InStep || Host.CommandPending())
        return;
    if (!Host.Connected()) {
        LinkLost();
        return;
    }
    // HoldUntil is set by Acquire for a short preset; no row runs until the host clock passes it.
    if (Host.Ms() < HoldUntil)
        return;
    // InStep keeps a second tick from entering while a row is being executed.
    InStep = true;
    // While a started program runs, the tick only polls. When it ends, the job moves to the next
    // row and shows it; that row runs at the following tick.
    if (WaitingProgram) {
        if (!Host.ProgramRunning()) {
            WaitingProgram = false;
            Next();
            Host.ShowRow(StepIndex);
        }
        InStep = false;
        return;
    }
    // Running past the last row stops the job, as END does.
    if (StepIndex >= JobRows) {
        InStep = false;
        Stop();
        return;
    }
    Host.ShowRow(StepIndex);
    Execute(Table[std::size_t(StepIndex)]);
    // Execute may have stopped the job. StepIndex may point one past the table, so the row shown
    // is clamped to the last one.
    if (Running)
        Host.ShowRow(std::min(StepIndex, JobRows - 1));
    InStep = false;
}

void JobEngine::Execute(const JobStep &step)
{
    const QString param = ParamOf(step);
    switch (step.Code) {
    case OpEnd:
        Stop();
        break;
    case OpAcquire:
        Acquire(param);
        break;
    case OpStop:
        Host.ShowStatus(QString::fromLatin1(Policy.RowStatusTexts ? "DONE" : "STATUS"), JobColour::White);
        Host.StopMeas();
        Next();
        break;
    case OpWait:
        // A parameter that is not a number waits 0 ticks. -1 hands over to the status check until
        // acquisition ends; any other count goes to the wait tick.
        WaitCount = ReadInt(param).value_or(0);
        if (WaitCount == -1) {
            CheckTimerOn = true;
        } else {
            Host.ShowStatus(QString::number(WaitCount), JobColour::Yellow);
            Host.ShowMode(QStringLiteral("Wait"));
            WaitTimerOn = true;
        }
        // The step flag goes off, so the next row waits for WaitTick or CheckStatTick even though
        // StepIndex has already moved on.
        StepTimerOn = false;
        Next();
        break;
    case OpWrite:
        if (Policy.WriteEverySlot)
            WriteEverySlot(param);
        else
            Write(param);
        break;
    case OpRead:
        Read(param);
        break;
    case OpProgram:
        Status("EXECUTE", JobColour::Lime);
        // A program that fails to start moves the job on. Otherwise the row is held until StepTick
        // sees the program end.
        if (Host.StartProgram(param))
            WaitingProgram = true;
        else
            Next();
        break;
    case OpLoop:
        // A LOOP inside a running loop is passed over; LOOP2 is the only inner level.
        if (!InLoop) {
            LoopLeft = LoopTotal = ReadInt(param).value_or(0);
            InLoop = true;
            // The loop restarts at the row after LOOP, so the jump back never resets the count.
            LoopStart = StepIndex + 1;
            // The pass shown is total - left + 1: LOOP 5 shows 1 of 5, and after the first NEXT
            // (left 4) it shows 2.
            Host.ShowLoop(LoopTotal - LoopLeft + 1, LoopTotal, JobColour::Black);
            // Unless write rows advance the pass numbers, each pass increments LoopNo and resets
            // Loop2No.
            if (!Policy.PassNumbersByWrite) {
                ++LoopNo;
                Loop2No = 0;
            }
        }
        Next();
        break;
    case OpNext:
        if (InLoop && CountDown(LoopLeft)) {
            Host.ShowLoop(LoopTotal - LoopLeft + 1, LoopTotal, JobColour::Black);
            // StepIndex is set without Next, so the next tick runs the first row of the body.
            StepIndex = LoopStart;
            if (!Policy.PassNumbersByWrite) {
                ++LoopNo;
                Loop2No = 0;
            }
        } else {
            // When the count runs out, or at a NEXT outside a loop, the job moves on.
            InLoop = false;
            Next();
        }
        break;
    case OpLoop2:
        if (!InLoop) {
            // LOOP2 outside a LOOP beeps and is passed over.
            Host.Beep();
        } else if (!InLoop2) {
            Loop2Left = Loop2Total = ReadInt(param).value_or(0);
            InLoop2 = true;
            Loop2Start = StepIndex + 1;
            Host.ShowLoop(Loop2Total - Loop2Left + 1, Loop2Total, JobColour::Maroon);
            if (!Policy.PassNumbersByWrite)
                ++Loop2No;
        }
        Next();
        break;
    case OpNext2:
        if (!InLoop) {
            Host.Beep();
            Next();
        } else if (InLoop2 && CountDown(Loop2Left)) {
            Host.ShowLoop(Loop2Total - Loop2Left + 1, Loop2Total, JobColour::Maroon);
            StepIndex = Loop2Start;
            if (!Policy.PassNumbersByWrite)
                ++Loop2No;
        } else {
            InLoop2 = false;
            // Loop2No returns to 0, so names written later carry only the outer number
            // (JobWriteNames adds the inner one only when it is not 0).
            Loop2No = 0;
            Next();
        }
        break;
    case OpClear:
        if (Policy.RowStatusTexts)
            Host.ShowStatusText(QStringLiteral("CLEAR"));
        Host.ClearMeas();
        Next();
        break;
    case OpHCopy: case OpPrintRoi:
        if (Policy.PrintRowsPass) {
            Host.ShowNote(QStringLiteral("%1 skipped: no printer in the controller")
                              .arg(QLatin1String(step.Code == OpHCopy ? "HCOPY" : "PRINTROI")));
            Next();
        } else if (WaitingPrint) {
            // The row ends once the main window has printed (or said why it could not): the
            // next row, END included, never drops a print it has not served.
            if (!Host.PrintPending()) {
                WaitingPrint = false;
                Next();
            }
        } else if (!Host.PrintPending()) {
            if (step.Code == OpHCopy)
                Host.RequestPrint(1, std::nullopt);
            else
                Host.RequestPrint(2, param.trimmed().isEmpty() ? std::nullopt : ReadInt(param));
            WaitingPrint = true;
        }
        break;
    case OpWakeup:
        Wakeup(param);
        break;
    case OpInBit: case OpOutBit: case OpResetBit:
        DigitalIo(step.Code, param);
        break;
    default:
        if (step.Code >= OpFirstClearMode && step.Code <= OpLastClearMode) {
            // Codes 18..21 set clear modes 0..3. Any other unknown code never calls Next.
            Host.SetClearMode(step.Code - OpFirstClearMode);
            Next();
        }
        // any other code holds the job on its row until it is stopped
        break;
    }
}

void JobEngine::Acquire(const QString &param)
{
    // A parameter that is not a number reads as -2, so it, like any value below -1, passes the row
    // without measuring.
    const int32_t p = ReadInt(param).value_or(-2);
    if (p < -1) {
        Next();
        return;
    }
    const int mode = Host.Mode();
    const int32_t preset = p == -1 ? Host.StoredPreset() : p;
    Host.StartMeas(preset);
    // With ShortPresetPause, a preset of 0..9 holds the next row for preset × 200 ms, or × 100 ms
    // when it is the stored preset: a given preset of 5 holds it for 1000 ms.
    if (Policy.ShortPresetPause && preset >= 0 && preset < 10)
        HoldUntil = Host.Ms() + int64_t(preset) * (p == -1 ? 100 : 200);
    Host.ShowPreset(mode, preset);
    Host.ShowStatus(QStringLiteral("ACQUIRE"), JobColour::Red);
    Host.AcquireStarted();
    Next();
}

void JobEngine::Write(const QString &param)
{
    // Being in either loop makes the name carry loop numbers.
    const JobFileNames n = JobWriteNames(param, InLoop || InLoop2, LoopNo, Loop2No, Policy.NameDigits, Host.StartDir());
    const int64_t needed = Host.SpectrumFileBytes();
    // Next runs before any check, so a write that fails is reported and the job still goes on.
    Next();
    if (!Host.CheckDiskFree(n.File, needed)) {
        Host.Notify(SharedTextOf(SharedText::JobNoDiskSpace).arg(n.File).arg(needed));
        return;
    }
    Host.ReadAllData();
    const bool image = Host.ImageOption();
    if (image)
        Host.RedrawSpectrum();
    const QString file = QFileInfo(n.File).fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // A last extension of ".asc", in any case, writes text: "A.ASC" is text and "A.spc" is binary.
    const bool text = dot >= 0 && file.mid(dot).compare(QStringLiteral(".asc"), Qt::CaseInsensitive) == 0;
    if (!Host.WriteSpectrum(n.File, text)) {
        Host.Notify(SharedTextOf(SharedText::JobSpectrumNotWritten).arg(n.File));
        return;
    }
    // A picture is saved only after its spectrum has been written.
    if (image && !Host.SavePicture(n.Picture))
        Host.Notify(SharedTextOf(SharedText::JobPictureNotWritten).arg(n.Picture));
}

QString JobEngine::WriteFailText(const std::vector<FileWriteOutcome> &failed)
{
    return QStringLiteral("The job could not write these spectrum files:\n") + FailedFilesText(failed);
}

void JobEngine::WriteEverySlot(const QString &param)
{
    Status("SAVE", JobColour::Lime);
    // The row returns without Next, so it is tried again at the next tick.
    if (!Host.SpectraCurrent())
        return; // the row is asked again at the next tick
    const QString file = QFileInfo(param).fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    const bool text = dot >= 0 && file.mid(dot).compare(QStringLiteral(".asc"), Qt::CaseInsensitive) == 0;
    JobHost::SlotFiles files;
    // Every fresh slot gets a file named from the same loop numbers. LoopNo then rises once per
    // write row inside a loop.
    for (int slot : Host.FreshSlots())
        files.emplace_back(slot, JobSlotWriteName(param, InLoop, LoopNo, Loop2Left, slot, Host.StartDir()));
    if (InLoop)
        ++LoopNo;
    Next();
    // What the row says comes with the files' outcome, and the next row waits for it
    // (CommandPending).
    const QString leftOut = Host.WriteLeftOut();
    // The completion holds `this`, so the engine must outlive it. It also holds `run`, so a
    // completion that arrives after a restart never stops the new run.
    Host.WriteSlotSpectra(files, text, [this, leftOut, run = Runs](const JobHost::WriteFailures &failed) {
        Host.WriteFinished();
        QStringList message;
        if (!leftOut.isEmpty())
            message << leftOut;
        if (!failed.empty())
            message << WriteFailText(failed);
        // Slots left out stop the job; failed files are only reported.
        if (!leftOut.isEmpty()) {
            if (Running && run == Runs)
                Stop();
            message << QStringLiteral("The job was stopped.");
        }
        if (!message.isEmpty())
            Host.Notify(message.join(QStringLiteral("\n\n")));
    });
}

void JobEngine::Read(const QString &param)
{
    Status("LOAD", JobColour::Lime);
    const QString name = JobReadName(param, InLoop, ReadNo, Host.StartDir());
    switch (Host.ReadJobSpectrum(name)) {
    case JobReadResult::Read:
        // ReadNo rises only inside a loop and only after a good read.
        if (InLoop)
            ++ReadNo;
        Next();
        break;
    case JobReadResult::BadCount:
        // Inside a LOOP the row runs again with the next number.
        if (Policy.RepeatBadRead && InLoop)
            ++ReadNo;
        else
            Next();
        break;
    case JobReadResult::NotRead:
        Next();
        break;
    }
}

void JobEngine::Wakeup(const QString &param)
{
    Host.ShowStatus(QStringLiteral("Wakeup"), JobColour::Aqua);
    const auto target = ReadWakeup(param);
    // An unreadable target calls no Next, so the row repeats until the job is stopped.
    if (!target)
        return;
    const DateTimeParts now = Host.Now();
    const uint16_t current[6] = {uint16_t(now.Year), uint16_t(now.Month), uint16_t(now.Day),
                                 uint16_t(now.Hour), uint16_t(now.Minute), uint16_t(now.Second)};
    // The row waits while any single target field is greater than the current one, and passes only
    // when every field is at or below it.
    for (int i = 0; i < 6; ++i)
        if (target->Field[i] > current[i]) {
            WakeupDone = false;
            return;
        }
    WakeupDone = true;
    Next();
}

void JobEngine::DigitalIo(int code, const QString &param)
{
    // Unreadable parameters beep and move the job on.
    const auto d = ReadDio(param, code == OpOutBit, nullptr);
    if (!d) {
        Host.Beep();
        Next();
        return;
    }
    // The board is opened at the first DIO row that reaches this point. After that, every DIO row
    // uses that board, whatever board it names.
    if (!DioOpen) {
        DioBoard = d->Board;
        if (Host.DioOpen(DioBoard) != 0) {
            Host.Beep();
            Next();
            return;
        }
        DioOpen = true;
    }
    if (code == OpInBit) {
        int32_t value = 0;
        // INBIT holds the row until the input equals the pattern exactly. A read error beeps and
        // moves on.
        if (Host.DioInput(DioBoard, value) < 0) {
            Host.Beep();
            Next();
        } else if (value == d->Pattern) {
            Next();
        }
        return;
    }
    // A negative result beeps, but the row moves on either way.
    const int32_t r = code == OpOutBit ? Host.DioOutput(DioBoard, d->Pattern, d->Time) : Host.DioReset(DioBoard, d->Pattern);
    if (r < 0)
        Host.Beep();
    Next();
}

void JobEngine::WaitTick()
{
    if (!Running) {
        StepTimerOn = WaitTimerOn = CheckTimerOn = false;
        return;
    }
    // Each tick counts down one and shows what is left: WAIT 3 shows 2, then 1, and ends at the
    // third tick. The mode and status are then cleared, and the step flag is on again.
    if (CountDown(WaitCount)) {
        Host.ShowStatus(QString::number(WaitCount), JobColour::Yellow);
        return;
    }
    WaitTimerOn = false;
    StepTimerOn = true;
    Host.ShowMode(QString());
    Host.ShowStatus(QStringLiteral(" "), JobColour::White);
}

void JobEngine::CheckStatTick()
{
    if (!Running) {
        StepTimerOn = WaitTimerOn = CheckTimerOn = false;
        return;
    }
    // As in StepTick, nothing is judged while a command is pending.
    if (Host.CommandPending())
        return;
    if (!Host.Connected()) {
        LinkLost();
        return;
    }
    int32_t shown = 0;
    const bool acquiring = Host.ReadStatus(shown);
    Host.ShowTime(shown);
    // When acquisition has ended, the step flag takes over again.
    if (!acquiring) {
        CheckTimerOn = false;
        StepTimerOn = true;
        Status("DONE", JobColour::White);
    }
}

} // namespace hal
