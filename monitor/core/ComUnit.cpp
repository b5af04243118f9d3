// ComUnit.cpp - the monitor's data module: defaults, settings file, instrument control and
// services. The link library is called only from here, each call inside an exception guard.
#include "ComUnit.h"

#include "CpuInfo.h"
#include "DisplayTables.h"
#include "PathUtil.h"
#include "Prompter.h"
#include "SettingsFile.h"
#include "SharedTexts.h"
#include "TextFile.h"
#include "Win.h"
#include "halnet.h"
#include "sondar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace halmon {

// Set to 1 while a start, stop, clear or link-wait command holds the link. It is atomic so that
// ReadsMustWait can test it without taking LinkMutex.
std::atomic<int32_t> LinkBusy = 0;
// ApplyClear raises this to 1 when the instrument memory was emptied; nothing in this file lowers
// it.
int32_t ClearRequest = 0;
// The instrument number as typed, filled in by AskInstrumentNumber; ParseMcaNo turns it into a
// number.
QString McaNoText = QStringLiteral("1");

namespace {

constexpr int AdcPause = 16;       // ms after each discriminator of a start
constexpr int BusyPause = 128;     // ms a read sleeps when a command holds the link

} // namespace

TComData::TComData() : Seams(hal::DefaultSeams()) {}

// Returns 1 for any text that is not a number from 1 to 17. For example, " 12abc" gives 12, while
// "-3", "18" and "" give 1. The loop stops once the value reaches 1000, so a long run of digits
// cannot overflow: "99999" stops at 9999 and falls back to 1.
int ParseMcaNo(const QString &text)
{
    // "%d": leading blanks, an optional sign, then digits; anything after them is ignored.
    const std::string s = text.toStdString();
    std::size_t i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos)
        return 1;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-')
        negative = s[i++] == '-';
    long value = 0;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && value < 1000) {
        value = value * 10 + (s[i++] - '0');
        ++digits;
    }
    if (digits == 0 || negative || value < 1 || value > 17)
        return 1;
    return int(value);
}

// ---- defaults and settings file ------------------------------------------------------------

void TComData::SetDefaults()
{
    // ErrorBeep 0 keeps ErrBeep silent until it is changed.
    RedrawAll = 0;
    ErrorBeep = 0;
    CurSlot = 1;
    Ln10 = std::log(10.0);

    hal::SlotSettings &m = McaSetup;
    hal::SetRecordDefaults(m, {.Lld = 66, .Zero = 267, .ReadInterval = 10, .LinkWait = 64, .RoiColorCycle = true});
    m.Thresh = 1000;
    m.VerticalScroll = '0';

    // Slot 1 (the live memory) starts empty, the other slots with a ramp; slot 7 is left alone.
    for (int k = 0; k < SlotCount - 1; ++k) {
        for (int j = 0; j < hal::MaxChannels; ++j)
            Spectra[k][j] = k == 1 ? 0 : k + j;
        Slots[k] = McaSetup;
    }

    for (int i = 0; i < hal::JobCommandCount; ++i)
        hal::SetText(JobCommandNames[i], hal::JobCommandNameList[i]);

    hal::FillModeNames(ModeNames);
    hal::FillDwellUnitNames(std::span(TimeUnitNames).first<hal::DwellUnitCount>());
    TimeUnitNames[8] = QStringLiteral("100sec");
    TimeUnitNames[9] = QStringLiteral("255sec");
    hal::FillVfsTable(VfsTable);
    hal::FillVfsNames(VfsNames);
    hal::FillPalette(Palette);
}

QString TComData::InfFilePath(const QString &stem, int number) const
{
    return hal::SettingsFilePath(StartDir, stem, number);
}

// Returns 0 in every case; the user learns the outcome only through the messages.
int TComData::LoadInf(const QString &stem, int number)
{
    const QString path = InfFilePath(stem, number);
    const QString error = hal::SharedTextOf(hal::SharedText::ErrorOccurred);
    std::string fault;
    std::size_t held = 0;
    QString why;
    switch (hal::LoadSettingsFile(path, McaSetup, &fault, &held)) {
    case hal::SettingsLoad::Missing: {
        // A missing file is written from the defaults before the processor is measured. The file
        // therefore holds the default link timeout and wait, and the measured values reach it only
        // with a later save.
        SaveInf(stem, number);
        std::string vendor;
        int mhz = 0, pause = 0;
        // The class number from DetectCpu becomes the link timeout, and its pause becomes the link
        // wait.
        McaSetup.LinkTimeout = int16_t(DetectCpu(vendor, mhz, pause));
        McaSetup.LinkWait = pause;
        return 0;
    }
    case hal::SettingsLoad::Read:
        // A short file (an older program's, or one cut short) is read as far as it goes and the
        // rest keeps the defaults; the user is told which, and the file as it was is kept aside
        // before the first save writes the whole record over it.
        if (held < hal::SpcHeaderSize)
            NotifyMessage(QStringLiteral("Open Inf. File load"),
                          error + QStringLiteral("\n\n") +
                              hal::ShortSettingsText(path, held, hal::SpcHeaderSize, hal::SettingsNotHeld(held)) +
                              QLatin1Char('\n') + InfKeeper.KeepBeforeSave(path),
                          'E');
        return 0;
    case hal::SettingsLoad::CannotOpen:
        why = hal::SharedTextOf(hal::SharedText::SettingsCannotOpen).arg(QString::fromStdString(fault));
        break;
    case hal::SettingsLoad::Foreign:
        why = hal::SharedTextOf(hal::SharedText::SettingsForeign);
        break;
    case hal::SettingsLoad::Invalid:
        // A value the instrument or the spectrum files cannot take: the message says which field
        // of which file was refused.
        why = QString::fromStdString(fault);
        break;
    }
    // The defaults stay. The file may still hold the user's settings (the address, the comment,
    // the ROIs): it goes aside before the save at exit writes the defaults under its name.
    const QString detail = InfKeeper.SetAside(path, why);
    NotifyMessage(QStringLiteral("Open Inf. File load"), error + QStringLiteral("\n\n") + detail, 'E');
    return 0;
}

// Returns -2 after a message when the keeper refuses the save or the write fails, and 0 when the
// whole encoded record was written in one replacing save.
int TComData::SaveInf(const QString &stem, int number)
{
    const QString path = InfFilePath(stem, number);
    const QString error = hal::SharedTextOf(hal::SharedText::ErrorOccurred);
    if (const QString refused = InfKeeper.BeforeSave(path); !refused.isEmpty()) {
        NotifyMessage(QStringLiteral("Open Inf. File write"), error + QStringLiteral("\n\n") + refused, 'E');
        return -2;
    }
    const auto header = hal::EncodeHeader(McaSetup);
    const QByteArray bytes(reinterpret_cast<const char *>(header.data()), qsizetype(header.size()));
    QString why;
    if (!hal::SaveFileReplacing(path, bytes, &why)) {
        NotifyMessage(QStringLiteral("Open Inf. File write"),
                      error + QStringLiteral("\n\n") + hal::SettingsWriteFailureText(path, why), 'E');
        return -2;
    }
    return 0;
}

// ---- instrument control ----------------------------------------------------------------------

void TComData::ErrBeep()
{
    // Beeps only when ErrorBeep is exactly 1 and a beep seam is installed.
    if (ErrorBeep == 1 && Seams.Beep)
        Seams.Beep(0);
}

// Without a sleep seam every pause, including the discriminator pauses of a start, takes no time.
void TComData::Pause(int ms)
{
    if (Seams.Sleep)
        Seams.Sleep(ms);
}

bool TComData::ReadsMustWait()
{
    // A read that finds a command holding the link sleeps 128 ms and reports true, so its caller
    // holds off instead of sending between the command's steps.
    if (LinkBusy != 1)
        return false;
    Pause(BusyPause);
    return true;
}

int TComData::LiveChannels() const
{
    // In PHA mode (Mode 1) the count is 4096 when ZeroGainMode is 1, else the preset channels
    // capped at MaxChannels. Any other mode uses the MCS channels, also capped.
    const hal::SlotSettings &s = Slots[1];
    if (s.Mode == 1)
        return ZeroGainMode == 1 ? 4096 : std::min<int>(s.PhaChannels, hal::MaxChannels);
    return std::min<int>(s.McsChannels, hal::MaxChannels);
}

void TComData::SendAdcSetting(int which)
{
    // which picks LLD (1), ULD (2), ZERO (3) or THRESH (4); any other value sends nothing. Slots
    // 1, 8 and 9 are zeroed after a send and also when not connected. A model without
    // discriminators, or a call that throws, returns first and leaves them as they are.
    std::lock_guard<std::recursive_mutex> lock(LinkMutex);
    if (Connected) {
        const hal::SlotSettings &s = Slots[1];
        if (!hal::SendsDiscriminators(s.McaModel))
            return;
        try {
            int32_t r = 0;
            switch (which) {
            case 1: r = Kivo_Set_LLD(int16_t(McaNo), s.Lld); break;
            case 2: r = Kivo_Set_ULD(int16_t(McaNo), s.Uld); break;
            case 3: r = Kivo_Set_ZERO(int16_t(McaNo), s.Zero); break;
            case 4: r = Kivo_Set_THRESH(int16_t(McaNo), s.Thresh); break;
            default: break;
            }
            if (r < 0)
                ErrBeep();
        } catch (...) {
            return;
        }
    }
    for (int k : {1, 8, 9})
        Spectra[k].fill(0);
}

TCommandResult TComData::TransactClearMode(int type)
{
    TCommandResult r;
    std::lock_guard<std::recursive_mutex> lock(LinkMutex);
    if (!Connected)
        return r;
    const hal::ClearModePair modes = hal::ClearModes(type);
    try {
        // Each negative reply counts one refusal, which ApplyCommand turns into one beep. A throw
        // keeps the refusals counted so far.
        if (Kivo_Mem_Clr_Mode(int16_t(McaNo), modes.Memory) < 0)
            ++r.Refusals;
        Pause(AdcPause);
        if (Kivo_RtLt_Clr_Mode(int16_t(McaNo), modes.Times) < 0)
            ++r.Refusals;
        if (type != 1)
            Pause(AdcPause);
    } catch (...) {
    }
    return r;
}

void TComData::SetClearMode(int type) { ApplyCommand(TransactClearMode(type)); }

void TComData::ApplyCommand(const TCommandResult &r)
{
    for (int i = 0; i < r.Refusals; ++i)
        ErrBeep();
}

// Copies the live slot's settings and the preset into a plan, so that TransactStart works from a
// snapshot taken before it locks the link.
TStartPlan TComData::StartPlan(int32_t preset) const
{
    TStartPlan p;
    p.McaNo = int16_t(McaNo);
    p.Preset = preset;
    p.Live = Slots[1];
    p.SweepFactor = McaSetup.SweepFactor;
    p.ZeroGain = ZeroGainMode;
    return p;
}

TCommandResult TComData::TransactStart(const TStartPlan &p)
{
    TCommandResult r;
    std::lock_guard<std::recursive_mutex> lock(LinkMutex);
    if (!Connected)
        return r;
    // LinkBusy is lowered after the try, so a throw cannot leave it set. Result becomes 0 only
    // when the last command replied with a non-negative value.
    LinkBusy = 1;
    r.Result = CommandNoReply;
    const int16_t no = p.McaNo;
    auto note = [&r](int32_t result) {
        if (result < 0)
            ++r.Refusals;
        return result;
    };
    try {
        const hal::SlotSettings &s = p.Live;
        int16_t last = 0;
        if (s.Mode == 1) {
            const bool discriminators = hal::SendsDiscriminators(s.McaModel);
            r.Emptied = discriminators;
            // All four steps pause 16 ms even when the model takes no discriminators, so a PHA
            // start spends 80 ms in pauses, counting the one after the preset. Only a model that
            // takes discriminators has its memory counted as emptied.
            for (int which = 1; which <= 4; ++which) {
                if (discriminators) {
                    switch (which) {
                    case 1: note(Kivo_Set_LLD(no, s.Lld)); break;
                    case 2: note(Kivo_Set_ULD(no, s.Uld)); break;
                    case 3: note(Kivo_Set_ZERO(no, s.Zero)); break;
                    default: note(Kivo_Set_THRESH(no, s.Thresh)); break;
                    }
                }
                Pause(AdcPause);
            }
            note(Kivo_Pha_Pset(no, s.PhaChannels, p.Preset, hal::UnitFactor(s.PhaTimeUnit), s.StopMode, p.ZeroGain));
            Pause(AdcPause);
            last = int16_t(note(Kivo_Pha_Start(no)));
        } else {
            // The stop is retried up to RetryCount times, and only its final reply counts as a
            // refusal. For an MCS kind other than 0 or 1 no preset or start is sent, so Result
            // reflects the stop alone.
            for (int i = 0; i < RetryCount; ++i)
                if ((last = Kivo_Pha_Stop(no)) >= 0)
                    break;
            note(last);
            if (s.McsKind == 0 || s.McsKind == 1) {
                // The dwell unit is sent one higher than it is stored, so a stored 0 goes out as
                // 1.
                note(Kivo_Mcs_Pset(no, s.McsChannels, p.SweepFactor, p.Preset, hal::UsableDwellDigit(s.McsDwell),
                                   s.McsDwellUnit + 1, s.McsKind, p.ZeroGain));
                Pause(AdcPause);
                last = int16_t(note(Kivo_Pha_Start(no)));
            }
        }
        if (last >= 0) {
            // The reads take up the new acquisition from its first block; reads made before it
            // are not applied.
            BlockIndex = 1;
            ++ReadGeneration;
            r.Result = 0;
        }
    } catch (...) {
    }
    LinkBusy = 0;
    return r;
}

// Beeps once per refusal and zeroes slots 1, 8 and 9 when the start emptied them. Only a
// successful start while still connected marks the slot and setup as running, stamps slot 1's
// start time and resets the sampling values.
int TComData::ApplyStart(const TCommandResult &r)
{
    ApplyCommand(r);
    if (r.Emptied)
        for (int k : {1, 8, 9})
            Spectra[std::size_t(k)].fill(0);
    if (r.Result == 0 && Connected) {
        NoPassWanted();
        StampStartTime(1);
        Slots[1].Running = 1;
        McaSetup.Running = 1;
        SampleDue = 100.0f;
        SampleLive = 0;
        DeadTime = 0;
    }
    return r.Result;
}

// Plan, then the transaction under the link lock, then the effects on the data: the lock is held
// only while the instrument is spoken to.
int TComData::StartMeas(int32_t preset) { return ApplyStart(TransactStart(StartPlan(preset))); }

TCommandResult TComData::TransactStop()
{
    TCommandResult r;
    std::lock_guard<std::recursive_mutex> lock(LinkMutex);
    // When not connected the default result comes back and ReadGeneration does not move.
    if (!Connected)
        return r;
    LinkBusy = 1;
    r.Result = CommandNoReply;
    try {
        // Each failed try counts a refusal, so a stop that succeeds on its third try still beeps
        // twice.
        for (int i = 0; i < RetryCount; ++i) {
            if (Kivo_Pha_Stop(int16_t(McaNo)) >= 0) {
                r.Result = 0;
                break;
            }
            ++r.Refusals;
        }
        BlockIndex = 1;
    } catch (...) {
    }
    // The reads take up the stopped memory from its first block; one made before the stop is
    // not applied after it.
    r.Generation = ++ReadGeneration;
    LinkBusy = 0;
    return r;
}

int TComData::StopMeas()
{
    // StopAsked runs before the command; StopDone runs after it and receives the result, including
    // the new read generation.
    StopAsked();
    const TCommandResult r = TransactStop();
    ApplyCommand(r);
    StopDone(r);
    return r.Result;
}

TCommandResult TComData::TransactClear()
{
    TCommandResult r;
    std::lock_guard<std::recursive_mutex> lock(LinkMutex);
    if (!Connected)
        return r;
    LinkBusy = 1;
    // The generation moves before the command is sent, so a read already under way is not applied
    // over the cleared memory.
    ++ReadGeneration;
    r.Emptied = true;
    r.Result = CommandNoReply;
    try {
        for (int i = 0; i < RetryCount; ++i) {
            if (Kivo_Mem_Clr(int16_t(McaNo)) >= 0) {
                r.Result = 0;
                break;
            }
            ++r.Refusals;
        }
    } catch (...) {
        // A throw is recorded so that ApplyClear leaves the display untouched; BlockIndex and
        // LinkBusy are still reset below.
        r.Thrown = true;
    }
    BlockIndex = 1;
    LinkBusy = 0;
    return r;
}

int TComData::ApplyClear(const TCommandResult &r)
{
    ApplyCommand(r);
    // A clear the link failed in leaves the display as it was.
    if (r.Thrown)
        return CommandNoReply;
    if (r.Emptied)
        ClearRequest = 1;
    // Only the live memory's channel count is zeroed, not the whole slot, together with the block
    // buffer and both times.
    std::fill_n(Spectra[1].begin(), hal::MemoryChannels(Slots[1]), 0);
    BlockBuffer.fill(0);
    Slots[1].LiveTime = 0;
    Slots[1].RealTime = 0;
    return r.Result;
}

int TComData::ClearMeas(int slot)
{
    // An out-of-range slot does nothing and returns 0. Only slot 1 goes to the instrument; any
    // other slot is zeroed locally in full.
    if (slot < 0 || slot >= SlotCount)
        return 0;
    if (slot == 1)
        return ApplyClear(TransactClear());
    Spectra[std::size_t(slot)].fill(0);
    BlockBuffer.fill(0);
    return 0;
}

void TComData::LinkInit()
{
    // Any exception here is swallowed, so the caller learns nothing of a failed start-up or
    // shutdown.
    try {
        WinSock_Init();
    } catch (...) {
    }
}

void TComData::LinkEnd()
{
    try {
        WinSock_End();
    } catch (...) {
    }
}

void TComData::SetLinkWait()
{
    // The wait is made usable on the calling side, and the call itself is handed to RunOnLink,
    // which holds LinkBusy while the library applies it.
    const int32_t wait = hal::UsableLinkWait(McaSetup.LinkWait);
    RunOnLink([wait] {
        LinkBusy = 1;
        try {
            DllWait(wait);
        } catch (...) {
        }
        LinkBusy = 0;
    });
}

void TComData::SetMeasMode()
{
    std::lock_guard<std::recursive_mutex> lock(LinkMutex);
    // Tests LinkOpen rather than Connected. PHA mode (Mode 1) sends 2; any other mode sends 1.
    if (LinkOpen == 1)
        Kivo_Meas_Mode(int16_t(McaNo), McaSetup.Mode == 1 ? 2 : 1);
}

void TComData::ZeroGainAndTimes()
{
    // Only in PHA mode. The library fills the live spectrum, and its first two channels are then
    // overwritten with the live and real times.
    if (Slots[1].Mode != 1)
        return;
    Kivo_Zero_Gain(int16_t(McaNo), Spectra[1].data());
    Spectra[1][0] = Slots[1].LiveTime;
    Spectra[1][1] = Slots[1].RealTime;
}

// ---- services ----------------------------------------------------------------------------

double TComData::TickCount() const
{
    // Returns the counter in units of 0.1 ms. With a 10 MHz counter one unit is 1000 counts, so a
    // reading of 5,000,000 gives 5000, which is half a second. Returns -1 when the counter reports
    // no frequency.
    const int64_t freq = win::PerformanceFrequency();
    if (freq <= 0)
        return -1.0;
    return double(win::PerformanceCounter()) / (double(freq) * 0.0001);
}

void TComData::WaitTicks(float duration) const
{
    const int64_t freq = win::PerformanceFrequency();
    if (freq <= 0)
        return;
    // duration is in the same 0.1 ms units, and a negative one returns at once. With a 10 MHz
    // counter, 20 units is 20,000 counts, so the deadline sits 20,001 counts after the start.
    const double perUnit = double(freq) * 0.0001;
    const int64_t start = win::PerformanceCounter();
    if (duration < 0)
        return;
    // Sleep to just past the deadline instead of spinning, then confirm on the counter.
    const int64_t deadline = start + int64_t(std::ceil(double(duration) * perUnit)) + 1;
    for (;;) {
        const int64_t now = win::PerformanceCounter();
        // The wait ends only once the elapsed units strictly exceed duration. A sleep that wakes
        // early goes round again, and its target is always at least one count ahead of now.
        if (double(duration) < double(now - start) / perUnit)
            return;
        win::SleepUntil(std::max(deadline, now + 1));
    }
}

void TComData::StampStartTime(int16_t slot)
{
    hal::DateTimeParts p;
    hal::NowText(&p);
    // An out-of-range slot still stamps the shared setup record.
    if (slot >= 0 && slot < SlotCount)
        hal::SetStartDate(Slots[slot], p);
    hal::SetStartDate(McaSetup, p);
}

int TComData::OpenDocument(const QString &dir, const QString &file, const QString &param, const QString &failText)
{
    // A parameter text of exactly "0" means no parameters; any other text is split into a list.
    return OpenDocument(dir, file, param == QStringLiteral("0") ? QStringList{} : win::SplitParameters(param),
                        failText);
}

int TComData::RunProgram(const QString &text, int16_t wait, int16_t launch)
{
    // Returns 1 without running anything unless launch is 1. A wait of 1 makes the shell call wait
    // for the program. A failed start shows a message and returns 0.
    if (launch != 1)
        return 1;
    if (!win::ShellExecute(text, {}, QString(), wait == 1)) {
        win::CurrentPrompter().MessageBox(win::MsgIcon::None, QString(), QStringLiteral("Can't make process!"),
                                          win::BtnOk);
        return 0;
    }
    return 1;
}

namespace {

// The order matters: Error through Confirmation index the icon and title tables in ShowBox, and
// Unknown is refused before any lookup.
enum class Kind { Error, Information, Warning, Confirmation, Unknown };

Kind KindOf(char k)
{
    switch (k) {
    // 'S' and 's' are shown as errors too.
    case 'E': case 'e': case 'S': case 's': return Kind::Error;
    case 'I': case 'i': return Kind::Information;
    case 'W': case 'w': return Kind::Warning;
    case 'X': case 'x': return Kind::Confirmation;
    default: return Kind::Unknown;
    }
}

// Shows the box of the chosen style; nothing when the style or kind is unknown (returns false).
bool ShowBox(int style, char kind, const QString &caption, const QString &text, unsigned dialogButtons,
             unsigned boxButtons, win::MsgButton &answer)
{
    const Kind k = KindOf(kind);
    if ((style != 0 && style != 1) || k == Kind::Unknown)
        return false;
    win::Prompter &p = win::CurrentPrompter();
    // Style 1 puts the kind's title on the box and the caption above the text, with the dialog
    // buttons. Style 0 uses the caption as the title, with the box buttons, and shows a
    // confirmation with the warning icon.
    if (style == 1) {
        static const win::MsgIcon icons[] = {win::MsgIcon::Critical, win::MsgIcon::Information, win::MsgIcon::Warning,
                                             win::MsgIcon::Question};
        static const char *titles[] = {"Error", "Information", "Warning", "Confirm"};
        answer = p.MessageBox(icons[int(k)], QString::fromLatin1(titles[int(k)]), caption + QStringLiteral("\n\n") + text,
                              dialogButtons);
    } else {
        static const win::MsgIcon icons[] = {win::MsgIcon::Critical, win::MsgIcon::Information, win::MsgIcon::Warning,
                                             win::MsgIcon::Warning};
        answer = p.MessageBox(icons[int(k)], caption, text, boxButtons);
    }
    return true;
}

} // namespace

int TComData::AskMessage(const QString &caption, const QString &text, char kind)
{
    // Returns 1 for Yes, 0 for No or an unknown kind, and -1 for Cancel or when DetectOs left an
    // unusable style.
    if (MessageStyle != 0 && MessageStyle != 1)
        return -1;
    const unsigned buttons = win::BtnYes | win::BtnNo | win::BtnCancel;
    win::MsgButton answer = win::BtnCancel;
    if (!ShowBox(MessageStyle, kind, caption, text, buttons, buttons, answer))
        return 0;
    return answer == win::BtnYes ? 1 : answer == win::BtnCancel ? -1 : 0;
}

bool TComData::ConfirmMessage(const QString &caption, const QString &text, char kind)
{
    win::MsgButton answer = win::BtnCancel;
    if (!ShowBox(MessageStyle, kind, caption, text, win::BtnYes | win::BtnNo, win::BtnOk | win::BtnCancel, answer))
        return false;
    // Style 1 asks Yes/No and style 0 asks OK/Cancel, so the accepting button differs between
    // them. An unknown style or kind counts as a refusal.
    return MessageStyle == 1 ? answer == win::BtnYes : answer == win::BtnOk;
}

void TComData::NotifyMessage(const QString &caption, const QString &text, char kind)
{
    win::MsgButton answer = win::BtnOk;
    // The answer is not read; with an unknown style or kind nothing is shown.
    ShowBox(MessageStyle, kind, caption, text, win::BtnYes, win::BtnOk, answer);
}

bool TComData::ToggleQuickClear(char flag)
{
    // Any flag but '0' selects a quick clear, which turns the confirmation off ('0'); a flag of
    // '0' turns it on. Both the live slot and the setup record change.
    const bool quick = flag != '0';
    Slots[1].ClearConfirm = quick ? '0' : '1';
    McaSetup.ClearConfirm = Slots[1].ClearConfirm;
    return quick;
}

int TComData::DetectCpu(std::string &vendor, int &mhz, int &pause) const
{
    return DetectCpu(win::CpuInfoReader::FromSystem(), vendor, mhz, pause);
}

int TComData::DetectCpu(const win::CpuInfoReader &reader, std::string &vendor, int &mhz, int &pause)
{
    // Three passes, each returning on a match: vendor with clock, then vendor with processor name,
    // then a fallback of class 50. A TMx86 clock is scaled by 5/6 before classing, so 600 MHz
    // counts as 500.
    auto has = [](const std::string &s, const char *what) { return s.find(what) != std::string::npos; };
    int cpuClass = 1400;
    std::string last;
    // Pass 0: vendor and clock.
    if (auto v = reader.Text("VendorIdentifier")) {
        last = *v;
        if (auto m = reader.Integer("~MHz")) {
            mhz = *m;
            bool match = false;
            if (has(*v, "Intel") || has(*v, "AMD")) {
                cpuClass = hal::CpuClass(*m);
                match = true;
            } else if (has(*v, "TMx86")) {
                cpuClass = hal::CpuClass(int(std::trunc(double(*m) * 5.0 / 6.0)));
                match = true;
            }
            pause = hal::PauseForClass(cpuClass);
            // A clock from any other vendor sets the pause for class 1400 but carries on to the
            // later passes.
            if (match) {
                vendor = last;
                return cpuClass;
            }
        }
    }
    // Pass 1: vendor and processor name of old processors without a clock value.
    if (auto v = reader.Text("VendorIdentifier")) {
        last = *v;
        if (auto id = reader.Text("Identifier")) {
            // last takes the processor name, so a match here puts that name, not the vendor, into
            // vendor. The fallback reports whichever text was read last, or an empty text.
            last = *id;
            mhz = 0;
            const bool match = (has(*v, "Intel") && has(*id, "Pentium(r) Processor")) ||
                               (has(*v, "AMD") && has(*id, "AMC Athlon(tm)")) || has(*v, "TMx86");
            if (match)
                cpuClass = 50;
            pause = hal::PauseForClass(cpuClass);
            if (match) {
                vendor = last;
                return cpuClass;
            }
        }
    }
    // Pass 2: nothing recognised.
    mhz = 0;
    cpuClass = 50;
    pause = hal::PauseForClass(cpuClass);
    vendor = last;
    return cpuClass;
}

int TComData::DetectOs()
{
    // Platform ids 0 and 1 choose style 1, and id 2 chooses style 0. Any other id gives 255, with
    // which the message functions show nothing.
    switch (win::VersionPlatformId()) {
    case 0: case 1: MessageStyle = 1; break;
    case 2: MessageStyle = 0; break;
    default: MessageStyle = 255; break;
    }
    return MessageStyle;
}


// ---- text spectrum file ------------------------------------------------------------------------

int TComData::WriteTextFile(const QString &path, int slot, int header, int oneColumn, int channelNumbers, int first,
                            int end)
{
    // Returns 0 when the file was built and written, and -1 for a bad slot or a failed write.
    const auto file = TextFileWrite(path, slot, header, oneColumn, channelNumbers, first, end);
    return file && hal::WriteFileNow(*file).Written ? 0 : -1;
}

std::optional<hal::FileWrite> TComData::TextFileWrite(const QString &path, int slot, int header, int oneColumn,
                                                      int channelNumbers, int first, int end) const
{
    if (slot < 0 || slot >= SlotCount)
        return std::nullopt;
    hal::TextFileOptions o;
    o.Header = header == 1;
    o.OneColumn = oneColumn == 1;
    o.ChannelNumbers = channelNumbers == 1;
    o.First = first;
    o.End = end;
    hal::DateTimeParts now;
    NowText(&now);
    // The live slot's dead time is the one the status reads keep; other slots derive it.
    const int dead = slot == 1 ? std::clamp(DeadTime, 0, 100) : hal::TextDeadTime(Slots[slot]);
    return hal::TextSpectrumWrite(path, Slots[slot], Spectra[slot].data(), o, now, dead);
}

int TComData::ReadTextFile(const QString &path, int slot)
{
    if (slot < 0 || slot >= SlotCount)
        return -1;
    // An open failure returns -1 without a message; any other failed read shows a format message
    // first.
    hal::TextReadResult r = hal::ReadTextSpectrum(path, McaSetup);
    if (r.Status == hal::TextReadStatus::OpenFailed)
        return -1;
    if (r.Status != hal::TextReadStatus::Ok) {
        win::CurrentPrompter().MessageBox(win::MsgIcon::None, QString(),
                                          QStringLiteral("The format of data is different !"), win::BtnOk);
        return -1;
    }
    // On success the slot's settings are replaced and the counts are copied from channel 0.
    // Channels past the file's counts keep their old values.
    Slots[slot] = r.Settings;
    std::copy(r.Counts.begin(), r.Counts.end(), Spectra[slot].begin());
    return 0;
}

} // namespace halmon
