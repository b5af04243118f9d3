// ComDataUnit.h - TComData, the controller's data module: 19 instrument slots (0 the program-wide
// settings, 1..16 the instruments, 17 a job READ's header, 18 spare), their settings records,
// connection records, display and read spectra, view records and the display tables, and the
// controller settings file HALMULTI.INF, the instruments' settings files HALMONnn.INF, the
// marker STOPREAD.TMP, and the file writer thread that writes the saved spectra.
//
// The data module owns no widget and calls no link function. The polling step and the group
// commands that talk to the instruments live beside it (ControlSteps.h) and run on the link
// thread; the control window applies their results here on the GUI thread.
#pragma once

#include "CodeMaps.h"
#include "ControllerInf.h"
#include "DisplayTables.h"
#include "FileWriter.h"
#include "JobTable.h"
#include "SettingsFile.h"
#include "SlotSettings.h"
#include "ViewParams.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace halmulti {

constexpr int FirstInstrument = 1;     // loops over all instruments cover 1..LastSlot
constexpr int LastInstrument = 16;     // lamps, rows and panels show 1..16
constexpr int LastSlot = 18;
constexpr int BlockWords = 256;        // channels per block read
constexpr uint16_t DefaultLinkPort = 36051;

using Spectrum = std::array<int32_t, hal::MaxChannels>;
using BlockBuffer = std::array<int32_t, BlockWords>;

// The status read at the start of a pass: what a file writes with that pass's counts.
struct TPassStatus {
    bool Valid = false;      // a pass has completed since the slot connected
    int16_t Running = 0;     // 1 acquiring, 0 done
    int32_t Live = 0;        // PHA live time in s, or the MCS progress
    int32_t Real = 0;        // PHA real time in s (MCS: not read)
};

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
    std::array<double, hal::VfsStepCount> VfsTable{};
    char VfsNames[hal::VfsNameCount][hal::VfsNameWidth] = {};
    int32_t CurSlot = 1;
    std::array<int32_t, hal::PaletteSize> Palette{}; // 0x00RRGGBB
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
    ConnRecordTable ConnRecords{};
    uint8_t SpectrumShown = 0;
    char StatusModeTexts[8][6] = {};

    // Per slot the status of the pass that Spectra holds; the slot's record holds the latest
    // status, which may already belong to the pass being read (GUI thread).
    std::array<TPassStatus, SlotCount> SpectraStatus{};

    // The instruments' port given to Kivonet_Open (tests point it at the simulator).
    uint16_t LinkPort = DefaultLinkPort;

    // ---- slots --------------------------------------------------------------------------------
    // The defaults of one slot (0..18): its settings record and its connection record (SavePath
    // StartDir, or empty when StartDir does not fit; Reconnect untouched); CurSlot := 1. Slot 0
    // also fills the test ramps s + c of all display spectra, the job command names and the tables.
    void InitSlotDefaults(int slot);
    // The local date and time as the slot's start date (Reserved3 untouched).
    void StampStartDate(int slot);
    // The slot's start date := `when` (the moment its start was answered).
    void StampStartDate(int slot, const hal::DateTimeParts &when);
    static double LogScale(int value, double offset, double divisor, double factor)
    {
        return hal::LogScale(value, offset, divisor, factor);
    }

    // ---- files --------------------------------------------------------------------------------
    // Slot 0 reads the controller's file stem + ".INF" (HALMULTI.INF) into slot 0 and the 19
    // connection records; slot n = 1..18 reads the monitor's file stem + "%02d" + ".INF"
    // (HALMONnn.INF) into slot n only. A file that cannot be read or holds no settings signature
    // is reported ("Open INF[0]. File load") and changes nothing. Slot 0's is then moved aside to
    // stem + ".INF.bad" (replacing an older one), so the next save does not destroy what the user
    // may still need; the message names both files, or says that the move failed.
    // A settings file holding a value hal::SettingsFault refuses is reported with its name and
    // the field and changes nothing either (slot 0's is moved aside alike).
    // Returns InfRead, InfMissing (slot 0's file is then written with the values in memory, an
    // instrument's slot stays as it was), InfRefused, InfInvalid (the refused value), or
    // InfNotWritten (slot 0's missing file could not be written; reported).
    static constexpr int InfRead = 0, InfMissing = 1, InfRefused = -1, InfNotWritten = -2, InfInvalid = -3;
    int LoadInfFile(const QString &stem, int slot);
    // Slot 0: writes the controller's file through a temporary file and a rename: 0, or -2 with
    // a message ("Open INF. File write") when it cannot be written, the old file then intact. A
    // file that could not be read at its load and could not be moved aside then is moved aside
    // first; while that fails, it is not written over (-2, said).
    // Any other slot: nothing, 0 (the controller never writes an instrument's settings file).
    int SaveInfFile(const QString &stem, int slot);
    QString InfFilePath(const QString &stem, int slot) const;
    // STOPREAD.TMP in StartDir: the read-only variant takes every write bit, the writable one
    // gives the owner's; created holding "STOP" when missing. Only a regular file is created or changed, never one reached through
    // a symbolic link; what cannot be done is reported, and the result is then false.
    bool SetStopReadWritable();
    bool SetStopReadReadOnly();
    QString StopReadPath() const;
    // The slot's display spectrum as a text spectrum file (see TextFile.h): the slot's record
    // gives the comment, start date, times and mode; the report line takes the local time.
    // Channels first .. end - 1 are written, at most up to channel 8191. Returns the number of
    // channels written, or -1 when the slot is not 0..18 or the file cannot be opened or written
    // (an older file of that name is then intact); `outcome` gets the file and why.
    int WriteAsciiSpectrum(const QString& path, int slot, bool header, bool oneColumn,
                           bool channelNumbers, int first, int end, hal::FileWriteOutcome *outcome = nullptr);
    // The file writer thread, made at its first use (its outcomes come back through the GUI
    // thread's event loop): the batch save and the job's WRITE hand their spectrum files to it.
    hal::TFileWriter &FileWriter();
    // The close: the files handed over are written (at most the writer's bound); those that could
    // not be are named in a message. Files handed over later are written at once.
    void FinishFileWrites();

private:
    std::unique_ptr<hal::TFileWriter> Writer;
    bool SetStopReadMode(bool readOnly);
    // The controller's file that could not be read, moved aside before anything is saved over it.
    hal::TUnreadableSettings InfKeeper;
    void FillTables();
};

// The program's one data module (created by the entry routine).
extern TComData *ComData;

} // namespace halmulti
