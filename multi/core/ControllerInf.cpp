// ControllerInf.cpp - the byte layout of HALMULTI.INF.
#include "ControllerInf.h"

#include "SettingsFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace halmulti {
namespace {

// The file offsets of a record's fields. The asserts below tie ConnRecord's size and member
// offsets to these, so each field can be copied byte for byte between the struct and the image.
constexpr std::size_t SavePathAt = 0, FileNameAt = 128, FileCommentAt = 144, ReconnectAt = 208, ReservedAt = 209;
static_assert(sizeof(ConnRecord) == ConnRecordSize);
static_assert(offsetof(ConnRecord, FileName) == FileNameAt && offsetof(ConnRecord, FileComment) == FileCommentAt &&
              offsetof(ConnRecord, Reconnect) == ReconnectAt && offsetof(ConnRecord, Reserved) == ReservedAt);

// `out` must have room for ConnRecordSize bytes. Reconnect goes out as one raw byte, and Reserved
// goes back as it was read.
void EncodeRecord(const ConnRecord &r, uint8_t *out)
{
    std::memcpy(out + SavePathAt, r.SavePath, sizeof r.SavePath);
    std::memcpy(out + FileNameAt, r.FileName, sizeof r.FileName);
    std::memcpy(out + FileCommentAt, r.FileComment, sizeof r.FileComment);
    out[ReconnectAt] = uint8_t(r.Reconnect);
    std::memcpy(out + ReservedAt, r.Reserved, sizeof r.Reserved);
}

// A text field of `width` bytes at `src`: kept as held when it holds its NUL; otherwise cut to
// width - 1 bytes at a character boundary, or emptied when a cut text is of no use.
void ReadText(char *field, std::size_t width, const uint8_t *src, bool emptyWhenCut)
{
    // A NUL anywhere inside the field copies all `width` bytes, including whatever follows the
    // NUL.
    if (std::memchr(src, 0, width)) {
        std::memcpy(field, src, width);
        return;
    }
    // No NUL was found. SavePath passes an empty view here, so its field is emptied instead of
    // cut.
    const std::string_view whole(reinterpret_cast<const char *>(src), width);
    hal::SetText(field, width, emptyWhenCut ? std::string_view() : whole);
}

// Reads the fields of one record that `size` bytes from `in` hold in full.
void DecodeRecord(const uint8_t *in, std::size_t size, ConnRecord &r)
{
    // A field is read only when `size` reaches its end. For example, 150 bytes read SavePath (ends
    // at 128) and FileName (ends at 144) but not FileComment (ends at 208). Reconnect needs 209
    // bytes, and Reserved needs the full 512.
    if (size >= FileNameAt)
        ReadText(r.SavePath, sizeof r.SavePath, in + SavePathAt, true);
    if (size >= FileCommentAt)
        ReadText(r.FileName, sizeof r.FileName, in + FileNameAt, false);
    if (size >= ReconnectAt)
        ReadText(r.FileComment, sizeof r.FileComment, in + FileCommentAt, false);
    if (size > ReconnectAt)
        r.Reconnect = char(in[ReconnectAt]);
    if (size >= ConnRecordSize)
        std::memcpy(r.Reserved, in + ReservedAt, sizeof r.Reserved);
}

} // namespace

// The image starts zero-filled at its full size. Record k goes after the header at SpcHeaderSize +
// k * 512, so slot 2 starts at 1024 + 1024 = 2048.
std::vector<uint8_t> EncodeControllerInf(const hal::SlotSettings &slot0, const ConnRecordTable &records)
{
    std::vector<uint8_t> out(ControllerInfSize);
    const auto header = hal::EncodeHeader(slot0);
    std::memcpy(out.data(), header.data(), header.size());
    for (std::size_t k = 0; k < records.size(); ++k)
        EncodeRecord(records[k], out.data() + hal::SpcHeaderSize + k * ConnRecordSize);
    return out;
}

bool DecodeControllerInf(const uint8_t *data, std::size_t size, hal::SlotSettings &slot0, ConnRecordTable &records,
                         std::string *fault)
{
    // Decoding into a copy keeps `slot0` and `records` untouched when the signature or
    // SettingsFault refuses the image.
    hal::SlotSettings settings = slot0;
    if (!hal::DecodeSettingsImage(data, size, settings))
        return false;
    if (const std::string problem = hal::SettingsFault(settings); !problem.empty()) {
        if (fault)
            *fault = problem;
        return false;
    }
    slot0 = settings;
    for (std::size_t k = 0; k < records.size(); ++k) {
        const std::size_t at = hal::SpcHeaderSize + k * ConnRecordSize;
        // Records that start at or past the image's end keep their values. A record cut short is
        // read field by field.
        if (size <= at)
            break;
        DecodeRecord(data + at, size - at, records[k]);
        // The flag is cleared after the decode, so a '1' stored in the file for slot 0, 17 or 18
        // ends up as '0'.
        if ((k == 0 || k == 17 || k == 18) && records[k].Reconnect == '1')
            records[k].Reconnect = '0';
    }
    return true;
}

// This counts the whole records after the header, capped at SlotCount. For example, 1024 + 1300
// bytes hold 1300 / 512 = 2 records, so slot 2 is returned.
int FirstConnRecordNotHeld(std::size_t size)
{
    if (size < hal::SpcHeaderSize)
        return 0;
    return int(std::min<std::size_t>((size - hal::SpcHeaderSize) / ConnRecordSize, SlotCount));
}

} // namespace halmulti
