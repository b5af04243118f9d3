// UDPUnit.h - TUDPModule, the link library's one data module: the UDP client, the state of the 32
// instruments (ModuleRecord), the command and reply buffers, and the transaction that is the only
// place talking to the socket. Every export of halnet.h forwards to the global UDPModule.
//
// Internal to the library; tests link the static form of the library to reach the records and to
// replace the client's transport (UDPClient.SetTransport) with a fault-injecting one.
#pragma once

#include "Protocol.h"
#include "halnet.h"
#include "udp/UdpClient.h"

#include <atomic>
#include <cstdint>
#include <string>

// Per-instrument state; all zero when the data module is created, except BlockSize.
struct ModuleRecord {
    int16_t Slot = 0;          // index of the record holding this module's state (0 until opened)
    int16_t Mode = 0;          // 1 MCS, 2 PHA
    uint8_t Open = 0;          // 1 between Kivo_HALNETDEV_Open and _Close; nothing consults it
    int32_t MemorySize = 0;    // channels as last requested
    int32_t PresetOrDwell = 0; // PHA preset value, or the MCS dwell code
    int32_t SweepFactor = 0;
    int32_t PresetUnit = 0;    // PHA preset unit factor
    int32_t StopOrKind = 0;    // PHA stop mode (0 real, 1 live) or MCS kind (0 MCSS, 1 MCSR)
    int32_t PresetSweeps = 0;
    int16_t State = 0;         // 1 acquiring, 0 stopped, as last reported by a status reply
    int16_t BlockStart = 0;    // first word of the block last requested (wraps at 16 bits)
    int32_t LiveTime = 0;      // s, from the last PHA status or block 1
    int32_t RealTime = 0;      // s
    int16_t DeadTime = 0;      // tenths of a percent; kept for the record layout, never written
    int32_t McsCount = 0;      // MCS progress count
    int32_t McsPosition = 0;   // position within the sweep; -1 = no sweep in progress
    int32_t BlockSize = 4;     // data block size in units of 64 words
    uint8_t ReplyMode = 0;     // 1 = the instrument answers every command
    int16_t LastResult = 0;    // length of the last accepted reply, or 1/0 (reply mode)
    int16_t ZeroGain = 0;      // 1 = apply the software zero shift and compression
    int16_t ZeroShift = 0;     // channels: ZERO setting - 255
};

// Library-wide values that outlive the data module.
extern int32_t LinkPause; // ms slept after each send and after each accepted reply; initially 16
extern uint8_t NetClosed; // 1 = the next Kivonet_Open takes effect; initially 1
// 1 after Kivonet_Give_Up(1): no transaction sends anything (each fails at once) and the open
// skips its pause; 0 again after Kivonet_Give_Up(0) and WinSock_Init. Any thread may set it.
extern std::atomic<int32_t> LinkGivenUp;
// How often each command of a preset chain is sent while it goes unanswered: 1 (initially, and
// again after WinSock_Init) sends each once, as the chains always did.
extern std::atomic<int32_t> ChainAttempts;

class TUDPModule {
public:
    // Result codes of the instrument calls.
    static constexpr int32_t WrongLength = -1, OutOfRange = -2, NoReply = -3, BadModule = -99;
    static constexpr int32_t DefaultTimeout = 110; // ms, used when Kivonet_Open is given 0 or less

    TUDPModule();

    udp::UdpClient UDPClient; // design-time settings: port 0, receive time-out 1000 ms

    double ReplyTimeout = 0;  // ms, as last given to Kivonet_Open
    int16_t CurrentModule = 0;
    int32_t SwapBytes = 0;    // 1 = the host is most significant byte first
    char IpText[halnet::MaxModules][32] = {};
    uint8_t Stopped = 0;      // 1 after a stop, 0 after a start and after Kivo_HALNETDEV_Open
    ModuleRecord Records[halnet::MaxModules];
    char CommandBuffer[halnet::CommandBufferSize] = {};
    uint8_t ReplyBuffer[halnet::MaxReply] = {};
    std::string ReplyText;    // the last datagram as received
    bool CutShort = false;    // the last transaction was given up (Kivonet_Give_Up) before its reply

    // What the zero/gain correction reads of each module (the flag, the mode, the shift and the
    // memory size), copied after every other call: the correction may then run on a thread other
    // than the one talking to the instruments, while that one changes the records.
    std::atomic<uint64_t> Corrections[halnet::MaxModules] = {};
    void PublishCorrections();

    static bool ValidModule(int16_t module) { return module >= 0 && module < halnet::MaxModules; }
    // The record that holds a module's state (through the module's Slot).
    ModuleRecord &Record(int16_t module) { return Records[Records[module].Slot]; }

    // Sends CommandBuffer to the module and takes its reply into ReplyBuffer. Returns the reply
    // length, or NoReply. Raises EHalnetError on a socket failure.
    int32_t Transact(int16_t module);

    // Set-up
    int32_t OpenNet(uint16_t port, int32_t timeoutMs);
    int16_t OpenDevice(int16_t module, const char *ip);
    void CloseDevice(int16_t module);

    // Settings and control
    int32_t SetRepray(int16_t module, int32_t replyMode);
    int32_t SetLevel(int16_t module, char letter, int32_t value); // L, U, T
    int32_t SetZERO(int16_t module, int32_t value);
    int32_t MeasMode(int16_t module, int32_t mode);
    int32_t DataBlock(int16_t module, int32_t blockSize);
    int32_t RAMBlock(int16_t module, int32_t ramBlock);
    int32_t MemClrMode(int16_t module, int32_t keepMemory);
    int32_t RtLtClrMode(int16_t module, int32_t keepTimes);
    int32_t PhaStart(int16_t module);
    int32_t PhaStop(int16_t module);
    int32_t MemClr(int16_t module);
    int32_t CmndIO(int16_t module, char letter, char *text, int32_t capacity);

    // Presets
    int32_t PhaPset(int16_t module, int32_t memorySize, int32_t preset, int32_t unitFactor, int32_t stopMode,
                    int16_t zeroGain);
    int32_t PhaPsetSub(int16_t module, int32_t memorySize, int32_t preset, int32_t unitFactor, int32_t stopMode,
                       int16_t zeroGain);
    int32_t McsPset(int16_t module, int32_t memorySize, int32_t sweepFactor, int32_t presetSweeps, int32_t dwellDigit,
                    int32_t dwellUnit, int32_t mcsKind, int16_t zeroGain);
    int32_t McsPsetSub(int16_t module, int32_t memorySize, int32_t sweepFactor, int32_t presetSweeps,
                       int32_t dwellDigit, int32_t dwellUnit, int32_t mcsKind, int16_t zeroGain);

    // Status and data
    int32_t McaStatus(int16_t module, int32_t *live, int32_t *real, int16_t *deadPercent);
    int32_t McsStatus(int16_t module, int32_t *progress);
    int32_t RLTime(int16_t module, int32_t *live, int32_t *real);
    int32_t PHARead(int16_t module, int32_t block, int32_t *destination);
    int32_t PHAAllRead(int16_t module, int32_t *destination);
    int32_t ZeroGainCorrection(int16_t module, int32_t *spectrum);

    // Byte order
    int32_t BiendT();
    int32_t BiendLArray(int32_t count, int32_t *array);
    int32_t BiendSArray(int32_t count, int16_t *array);

private:
    // The commands sent only inside the preset chains.
    int32_t StopMode(int16_t module, int32_t mode);                        // d
    int32_t MemorySize(int16_t module, int32_t channels, int16_t zeroGain); // M
    int32_t Preset(int16_t module, int32_t preset);                        // P
    int32_t PresetUnit(int16_t module, int32_t factor);                    // p
    int32_t McsKind(int16_t module, int32_t kind);                         // u
    int32_t SweepFactor(int16_t module, int32_t factor);                   // t
    int32_t PresetSweeps(int16_t module, int32_t sweeps);                  // s
    int32_t Dwell(int16_t module, int32_t unit, int32_t digit);            // v
    int32_t PresetCommand(int16_t module, char letter, int32_t value, int32_t low, int32_t high, int16_t mode,
                          int32_t ModuleRecord::*field);

    // Writes the command and runs the transaction: the reply length or NoReply.
    int32_t Command(int16_t module, char letter);
    int32_t Command(int16_t module, char letter, int32_t argument);
    // After a successful command that reports the reply mode: LastResult := 1/0, returned.
    int32_t ReplyModeResult(int16_t module);
};
