// ComUnitReader.cpp - the periodic block and status reads of TComData, and the link thread that
// runs them. A read has two halves: the transactions (TransactReadCycle), done on the link thread
// under LinkMutex so a user command falls between two reads, and their effect on the spectra and
// times (ApplyReadCycle), done on the GUI thread, which alone owns the spectra. The traffic on the
// wire is the same as when both halves ran in one call: one block read, and after the blocks the
// status reads at the same block numbers.
#include "ComUnit.h"

#include "halnet.h"

#include <algorithm>

namespace halmon {

namespace {

constexpr int BlockBytes = BlockWords * 4;

// Block numbers after which the periodic read also reads the status: 23, 31, ..., 175.
bool StatusBlock(int b) { return b >= 23 && b <= 175 && (b - 23) % 8 == 0; }

} // namespace

// Here beside the link thread: the threads end before the data they read into goes.
TComData::~TComData()
{
    StopReader();
    CancelConnect = true;
    Commands.reset();
}

void TComData::StartReader(std::function<void(const TReadCycle &)> deliver)
{
    StopReader();
    Deliver = std::move(deliver);
    Reader = std::make_unique<hal::TLinkWorker>();
}

bool TComData::RequestRead()
{
    if (!Reader || ReadInFlight)
        return false;
    ReadInFlight = true;
    // The transactions on the link thread; the finished read comes back to this thread through
    // the worker's own completion queue.
    Reader->Post<TReadCycle>([this, plan = CurrentPlan()] { return TransactReadCycle(plan); },
                             [this](const TReadCycle &cycle) {
                                 if (Deliver)
                                     Deliver(cycle);
                             });
    return true;
}

int TComData::ApplyDeliveredRead(const TReadCycle &cycle)
{
    ReadInFlight = false;
    return ApplyReadCycle(cycle);
}

void TComData::StopReader()
{
    Reader.reset();
    ReadInFlight = false;
}

bool TComData::ReaderRunning() const { return Reader != nullptr; }

TReadPlan TComData::CurrentPlan() const
{
    TReadPlan plan;
    plan.McaNo = int16_t(McaNo);
    plan.Channels = LiveChannels();
    plan.Pha = Slots[1].Mode == 1;
    return plan;
}

int TComData::ReadDataBlock()
{
    if (!Connected)
        return 0;
    return ApplyReadCycle(TransactReadCycle(CurrentPlan()));
}

TReadCycle TComData::TransactReadCycle(const TReadPlan &plan)
{
    TReadCycle c;
    // A command holding the link: this turn is skipped (the sleep is outside the lock).
    if (ReadsMustWait())
        return c;
    std::lock_guard<std::recursive_mutex> lock(LinkMutex);
    if (!Connected || LinkBusy == 1)
        return c;
    c.Generation = ReadGeneration;
    const int n = std::clamp(plan.Channels, 0, hal::MaxChannels);
    int b = BlockIndex;
    if (b < 0 || b * BlockWords >= n)
        b = 0;
    try {
        c.Block = b;
        c.Bytes = Kivo_PHA_Read(plan.McaNo, b + 1, c.Words.data());
        c.Read = true;
        if (c.Bytes != BlockBytes)
            return c;
        bool status = true;
        int next = 1;
        if (b != 0) {
            next = b + 1;
            if (next * BlockWords >= n)
                next = 0;
            status = next == 7 || StatusBlock(next);
        }
        c.Next = next;
        BlockIndex = next;
        if (status) {
            c.StatusRead = true;
            c.Status = TransactStatus(plan.McaNo, plan.Pha);
        }
    } catch (...) {
        c.Read = false;
    }
    return c;
}

int TComData::ApplyReadCycle(const TReadCycle &c)
{
    // Not read, or read before a clear, start or disconnect that came after it.
    if (!c.Read || c.Generation != ReadGeneration || !Connected)
        return 0;
    if (c.Bytes != BlockBytes) {
        ErrBeep();
        return -1;
    }
    const int n = LiveChannels();
    const bool pha = Slots[1].Mode == 1;
    const int b = std::clamp(c.Block, 0, hal::MaxChannels / BlockWords - 1);
    int result = c.Bytes;
    // A pass is blocks 1 .. N/256 - 1 and then 0 (a memory of one block: block 0 alone); it is
    // fresh when it began after the stop that wants one.
    if (b == (n > BlockWords ? 1 : 0))
        PassFresh = c.Generation >= PassAfter;
    const bool settles = PassWanted && b == 0 && PassFresh && c.Generation >= PassAfter;
    if (settles)
        PassSettled();
    // While a ROI-MCS run's spectrum is shown, the reads fill the buffers only.
    const bool show = !PassHeld;
    BlockBuffer = c.Words;
    const int s = (b == 0 && pha) ? 2 : 0;
    std::copy(BlockBuffer.begin() + s, BlockBuffer.end(), Spectra[9].begin() + b * BlockWords + s);
    auto clearIfRequested = [this] {
        if (ClearRequest == 1) {
            for (int k : {9, 1, 8})
                Spectra[k].fill(0);
            ClearRequest = 0;
        }
    };
    auto sampledCopy = [this, n] {
        int e = int(Random() % 32768) / 127;
        e = std::max(e, 2);
        for (int k = e; k < n; k += e)
            Spectra[8][k] = Spectra[9][k];
    };
    auto status = [&] { return c.StatusRead ? ApplyStatus(c.Status, pha, 1) : 0; };
    if (b == 0) {
        for (int k : {1, 8})
            if (k == 8 || show)
                std::copy(Spectra[9].begin() + s, Spectra[9].begin() + std::max(n, s), Spectra[k].begin() + s);
        clearIfRequested();
        result = status();
    } else {
        const int next = c.Next;
        if (next == 7) {
            clearIfRequested();
            result = status();
            sampledCopy();
        } else if (StatusBlock(next)) {
            result = status();
        } else if (next != 2 && next != 4 && next != 6 && next != 9 && next != 11 && next != 13) {
            sampledCopy();
        }
        if (show)
            std::copy(Spectra[8].begin(), Spectra[8].begin() + n, Spectra[1].begin());
    }
    if (show) {
        try {
            ZeroGainAndTimes();
        } catch (...) {
        }
    }
    return result;
}

void TComData::StopAsked()
{
    // Until the stop's transactions are known, no read counts toward the pass after it.
    PassWanted = true;
    PassFresh = false;
    PassAfter = UINT64_MAX;
}

void TComData::StopDone(const TCommandResult &r)
{
    if (!PassWanted || PassAfter != UINT64_MAX)
        return;
    if ((r.Result < 0 || !Connected) && !PassHeld) {
        // Not stopped: the counts go on changing, there is no final pass to wait for.
        NoPassWanted();
        return;
    }
    PassAfter = r.Generation;
}

void TComData::HoldLiveDisplay()
{
    PassWanted = true;
    PassHeld = true;
    PassFresh = false;
    // A read under way was made before the run: it is not applied.
    PassAfter = ++ReadGeneration;
}

void TComData::PassSettled()
{
    PassWanted = false;
    PassHeld = false;
}

void TComData::NoPassWanted()
{
    PassWanted = false;
    PassHeld = false;
    PassFresh = false;
    PassAfter = 0;
}

TStatusReading TComData::TransactStatus(int16_t no, bool pha)
{
    TStatusReading r;
    if (pha) {
        r.State = Kivo_Mca_Status(no, &r.Live, &r.Real, &r.Dead);
    } else {
        r.State = Kivo_Mcs_Status(no, &r.Live);
    }
    return r;
}

int TComData::ApplyStatus(const TStatusReading &r, bool pha, int flag)
{
    if (r.State < 0) {
        ErrBeep();
        return -2;
    }
    // The acquisition ended since the last reading (its preset reached, or stopped at the
    // instrument): the pass under way holds blocks read before the end.
    if (r.State == 0 && Slots[1].Running != 0 && Connected && !PassWanted) {
        PassWanted = true;
        PassAfter = ReadGeneration;
        PassFresh = false;
    }
    if (flag == 1)
        Slots[1].Running = r.State;
    McaSetup.Running = r.State;
    Slots[1].LiveTime = r.Live;
    McaSetup.LiveTime = r.Live;
    if (pha) {
        DeadTime = r.Dead;
        Slots[1].RealTime = r.Real;
        McaSetup.RealTime = r.Real;
    }
    return 0;
}

TStatusReading TComData::TransactStatusNow(const TReadPlan &plan)
{
    TStatusReading r;
    r.State = -1;
    std::lock_guard<std::recursive_mutex> lock(LinkMutex);
    if (!Connected)
        return r;
    try {
        r = TransactStatus(plan.McaNo, plan.Pha);
    } catch (...) {
        r.State = -1;
    }
    return r;
}

int TComData::ApplyStatusReading(const TStatusReading &reading)
{
    return ApplyStatus(reading, Slots[1].Mode == 1, 1);
}

int TComData::ReadStatus(int flag)
{
    if (ReadsMustWait())
        return 0;
    std::lock_guard<std::recursive_mutex> lock(LinkMutex);
    const bool pha = Slots[1].Mode == 1;
    TStatusReading r;
    try {
        r = TransactStatus(int16_t(McaNo), pha);
    } catch (...) {
        return 0;
    }
    return ApplyStatus(r, pha, flag);
}

} // namespace halmon
