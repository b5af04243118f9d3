// ComUnitConnect.cpp - TComData: the connect sequence, the disconnect, the whole-memory read and
// the command thread they run on. The connect pauses for seconds (ping, open, discriminators,
// presets, the first read of the memory); its link calls run on the command thread from a copy of
// the settings, and its effect on the flags, the spectra and the times is applied on the GUI
// thread afterwards, so the windows keep painting meanwhile. The traffic on the wire is the same
// as when the whole sequence ran in one call.
#include "ComUnit.h"

#include "halnet.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace halmon {

namespace {

constexpr int ConnectPause = 64;   // ms between the steps of a connect
constexpr int BlockPause = 32;     // ms after each block of a whole-memory read
constexpr int StatusPause = 64;    // ms before and after its status read
constexpr int BlockBytes = BlockWords * 4;
// The first command of a connect is tried again while it goes unanswered (a lost reply costs a
// try, not the connect), but no try begins this long after the connect began: an address where
// no instrument answers ends the connect within seconds, whatever the reply time-out.
constexpr auto FirstCommandWindow = std::chrono::milliseconds(5000);

} // namespace

// ---- the command thread ------------------------------------------------------------------------

hal::TLinkWorker &TComData::CommandThread()
{
    if (!Commands)
        Commands = std::make_unique<hal::TLinkWorker>();
    return *Commands;
}

void TComData::RunOnLink(std::function<void()> task)
{
    auto locked = [this, task = std::move(task)] {
        std::lock_guard<std::recursive_mutex> lock(LinkMutex);
        task();
    };
    if (Commands && Commands->Running())
        Commands->Post(std::move(locked));
    else
        locked();
}

void TComData::FinishCommands()
{
    if (!Commands)
        return;
    CancelConnect = true;
    Commands->Finish();
    Commands.reset();
    CancelConnect = false;
}

// ---- connect -------------------------------------------------------------------------------------

TConnectPlan TComData::ConnectPlan() const
{
    TConnectPlan p;
    p.McaNo = int16_t(McaNo);
    // The field need not hold a NUL when a file filled all 16 bytes.
    p.Address = hal::GetText(McaSetup.IpAddress);
    p.Port = LinkPort;
    p.Setup = McaSetup;
    p.Live = Slots[1];
    p.ZeroGain = ZeroGainMode;
    p.Read = CurrentPlan();
    return p;
}

void TComData::CloseLink()
{
    try {
        Kivo_HALNETDEV_Close(int16_t(McaNo));
    } catch (...) {
    }
    try {
        Kivonet_Close();
    } catch (...) {
    }
}

TConnectResult TComData::TransactConnect(const TConnectPlan &p)
{
    TConnectResult r;
    const auto began = std::chrono::steady_clock::now();
    std::lock_guard<std::recursive_mutex> lock(LinkMutex);
    if (CancelConnect) {
        r.Result = ConnectAbandoned;
        return r;
    }
    LinkBusy = 1;
    const hal::SlotSettings &m = p.Setup;
    // An address that names no single instrument (0.0.0.0, the broadcast address, a multicast
    // group) is neither pinged nor opened: nothing is sent to it.
    const bool answered =
        hal::UsableAddress(p.Address) && hal::PingCheck(Seams, p.Address.c_str(), 1, 0, r.PingVersion);
    if (!answered) {
        r.Result = ConnectNoAnswer;
        LinkBusy = 0;
        return r;
    }
    const int16_t no = p.McaNo;
    auto refused = [&r](int32_t result) {
        if (result < 0)
            ++r.Refusals;
        return result < 0;
    };
    try {
        r.LinkTouched = true;
        if (CancelConnect)
            throw 0;
        Kivonet_Open(p.Port, hal::UsableLinkTimeout(m.LinkTimeout));
        const int16_t opened = Kivo_HALNETDEV_Open(no, p.Address.c_str());
        if (opened < 0) {
            r.Result = opened;
        } else {
            char version[128] = {};
            Halnet_Dll_Ver(version);
            // The open does not look at its replies: the block size is the first command whose
            // reply tells whether an instrument answers at that address.
            int32_t block = Kivo_Data_Block(no, 4);
            for (int t = 1; t < RetryCount && block == CommandNoReply && !CancelConnect &&
                            std::chrono::steady_clock::now() - began < FirstCommandWindow;
                 ++t)
                block = Kivo_Data_Block(no, 4);
            if (block == CommandNoReply || CancelConnect)
                throw block;
            Pause(ConnectPause);
            DllWait(hal::UsableLinkWait(m.LinkWait));
            Pause(ConnectPause);
            r.Opened = true;
            const hal::SlotSettings &s = p.Live;
            for (int which = 1; which <= 4; ++which) {
                if (CancelConnect)
                    throw 0;
                if (hal::SendsDiscriminators(s.McaModel)) {
                    switch (which) {
                    case 1: refused(Kivo_Set_LLD(no, s.Lld)); break;
                    case 2: refused(Kivo_Set_ULD(no, s.Uld)); break;
                    case 3: refused(Kivo_Set_ZERO(no, s.Zero)); break;
                    default: refused(Kivo_Set_THRESH(no, s.Thresh)); break;
                    }
                }
                Pause(ConnectPause);
            }
            version[sizeof version - 1] = 0;
            r.LinkVersion = QString::fromLatin1(version);
            int16_t stored = 0;
            if (m.Mode == 1)
                stored = Kivo_Pha_Pset_Sub(no, m.PhaChannels, m.PresetTime, hal::UnitFactor(m.PhaTimeUnit), m.StopMode,
                                           p.ZeroGain);
            else
                stored = Kivo_Mcs_Pset_Sub(no, m.McsChannels, m.SweepFactor, m.PresetSweeps,
                                           hal::UsableDwellDigit(m.McsDwell), m.McsDwellUnit + 1, m.McsKind, p.ZeroGain);
            if (refused(stored))
                r.Result = stored;
        }
    } catch (int32_t) {
        r.Result = CommandNoReply; // no instrument answers
    } catch (...) {
        r.Result = ConnectLinkFailure;
    }
    if (CancelConnect)
        r.Result = ConnectAbandoned;
    // A connect that did not succeed leaves nothing half open: the caller shows "unconnected".
    if (r.Result < 0)
        CloseLink();
    LinkBusy = 0;
    if (r.Result >= 0)
        r.Data = TransactReadAll(p.Read);
    return r;
}

void TComData::AbandonConnect()
{
    CancelConnect = true;
    // The link, too: the transactions after the one in progress fail at once.
    try {
        Kivonet_Give_Up(1);
    } catch (...) {
    }
}

void TComData::ClearLinkFlags()
{
    McaSetup.LinkFlags[1] = '0';
    McaSetup.LinkActive = '0';
    Slots[1].LinkActive = '0';
}

int TComData::ApplyConnect(const TConnectResult &r)
{
    NoPassWanted();
    if (CancelConnect.exchange(false)) {
        // Given up by the user, also when the transactions were through: nothing stays open.
        try {
            Kivonet_Give_Up(0);
        } catch (...) {
        }
        if (r.Result >= 0)
            RunOnLink([this] { CloseLink(); });
        Connected = 0;
        LinkOpen = 0;
        ClearLinkFlags();
        return ConnectAbandoned;
    }
    PingVersionText = QString::fromStdString(r.PingVersion);
    LinkVersionText = r.Opened ? r.LinkVersion : QStringLiteral("Halnex:");
    for (int i = 0; i < r.Refusals; ++i)
        ErrBeep();
    if (r.Result == ConnectNoAnswer)
        return r.Result;
    if (r.Result < 0) {
        Connected = 0;
        LinkOpen = 0;
        ClearLinkFlags();
        return r.Result;
    }
    Connected = 1;
    LinkOpen = 1;
    McaSetup.LinkFlags[1] = '1';
    McaSetup.LinkActive = '1';
    Slots[1].LinkActive = '1';
    std::memcpy(Slots[1].LinkFlags, McaSetup.LinkFlags, sizeof McaSetup.LinkFlags);
    // Sending the discriminators empties the live memory's display buffers.
    if (hal::SendsDiscriminators(Slots[1].McaModel))
        for (int k : {1, 8, 9})
            Spectra[std::size_t(k)].fill(0);
    BlockIndex = 1;
    ApplyReadAll(r.Data);
    return 0;
}

int TComData::ConnectMca()
{
    if (Seams.BusyCursor)
        Seams.BusyCursor(true);
    const int r = ApplyConnect(TransactConnect(ConnectPlan()));
    if (Seams.BusyCursor)
        Seams.BusyCursor(false);
    return r;
}

void TComData::ConnectOnLink(std::function<void(int)> done)
{
    CommandThread().Post<TConnectResult>([this, plan = ConnectPlan()] { return TransactConnect(plan); },
                                         [this, done = std::move(done)](const TConnectResult &r) {
                                             const int result = ApplyConnect(r);
                                             if (done)
                                                 done(result);
                                         });
}

// ---- disconnect ----------------------------------------------------------------------------------

int TComData::DisconnectMca()
{
    StopReader();
    ++ReadGeneration;
    NoPassWanted();
    LinkBusy = 0;
    if (LinkOpen == 1) {
        Connected = 0;
        LinkOpen = 0;
        McaSetup.LinkActive = '0';
        Slots[1].LinkActive = '0';
        RunOnLink([this] { CloseLink(); });
    }
    return 0;
}

// ---- the whole memory ----------------------------------------------------------------------------

TReadAllResult TComData::TransactReadAll(const TReadPlan &plan)
{
    TReadAllResult r;
    if (ReadsMustWait()) {
        r.Skipped = true;
        return r;
    }
    std::lock_guard<std::recursive_mutex> lock(LinkMutex);
    // A periodic read made before this one is older than what it reads: not applied after it.
    r.Generation = ++ReadGeneration;
    try {
        r.Blocks = std::clamp(plan.Channels, 0, hal::MaxChannels) / BlockWords;
        for (int k = 0; k < r.Blocks; ++k) {
            if (ReadsMustWait()) {
                r.Skipped = true;
                return r;
            }
            if (CancelConnect)
                return r; // the connect was given up, or the program ends
            // A reply lost on the way is asked for again, as stop and clear are; the block fails
            // only when none of its tries came whole. Replies carry no block number: a whole reply
            // that repeats the block before it word for word may be a copy of that block's reply
            // the network delivered late, so the block is asked once more and the new reply taken
            // (any copy still under way is then one of this block's own). Empty blocks, which
            // follow one another wherever nothing was counted, are taken as they come.
            int32_t *words = r.Words.data() + k * BlockWords;
            const int32_t *before = k > 0 ? words - BlockWords : nullptr;
            bool whole = false, askedAgain = false;
            for (int t = 0; t < RetryCount && !whole; ++t) {
                whole = Kivo_PHA_Read(plan.McaNo, k + 1, words) == BlockBytes;
                Pause(BlockPause);
                if (!whole) {
                    ++r.ShortReplies;
                } else if (before && !askedAgain && std::equal(words, words + BlockWords, before) &&
                           std::any_of(words, words + BlockWords, [](int32_t w) { return w != 0; })) {
                    askedAgain = true;
                    whole = false;
                }
            }
            if (!whole)
                ++r.FailedBlocks;
        }
        Pause(StatusPause);
        for (int t = 0; t < RetryCount; ++t) {
            r.Status = TransactStatus(plan.McaNo, plan.Pha);
            Pause(StatusPause);
            if (r.Status.State >= 0)
                break;
        }
        r.Read = true;
    } catch (...) {
        r.Read = false;
    }
    return r;
}

int TComData::ApplyReadAll(const TReadAllResult &r)
{
    if (r.Skipped)
        return 0;
    for (int k = 0; k < r.ShortReplies; ++k)
        if (Seams.Beep)
            Seams.Beep(0); // a short block always beeps
    // A read that did not come whole leaves the spectrum and the times as they were: a part of
    // the memory under the previous times is no measurement.
    if (!r.Read || r.FailedBlocks > 0)
        return -1;
    if (r.Status.State < 0) {
        ErrBeep();
        return -1;
    }
    // Into the periodic read's buffers too: its next turn shows the snapshot (8) and takes up
    // the raw read (9), which are now this read, and a clear asked before it was read is done.
    const int n = std::min(r.Blocks * BlockWords, hal::MaxChannels);
    for (int k : {9, 8, 1})
        std::copy_n(r.Words.begin(), n, Spectra[std::size_t(k)].begin());
    if (r.Generation == ReadGeneration)
        ClearRequest = 0;
    // A whole memory read after a stop is the pass the stop wants (not when its own status is
    // the first to find the acquisition ended: its blocks came before that status).
    const bool wanted = PassWanted;
    ApplyStatus(r.Status, Slots[1].Mode == 1, 1);
    if (wanted && PassWanted && r.Generation >= PassAfter)
        PassSettled();
    try {
        ZeroGainAndTimes();
    } catch (...) {
    }
    return 0;
}

int TComData::ReadAllData()
{
    if (!Connected)
        return 0;
    return ApplyReadAll(TransactReadAll(CurrentPlan()));
}

} // namespace halmon
