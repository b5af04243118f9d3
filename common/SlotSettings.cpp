// SlotSettings.cpp - the field-by-field codec of the 1024-byte spectrum header.
#include "SlotSettings.h"

#include "CodeMaps.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace hal {
namespace {

// Visits every field of the record in header order; one list serves the writer, the reader and
// the layout, so they cannot drift apart.
template <class Rec, class F> void VisitFields(Rec &s, F &&f)
{
// The order of this list is the header's byte order and its only layout: each field follows the
// one before with no gap. The writer, the reader and the layout all walk it, so inserting,
// removing or reordering a line moves the offset of every later field at once.
#define HAL_FIELD(x) f(#x, s.x)
    HAL_FIELD(Signature); HAL_FIELD(McaNumber); HAL_FIELD(McaModel); HAL_FIELD(PhaChannels);
    HAL_FIELD(Reserved1); HAL_FIELD(EnergyA); HAL_FIELD(EnergyB); HAL_FIELD(EnergyC);
    HAL_FIELD(Reserved2); HAL_FIELD(StartYear); HAL_FIELD(StartMonth); HAL_FIELD(StartDay);
    HAL_FIELD(Reserved3); HAL_FIELD(StartHour); HAL_FIELD(StartMinute); HAL_FIELD(StartSecond);
    HAL_FIELD(RoiLow); HAL_FIELD(RoiHigh); HAL_FIELD(RoiColor);
    HAL_FIELD(Mode); HAL_FIELD(PhaTimeUnit); HAL_FIELD(McsDwell); HAL_FIELD(StopMode); HAL_FIELD(Running);
    HAL_FIELD(PresetTime); HAL_FIELD(Reserved4); HAL_FIELD(LiveTime); HAL_FIELD(RealTime);
    HAL_FIELD(Reserved5); HAL_FIELD(VerticalScale); HAL_FIELD(Reserved6); HAL_FIELD(Reserved7);
    HAL_FIELD(Reserved8); HAL_FIELD(RoiDisplay); HAL_FIELD(GridOn); HAL_FIELD(AutoScale);
    HAL_FIELD(EnergyUnit); HAL_FIELD(Comment); HAL_FIELD(PeakSensitivity); HAL_FIELD(PeakFwhm);
    HAL_FIELD(PeakStartCh); HAL_FIELD(PeakStopCh); HAL_FIELD(PeakRecognize); HAL_FIELD(PeakMax);
    HAL_FIELD(Reserved9); HAL_FIELD(PeakFilter); HAL_FIELD(FwhmA); HAL_FIELD(FwhmB); HAL_FIELD(McsKind);
    HAL_FIELD(Lld); HAL_FIELD(Uld); HAL_FIELD(Zero); HAL_FIELD(IpAddress); HAL_FIELD(McsChannels);
    HAL_FIELD(McsDwellUnit); HAL_FIELD(PresetSweeps); HAL_FIELD(JobPathDialog); HAL_FIELD(Reserved10);
    HAL_FIELD(LineMode); HAL_FIELD(CurrentRoi); HAL_FIELD(LinkFlags); HAL_FIELD(ReadInterval);
    HAL_FIELD(RefreshInterval); HAL_FIELD(AdcStep); HAL_FIELD(ColorIndex); HAL_FIELD(RefreshBeep);
    HAL_FIELD(RightButtonFunc); HAL_FIELD(ClearConfirm); HAL_FIELD(LogDecades); HAL_FIELD(LinkWait);
    HAL_FIELD(LinkActive); HAL_FIELD(ImageWrite); HAL_FIELD(Reserved11); HAL_FIELD(Reserved12);
    HAL_FIELD(LinkTimeout); HAL_FIELD(SweepFactor); HAL_FIELD(Thresh); HAL_FIELD(VerticalScroll);
    HAL_FIELD(Pad);
#undef HAL_FIELD
}

// Scalar <-> little-endian bytes.
template <class T> void PutLe(uint8_t *p, T v)
{
    using U = std::conditional_t<sizeof(T) == 1, uint8_t, std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>>;
    // The value is reinterpreted as the unsigned type of its own width, so a float goes out as its
    // bit pattern. Only widths 1, 2 and 4 are mapped; a type of any other width fails to compile
    // here.
    const U u = std::bit_cast<U>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        p[i] = uint8_t(u >> (8 * i));
}

template <class T> T GetLe(const uint8_t *p)
{
    using U = std::conditional_t<sizeof(T) == 1, uint8_t, std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        u = U(u | (U(p[i]) << (8 * i)));
    return std::bit_cast<T>(u);
}


struct Writer {
    uint8_t *Out;
    std::size_t Pos = 0;
    template <class T> void operator()(const char *, const T &v)
    {
        // Fixed text fields are copied as raw bytes with no byte-order handling. A std::array has
        // size() and is written element by element below, each element little-endian.
        if constexpr (std::is_array_v<T>) { // char[N] text fields: raw bytes
            std::memcpy(Out + Pos, v, sizeof(T));
            Pos += sizeof(T);
        } else if constexpr (requires { v.size(); }) {
            for (const auto &e : v) (*this)("", e);
        } else {
            // There is no bound check here: the fields' total width must fit SpcHeaderSize, which
            // the "End" entry of HeaderLayout reports.
            PutLe(Out + Pos, v);
            Pos += sizeof(T);
        }
    }
};

struct Reader {
    const uint8_t *In;
    std::size_t Size;
    std::size_t Pos = 0;
    template <class T> void operator()(const char *, T &v)
    {
        if constexpr (std::is_array_v<T>) {
            // When a field is not wholly present, Pos jumps to Size, so every later field also
            // fails this test and keeps its value. For example, with Size 51 the 50-byte Signature
            // is read, but McaNumber would need 52 bytes and is left as it was.
            if (Pos + sizeof(T) > Size) { Pos = Size; return; }
            std::memcpy(v, In + Pos, sizeof(T));
            Pos += sizeof(T);
        } else if constexpr (requires { v.size(); }) {
            // Arrays are checked element by element, so a short header can fill only the leading
            // elements of an array field, while a char[] field is read whole or not at all.
            for (auto &e : v) (*this)("", e);
        } else {
            if (Pos + sizeof(T) > Size) { Pos = Size; return; }
            v = GetLe<T>(In + Pos);
            Pos += sizeof(T);
        }
    }
};

struct Layout {
    std::vector<std::pair<std::string, std::size_t>> Fields;
    std::size_t Pos = 0;
    template <class T> void operator()(const char *name, const T &v)
    {
        // The offset is recorded before Pos advances, so each entry is the field's first byte.
        Fields.emplace_back(name, Pos);
        if constexpr (requires { v.size(); })
            Pos += v.size() * sizeof(v[0]);
        else
            Pos += sizeof(T);
    }
};

} // namespace

void SetRecordDefaults(SlotSettings &m, const RecordDefaults &own)
{
    // The signature is copied without its terminator, then one NUL is set after it; the rest of
    // the 50-byte field keeps whatever it held.
    std::memcpy(m.Signature, SettingsSignature.data(), SettingsSignature.size());
    m.Signature[SettingsSignature.size()] = 0;
    m.McaNumber = 1;
    m.PhaChannels = 4096;
    m.McsChannels = 4096;
    m.EnergyA = 0;
    m.EnergyB = 0.5f;
    m.EnergyC = 0;
    m.RoiLow.fill(0);
    m.RoiHigh.fill(0);
    for (int n = 0; n < RoiCount; ++n)
        m.RoiColor[n] = int16_t(own.RoiColorCycle && n > 0 ? (n - 1) % 7 : 0);
    m.Mode = 1;
    m.PhaTimeUnit = 0;
    m.StopMode = 1;
    m.Running = 0;
    m.McsDwell = 100;
    m.McsDwellUnit = 6;
    m.McsKind = 0;
    m.PresetSweeps = 100;
    m.SweepFactor = 1;
    m.PresetTime = 1000;
    m.Reserved4 = 0;
    m.LiveTime = 0;
    m.RealTime = 0;
    m.Reserved5 = {8, 300, 512, 256, 2};
    m.VerticalScale = 99;
    m.Reserved6 = 100;
    m.Reserved7.fill(0);
    m.Reserved8 = {0, 0, 0, 4096, 0};
    m.RoiDisplay = 1;
    m.GridOn = 1;
    m.AutoScale = 1;
    SetText(m.EnergyUnit, "keV");
    SetText(m.Comment, "Kivo:");
    m.PeakSensitivity = 3.0f;
    m.PeakFwhm = 5;
    m.PeakStartCh = 20;
    // This gives 4096 - 6 = 4090, so the peak search stops short of the last channels.
    m.PeakStopCh = int16_t(m.PhaChannels - 6);
    m.PeakRecognize = 2;
    m.PeakMax = 100;
    m.Reserved9 = 1;
    m.PeakFilter = 3;
    m.FwhmA = 0;
    m.FwhmB = 0;
    m.Lld = own.Lld;
    m.Uld = 4000;
    m.Zero = own.Zero;
    SetText(m.IpAddress, "0.0.0.0");
    m.JobPathDialog = 0;
    m.LineMode = 0;
    m.CurrentRoi = 1;
    // LinkFlags is exactly four bytes of digits with no terminating NUL, so it is filled by memcpy
    // rather than SetText.
    std::memcpy(m.LinkFlags, "0000", 4);
    m.ReadInterval = own.ReadInterval;
    m.RefreshInterval = 800;
    m.AdcStep = 1;
    m.LinkWait = own.LinkWait;
    m.LinkTimeout = 110;
    m.ColorIndex = {3, 7, 1, 1, 4, 3, 6, 1, 1, 4};
    m.RefreshBeep = '0';
    m.RightButtonFunc = '0';
    m.LogDecades = 6;
    m.ImageWrite = '0';
    m.Reserved11 = '1';
    m.Reserved12 = '0';
}

void SetStartDate(SlotSettings &s, const DateTimeParts &when)
{
    s.StartYear = when.Year;
    s.StartMonth = when.Month;
    s.StartDay = when.Day;
    s.StartHour = when.Hour;
    s.StartMinute = when.Minute;
    s.StartSecond = when.Second;
}

// Only month and day are tested; the year and time play no part.
bool HasStartDate(const SlotSettings &s) { return s.StartMonth != 0 && s.StartDay != 0; }

std::array<uint8_t, SpcHeaderSize> EncodeHeader(const SlotSettings &s)
{
    // The buffer is zero-initialised, so any byte after the last field stays zero.
    std::array<uint8_t, SpcHeaderSize> out{};
    Writer w{out.data()};
    VisitFields(s, w);
    return out;
}

std::size_t DecodeHeader(const uint8_t *data, std::size_t size, SlotSettings &s)
{
    // Clamping to SpcHeaderSize stops the reader at the header even when `data` is a whole
    // spectrum file. The value returned is the bytes read, or the clamped size when the input is
    // short.
    Reader r{data, std::min(size, SpcHeaderSize)};
    VisitFields(s, r);
    return r.Pos;
}

bool DecodeSettingsFile(const uint8_t *data, std::size_t size, SlotSettings &s)
{
    constexpr std::size_t width = sizeof(SlotSettings::Signature);
    // GetText stops at the first NUL within the 50 bytes, so "Orvane" followed by a NUL passes
    // whatever follows, while "OrvaneX" fails.
    if (size < width || GetText(reinterpret_cast<const char *>(data), width) != SettingsSignature)
        return false;
    DecodeHeader(data, size, s);
    return true;
}

std::vector<std::pair<std::string, std::size_t>> HeaderLayout()
{
    // The default-constructed record only supplies the sizes of its fields.
    SlotSettings s;
    Layout l;
    VisitFields(s, l);
    l.Fields.emplace_back("End", l.Pos);
    return l.Fields;
}

void SetText(char *field, std::size_t width, std::string_view text)
{
    if (width == 0)
        return;
    // One byte is kept for the NUL. With width 8 and the text "abcdefé" followed by "x", é fills
    // bytes 6..7 and n starts at 7. Byte 7 is a continuation byte, so n drops to 6 and "abcdef" is
    // stored.
    std::size_t n = std::min(text.size(), width - 1);
    // Back off over UTF-8 continuation bytes so no character is cut in half.
    if (n < text.size())
        while (n > 0 && (uint8_t(text[n]) & 0xC0) == 0x80)
            --n;
    std::memset(field, 0, width);
    if (n > 0) // an empty view may have no data pointer at all
        std::memcpy(field, text.data(), n);
}

std::string GetText(const char *field, std::size_t width)
{
    // When the field holds no NUL, all `width` bytes are returned.
    const auto *end = static_cast<const char *>(std::memchr(field, 0, width));
    return std::string(field, end ? std::size_t(end - field) : width);
}

int MemoryChannels(const SlotSettings &s)
{
    // Only Mode 1 selects PhaChannels; any other value, 0 and 99 included, selects McsChannels.
    const int n = s.Mode == 1 ? s.PhaChannels : s.McsChannels;
    // A stored size above the limit is cut, so 16384 gives 8192.
    return std::min(n, MaxChannels);
}

// This uses the same Mode 1 test as MemoryChannels, so the two always agree on which mode a slot
// is in.
int FirstCountChannel(const SlotSettings &s) { return s.Mode == 1 ? PhaFirstCountChannel : 0; }

} // namespace hal
