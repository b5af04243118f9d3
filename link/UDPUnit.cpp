// UDPUnit.cpp - the data module: transaction, instrument commands, preset chains, status and
// block reads, zero/gain correction.
//
// Every command is built the same way: reject a module number outside 0..31 (-99), then an
// argument out of range (-2), make the record changes that precede the send, write the letter and
// argument, run one transaction (-3 when it fails), then make the changes that follow a reply.
#include "UDPUnit.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <thread>

// Milliseconds each transaction sleeps after sending and again after a reply; DllWait sets it.
int32_t LinkPause = 16;
// 1 means the net is closed, so the first OpenNet configures the client; Kivonet_Close sets it
// back to 1.
uint8_t NetClosed = 1;
// Atomic, and read with load() inside transactions and chains, so a give-up or attempt count set
// from another thread is seen at the next check.
std::atomic<int32_t> LinkGivenUp{0};
std::atomic<int32_t> ChainAttempts{1};

EHalnetError::EHalnetError() noexcept = default;
EHalnetError::~EHalnetError() = default;
// The message is empty; callers tell this failure apart by the exception's type.
const char *EHalnetError::what() const noexcept { return ""; }

using namespace halnet;

// A reply can never outgrow ReplyBuffer: the client cuts datagrams to its own, smaller buffer.
static_assert(udp::UdpClient::BufferSize <= MaxReply);

namespace {

constexpr int ChainGapMs = 10;    // between two commands of a preset chain
constexpr int ReopenGapMs = 100;  // between the two reply-mode commands of Kivo_HALNETDEV_Open

void Pause(int32_t ms)
{
    // Zero or negative means no sleep, which is how DllWait(0) turns the pauses off.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool InRange(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The checks every command makes before anything is sent: the module number first, then the
// argument's range. 0 lets the command go on.
int32_t Refused(int16_t module, int32_t value, int32_t low, int32_t high)
{
    if (!TUDPModule::ValidModule(module))
        return TUDPModule::BadModule;
    // For example, module 40 gives BadModule whatever the value, while module 3 with value 5000
    // against 0..4095 gives OutOfRange.
    return InRange(value, low, high) ? 0 : TUDPModule::OutOfRange;
}

// Runs the commands in order with the chain gap between two of them, each sent again while it
// goes unanswered (up to ChainAttempts in all, not once given up); stops at the first negative
// result and returns it, else returns the last result.
int32_t RunChain(std::initializer_list<std::function<int32_t()>> steps)
{
    int32_t result = 0;
    bool first = true;
    // Read once per chain, so a change made during a chain applies from the next one; there is
    // always at least one attempt.
    const int32_t attempts = std::max<int32_t>(ChainAttempts.load(), 1);
    for (const auto &step : steps) {
        // The gap comes before every command but the first, not between retries of the same
        // command.
        if (!first)
            Pause(ChainGapMs);
        first = false;
        result = step();
        // Only NoReply is retried, and only while the link is not given up. With 3 attempts, an
        // unanswered step is sent three times in all, but a refused module (-99) or argument (-2)
        // stops the chain at once.
        for (int32_t attempt = 1; attempt < attempts && result == TUDPModule::NoReply && LinkGivenUp.load() == 0;
             ++attempt)
            result = step();
        if (result < 0)
            break;
    }
    return result;
}

} // namespace

TUDPModule::TUDPModule() = default;

int32_t TUDPModule::Transact(int16_t module)
{
    CurrentModule = module;
    // Framed before the give-up check, so the buffer holds the complete datagram even when nothing
    // is sent.
    const std::size_t length = FrameCommand(CommandBuffer);
    // Cleared at each transaction; OpenDevice reads it to tell a give-up apart from a command that
    // simply went unanswered.
    CutShort = false;
    // Given up (the program ends): an export of several transactions ends at the next one.
    if (LinkGivenUp.load() != 0) {
        CutShort = true;
        return NoReply;
    }
    std::size_t received;
    try {
        UDPClient.Host = IpText[module];
        // The client never takes an earlier command's reply for this one's: after a time-out it
        // first waits for the late reply (up to its horizon) and drops whatever is queued.
        UDPClient.Send(CommandBuffer, length);
        // Given up while the send waited for a reply owed from before: no reply is awaited. The
        // instrument still owes it, so the next transaction after the give-up ends drops it.
        if (LinkGivenUp.load() != 0) {
            UDPClient.Forgo();
            CutShort = true;
            return NoReply;
        }
        Pause(LinkPause);
        // The expected length lets the client tell a complete reply from another datagram: 8 for a
        // status, block size × 256 for a block read, and 0 otherwise. The byte count it returns
        // becomes the result.
        received = UDPClient.Receive(ExpectedReplyLength(CommandBuffer[1], Record(module).BlockSize));
    } catch (const std::exception &) {
        // A standard exception from the client leaves as EHalnetError, up through the export.
        throw EHalnetError();
    }
    // Set before the zero check, so a missing reply leaves ReplyText empty rather than holding the
    // previous reply.
    ReplyText.assign(reinterpret_cast<const char *>(UDPClient.Buffer()), received);
    if (received == 0)
        return NoReply;
    ModuleRecord &record = Record(module);
    std::memcpy(ReplyBuffer, UDPClient.Buffer(), received);
    Pause(LinkPause);
    // LastResult keeps the reply's byte count; SetZERO returns it, and ReplyModeResult later
    // overwrites it.
    record.LastResult = static_cast<int16_t>(received);
    return static_cast<int32_t>(received);
}

int32_t TUDPModule::Command(int16_t module, char letter)
{
    WriteCommand(CommandBuffer, letter);
    return Transact(module);
}

int32_t TUDPModule::Command(int16_t module, char letter, int32_t argument)
{
    WriteCommand(CommandBuffer, letter, argument);
    return Transact(module);
}

int32_t TUDPModule::ReplyModeResult(int16_t module)
{
    ModuleRecord &record = Record(module);
    // Gives 1 when the instrument was told to answer every command, otherwise 0. The reply's bytes
    // are not examined.
    record.LastResult = record.ReplyMode == 1 ? 1 : 0;
    return record.LastResult;
}

// ---- set-up -------------------------------------------------------------------------------------

int32_t TUDPModule::OpenNet(uint16_t port, int32_t timeoutMs)
{
    // An open while the net is already open does nothing and returns 0, so the first port and
    // time-out stay until Kivonet_Close.
    if (NetClosed != 1)
        return 0;
    NetClosed = 0;
    // ReplyTimeout keeps the value as given, even 0 or negative; only the client gets the default.
    ReplyTimeout = timeoutMs;
    UDPClient.Port = port;
    // A time-out of 0 or less would never end a receive on a silent instrument.
    UDPClient.ReceiveTimeout = timeoutMs > 0 ? timeoutMs : DefaultTimeout;
    // The byte order is found at each configuration, so the Biend exports work after an open
    // without a separate Kivo_Biend_t.
    BiendT();
    // Reserved once at the largest reply size, so later assignments of a reply need not grow it.
    ReplyText.reserve(MaxReply);
    return 0;
}

int16_t TUDPModule::OpenDevice(int16_t module, const char *ip)
{
    if (!ValidModule(module) || !ip)
        return OutOfRange;
    // The address is cut to one character less than its slot and NUL-terminated.
    const std::size_t length = strnlen(ip, sizeof IpText[module] - 1);
    std::memcpy(IpText[module], ip, length);
    IpText[module][length] = '\0';
    UDPClient.Host = IpText[module];
    Records[module].Open = 1;
    Records[module].Slot = module;
    ModuleRecord &record = Record(module);
    record.ZeroGain = 0;
    record.ZeroShift = 0;
    record.LastResult = 0;
    // Stopped is a single flag for the whole data module, not one per instrument, so any open
    // clears it.
    Stopped = 0;
    // The instrument is told twice to answer every command; the replies are not examined. An
    // open that a give-up cut short has failed: the module is not left open.
    SetRepray(module, 1);
    // CutShort must be read right after each SetRepray, because the next transaction clears it.
    bool cut = CutShort;
    if (!cut && LinkGivenUp.load() == 0)
        Pause(ReopenGapMs);
    // Only a give-up counts as failure. If both commands go unanswered without one, the open still
    // returns 1.
    SetRepray(module, 1);
    cut = cut || CutShort;
    if (cut) {
        Records[module].Open = 0;
        return NoReply;
    }
    return 1;
}

void TUDPModule::CloseDevice(int16_t module)
{
    if (ValidModule(module))
        Records[module].Open = 0;
}

// ---- settings and control -----------------------------------------------------------------------

int32_t TUDPModule::SetRepray(int16_t module, int32_t replyMode)
{
    if (const int32_t refused = Refused(module, replyMode, 0, 1))
        return refused;
    // The mode is stored before sending, so the record changes even when the command gets no
    // reply. The raw transaction result is returned: the reply length or -3.
    Record(module).ReplyMode = static_cast<uint8_t>(replyMode);
    return Command(module, 'n', replyMode);
}

int32_t TUDPModule::SetLevel(int16_t module, char letter, int32_t value)
{
    if (const int32_t refused = Refused(module, value, 0, 4095))
        return refused;
    const int32_t result = Command(module, letter, value);
    // After a reply, the result is 1 or 0 from the reply mode, not the reply's length.
    return result < 0 ? result : ReplyModeResult(module);
}

int32_t TUDPModule::SetZERO(int16_t module, int32_t value)
{
    if (const int32_t refused = Refused(module, value, 0, 511))
        return refused;
    ModuleRecord &record = Record(module);
    // Nothing is sent: the value 0..511 becomes a software shift of -255..256, so 255 gives no
    // shift and 300 gives +45. It returns the result of the module's last transaction.
    record.ZeroShift = static_cast<int16_t>(value - 255);
    return record.LastResult;
}

int32_t TUDPModule::MeasMode(int16_t module, int32_t mode)
{
    if (!ValidModule(module))
        return BadModule;
    // Modes 4 and 8 are sent but leave the record's mode as it was. Only 1 and 2 are kept, the
    // values McsStatus and McaStatus set.
    if (mode != 1 && mode != 2 && mode != 4 && mode != 8)
        return OutOfRange;
    if (mode == 1 || mode == 2)
        Record(module).Mode = static_cast<int16_t>(mode);
    const int32_t result = Command(module, 'D', mode);
    return result < 0 ? result : ReplyModeResult(module);
}

int32_t TUDPModule::DataBlock(int16_t module, int32_t blockSize)
{
    if (const int32_t refused = Refused(module, blockSize, 1, 255))
        return refused;
    // Stored before sending, so the expected length of the next block reply and the words PHARead
    // copies both follow it, even when this command goes unanswered.
    Record(module).BlockSize = blockSize;
    return Command(module, 'B', blockSize);
}

int32_t TUDPModule::RAMBlock(int16_t module, int32_t ramBlock)
{
    if (const int32_t refused = Refused(module, ramBlock, 0, 3))
        return refused;
    return Command(module, 'b', ramBlock);
}

int32_t TUDPModule::MemClrMode(int16_t module, int32_t keepMemory)
{
    if (const int32_t refused = Refused(module, keepMemory, 0, 1))
        return refused;
    return Command(module, 'm', keepMemory);
}

int32_t TUDPModule::RtLtClrMode(int16_t module, int32_t keepTimes)
{
    if (const int32_t refused = Refused(module, keepTimes, 0, 1))
        return refused;
    // Marks the record as mode 2, which turns on the time handling in block reads and the
    // zero/gain correction.
    Record(module).Mode = 2;
    return Command(module, 'N', keepTimes);
}

int32_t TUDPModule::PhaStart(int16_t module)
{
    if (!ValidModule(module))
        return BadModule;
    ModuleRecord &record = Record(module);
    // BlockStart is cleared before sending; the sweep position and the shared stop flag change
    // only once the start is answered.
    record.BlockStart = 0;
    const int32_t result = Command(module, 'G');
    if (result < 0)
        return result;
    record.McsPosition = 0;
    Stopped = 0;
    return ReplyModeResult(module);
}

int32_t TUDPModule::PhaStop(int16_t module)
{
    if (!ValidModule(module))
        return BadModule;
    const int32_t result = Command(module, 'S');
    if (result < 0)
        return result;
    // McsStatus reads this flag: after a stop, a 'D' status computes progress from the sweep
    // fields instead of reporting the whole count.
    Stopped = 1;
    return ReplyModeResult(module);
}

int32_t TUDPModule::MemClr(int16_t module)
{
    if (!ValidModule(module))
        return BadModule;
    const int32_t result = Command(module, 'C');
    if (result < 0)
        return result;
    // The MCS count restarts along with the cleared memory. The reply length is returned, not the
    // reply mode.
    Record(module).McsCount = 0;
    return result;
}

int32_t TUDPModule::CmndIO(int16_t module, char letter, char *text, int32_t capacity)
{
    if (!ValidModule(module))
        return BadModule;
    const char *argument = text ? text : "";
    // At most MaxCommandArgument characters fit. strnlen stops one character past that limit, so a
    // longer text is not read to its end.
    if (strnlen(argument, MaxCommandArgument + 1) > MaxCommandArgument)
        return OutOfRange; // would overrun the command buffer
    WriteCommand(CommandBuffer, letter, argument);
    const int32_t result = Transact(module);
    if (result < 0)
        return result;
    if (text && capacity > 0)
        std::memcpy(text, ReplyBuffer, static_cast<std::size_t>(std::min(result, capacity)));
    return result;
}

// ---- the commands of the preset chains ----------------------------------------------------------

// One preset command: range check, then (before sending) the record's mode and the value it keeps;
// the result reports the reply mode.
int32_t TUDPModule::PresetCommand(int16_t module, char letter, int32_t value, int32_t low, int32_t high,
                                  int16_t mode, int32_t ModuleRecord::*field)
{
    if (const int32_t refused = Refused(module, value, low, high))
        return refused;
    ModuleRecord &record = Record(module);
    // The mode and the value are stored before sending, so later status decoding and corrections
    // use them even when this command is unanswered. The member pointer field chooses which value
    // is stored.
    record.Mode = mode;
    record.*field = value;
    const int32_t result = Command(module, letter, value);
    return result < 0 ? result : ReplyModeResult(module);
}

int32_t TUDPModule::StopMode(int16_t module, int32_t mode)
{
    // Stop mode and MCS kind share StopOrKind, so whichever chain ran last decides its meaning.
    return PresetCommand(module, 'd', mode, 0, 1, 2, &ModuleRecord::StopOrKind);
}

int32_t TUDPModule::MemorySize(int16_t module, int32_t channels, int16_t zeroGain)
{
    if (!ValidModule(module))
        return BadModule;
    ModuleRecord &record = Record(module);
    // The flag is kept even when the size is then refused.
    record.ZeroGain = (zeroGain == 0 || zeroGain == 1) ? zeroGain : 0;
    // Full resolution is used only in mode 2 with the correction requested. For example, 1024
    // channels in PHA with zeroGain 1 sends 32: the instrument takes 4096 channels, and the
    // correction later sums them in fours. In mode 1 the same call sends 8.
    const int32_t code = MemorySizeCode(channels, record.ZeroGain == 1 && record.Mode == 2);
    if (code < 0)
        return OutOfRange;
    // The size is stored only after the check passes, and before sending.
    record.MemorySize = channels;
    return Command(module, 'M', code);
}

int32_t TUDPModule::Preset(int16_t module, int32_t preset)
{
    // Preset and dwell share PresetOrDwell; which one it holds follows the record's mode.
    return PresetCommand(module, 'P', preset, 1, 65535, 2, &ModuleRecord::PresetOrDwell);
}

int32_t TUDPModule::PresetUnit(int16_t module, int32_t factor)
{
    return PresetCommand(module, 'p', factor, 1, 255, 2, &ModuleRecord::PresetUnit);
}

int32_t TUDPModule::McsKind(int16_t module, int32_t kind)
{
    return PresetCommand(module, 'u', kind, 0, 1, 1, &ModuleRecord::StopOrKind);
}

int32_t TUDPModule::SweepFactor(int16_t module, int32_t factor)
{
    return PresetCommand(module, 't', factor, 1, 255, 1, &ModuleRecord::SweepFactor);
}

int32_t TUDPModule::PresetSweeps(int16_t module, int32_t sweeps)
{
    return PresetCommand(module, 's', sweeps, 1, 65535, 1, &ModuleRecord::PresetSweeps);
}

int32_t TUDPModule::Dwell(int16_t module, int32_t unit, int32_t digit)
{
    if (!ValidModule(module))
        return BadModule;
    if (!InRange(unit, 0, 8) || !InRange(digit, 0, 9))
        return OutOfRange;
    ModuleRecord &record = Record(module);
    record.Mode = 1;
    // The stored code is the one that is sent; for example, unit 8 stores and sends 0.
    record.PresetOrDwell = DwellCode(unit, digit);
    const int32_t result = Command(module, 'v', record.PresetOrDwell);
    if (result < 0)
        return result;
    // An answered dwell sets the position to -1, so MCS status reads only the state until a start
    // sets the position to 0.
    record.McsPosition = -1;
    return ReplyModeResult(module);
}

// ---- presets ------------------------------------------------------------------------------------

int32_t TUDPModule::PhaPset(int16_t module, int32_t memorySize, int32_t preset, int32_t unitFactor,
                            int32_t stopMode, int16_t zeroGain)
{
    // Dwell(0, 0) switches the record to mode 1 and sets the position to -1. StopMode then stores
    // mode 2 again, and it must come before MemorySize, which checks for mode 2 when it chooses
    // full resolution.
    return RunChain({
        [&] { return MeasMode(module, 2); },
        [&] { return Dwell(module, 0, 0); },
        [&] { return StopMode(module, stopMode); },
        [&] { return MemorySize(module, memorySize, zeroGain); },
        [&] { return Preset(module, preset); },
        [&] { return PresetUnit(module, unitFactor); },
    });
}

int32_t TUDPModule::McsPset(int16_t module, int32_t memorySize, int32_t sweepFactor, int32_t presetSweeps,
                            int32_t dwellDigit, int32_t dwellUnit, int32_t mcsKind, int16_t zeroGain)
{
    // Dwell comes last, so a completed MCS chain leaves the position at -1. A failing step stops
    // the chain, and the commands before it have already been sent.
    return RunChain({
        [&] { return MeasMode(module, 1); },
        [&] { return McsKind(module, mcsKind); },
        [&] { return MemorySize(module, memorySize, zeroGain); },
        [&] { return SweepFactor(module, sweepFactor); },
        [&] { return PresetSweeps(module, presetSweeps); },
        [&] { return Dwell(module, dwellUnit, dwellDigit); },
    });
}

int32_t TUDPModule::PhaPsetSub(int16_t module, int32_t memorySize, int32_t preset, int32_t unitFactor,
                               int32_t stopMode, int16_t zeroGain)
{
    // Stores the same record values the chain would, but sends no command and returns 0, so the
    // instrument keeps its earlier settings.
    if (!ValidModule(module))
        return BadModule;
    if (!InRange(stopMode, 0, 1) || !InRange(preset, 1, 65535) || !InRange(unitFactor, 1, 255))
        return OutOfRange;
    ModuleRecord &record = Record(module);
    record.Mode = 2;
    record.StopOrKind = stopMode;
    record.ZeroGain = (zeroGain == 0 || zeroGain == 1) ? zeroGain : 0;
    record.MemorySize = memorySize;
    record.PresetOrDwell = preset;
    record.PresetUnit = unitFactor;
    return 0;
}

int32_t TUDPModule::McsPsetSub(int16_t module, int32_t memorySize, int32_t sweepFactor, int32_t presetSweeps,
                               int32_t dwellDigit, int32_t dwellUnit, int32_t mcsKind, int16_t zeroGain)
{
    if (!ValidModule(module))
        return BadModule;
    if (!InRange(sweepFactor, 1, 255) || !InRange(presetSweeps, 1, 65535) || !InRange(dwellUnit, 1, 8) ||
        !InRange(dwellDigit, 1, 9))
        return OutOfRange;
    ModuleRecord &record = Record(module);
    record.Mode = 1;
    record.StopOrKind = mcsKind;
    record.ZeroGain = (zeroGain == 0 || zeroGain == 1) ? zeroGain : 0;
    record.MemorySize = memorySize;
    record.SweepFactor = sweepFactor;
    record.PresetSweeps = presetSweeps;
    // Sets the position to 0, where the full chain leaves -1, so the next MCS status decodes the
    // sweep fields.
    record.McsPosition = 0;
    record.PresetOrDwell = DwellCode(dwellUnit, dwellDigit);
    return 0;
}

// ---- status and data ----------------------------------------------------------------------------

int32_t TUDPModule::McaStatus(int16_t module, int32_t *live, int32_t *real, int16_t *deadPercent)
{
    if (!ValidModule(module))
        return BadModule;
    ModuleRecord &record = Record(module);
    // Set before sending, so a status call on its own switches the record to mode 2.
    record.Mode = 2;
    const int32_t length = Command(module, 'I');
    if (length < 0)
        return length;
    // Only an 8-byte reply is decoded; any other length returns NoReply and leaves the record
    // unchanged.
    if (static_cast<std::size_t>(length) != StatusLength)
        return NoReply; // cut off, or not a status at all (a late block reply)
    const PhaStatus status = DecodePhaStatus(ReplyBuffer, record.State);
    record.RealTime = status.Real;
    record.LiveTime = status.Live;
    record.State = status.State;
    if (live)
        *live = status.Live;
    if (real)
        *real = status.Real;
    if (deadPercent)
        *deadPercent = status.DeadPercent;
    // Returns the state: 1 while acquiring, 0 when done, or the earlier state for any other flag.
    return record.State;
}

int32_t TUDPModule::McsStatus(int16_t module, int32_t *progress)
{
    if (!ValidModule(module))
        return BadModule;
    ModuleRecord &record = Record(module);
    record.Mode = 1;
    const int32_t length = Command(module, 'I');
    if (length < 0)
        return length;
    if (static_cast<std::size_t>(length) != StatusLength)
        return NoReply;
    const halnet::McsStatus status =
        DecodeMcsStatus(ReplyBuffer, record.McsCount, record.McsPosition, Stopped == 1, record.State);
    record.McsCount = status.Count;
    record.McsPosition = status.Position;
    record.State = status.State;
    if (progress)
        *progress = status.Progress;
    return record.State;
}

int32_t TUDPModule::RLTime(int16_t module, int32_t *live, int32_t *real)
{
    if (!ValidModule(module))
        return BadModule;
    // Runs no transaction: it gives the times kept from the last PHA status or first-block read.
    const ModuleRecord &record = Record(module);
    if (live)
        *live = record.LiveTime;
    if (real)
        *real = record.RealTime;
    return 0;
}

int32_t TUDPModule::PHARead(int16_t module, int32_t block, int32_t *destination)
{
    if (!ValidModule(module))
        return BadModule;
    if (!InRange(block, 1, 255) || !destination)
        return OutOfRange;
    ModuleRecord &record = Record(module);
    // For example, block 3 with block size 16 starts at channel 2 × 16 × 64 = 2048.
    record.BlockStart = static_cast<int16_t>((block - 1) * record.BlockSize * 64);
    const int32_t length = Command(module, 'R', block);
    if (length < 0)
        return length;
    // destination must hold block size × 64 words; a short reply is padded with zeros.
    const auto words = static_cast<std::size_t>(std::clamp(record.BlockSize, 1, 255)) * 64;
    CopyBlock(ReplyBuffer, static_cast<std::size_t>(length), destination, words);
    if (block == 1 && record.Mode == 2) {
        // In mode 2, block 1's first two words are the real and live times. They are taken only
        // when both arrived, but channels 0 and 1 are cleared either way.
        if (length >= 8) {
            record.RealTime = destination[0];
            record.LiveTime = destination[1];
        }
        destination[0] = 0;
        destination[1] = 0;
    }
    return length;
}

int32_t TUDPModule::PHAAllRead(int16_t module, int32_t *destination)
{
    if (!ValidModule(module))
        return BadModule;
    if (!destination)
        return OutOfRange;
    ModuleRecord &record = Record(module);
    const int32_t words = std::clamp(record.BlockSize, 1, 255) * 64;
    // For example, block size 16 gives 1024 words per block and 4 blocks, while block size 3 gives
    // 192 words and 21 blocks, covering 4032 channels. destination must hold SpectrumChannels
    // words, because the correction works on 4096.
    const int32_t blocks = SpectrumChannels / words;
    for (int32_t block = 1; block <= blocks; ++block) {
        const int32_t length = Command(module, 'R', block);
        if (length < 0)
            return length;
        // Every block must arrive complete at words × 4 bytes, or the call returns WrongLength
        // with the earlier blocks already copied.
        if (length != words * 4)
            return WrongLength;
        std::memcpy(destination + (block - 1) * words, ReplyBuffer, static_cast<std::size_t>(length));
    }
    if (record.Mode == 2) {
        record.RealTime = destination[0];
        record.LiveTime = destination[1];
        destination[0] = 0;
        destination[1] = 0;
    }
    // Published first, so the correction below uses this record's current mode, shift and size.
    PublishCorrections();
    ZeroGainCorrection(module, destination);
    return 0;
}

int32_t TUDPModule::ZeroGainCorrection(int16_t module, int32_t *spectrum)
{
    if (!ValidModule(module))
        return BadModule;
    if (!spectrum)
        return OutOfRange;
    const uint64_t c = Corrections[module].load(std::memory_order_acquire);
    // Bits 16..31 hold the shift's 16-bit pattern, turned back into a signed value; for example,
    // 0xFFF6 gives -10.
    const auto shift = static_cast<int16_t>(static_cast<uint16_t>(c >> 16));
    // The correction runs only when both the zero/gain flag (bit 0) and mode 2 (bit 1) were
    // published; otherwise the spectrum is untouched and the shift is returned.
    if ((c & 3) != 3)
        return shift;
    // Bits 32..63 hold the memory size passed to the compression.
    return ZeroGainCorrect(spectrum, shift, static_cast<int32_t>(static_cast<uint32_t>(c >> 32)));
}

void TUDPModule::PublishCorrections()
{
    for (int16_t m = 0; m < halnet::MaxModules; ++m) {
        const ModuleRecord &r = Record(m);
        // Packs all four values into one word, so a reader on another thread gets them from the
        // same publish. For example, zero/gain on, mode 2, shift -10 and 1024 channels give 3 |
        // 0xFFF6 << 16 | 1024 << 32.
        const uint64_t c = uint64_t(r.ZeroGain == 1) | uint64_t(r.Mode == 2) << 1 |
                           uint64_t(static_cast<uint16_t>(r.ZeroShift)) << 16 |
                           uint64_t(static_cast<uint32_t>(r.MemorySize)) << 32;
        // The release store pairs with the acquire load in ZeroGainCorrection.
        Corrections[m].store(c, std::memory_order_release);
    }
}

// ---- byte order ---------------------------------------------------------------------------------

int32_t TUDPModule::BiendT()
{
    // Gives 1 on a host that stores the most significant byte first; only then do the Biend calls
    // reverse values.
    SwapBytes = HostSwapsBytes();
    return 0;
}

int32_t TUDPModule::BiendLArray(int32_t count, int32_t *array)
{
    // On any other host nothing changes and 0 is returned, even for a null array.
    if (SwapBytes == 0)
        return 0;
    if (!array)
        return OutOfRange;
    for (int32_t i = 0; i < count; ++i)
        array[i] = ReverseBytes(array[i]);
    // Returns count; a count of 0 or less reverses nothing and is returned as given.
    return count;
}

int32_t TUDPModule::BiendSArray(int32_t count, int16_t *array)
{
    if (SwapBytes == 0)
        return 0;
    if (!array)
        return OutOfRange;
    for (int32_t i = 0; i < count; ++i)
        array[i] = ReverseBytes(array[i]);
    return count;
}
