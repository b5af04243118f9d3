// TrendPageRecord.cpp - the ROI-MCS page record and its 1024-byte short-block image.
#include "TrendPageRecord.h"

#include "CodeMaps.h"

#include <cstring>
#include <type_traits>

namespace hal {
namespace {

// Little-endian field access at a fixed offset; one walk over the named fields serves both the
// reader and the writer, so the two can never disagree about the layout.
template <typename T> void PutLe(uint8_t *p, T v)
{
    // The value goes through the unsigned type so the shift sees the plain bit pattern, and the
    // bytes go out least significant first: int16_t -2 becomes FE FF.
    const auto u = static_cast<typename std::make_unsigned<T>::type>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        p[i] = uint8_t(uint64_t(u) >> (8 * i));
}

// The float's bits are copied whole and stored as a 4-byte little-endian word.
void PutFloat(uint8_t *p, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutLe<uint32_t>(p, bits);
}

// Reverse of PutLe: the bytes are gathered low first, then narrowed through the unsigned type to
// T.
template <typename T> T GetLe(const uint8_t *p)
{
    uint64_t u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        u |= uint64_t(p[i]) << (8 * i);
    return static_cast<T>(static_cast<typename std::make_unsigned<T>::type>(u));
}

// Writer and Reader offer the same Int and Bytes calls, so Walk runs unchanged over either;
// Reader's Int takes the field by reference and fills it.
struct Writer {
    uint8_t *Out;
    template <typename T> void Int(std::size_t off, const T &v) { PutLe<T>(Out + off, v); }
    void Bytes(std::size_t off, const void *v, std::size_t n) { std::memcpy(Out + off, v, n); }
};

struct Reader {
    const uint8_t *In;
    template <typename T> void Int(std::size_t off, T &v) { v = GetLe<T>(In + off); }
    void Bytes(std::size_t off, void *v, std::size_t n) { std::memcpy(v, In + off, n); }
};

// Offsets are bytes into the 1024-byte image, and the field's type gives the width. Bytes that no
// call names (64..77, for instance) are left to Image. Access is bytewise, so odd offsets such as
// 961 need no alignment.
template <typename Op, typename Rec> void Walk(Op &op, Rec &r)
{
    op.Bytes(0, r.Signature, sizeof r.Signature);
    op.Int(50, r.McaNumber);
    op.Int(52, r.RoiMode);
    op.Int(54, r.Points);
    op.Int(56, r.Preset);
    op.Int(58, r.Count);
    op.Int(60, r.WindowTop);
    op.Int(62, r.WindowLeft);
    op.Int(78, r.StopMode);
    op.Int(80, r.StartYear);
    op.Int(82, r.StartMonth);
    op.Int(84, r.StartDay);
    op.Int(88, r.StartHour);
    op.Int(90, r.StartMinute);
    op.Int(92, r.StartSecond);
    for (int n = 0; n < RoiCount; ++n) {
        // ROI n's low bound sits at 94 + 2n (n = 3 at 100). The high bounds and the colours follow
        // at steps of 200 bytes.
        op.Int(94 + 2 * n, r.RoiLow[n]);
        op.Int(294 + 2 * n, r.RoiHigh[n]);
        op.Int(494 + 2 * n, r.RoiColor[n]);
    }
    op.Int(694, r.Mode);
    op.Int(696, r.TimeUnit);
    op.Int(702, r.Running);
    op.Int(704, r.PresetTime);
    op.Int(712, r.LiveTime);
    op.Int(716, r.RealTime);
    op.Int(730, r.VerticalScale);
    op.Int(756, r.PointsCopy);
    op.Int(760, r.RoiDisplay);
    op.Int(762, r.GridOn);
    op.Int(764, r.AutoScale);
    op.Bytes(864, &r.ClearMode, 1);
    op.Bytes(896, r.SavePath, sizeof r.SavePath);
    op.Bytes(960, &r.LineMode, 1);
    op.Int(961, r.SelectedRoi);
    op.Int(967, r.TickInterval);
    op.Int(975, r.McaSave);
    op.Bytes(977, r.Colors.data(), r.Colors.size());
    op.Bytes(989, &r.RightButtonMode, 1);
    op.Int(991, r.LogDecades);
    op.Bytes(1007, r.FileName, sizeof r.FileName);
}

} // namespace

int TrendUnitFactor(int timeUnit) { return UnitFactor(timeUnit); }

TrendPageRecord TrendDefaults(std::string_view signature)
{
    TrendPageRecord r;
    SetText(r.Signature, signature);
    // The only palette index given a default here; the other ten stay 0.
    r.Colors[10] = 10;
    uint8_t *p = r.Image.data();
    PutFloat(p + 68, 0.5f);               // energy coefficient B
    PutLe<int16_t>(p + 700, 1);               // stop mode of the spectrum header
    std::memcpy(p + 766, "V", 1);             // energy unit
    std::memcpy(p + 774, "Kivo:", 5);         // comment
    PutFloat(p + 838, 3.0f);              // peak search sensitivity
    // The third value follows Points: 1018 with the default 1024.
    const int16_t peak[7] = {5, 20, int16_t(r.Points - 6), 2, 100, 1, 3};
    for (int i = 0; i < 7; ++i)
        PutLe<int16_t>(p + 842 + 2 * i, peak[i]);
    std::memcpy(p + 871, "0000", 4);          // address text of the short block
    p[895] = '0';
    std::memcpy(p + 963, "0000", 4);
    PutLe<int32_t>(p + 971, 1000);
    return r;
}

std::array<uint8_t, TrendRecordSize> EncodeTrendRecord(const TrendPageRecord &r)
{
    // Starts from the stored image so every byte Walk does not name is written back as it was
    // read. Walk then overwrites the named fields, so the named values win where the two overlap.
    std::array<uint8_t, TrendRecordSize> out = r.Image;
    Writer w{out.data()};
    Walk(w, r);
    // The last byte, past FileName (1007..1022), is always written as 0.
    out[1023] = 0;
    return out;
}

bool DecodeTrendRecord(const uint8_t *data, std::size_t size, TrendPageRecord &r)
{
    // Nothing is read or changed on a short buffer.
    if (size < TrendRecordSize)
        return false;
    TrendPageRecord t = r;
    // Image takes all 1024 bytes, named fields included, so the next encode keeps the unnamed
    // ones. Walk then reads the named fields from the same bytes.
    std::memcpy(t.Image.data(), data, TrendRecordSize);
    Reader rd{data};
    Walk(rd, t);
    r = t;
    return true;
}

} // namespace hal
