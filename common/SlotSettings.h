// SlotSettings.h - the per-slot settings and status record of every spectrum memory, and its
// packed on-disk form, the 1024-byte little-endian spectrum header. The header is the whole of a
// monitor settings file, the head of every binary spectrum file and the first part of the
// controller's settings file, so both programs link this codec.
//
// The header is written and read field by field, in the order of the record, each field at its
// own width with no alignment gaps (several fields lie at odd offsets). Reserved fields and the
// two padding bytes are not interpreted but survive a read and a write unchanged. Nothing read is
// validated here: users of a value range-check it where it bounds a loop, indexes or divides.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hal {

constexpr std::size_t SpcHeaderSize = 1024;
constexpr int MaxChannels = 8192;   // channels read, drawn or written, never more
constexpr int RoiCount = 100;       // ROI tables: element n for ROI n = 1..99, element 0 unused

struct SlotSettings {
    char Signature[50] = {};          // maker short name, NUL-terminated
    int16_t McaNumber = 0;            // instrument number
    int16_t McaModel = 0;             // 0..3; models 2 and 3 have software discriminators
    uint16_t PhaChannels = 0;         // PHA memory size, channels
    std::array<int16_t, 4> Reserved1{};
    float EnergyA = 0, EnergyB = 0, EnergyC = 0; // energy = A*ch^2 + B*ch + C
    std::array<int16_t, 2> Reserved2{};
    int16_t StartYear = 0, StartMonth = 0, StartDay = 0;
    int16_t Reserved3 = 0;
    int16_t StartHour = 0, StartMinute = 0, StartSecond = 0;
    std::array<int16_t, RoiCount> RoiLow{};
    std::array<int16_t, RoiCount> RoiHigh{};   // 0 = ROI not set
    std::array<int16_t, RoiCount> RoiColor{};  // palette index
    int16_t Mode = 0;                 // 1 PHA, 2 MCS, 99 older MCS record; 0 read as 1
    int16_t PhaTimeUnit = 0;          // 0..3 -> unit factor 1, 10, 100, 255
    int16_t McsDwell = 0;             // MCS dwell-time digit
    int16_t StopMode = 0;             // 0 real time, 1 live time
    int16_t Running = 0;              // 1 while acquiring (last status)
    int32_t PresetTime = 0;           // PHA preset, or MCS preset sweeps of the start command
    int32_t Reserved4 = 0;
    int32_t LiveTime = 0;             // PHA live time, or MCS progress
    int32_t RealTime = 0;
    std::array<int16_t, 5> Reserved5{};
    int16_t VerticalScale = 0;        // 99 = logarithmic; else linear full-scale step - 17
    int16_t Reserved6 = 0;
    std::array<int16_t, 8> Reserved7{};
    std::array<int16_t, 5> Reserved8{};
    int16_t RoiDisplay = 0, GridOn = 0, AutoScale = 0;
    char EnergyUnit[8] = {};
    char Comment[64] = {};            // up to 63 bytes and a NUL
    float PeakSensitivity = 0;
    int16_t PeakFwhm = 0, PeakStartCh = 0, PeakStopCh = 0, PeakRecognize = 0, PeakMax = 0;
    int16_t Reserved9 = 0;
    int16_t PeakFilter = 0;
    float FwhmA = 0, FwhmB = 0;
    int16_t McsKind = 0;              // 0 MCSS, 1 MCSR, 2 RMCS
    int16_t Lld = 0, Uld = 0;         // 0..4095
    int16_t Zero = 0;                 // 0..511
    char IpAddress[16] = {};          // up to 15 bytes and a NUL
    uint16_t McsChannels = 0;         // MCS memory size, channels
    int16_t McsDwellUnit = 0;         // dwell unit index, sent plus one
    int32_t PresetSweeps = 0;
    int16_t JobPathDialog = 0;        // 0x31 = open the path dialog for job file parameters
    char Reserved10[64] = {};
    int16_t LineMode = 0;             // 1 line, 0 dots
    int16_t CurrentRoi = 0;
    char LinkFlags[4] = {};           // ASCII digits; [1] = '1' once connected
    int32_t ReadInterval = 0;         // ms
    int32_t RefreshInterval = 0;      // ms
    int16_t AdcStep = 0;
    std::array<int16_t, 10> ColorIndex{}; // live slots: trace, background, grid, cursor, overlap; then memory slots
    char RefreshBeep = 0;             // '1' = beep at every refresh
    char RightButtonFunc = 0;         // '0' ROI, '1' marker, '2' cursor step, '3' calc menu
    char ClearConfirm = 0;            // '1' ask before clearing, '0' clear at once
    int16_t LogDecades = 0;
    int32_t LinkWait = 0;             // ms, passed to DllWait
    char LinkActive = 0;              // '1' = reconnect at start-up
    char ImageWrite = 0;              // '1' = bitmap beside every binary spectrum file
    char Reserved11 = 0, Reserved12 = 0;
    int16_t LinkTimeout = 0;          // reply time-out, ms
    int32_t SweepFactor = 0;          // MCS sweep factor
    int16_t Thresh = 0;               // 0..4095
    char VerticalScroll = 0;          // '1' = vertical scroll panel shown
    std::array<uint8_t, 2> Pad{};     // the header's two padding bytes, kept as read
};

// The defaults both programs give a settings record; the values in which they differ come from
// `own`. The signature is written with its terminating zero, the rest of its field left as it is.
// Not touched: McaModel, the reserved fields 1, 2, 3 and 10, the start date, ClearConfirm,
// LinkActive, Thresh, VerticalScroll and the padding.
struct RecordDefaults {
    int16_t Lld = 0, Zero = 0;
    int32_t ReadInterval = 0;   // ms
    int32_t LinkWait = 0;       // ms
    bool RoiColorCycle = false; // ROI n coloured (n - 1) mod 7; else every ROI colour 0
};
void SetRecordDefaults(SlotSettings &s, const RecordDefaults &own);

// The date and time parts as the record's start date; Reserved3 is not touched.
struct DateTimeParts;
void SetStartDate(SlotSettings &s, const DateTimeParts &when);
// True when the record holds a start date: a run of it was started. A record never started keeps
// zeros there, which name no date.
bool HasStartDate(const SlotSettings &s);

// Packs a record into its 1024-byte header.
std::array<uint8_t, SpcHeaderSize> EncodeHeader(const SlotSettings &s);

// Unpacks a header field by field into `s`. Only fields whose bytes are all present are read, so
// a short header leaves the remaining fields as they were. Returns the bytes consumed.
std::size_t DecodeHeader(const uint8_t *data, std::size_t size, SlotSettings &s);

// The signature at offset 0 of every settings file and spectrum header this system writes.
inline constexpr std::string_view SettingsSignature = "Orvane";

// Reads a settings file image into `s`. Only an image whose whole signature field holds
// SettingsSignature is a settings file; it is decoded as DecodeHeader does (a short file leaves
// the remaining fields as they were). Anything else - a foreign or random file, one too short to
// hold the signature - leaves `s` untouched and gives false.
bool DecodeSettingsFile(const uint8_t *data, std::size_t size, SlotSettings &s);

// Byte offset of every field in the header, in order, by name (for checks and reports).
std::vector<std::pair<std::string, std::size_t>> HeaderLayout();

// Fixed 8-bit text fields hold UTF-8: SetText cuts the text at a character boundary so that it
// and a terminating NUL fit, and zero-fills the rest; GetText returns the bytes before the NUL.
void SetText(char *field, std::size_t width, std::string_view text);
std::string GetText(const char *field, std::size_t width);
template <std::size_t N> void SetText(char (&field)[N], std::string_view text) { SetText(field, N, text); }
template <std::size_t N> std::string GetText(const char (&field)[N]) { return GetText(field, N); }

// Channel count of a slot: PhaChannels in PHA mode (Mode 1), else McsChannels, never above 8192.
int MemoryChannels(const SlotSettings &s);

// Words 0 and 1 of a PHA spectrum (Mode 1, as MemoryChannels decides) hold the live and real
// times, not counts; an MCS spectrum counts from word 0. The first channel of a slot's spectrum
// that holds a count: PhaFirstCountChannel in PHA mode, else 0.
constexpr int PhaFirstCountChannel = 2;
int FirstCountChannel(const SlotSettings &s);

} // namespace hal
