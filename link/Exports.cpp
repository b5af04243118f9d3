// Exports.cpp - the export table of libhalnet.so: flat C functions that forward to the data
// module UDPModule.
//
// Before WinSock_Init and after WinSock_End there is no data module: the instrument calls then
// return -3 (no reply) and touch nothing, the set-up calls do nothing.
#include "UDPUnit.h"

#include <algorithm>
#include <cstring>

// The one data module of the process: WinSock_Init creates it and WinSock_End deletes it. Every
// export checks it for null before use.
TUDPModule *UDPModule = nullptr;

namespace {

// An instrument call made while there is no data module gives the same value as a transaction that
// got no reply, so callers need no separate case.
constexpr int32_t NoModule = TUDPModule::NoReply;

// Runs call on the data module, or gives NoModule when there is none. What the zero/gain
// correction reads is then published for it.
template <typename Call>
int32_t Forward(Call call)
{
    if (!UDPModule)
        return NoModule;
    // The guard's destructor publishes the corrections after the call returns, or as an exception
    // leaves it. Kivo_Zero_Gain then sees the records as the last forwarded call left them.
    struct Publish {
        TUDPModule &M;
        ~Publish() { M.PublishCorrections(); }
    } publish{*UDPModule};
    return call(*UDPModule);
}

} // namespace

extern "C" {

int32_t WinSock_Init(void)
{
    // Each init clears an earlier give-up and resets chains to one attempt. A module that already
    // exists is kept, so a second init leaves its records and open devices as they are.
    LinkGivenUp = 0;
    ChainAttempts = 1;
    if (!UDPModule)
        UDPModule = new TUDPModule;
    return 0;
}

int32_t WinSock_End(void)
{
    // Deleting null does nothing, so an end without an init, or a second end, only resets the
    // pointer.
    delete UDPModule;
    UDPModule = nullptr;
    return 0;
}

int32_t Kivonet_Open(uint16_t port, int32_t timeoutMs)
{
    // Without a module, 0 is returned and nothing is configured. With one, the port and time-out
    // take effect only while the net is marked closed.
    return UDPModule ? UDPModule->OpenNet(port, timeoutMs) : 0;
}

// Only marks the net closed, so that the next Kivonet_Open sets the port and time-out again; no
// device or socket is touched.
void Kivonet_Close(void) { NetClosed = 1; }

int32_t Kivonet_Give_Up(int32_t on)
{
    // Any non-zero value gives up: transactions then end at once without a reply and chains stop
    // retrying. A value of 0 lets them run again.
    LinkGivenUp = on != 0 ? 1 : 0;
    return 0;
}

int32_t Kivonet_Chain_Attempts(int32_t attempts)
{
    // Values below 1 are stored as 1, and the previous count is returned. For example, after an
    // init a call with 3 returns 1, and a later call with 0 stores 1 and returns 3.
    return ChainAttempts.exchange(std::max<int32_t>(attempts, 1));
}

int16_t Kivo_HALNETDEV_Open(int16_t module, const char *ip)
{
    // The open gives 1 or a negative error, narrowed here to int16_t.
    return static_cast<int16_t>(Forward([&](TUDPModule &m) { return m.OpenDevice(module, ip); }));
}

void Kivo_HALNETDEV_Close(int16_t module)
{
    // Clears only the module's open flag: no transaction runs and nothing is republished.
    if (UDPModule)
        UDPModule->CloseDevice(module);
}

int32_t DllWait(int32_t pauseMs)
{
    // Sets the milliseconds each transaction sleeps after sending and again after a reply; 0 or
    // less means no pause. It applies whether or not a module exists.
    LinkPause = pauseMs;
    return pauseMs;
}

int32_t Halnet_Dll_Ver(char *text)
{
    // Copies the version text with its NUL, so text must hold sizeof HALNET_VERSION_TEXT bytes. A
    // null pointer is skipped, and 0 is returned either way.
    if (text)
        std::memcpy(text, HALNET_VERSION_TEXT, sizeof HALNET_VERSION_TEXT);
    return 0;
}

int32_t Kivo_Set_Repray(int16_t module, int32_t replyMode)
{
    return Forward([&](TUDPModule &m) { return m.SetRepray(module, replyMode); });
}

int32_t Kivo_Set_LLD(int16_t module, int32_t value)
{
    // LLD, ULD and THRESH share one setter, told apart by the command letter; each accepts
    // 0..4095.
    return Forward([&](TUDPModule &m) { return m.SetLevel(module, 'L', value); });
}

int32_t Kivo_Set_ULD(int16_t module, int32_t value)
{
    return Forward([&](TUDPModule &m) { return m.SetLevel(module, 'U', value); });
}

int32_t Kivo_Set_THRESH(int16_t module, int32_t value)
{
    return Forward([&](TUDPModule &m) { return m.SetLevel(module, 'T', value); });
}

// Sends nothing. It only sets the software zero shift, which reaches Kivo_Zero_Gain through the
// publish that Forward makes.
int32_t Kivo_Set_ZERO(int16_t module, int32_t value)
{
    return Forward([&](TUDPModule &m) { return m.SetZERO(module, value); });
}

int32_t Kivo_Meas_Mode(int16_t module, int32_t mode)
{
    return Forward([&](TUDPModule &m) { return m.MeasMode(module, mode); });
}

int32_t Kivo_Data_Block(int16_t module, int32_t blockSize)
{
    return Forward([&](TUDPModule &m) { return m.DataBlock(module, blockSize); });
}

int32_t Kivo_RAM_Block(int16_t module, int32_t ramBlock)
{
    return Forward([&](TUDPModule &m) { return m.RAMBlock(module, ramBlock); });
}

int16_t Kivo_Mem_Clr_Mode(int16_t module, int32_t keepMemory)
{
    return static_cast<int16_t>(Forward([&](TUDPModule &m) { return m.MemClrMode(module, keepMemory); }));
}

int16_t Kivo_RtLt_Clr_Mode(int16_t module, int32_t keepTimes)
{
    return static_cast<int16_t>(Forward([&](TUDPModule &m) { return m.RtLtClrMode(module, keepTimes); }));
}

int32_t Kivo_Pha_Pset(int16_t module, int32_t memorySize, int32_t preset, int32_t unitFactor, int32_t stopMode,
                      int16_t zeroGain)
{
    return Forward(
        [&](TUDPModule &m) { return m.PhaPset(module, memorySize, preset, unitFactor, stopMode, zeroGain); });
}

// The Sub presets only store the settings in the record and return 0; the instrument is not told.
int16_t Kivo_Pha_Pset_Sub(int16_t module, int32_t memorySize, int32_t preset, int32_t unitFactor, int32_t stopMode,
                          int16_t zeroGain)
{
    return static_cast<int16_t>(Forward(
        [&](TUDPModule &m) { return m.PhaPsetSub(module, memorySize, preset, unitFactor, stopMode, zeroGain); }));
}

int32_t Kivo_Mcs_Pset(int16_t module, int32_t memorySize, int32_t sweepFactor, int32_t presetSweeps,
                      int32_t dwellDigit, int32_t dwellUnit, int32_t mcsKind, int16_t zeroGain)
{
    return Forward([&](TUDPModule &m) {
        return m.McsPset(module, memorySize, sweepFactor, presetSweeps, dwellDigit, dwellUnit, mcsKind, zeroGain);
    });
}

int16_t Kivo_Mcs_Pset_Sub(int16_t module, int32_t memorySize, int32_t sweepFactor, int32_t presetSweeps,
                          int32_t dwellDigit, int32_t dwellUnit, int32_t mcsKind, int16_t zeroGain)
{
    return static_cast<int16_t>(Forward([&](TUDPModule &m) {
        return m.McsPsetSub(module, memorySize, sweepFactor, presetSweeps, dwellDigit, dwellUnit, mcsKind, zeroGain);
    }));
}

int16_t Kivo_Pha_Start(int16_t module)
{
    return static_cast<int16_t>(Forward([&](TUDPModule &m) { return m.PhaStart(module); }));
}

int16_t Kivo_Pha_Stop(int16_t module)
{
    return static_cast<int16_t>(Forward([&](TUDPModule &m) { return m.PhaStop(module); }));
}

int16_t Kivo_Mem_Clr(int16_t module)
{
    return static_cast<int16_t>(Forward([&](TUDPModule &m) { return m.MemClr(module); }));
}

int16_t Kivo_Cmnd_IO(int16_t module, char letter, char *text, int32_t capacity)
{
    return static_cast<int16_t>(Forward([&](TUDPModule &m) { return m.CmndIO(module, letter, text, capacity); }));
}

int16_t Kivo_Mca_Status(int16_t module, int32_t *live, int32_t *real, int16_t *deadPercent)
{
    return static_cast<int16_t>(Forward([&](TUDPModule &m) { return m.McaStatus(module, live, real, deadPercent); }));
}

int16_t Kivo_Mcs_Status(int16_t module, int32_t *progress)
{
    return static_cast<int16_t>(Forward([&](TUDPModule &m) { return m.McsStatus(module, progress); }));
}

int16_t Kivo_R_L_time(int16_t module, int32_t *live, int32_t *real)
{
    return static_cast<int16_t>(Forward([&](TUDPModule &m) { return m.RLTime(module, live, real); }));
}

// Only checks the module number; no command is sent, and 0 means the number is valid.
int16_t Kivo_Dtime(int16_t module)
{
    return TUDPModule::ValidModule(module) ? 0 : static_cast<int16_t>(TUDPModule::BadModule);
}

int32_t Kivo_PHA_Read(int16_t module, int32_t block, int32_t *destination)
{
    return Forward([&](TUDPModule &m) { return m.PHARead(module, block, destination); });
}

int32_t Kivo_PHA_AllRead(int16_t module, int32_t *destination)
{
    return Forward([&](TUDPModule &m) { return m.PHAAllRead(module, destination); });
}

// Bypasses Forward: it runs no transaction and publishes nothing. It applies whatever correction
// was published last for the module.
int32_t Kivo_Zero_Gain(int16_t module, int32_t *spectrum)
{
    // Reads only what the other calls published: safe beside a call running on another thread.
    return UDPModule ? UDPModule->ZeroGainCorrection(module, spectrum) : NoModule;
}

int32_t Kivo_Biend_t(void)
{
    // Sets the swap flag from the host's byte order, which Kivonet_Open's configuration also does.
    // Without a module nothing happens and 0 is returned.
    if (UDPModule)
        UDPModule->BiendT();
    return 0;
}

int32_t Kivo_Biend_l(int32_t value)
{
    // The value is reversed only when a module exists and found that the host stores the most
    // significant byte first; otherwise it comes back unchanged.
    return UDPModule && UDPModule->SwapBytes ? halnet::ReverseBytes(value) : value;
}

int16_t Kivo_Biend_s(int16_t value)
{
    return UDPModule && UDPModule->SwapBytes ? halnet::ReverseBytes(value) : value;
}

int32_t Kivo_Biend_l_a(int32_t count, int32_t *array)
{
    // The array versions return how many values were reversed, and 0 when no swap is needed or
    // there is no module.
    return UDPModule ? UDPModule->BiendLArray(count, array) : 0;
}

int32_t Kivo_Biend_s_a(int32_t count, int16_t *array)
{
    return UDPModule ? UDPModule->BiendSArray(count, array) : 0;
}

} // extern "C"
