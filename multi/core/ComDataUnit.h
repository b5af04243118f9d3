// ComDataUnit.h - TComData, the controller's data module: 19 instrument slots (0 the program-wide
// settings, 1..16 the instruments, 17 a job READ's header, 18 spare), their settings records,
// connection records, display and read spectra, view records and the display tables, and the
// controller settings file HALMULTI.INF, the instruments' settings files HALMONnn.INF and the
// marker STOPREAD.TMP.
//
// The data module owns no widget and calls no link function. The polling step and the group
// commands that talk to the instruments live beside it (ControlSteps.h) and run on the link
// thread; the control window applies their results here on the GUI thread.
#pragma once

#include "CodeMaps.h"
#include "JobTable.h"
#include "SlotSettings.h"
#include "ViewParams.h"

#include <QString>
#include <array>
#include <cstdint>

namespace halmulti {

constexpr int SlotCount = 19;          // slots 0..18
constexpr int FirstInstrument = 1;     // loops over all instruments cover 1..LastSlot
constexpr int LastInstrument = 16;     // lamps, rows and panels show 1..16
constexpr int LastSlot = 18;
constexpr int BlockWords = 256;        // channels per block read
constexpr uint16_t DefaultLinkPort = 36051;

// One slot's connection record: 512 bytes, the same in memory and in HALMULTI.INF.
struct ConnRecord {
    char SavePath[128] = {};     // folder of the slot's batch-saved files; empty = StartDir
    char FileName[16] = {};      // base name of the batch save (slot 0's is used)
    char FileComment[64] = {};   // the slot's file comment
    char Reconnect = 0;          // '1' while the slot's instrument is connected
    uint8_t Reserved[303] = {};  // kept as read
};
constexpr std::size_t ConnRecordSize = 512;
constexpr std::size_t ControllerInfSize = hal::SpcHeaderSize + SlotCount * ConnRecordSize; // 10,752

using Spectrum = std::array<int32_t, hal::MaxChannels>;
using BlockBuffer = std::array<int32_t, BlockWords>;

class TComData {
public:
    TComData();
    TComData(const TComData &) = delete;
    TComData &operator=(const TComData &) = delete;

    // ---- fields, in the order of the design ---------------------------------------------------
    std::array<QString, 4> ModeNames;
    std::array<QString, 12> TimeUnitNames;     // 0..7 MCS dwell units, 8..11 PHA preset units
    QString LinkVersionText, PingVersionText;
    int32_t RedrawAll = 0, VfsStep = 0;
    double FullScale = 0, Ln10 = 0;
    std::array<double, 35> VfsTable{};
    char VfsNames[18][6] = {};
    int32_t CurSlot = 1;
    std::array<int32_t, 17> Palette{};         // 0x00RRGGBB
    uint8_t WorkShown = 0;
    int32_t WorkFirstSlot = 1;
    std::array<Spectrum, SlotCount> Spectra{};      // display spectra (GUI thread)
    std::array<Spectrum, SlotCount> ReadSpectra{};  // passes being read (link thread)
    std::array<BlockBuffer, SlotCount> BlockBuffers{}; // block receive buffers (link thread)
    uint8_t LinkOpen = 0;
    QString StartDir;
    // job window run state
    int32_t WaitCount = 0, PrintRequest = 0, PrintRoiNumber = 0, JobRunning = 0;
    std::array<hal::ViewParams, SlotCount> Views{};
    char JobCommandNames[hal::JobCommandCount][12] = {};
    hal::JobTable JobTable{};
    std::array<hal::SlotSettings, SlotCount> Slots{};
    std::array<ConnRecord, SlotCount> ConnRecords{};
    uint8_t SpectrumShown = 0;
    char StatusModeTexts[8][6] = {};

    // The instruments' port given to Kivonet_Open (tests point it at the simulator).
    uint16_t LinkPort = DefaultLinkPort;

    // ---- slots --------------------------------------------------------------------------------
    // The defaults of one slot; slot 0 also fills the test ramps and the tables. Also CurSlot := 1.
    void InitSlotDefaults(int slot);
    void StampStartDate(int slot);
    static double LogScale(int value, double offset, double divisor, double factor)
    {
        return hal::LogScale(value, offset, divisor, factor);
    }

    // ---- files --------------------------------------------------------------------------------
    // "HALMULTI" with slot 0: HALMULTI.INF into slot 0 and the 19 connection records (a missing
    // file is written with the values in memory); "HALMON" with slot n: HALMONnn.INF into slot n
    // (a missing file leaves the slot as it was). Returns 0.
    int LoadInfFile(const QString &stem, int slot);
    // Slot 0: writes HALMULTI.INF (0, or -2 with a message when it cannot be written). Any other
    // slot: nothing, 0 (the controller never writes an instrument's settings file).
    int SaveInfFile(const QString &stem, int slot);
    QString InfFilePath(const QString &stem, int slot) const;
    // STOPREAD.TMP in StartDir: write permission given or taken; created holding "STOP" when
    // missing.
    void SetStopReadWritable();
    void SetStopReadReadOnly();
};

// The program's one data module (created by the entry routine).
extern TComData *ComData;

} // namespace halmulti
