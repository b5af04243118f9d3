// Tests of the link library's commands, presets, status and block reads against the simulated
// instrument over loopback UDP, with the data module's state in view (static form of the library).
#include "LinkFixture.h"
#include "UDPUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

using namespace std::string_literals;
using mcasim::Fault;
using mcasim::FaultKind;

// Tests on the default fixture instrument. Rec() reaches module 1's record in the data module, so
// a test can set a field before a call and then check what the call changed or kept.
class LinkTest : public LinkFixture {
protected:
    // UDPModule exists only between WinSock_Init and WinSock_End, as the last test shows, so Rec()
    // is usable only between the fixture's SetUp and TearDown.
    ModuleRecord &Rec() { return UDPModule->Records[Module]; }
};

// Packs every record field the tests look at into one tuple, so a whole record can be compared
// before and after a run of calls with a single equality. A field left out here is not covered by
// the record check in RangeErrorsSendNothing.
auto Fields(const ModuleRecord &r)
{
    return std::tuple(r.Slot, r.Mode, r.Open, r.MemorySize, r.PresetOrDwell, r.SweepFactor, r.PresetUnit,
                      r.StopOrKind, r.PresetSweeps, r.State, r.BlockStart, r.LiveTime, r.RealTime, r.DeadTime,
                      r.McsCount, r.McsPosition, r.BlockSize, r.ReplyMode, r.LastResult, r.ZeroGain, r.ZeroShift);
}

// What a command returns after a good reply.
enum class Result { ReplyFlag, Length, Zero };

// Each case gives a call, the one datagram it must send, and how its result follows from the
// reply: the reply flag 1, the reply's length, or 0 for the status calls.
TEST_F(LinkTest, CommandDatagramsAndResults)
{
    int32_t block[256];
    // The any-command case sends this text as its argument and gets the echoed reply copied back
    // into it; 16 bytes are enough for the 5-byte "$L12;".
    char text[16] = "12";
    struct Case {
        const char *Name;
        std::function<int32_t()> Call;
        const char *Bytes;
        Result Kind;
    } cases[] = {
        {"reply mode", [] { return Kivo_Set_Repray(Module, 1); }, "$n1;", Result::Length},
        {"LLD", [] { return Kivo_Set_LLD(Module, 4095); }, "$L4095;", Result::ReplyFlag},
        {"ULD", [] { return Kivo_Set_ULD(Module, 0); }, "$U0;", Result::ReplyFlag},
        {"threshold", [] { return Kivo_Set_THRESH(Module, 66); }, "$T66;", Result::ReplyFlag},
        {"mode 4", [] { return Kivo_Meas_Mode(Module, 4); }, "$D4;", Result::ReplyFlag},
        {"mode 2", [] { return Kivo_Meas_Mode(Module, 2); }, "$D2;", Result::ReplyFlag},
        {"data block", [] { return Kivo_Data_Block(Module, 4); }, "$B4;", Result::Length},
        {"RAM block", [] { return Kivo_RAM_Block(Module, 3); }, "$b3;", Result::Length},
        {"memory clear mode", [] { return Kivo_Mem_Clr_Mode(Module, 1); }, "$m1;", Result::Length},
        {"time clear mode", [] { return Kivo_RtLt_Clr_Mode(Module, 0); }, "$N0;", Result::Length},
        {"start", [] { return Kivo_Pha_Start(Module); }, "$G;", Result::ReplyFlag},
        {"stop", [] { return Kivo_Pha_Stop(Module); }, "$S;", Result::ReplyFlag},
        {"clear", [] { return Kivo_Mem_Clr(Module); }, "$C;", Result::Length},
        {"PHA status", [] { return Kivo_Mca_Status(Module, nullptr, nullptr, nullptr); }, "$I;", Result::Zero},
        {"MCS status", [] { return Kivo_Mcs_Status(Module, nullptr); }, "$I;", Result::Zero},
        {"any command", [&] { return Kivo_Cmnd_IO(Module, 'L', text, sizeof text); }, "$L12;", Result::Length},
        {"block read", [&] { return Kivo_PHA_Read(Module, 3, block); }, "$R3;", Result::Length},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // The log is cleared per case so that Sent() shows only the datagrams of the call under
        // test.
        Sim.ClearLog(Inst);
        const int32_t result = c.Call();
        EXPECT_EQ(Sent(), std::vector<std::string>{c.Bytes});
        switch (c.Kind) {
        case Result::ReplyFlag: EXPECT_EQ(result, 1); break;
        // ReplyText holds the last reply, so a length result equals its size; for example, the
        // clear's "$C;" gives 3.
        case Result::Length: EXPECT_EQ(result, static_cast<int32_t>(UDPModule->ReplyText.size())); break;
        case Result::Zero: EXPECT_EQ(result, 0); break;
        }
        // Guards against a negative error code that happens to equal the expected value: flag and
        // length results must be above 0, and status results must be at least 0.
        EXPECT_GT(result, c.Kind == Result::Zero ? -1 : 0);
    }
    EXPECT_EQ(std::string(text, 5), "$L12;"); // the echoed reply, copied back
}

TEST_F(LinkTest, ReplyModeDecidesTheFlagCommandsResult)
{
    // Reply mode 0 makes the flag commands return 0 instead of 1, and LastResult records that 0. A
    // length command still returns the reply length, here the 4 bytes of "$n0;".
    EXPECT_EQ(Kivo_Set_Repray(Module, 0), 4); // the reply length
    EXPECT_EQ(Rec().ReplyMode, 0);
    EXPECT_EQ(Kivo_Set_LLD(Module, 10), 0);
    EXPECT_EQ(Rec().LastResult, 0);
    EXPECT_EQ(Kivo_Mem_Clr(Module), 3); // a length command is not affected
}

TEST_F(LinkTest, RecordChangesOfTheCommands)
{
    // Mode bookkeeping. "$D4;" leaves the recorded mode at 2, "$D1;" records 1, and time clear
    // mode 1 records mode 2.
    Rec().Mode = 2;
    Kivo_Meas_Mode(Module, 4);
    EXPECT_EQ(Rec().Mode, 2);
    Kivo_Meas_Mode(Module, 1);
    EXPECT_EQ(Rec().Mode, 1);
    Kivo_RtLt_Clr_Mode(Module, 1);
    EXPECT_EQ(Rec().Mode, 2);
    // "$B8;" is 4 bytes long, and the block size 8 is recorded.
    EXPECT_EQ(Kivo_Data_Block(Module, 8), 4);
    EXPECT_EQ(Rec().BlockSize, 8);

    Rec().BlockStart = 77;
    Rec().McsPosition = -1;
    UDPModule->Stopped = 1;
    // Start zeroes the block start and the MCS position and clears Stopped. Stop sets Stopped
    // again, and clear zeroes the MCS count.
    Kivo_Pha_Start(Module);
    EXPECT_EQ(Rec().BlockStart, 0);
    EXPECT_EQ(Rec().McsPosition, 0);
    EXPECT_EQ(UDPModule->Stopped, 0);
    Kivo_Pha_Stop(Module);
    EXPECT_EQ(UDPModule->Stopped, 1);
    Rec().McsCount = 55;
    Kivo_Mem_Clr(Module);
    EXPECT_EQ(Rec().McsCount, 0);

    // The software zero sends nothing and returns the last result untouched.
    Rec().LastResult = 321;
    Sim.ClearLog(Inst);
    // The zero shift is the value minus 255: 267 gives 12 and 0 gives -255. No datagram is sent
    // for it.
    EXPECT_EQ(Kivo_Set_ZERO(Module, 267), 321);
    EXPECT_EQ(Rec().ZeroShift, 12);
    EXPECT_EQ(Kivo_Set_ZERO(Module, 0), 321);
    EXPECT_EQ(Rec().ZeroShift, -255);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(LinkTest, ModuleNeverOpenedKeepsItsStateInRecordZero)
{
    // A module never opened keeps its state in record 0. Here 300 - 255 = 45 lands in record 0,
    // and record 5 stays 0.
    EXPECT_EQ(Kivo_Set_ZERO(5, 300), 0);
    EXPECT_EQ(UDPModule->Records[0].ZeroShift, 45);
    EXPECT_EQ(UDPModule->Records[5].ZeroShift, 0);
    EXPECT_EQ(Kivo_Pha_Pset_Sub(5, 1024, 10, 1, 0, 0), 0);
    EXPECT_EQ(UDPModule->Records[0].MemorySize, 1024);
    // Its address text is empty, which no socket can send to.
    EXPECT_THROW(Kivo_Pha_Start(5), EHalnetError);
    EXPECT_TRUE(Sent().empty());
}

// Each case gives a preset call, the command chain it must send in order, and the record fields it
// must leave. The value sent with "$v" is the one recorded as PresetOrDwell (181 for the first MCS
// case), and the no-dwell and external-dwell cases both record 0.
TEST_F(LinkTest, PresetChains)
{
    using namespace std::chrono;
    struct Case {
        const char *Name;
        std::function<int32_t()> Call;
        std::vector<std::string> Bytes;
        int16_t Mode;
        int32_t MemorySize, PresetOrDwell, StopOrKind, McsPosition;
        int16_t ZeroGain;
    } cases[] = {
        {"PHA", [] { return Kivo_Pha_Pset(Module, 1024, 100, 10, 1, 0); },
         {"$D2;", "$v0;", "$d1;", "$M8;", "$P100;", "$p10;"}, 2, 1024, 100, 1, -1, 0},
        {"PHA compressed", [] { return Kivo_Pha_Pset(Module, 512, 7, 1, 0, 1); },
         {"$D2;", "$v0;", "$d0;", "$M32;", "$P7;", "$p1;"}, 2, 512, 7, 0, -1, 1},
        {"MCS", [] { return Kivo_Mcs_Pset(Module, 2048, 2, 300, 5, 3, 1, 3); },
         {"$D1;", "$u1;", "$M16;", "$t2;", "$s300;", "$v181;"}, 1, 2048, 181, 1, -1, 0},
        {"MCS no dwell", [] { return Kivo_Mcs_Pset(Module, 32768, 1, 1, 0, 0, 0, 1); },
         {"$D1;", "$u0;", "$M0;", "$t1;", "$s1;", "$v0;"}, 1, 32768, 0, 0, -1, 1},
        {"MCS external dwell", [] { return Kivo_Mcs_Pset(Module, 4096, 1, 1, 5, 8, 0, 0); },
         {"$D1;", "$u0;", "$M32;", "$t1;", "$s1;", "$v0;"}, 1, 4096, 0, 0, -1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Sim.ClearLog(Inst);
        EXPECT_EQ(c.Call(), 1);
        EXPECT_EQ(Sent(), c.Bytes);
        const auto log = Sim.Log(Inst);
        // SetUp sets the link pause to 0 with DllWait(0), yet a chain still keeps at least 10 ms
        // between its datagrams, as the simulator's timestamps show.
        for (std::size_t i = 1; i < log.size(); ++i)
            EXPECT_GE(log[i].At - log[i - 1].At, milliseconds(10)) << "before " << log[i].Bytes;
        EXPECT_EQ(Rec().Mode, c.Mode);
        EXPECT_EQ(Rec().MemorySize, c.MemorySize);
        EXPECT_EQ(Rec().PresetOrDwell, c.PresetOrDwell);
        EXPECT_EQ(Rec().StopOrKind, c.StopOrKind);
        EXPECT_EQ(Rec().McsPosition, c.McsPosition);
        EXPECT_EQ(Rec().ZeroGain, c.ZeroGain);
    }
    // These fields are left by the last PHA and MCS calls of the loop, each made with 1 for the
    // factor, sweeps and unit.
    EXPECT_EQ(Rec().SweepFactor, 1);
    EXPECT_EQ(Rec().PresetSweeps, 1);
    EXPECT_EQ(Rec().PresetUnit, 1);
}

// The Sent count shows how far a chain got before a value was refused. A value is checked only
// when its command is next, so the commands before it have already gone out. For example, size
// 3000 is refused after "$D2;", "$v0;" and "$d…;" (3 sent), preset 0 just before "$P" (4 sent),
// and MCS kind 2 after "$D1;" alone (1 sent).
TEST_F(LinkTest, ChainStopsAtTheFirstError)
{
    struct Case {
        const char *Name;
        std::function<int32_t()> Call;
        std::size_t Sent;
    } cases[] = {
        {"size 3000", [] { return Kivo_Pha_Pset(Module, 3000, 100, 1, 0, 1); }, 3},
        {"preset 0", [] { return Kivo_Pha_Pset(Module, 1024, 0, 1, 0, 0); }, 4},
        {"unit factor 256", [] { return Kivo_Pha_Pset(Module, 1024, 1, 256, 0, 0); }, 5},
        {"stop mode 2", [] { return Kivo_Pha_Pset(Module, 1024, 1, 1, 2, 0); }, 2},
        {"MCS kind 2", [] { return Kivo_Mcs_Pset(Module, 1024, 1, 1, 1, 1, 2, 0); }, 1},
        {"dwell unit 9", [] { return Kivo_Mcs_Pset(Module, 1024, 1, 1, 1, 9, 0, 0); }, 5},
        {"dwell digit 10", [] { return Kivo_Mcs_Pset(Module, 1024, 1, 1, 10, 1, 0, 0); }, 5},
        {"sweeps 0", [] { return Kivo_Mcs_Pset(Module, 1024, 1, 0, 1, 1, 0, 0); }, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Sim.ClearLog(Inst);
        // Reset before each case so that the check after the loop starts from known values.
        Rec().ZeroGain = 0;
        Rec().MemorySize = 8192;
        // -2 is the range error code throughout these tests.
        EXPECT_EQ(c.Call(), -2);
        EXPECT_EQ(Sent().size(), c.Sent);
    }
    // The refused size: the zero-gain flag was already taken, the size was not.
    Rec().ZeroGain = 0;
    Rec().MemorySize = 8192;
    // The refused size case again, this time looking at the record. The zero-gain argument 1 was
    // stored before the size was checked, while the size refusal left 8192 in place.
    Kivo_Pha_Pset(Module, 3000, 100, 1, 0, 1);
    EXPECT_EQ(Rec().ZeroGain, 1);
    EXPECT_EQ(Rec().MemorySize, 8192);
    // A failed transaction in a chain stops it the same way.
    Sim.ClearLog(Inst);
    // The 'M' command is sent as the fourth datagram but gets no reply. The chain returns -3 and
    // sends nothing after it.
    Sim.InjectFault(Inst, Fault{FaultKind::Silence, 1, 0, 0, 'M'});
    EXPECT_EQ(Kivo_Pha_Pset(Module, 1024, 1, 1, 0, 0), -3);
    EXPECT_EQ(Sent().size(), 4u);
}

// The _Sub calls only store presets: nothing is sent, and a size of 3000, which the full PHA chain
// refuses, is recorded as given.
TEST_F(LinkTest, StoreOnlyPresets)
{
    Sim.ClearLog(Inst);
    EXPECT_EQ(Kivo_Pha_Pset_Sub(Module, 3000, 600, 60, 1, 7), 0);
    ModuleRecord &r = Rec();
    EXPECT_EQ(r.Mode, 2);
    EXPECT_EQ(r.StopOrKind, 1);
    EXPECT_EQ(r.ZeroGain, 0); // a flag other than 0 or 1 counts as 0
    EXPECT_EQ(r.MemorySize, 3000);
    EXPECT_EQ(r.PresetOrDwell, 600);
    EXPECT_EQ(r.PresetUnit, 60);

    // Set to -1 to show that the MCS store call resets the position to 0.
    r.McsPosition = -1;
    EXPECT_EQ(Kivo_Mcs_Pset_Sub(Module, 1024, 3, 500, 1, 6, 5, 1), 0);
    EXPECT_EQ(r.Mode, 1);
    EXPECT_EQ(r.StopOrKind, 5); // the kind is taken as it is
    EXPECT_EQ(r.ZeroGain, 1);
    EXPECT_EQ(r.MemorySize, 1024);
    EXPECT_EQ(r.SweepFactor, 3);
    EXPECT_EQ(r.PresetSweeps, 500);
    EXPECT_EQ(r.McsPosition, 0);
    EXPECT_EQ(r.PresetOrDwell, 225);
    // Dwell digit 9 with unit 8 is recorded as a dwell of 0, the external-dwell value also seen in
    // PresetChains.
    EXPECT_EQ(Kivo_Mcs_Pset_Sub(Module, 1024, 3, 500, 9, 8, 0, 0), 0);
    EXPECT_EQ(r.PresetOrDwell, 0); // external dwell
    EXPECT_TRUE(Sent().empty());
}

TEST_F(LinkTest, RangeErrorsSendNothing)
{
    // Start and status return int16_t, so their error codes read as 16-bit values when cast to
    // unsigned: -99 is 0xFF9D and -2 is 0xFFFE, as the checks at the end show.
    static_assert(std::is_same_v<decltype(Kivo_Pha_Start(0)), int16_t>);
    static_assert(std::is_same_v<decltype(Kivo_Mca_Status(0, nullptr, nullptr, nullptr)), int16_t>);
    int32_t block[256]{}, value = 0;
    int16_t dead = 0;
    char text[64] = "";
    // 45 characters are refused; 44 are sent whole (see AnyCommandCopiesAtMostTheCapacity).
    const std::string tooLong(45, '1');
    struct Case {
        const char *Name;
        std::function<int32_t()> Call;
        // -2 marks an argument out of range, and -99 marks a module number outside 0 to 31 (32 and
        // -1 here). Opening module 32 is the exception: it returns -2, not -99.
        int32_t Code;
    } cases[] = {
        {"LLD 4096", [] { return Kivo_Set_LLD(Module, 4096); }, -2},
        {"ULD -1", [] { return Kivo_Set_ULD(Module, -1); }, -2},
        {"threshold 5000", [] { return Kivo_Set_THRESH(Module, 5000); }, -2},
        {"ZERO 512", [] { return Kivo_Set_ZERO(Module, 512); }, -2},
        {"reply mode 2", [] { return Kivo_Set_Repray(Module, 2); }, -2},
        {"mode 3", [] { return Kivo_Meas_Mode(Module, 3); }, -2},
        {"data block 0", [] { return Kivo_Data_Block(Module, 0); }, -2},
        {"data block 256", [] { return Kivo_Data_Block(Module, 256); }, -2},
        {"RAM block 4", [] { return Kivo_RAM_Block(Module, 4); }, -2},
        {"memory clear mode 2", [] { return Kivo_Mem_Clr_Mode(Module, 2); }, -2},
        {"time clear mode -1", [] { return Kivo_RtLt_Clr_Mode(Module, -1); }, -2},
        {"block 0", [&] { return Kivo_PHA_Read(Module, 0, block); }, -2},
        {"block 256", [&] { return Kivo_PHA_Read(Module, 256, block); }, -2},
        {"block to nowhere", [] { return Kivo_PHA_Read(Module, 1, nullptr); }, -2},
        {"spectrum to nowhere", [] { return Kivo_PHA_AllRead(Module, nullptr); }, -2},
        {"45 characters", [&] { return Kivo_Cmnd_IO(Module, 'L', const_cast<char *>(tooLong.c_str()), 64); }, -2},
        {"PHA sub stop mode", [] { return Kivo_Pha_Pset_Sub(Module, 1024, 1, 1, 2, 0); }, -2},
        {"PHA sub preset", [] { return Kivo_Pha_Pset_Sub(Module, 1024, 65536, 1, 0, 0); }, -2},
        {"PHA sub unit", [] { return Kivo_Pha_Pset_Sub(Module, 1024, 1, 0, 0, 0); }, -2},
        {"MCS sub dwell unit 0", [] { return Kivo_Mcs_Pset_Sub(Module, 1024, 1, 1, 1, 0, 0, 0); }, -2},
        {"MCS sub dwell digit 0", [] { return Kivo_Mcs_Pset_Sub(Module, 1024, 1, 1, 0, 1, 0, 0); }, -2},
        {"MCS sub sweep factor", [] { return Kivo_Mcs_Pset_Sub(Module, 1024, 256, 1, 1, 1, 0, 0); }, -2},
        {"open 32", [] { return Kivo_HALNETDEV_Open(32, "127.0.0.2"); }, -2},
        {"open without address", [] { return Kivo_HALNETDEV_Open(2, nullptr); }, -2},
        {"reply mode 32", [] { return Kivo_Set_Repray(32, 1); }, -99},
        {"LLD 32", [] { return Kivo_Set_LLD(32, 1); }, -99},
        {"ULD 32", [] { return Kivo_Set_ULD(32, 1); }, -99},
        {"threshold 32", [] { return Kivo_Set_THRESH(32, 1); }, -99},
        {"ZERO 32", [] { return Kivo_Set_ZERO(32, 1); }, -99},
        {"mode 32", [] { return Kivo_Meas_Mode(32, 1); }, -99},
        {"data block 32", [] { return Kivo_Data_Block(32, 4); }, -99},
        {"RAM block 32", [] { return Kivo_RAM_Block(32, 0); }, -99},
        {"memory clear mode 32", [] { return Kivo_Mem_Clr_Mode(32, 0); }, -99},
        {"time clear mode 32", [] { return Kivo_RtLt_Clr_Mode(32, 0); }, -99},
        {"PHA presets 32", [] { return Kivo_Pha_Pset(32, 1024, 1, 1, 0, 0); }, -99},
        {"PHA sub 32", [] { return Kivo_Pha_Pset_Sub(32, 1024, 1, 1, 0, 0); }, -99},
        {"MCS presets 32", [] { return Kivo_Mcs_Pset(32, 1024, 1, 1, 1, 1, 0, 0); }, -99},
        {"MCS sub 32", [] { return Kivo_Mcs_Pset_Sub(32, 1024, 1, 1, 1, 1, 0, 0); }, -99},
        {"start 32", [] { return Kivo_Pha_Start(32); }, -99},
        {"stop 32", [] { return Kivo_Pha_Stop(32); }, -99},
        {"clear 32", [] { return Kivo_Mem_Clr(32); }, -99},
        {"any command 32", [&] { return Kivo_Cmnd_IO(32, 'G', text, 64); }, -99},
        {"PHA status 32", [&] { return Kivo_Mca_Status(32, &value, &value, &dead); }, -99},
        {"MCS status 32", [&] { return Kivo_Mcs_Status(32, &value); }, -99},
        {"times 32", [&] { return Kivo_R_L_time(32, &value, &value); }, -99},
        {"dead time 32", [] { return Kivo_Dtime(32); }, -99},
        {"block read 32", [&] { return Kivo_PHA_Read(32, 1, block); }, -99},
        {"spectrum read 32", [&] { return Kivo_PHA_AllRead(32, block); }, -99},
        {"zero gain 32", [&] { return Kivo_Zero_Gain(32, block); }, -99},
        {"negative module", [] { return Kivo_Pha_Start(-1); }, -99},
    };
    // Taken before the calls so that no refused call, whatever its code, may have touched module
    // 1's record or sent anything.
    const auto before = Fields(Rec());
    for (const Case &c : cases)
        EXPECT_EQ(c.Call(), c.Code) << c.Name;
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(Fields(Rec()) == before) << "a refused call changed the record";
    EXPECT_EQ(static_cast<uint16_t>(Kivo_Pha_Start(32)), 0xFF9D);
    EXPECT_EQ(static_cast<uint16_t>(Kivo_Mem_Clr_Mode(Module, 5)), 0xFFFE);
}

// Three faults that leave the call without a usable reply: silence, an empty datagram, and a reply
// from another address. Each gives -3 and keeps LastResult.
TEST_F(LinkTest, NoReplyGivesMinusThreeAndKeepsTheLastResult)
{
    const FaultKind kinds[] = {FaultKind::Silence, FaultKind::Empty, FaultKind::OtherAddress};
    for (const FaultKind kind : kinds) {
        SCOPED_TRACE(static_cast<int>(kind));
        // A good command first, so that each round starts with an instrument that answers.
        ASSERT_EQ(Kivo_Set_THRESH(Module, 5), 1);
        Rec().LastResult = 1234;
        Rec().McsCount = 9;
        Rec().BlockStart = 40;
        UDPModule->Stopped = 1;
        Sim.InjectFault(Inst, Fault{kind, 1, 0, 0, 0});
        EXPECT_EQ(Kivo_Mem_Clr(Module), -3);
        EXPECT_EQ(Rec().McsCount, 9); // the change that follows a reply did not happen
        EXPECT_EQ(Rec().LastResult, 1234);
        Sim.InjectFault(Inst, Fault{kind, 1, 0, 0, 0});
        EXPECT_EQ(Kivo_Pha_Start(Module), -3);
        // The block start is zeroed before the send, so it stays 0 after a failure. Stopped is
        // cleared only after a reply, so it stays 1.
        EXPECT_EQ(Rec().BlockStart, 0); // made before the send
        EXPECT_EQ(UDPModule->Stopped, 1);
        EXPECT_EQ(Rec().LastResult, 1234);
        // Each fault counts for one reply only, so this clear gets its 3-byte "$C;" reply.
        EXPECT_EQ(Kivo_Mem_Clr(Module), 3); // the instrument answers again
    }
}

// A reply time-out long enough that the give-up surely comes while the first reply is awaited.
class GiveUpTest : public LinkFixture {
protected:
    GiveUpTest() { Timeout = 2000; }
};

// Given up from another thread while an open waits for a silent instrument's first reply, the
// open ends without its second command and fails, the module left closed; nothing is sent until
// the give-up is taken back.
TEST_F(GiveUpTest, AGiveUpEndsAnOpenAndAChainAfterTheTransactionUnderWay)
{
    // The instrument stays silent for every command until ClearFaults below.
    Sim.InjectFault(Inst, Fault{FaultKind::Silence, -1, 0, 0, 0});
    std::thread opening([this] { EXPECT_EQ(Kivo_HALNETDEV_Open(Module, Sim.Address(Inst).c_str()), -3); });
    // Waits for the open's first datagram, so the give-up lands while that datagram's reply is
    // awaited, not before the send.
    while (Sent().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(Kivonet_Give_Up(1), 0);
    opening.join();
    // "$n1;" is the only datagram: the open's second command never went out.
    EXPECT_EQ(Sent(), std::vector<std::string>{"$n1;"});
    EXPECT_EQ(UDPModule->Records[Module].Open, 0);
    Sim.ClearFaults(Inst);
    // While given up, calls return -3 without sending anything, even though the instrument would
    // now answer.
    EXPECT_EQ(Kivo_Pha_Pset(Module, 1024, 10, 1, 0, 0), -3);
    EXPECT_EQ(Kivo_Mem_Clr(Module), -3);
    EXPECT_EQ(Sent(), std::vector<std::string>{"$n1;"});
    Kivonet_Give_Up(0);
    EXPECT_EQ(Kivo_Mem_Clr(Module), 3);
    // A new data module starts not given up.
    Kivonet_Give_Up(1);
    WinSock_End();
    WinSock_Init();
    Kivonet_Close();
    Kivonet_Open(Sim.Port(Inst), Timeout);
    EXPECT_EQ(Kivo_HALNETDEV_Open(Module, Sim.Address(Inst).c_str()), 1);
    EXPECT_EQ(Kivo_Mem_Clr(Module), 3);
}

TEST_F(LinkTest, ShortStatusReplyIsRefusedAndDecodesNothing)
{
    // The short 7-byte reply is set for two replies, so it covers both status calls. The record
    // fields and the out-values are preset to show that neither call decodes anything from the
    // refused reply.
    int32_t live = -1, real = -1, progress = -1;
    int16_t dead = -1;
    Rec().LiveTime = 11;
    Rec().RealTime = 22;
    Rec().State = 1;
    Sim.InjectFault(Inst, Fault{FaultKind::Short, 2, 0, 7, 'I'});
    EXPECT_EQ(Kivo_Mca_Status(Module, &live, &real, &dead), -3);
    EXPECT_EQ(Rec().LiveTime, 11);
    EXPECT_EQ(Rec().RealTime, 22);
    EXPECT_EQ(Rec().State, 1);
    EXPECT_EQ(live, -1);
    EXPECT_EQ(dead, -1);
    Rec().McsPosition = 3;
    Rec().McsCount = 4;
    EXPECT_EQ(Kivo_Mcs_Status(Module, &progress), -3);
    EXPECT_EQ(Rec().McsPosition, 3);
    EXPECT_EQ(Rec().McsCount, 4);
    EXPECT_EQ(progress, -1);
}

TEST_F(LinkTest, PhaStatusFromTheInstrument)
{
    ASSERT_EQ(Kivo_Pha_Pset(Module, 4096, 1000, 1, 0, 0), 1);
    ASSERT_EQ(Kivo_Pha_Start(Module), 1);
    // 100.1 simulated seconds: real time comes back in whole seconds as 100. Dead time is the
    // percentage (real - live) * 100 / real, cut to int16.
    Sim.AdvanceClock(100.1);
    int32_t live = 0, real = 0;
    int16_t dead = -1;
    // Set to 1 so that the check below shows the PHA status reply setting it back to 2.
    Rec().Mode = 1;
    // Status 1 while the instrument runs; after the stop below it is 0 and State follows.
    EXPECT_EQ(Kivo_Mca_Status(Module, &live, &real, &dead), 1);
    const mcasim::InstrumentState state = Sim.State(Inst);
    EXPECT_EQ(real, 100);
    EXPECT_EQ(live, static_cast<int32_t>(state.LiveTime));
    EXPECT_EQ(dead, static_cast<int16_t>((real - live) * 100.0 / real));
    EXPECT_EQ(Rec().Mode, 2);
    EXPECT_EQ(Rec().RealTime, real);
    EXPECT_EQ(Rec().LiveTime, live);
    EXPECT_EQ(Rec().State, 1);
    int32_t cachedLive = 0, cachedReal = 0;
    // Returns the times the status call just stored, so they must match live and real.
    EXPECT_EQ(Kivo_R_L_time(Module, &cachedLive, &cachedReal), 0);
    EXPECT_EQ(cachedLive, live);
    EXPECT_EQ(cachedReal, real);
    EXPECT_EQ(Kivo_Dtime(Module), 0);

    ASSERT_EQ(Kivo_Pha_Stop(Module), 1);
    EXPECT_EQ(Kivo_Mca_Status(Module, nullptr, nullptr, nullptr), 0); // null out-values are skipped
    EXPECT_EQ(Rec().State, 0);
}

TEST_F(LinkTest, McsStatusFromTheInstrument)
{
    // 1024-channel sweeps of 1 ms per channel, three sweeps.
    ASSERT_EQ(Kivo_Mcs_Pset(Module, 1024, 1, 3, 1, 3, 0, 0), 1);
    ASSERT_EQ(Kivo_Pha_Start(Module), 1);
    // 0.5005 s at 1 ms per channel is 500 steps. Progress counts from 1 (501), while McsPosition
    // holds the 500 steps.
    Sim.AdvanceClock(0.5005);
    int32_t progress = 0;
    EXPECT_EQ(Kivo_Mcs_Status(Module, &progress), 1);
    EXPECT_EQ(progress, 501); // 500 channel steps done, counting from 1
    EXPECT_EQ(Rec().McsPosition, 500);
    // Another 1.0 s makes 1500 steps, so progress is 1501.
    Sim.AdvanceClock(1.0);
    EXPECT_EQ(Kivo_Mcs_Status(Module, &progress), 1);
    EXPECT_EQ(progress, 1501);

    // Three sweeps of 1024 channels take 3072 ms. After them status returns 0, progress is 3 *
    // 1024, and McsPosition is -1.
    Sim.AdvanceClock(5.0); // past the three sweeps: the instrument stops by itself
    EXPECT_EQ(Kivo_Mcs_Status(Module, &progress), 0);
    EXPECT_EQ(progress, 3 * 1024);
    EXPECT_EQ(Rec().McsPosition, -1);
    EXPECT_EQ(Rec().State, 0);
    EXPECT_EQ(Kivo_Mcs_Status(Module, &progress), 0); // no sweep in progress: the count stays
    EXPECT_EQ(progress, 3 * 1024);
}

// A PHA acquisition of 4096 channels stopped after 30 simulated seconds.
class BlockReadTest : public LinkTest {
protected:
    // The simulator always gives 4096 counts, whatever memory size the preset used. The log is
    // cleared so that Sent() shows only the reads that follow.
    void Acquire(int16_t zeroGain, int32_t memorySize = 4096)
    {
        ASSERT_EQ(Kivo_Pha_Pset(Module, memorySize, 1000, 1, 0, zeroGain), 1);
        ASSERT_EQ(Kivo_Pha_Start(Module), 1);
        Sim.AdvanceClock(30);
        ASSERT_EQ(Kivo_Pha_Stop(Module), 1);
        Counts = Sim.Counts(Inst);
        ASSERT_EQ(Counts.size(), 4096u);
        Sim.ClearLog(Inst);
    }
    std::vector<int32_t> Counts;
};

// Block 1 carries the times in words 0 and 1 (the block gets 0 there, and the record takes real 30
// and live), then counts from word 2. Block k starts at channel (k - 1) * 256, so block 5 starts
// at 1024. A whole-spectrum read sends 4096 / 256 = 16 block reads, giving 2 + 16 datagrams in
// all.
TEST_F(BlockReadTest, BlocksCarryTheCountsAndBlockOneTheTimes)
{
    Acquire(0);
    std::vector<int32_t> block(300, -7);
    EXPECT_EQ(Kivo_PHA_Read(Module, 1, block.data()), 1024);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 0);
    EXPECT_EQ(Rec().RealTime, 30);
    EXPECT_EQ(Rec().LiveTime, static_cast<int32_t>(Sim.State(Inst).LiveTime));
    EXPECT_TRUE(std::equal(block.begin() + 2, block.begin() + 256, Counts.begin() + 2));
    EXPECT_EQ(block[256], -7); // nothing written past the block

    EXPECT_EQ(Kivo_PHA_Read(Module, 5, block.data()), 1024);
    EXPECT_EQ(Rec().BlockStart, 1024);
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 256, Counts.begin() + 1024));
    EXPECT_EQ(Sent(), (std::vector<std::string>{"$R1;", "$R5;"}));

    std::vector<int32_t> spectrum(4096, -7);
    EXPECT_EQ(Kivo_PHA_AllRead(Module, spectrum.data()), 0);
    EXPECT_EQ(spectrum[0], 0);
    EXPECT_EQ(spectrum[1], 0);
    EXPECT_TRUE(std::equal(spectrum.begin() + 2, spectrum.end(), Counts.begin() + 2));
    EXPECT_EQ(Sim.Log(Inst).size(), 2u + 16u);
}

TEST_F(BlockReadTest, WholeSpectrumGetsTheZeroShiftAndCompression)
{
    Acquire(1, 1024);
    // 255 + 4 sets a zero shift of 4, and the call returns the last result, the stop's 1.
    ASSERT_EQ(Kivo_Set_ZERO(Module, 255 + 4), 1); // the stop's reply flag
    std::vector<int32_t> expected = Counts;
    // The expected spectrum is built with the library's own correction for shift 4 over 1024
    // channels, the size the acquisition was preset with.
    ASSERT_EQ(halnet::ZeroGainCorrect(expected.data(), 4, 1024), 4);
    std::vector<int32_t> spectrum(4096, -7);
    EXPECT_EQ(Kivo_PHA_AllRead(Module, spectrum.data()), 0);
    EXPECT_EQ(spectrum, expected);
    // Ensures the comparison is not between two all-zero spectra.
    EXPECT_GT(std::accumulate(spectrum.begin(), spectrum.end(), int64_t(0)), 0);

    // The correction as its own call: only for PHA spectra taken with the zero-gain flag.
    std::vector<int32_t> again = Counts;
    EXPECT_EQ(Kivo_Zero_Gain(Module, again.data()), 4);
    EXPECT_EQ(again, expected);
    Rec().ZeroGain = 0;
    // The record was changed directly, so the correction must be published by hand. Without the
    // flag the call still returns the shift 4 but leaves the counts as they are.
    UDPModule->PublishCorrections(); // as every other call does after it changed a record
    again = Counts;
    EXPECT_EQ(Kivo_Zero_Gain(Module, again.data()), 4);
    EXPECT_EQ(again, Counts);
    EXPECT_EQ(Kivo_Zero_Gain(Module, nullptr), -2);
}

TEST_F(BlockReadTest, ShortAndLongBlockReplies)
{
    Acquire(0);
    Rec().RealTime = 5;
    Rec().LiveTime = 4;
    std::vector<int32_t> block(300, -7);
    Sim.InjectFault(Inst, Fault{FaultKind::Short, 1, 0, 6, 'R'});
    // A 6-byte reply returns 6. Being under 8 bytes, it leaves the recorded times alone, and every
    // word of the block comes back 0.
    EXPECT_EQ(Kivo_PHA_Read(Module, 1, block.data()), 6);
    EXPECT_EQ(Rec().RealTime, 5); // under 8 bytes: the times are not taken
    EXPECT_EQ(Rec().LiveTime, 4);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 0);
    EXPECT_TRUE(std::all_of(block.begin() + 2, block.begin() + 256, [](int32_t v) { return v == 0; }));
    EXPECT_EQ(block[256], -7);

    Sim.InjectFault(Inst, Fault{FaultKind::Short, 1, 0, 100, 'R'});
    // 100 bytes are 25 words of counts, starting at block 2's first channel 256; the rest of the
    // block is zeroed.
    EXPECT_EQ(Kivo_PHA_Read(Module, 2, block.data()), 100);
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 25, Counts.begin() + 256));
    EXPECT_TRUE(std::all_of(block.begin() + 25, block.begin() + 256, [](int32_t v) { return v == 0; }));

    Sim.InjectFault(Inst, Fault{FaultKind::Oversize, 1, 0, 2000, 'R'});
    // An oversized reply returns its whole length, 2000, but only 256 words are written.
    EXPECT_EQ(Kivo_PHA_Read(Module, 3, block.data()), 2000);
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + 256, Counts.begin() + 512));
    EXPECT_EQ(block[256], -7);

    std::vector<int32_t> spectrum(4096, -7);
    Sim.ClearLog(Inst);
    Sim.InjectFault(Inst, Fault{FaultKind::Short, 1, 0, 1000, 'R'});
    // A short reply in a whole-spectrum read gives -1 and stops after the first datagram, while no
    // reply gives -3.
    EXPECT_EQ(Kivo_PHA_AllRead(Module, spectrum.data()), -1);
    EXPECT_EQ(Sent().size(), 1u);
    Sim.InjectFault(Inst, Fault{FaultKind::Silence, 1, 0, 0, 'R'});
    EXPECT_EQ(Kivo_PHA_AllRead(Module, spectrum.data()), -3);
}

TEST_F(LinkTest, AnyCommandCopiesAtMostTheCapacity)
{
    char text[16];
    std::memset(text, '#', sizeof text);
    std::strcpy(text, "123");
    // A capacity of 3 lets only the first three bytes of the 6-byte reply "$T123;" replace the
    // text. The terminator left by strcpy and the '#' after it stay.
    EXPECT_EQ(Kivo_Cmnd_IO(Module, 'T', text, 3), 6); // reply "$T123;"
    EXPECT_EQ(std::string(text, 5), "$T1\0#"s);

    // With no text the command goes out without an argument, and the result is the 8-byte status
    // reply length.
    EXPECT_EQ(Kivo_Cmnd_IO(Module, 'I', nullptr, 100), 8); // no text: no argument, nothing copied

    Sim.ClearLog(Inst);
    std::string longest(44, '7');
    std::vector<char> buffer(longest.begin(), longest.end());
    buffer.push_back('\0');
    // 44 characters plus the terminator fit, and the datagram carries them unchanged.
    Kivo_Cmnd_IO(Module, 'P', buffer.data(), static_cast<int32_t>(buffer.size()));
    EXPECT_EQ(Sent(), std::vector<std::string>{"$P" + longest + ";"});
}

TEST_F(LinkTest, StaleRepliesNeverPassForTheNextOne)
{
    // A pause after the send lets every reply the instrument sends for the status queue up first.
    DllWait(20);
    struct Case {
        const char *Name;
        Fault F;
        // The duplicated case still returns 1, because its first copy comes in time. The late and
        // delayed cases time out with -3.
        int32_t FirstResult;
    } cases[] = {
        {"late", Fault{FaultKind::LateReply, 1, 0, 0, 'L'}, -3},
        {"delayed", Fault{FaultKind::Delay, 1, TimeoutMs + 100, 0, 'L'}, -3},
        {"duplicated", Fault{FaultKind::Duplicate, 1, 0, 0, 'L'}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Sim.InjectFault(Inst, c.F);
        EXPECT_EQ(Kivo_Set_LLD(Module, 5), c.FirstResult);
        if (c.F.Kind == FaultKind::Delay)
            std::this_thread::sleep_for(std::chrono::milliseconds(150)); // the late reply comes in
        int32_t live = -1, real = -1;
        // The stale reply must be dropped: the status decodes its own 8-byte reply starting with
        // 'D', and the clear gets its own "$C;".
        EXPECT_EQ(Kivo_Mca_Status(Module, &live, &real, nullptr), 0);
        EXPECT_EQ(UDPModule->ReplyText.size(), 8u);
        EXPECT_EQ(UDPModule->ReplyText[0], 'D');
        EXPECT_EQ(Kivo_Mem_Clr(Module), 3);
        EXPECT_EQ(UDPModule->ReplyText, "$C;");
    }
}

TEST_F(LinkTest, SocketErrorRaisesAndSkipsTheStateUpdates)
{
    // Wraps the real socket so that single sends or receives can be made to fail.
    auto transport = std::make_unique<udp::FaultTransport>(std::make_unique<udp::SocketTransport>());
    udp::FaultTransport &faults = *transport;
    UDPModule->UDPClient.SetTransport(std::move(transport));

    UDPModule->Stopped = 0;
    Rec().LastResult = 99;
    faults.FailReceives(1);
    // A failed receive throws EHalnetError and skips the updates that follow a reply: Stopped
    // stays 0 and LastResult stays 99.
    EXPECT_THROW(Kivo_Pha_Stop(Module), EHalnetError);
    EXPECT_EQ(UDPModule->Stopped, 0);
    EXPECT_EQ(Rec().LastResult, 99);

    Rec().McsPosition = 7;
    Rec().BlockStart = 7;
    faults.FailSends(1);
    try {
        Kivo_Pha_Start(Module);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception &e) {
        EXPECT_NE(dynamic_cast<const EHalnetError *>(&e), nullptr);
        // The exception raised by a failed send carries an empty message.
        EXPECT_STREQ(e.what(), "");
    }
    EXPECT_EQ(Rec().McsPosition, 7);
    EXPECT_EQ(Rec().BlockStart, 0); // the change made before the send stays

    int32_t live = -1;
    faults.FailReceives(1);
    EXPECT_THROW(Kivo_Mca_Status(Module, &live, nullptr, nullptr), EHalnetError);
    EXPECT_EQ(live, -1);
    // One failure does not end the link: the next start gets its reply flag 1.
    EXPECT_EQ(Kivo_Pha_Start(Module), 1); // the link carries on
}

TEST_F(LinkTest, ZeroOrNegativeTimeoutStillEndsTheWait)
{
    Kivonet_Close();
    Kivonet_Open(Sim.Port(Inst), 0);
    // The reply timeout of 0 is kept as given, but the socket wait becomes 110 ms, also for -5, so
    // a silent instrument still ends the call with -3.
    EXPECT_EQ(UDPModule->ReplyTimeout, 0.0);
    EXPECT_EQ(UDPModule->UDPClient.ReceiveTimeout, 110);
    Sim.InjectFault(Inst, Fault{FaultKind::Silence, 1, 0, 0, 0});
    EXPECT_EQ(Kivo_Pha_Start(Module), -3);
    Kivonet_Close();
    Kivonet_Open(Sim.Port(Inst), -5);
    EXPECT_EQ(UDPModule->UDPClient.ReceiveTimeout, 110);
}

TEST_F(LinkTest, ByteOrderFunctions)
{
    int32_t longs[2] = {0x01020304, -2};
    int16_t shorts[2] = {0x0102, -99};
    // Kivo_Biend_t returns 0 and sets SwapBytes to 0, as it does again after SwapBytes was set to
    // 1 below. With no swapping, the array calls return 0 and leave the data unchanged.
    EXPECT_EQ(Kivo_Biend_t(), 0);
    EXPECT_EQ(UDPModule->SwapBytes, 0);
    EXPECT_EQ(Kivo_Biend_l(0x01020304), 0x01020304);
    EXPECT_EQ(Kivo_Biend_s(0x0102), 0x0102);
    EXPECT_EQ(Kivo_Biend_l_a(2, longs), 0);
    EXPECT_EQ(Kivo_Biend_s_a(2, shorts), 0);
    EXPECT_EQ(longs[0], 0x01020304);
    EXPECT_EQ(shorts[1], -99);

    // With swapping on, the array calls return the count they swapped. -2 is 0xFFFFFFFE, which
    // becomes 0xFEFFFFFF.
    UDPModule->SwapBytes = 1; // as on a most-significant-byte-first host
    EXPECT_EQ(Kivo_Biend_l(0x01020304), 0x04030201);
    EXPECT_EQ(Kivo_Biend_s(0x0102), 0x0201);
    EXPECT_EQ(Kivo_Biend_l_a(2, longs), 2);
    EXPECT_EQ(Kivo_Biend_s_a(1, shorts), 1);
    EXPECT_EQ(longs[0], 0x04030201);
    EXPECT_EQ(longs[1], static_cast<int32_t>(0xFEFFFFFF));
    EXPECT_EQ(shorts[0], 0x0201);
    EXPECT_EQ(shorts[1], -99); // beyond the count
    // A null array is a range error.
    EXPECT_EQ(Kivo_Biend_l_a(2, nullptr), -2);
    EXPECT_EQ(Kivo_Biend_t(), 0);
    EXPECT_EQ(UDPModule->SwapBytes, 0);
}

TEST(LinkWithoutDataModule, CallsBeforeInitAndAfterEndAreHarmless)
{
    // Round 0 runs before any data module exists and round 1 after WinSock_End has removed it.
    // Calls that need the module return -3 without writing their out-values.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "before WinSock_Init" : "after WinSock_End");
        int32_t value = 7, block[4096]{};
        int16_t dead = 7;
        char text[128];
        EXPECT_EQ(UDPModule, nullptr);
        // Opening the link without a data module returns 0 and leaves NetClosed at 1.
        EXPECT_EQ(Kivonet_Open(36051, 100), 0);
        EXPECT_EQ(NetClosed, 1); // left for the first real open
        Kivonet_Close();
        EXPECT_EQ(Kivo_HALNETDEV_Open(1, "127.0.0.2"), -3);
        Kivo_HALNETDEV_Close(1);
        EXPECT_EQ(Kivo_Set_LLD(1, 5), -3);
        EXPECT_EQ(Kivo_Set_ZERO(1, 5), -3);
        EXPECT_EQ(Kivo_Pha_Pset(1, 1024, 1, 1, 0, 0), -3);
        EXPECT_EQ(Kivo_Pha_Start(1), -3);
        EXPECT_EQ(Kivo_Cmnd_IO(1, 'G', text, 128), -3);
        EXPECT_EQ(Kivo_Mca_Status(1, &value, &value, &dead), -3);
        EXPECT_EQ(Kivo_Mcs_Status(1, &value), -3);
        EXPECT_EQ(Kivo_R_L_time(1, &value, &value), -3);
        EXPECT_EQ(value, 7);
        EXPECT_EQ(Kivo_PHA_Read(1, 1, block), -3);
        EXPECT_EQ(Kivo_PHA_AllRead(1, block), -3);
        EXPECT_EQ(Kivo_Zero_Gain(1, block), -3);
        EXPECT_EQ(Kivo_Biend_t(), 0);
        EXPECT_EQ(Kivo_Biend_l(0x01020304), 0x01020304);
        // With no module there is no swapping, so the array call swaps nothing and returns 0.
        EXPECT_EQ(Kivo_Biend_l_a(4096, block), 0);
        EXPECT_EQ(DllWait(16), 16);
        EXPECT_EQ(Halnet_Dll_Ver(text), 0);
        EXPECT_EQ(WinSock_End(), 0);
        EXPECT_EQ(WinSock_Init(), 0);
        EXPECT_NE(UDPModule, nullptr);
        // A new data module gives every record, up to the last (31), a block size of 4.
        EXPECT_EQ(UDPModule->Records[31].BlockSize, 4);
        EXPECT_EQ(WinSock_End(), 0);
    }
}

} // namespace
