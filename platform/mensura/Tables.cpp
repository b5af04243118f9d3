/*
 * Tables.cpp - energy table text files and the binary isotope table.
 */
#include "Tables.h"

#include "RegularFile.h"
#include "ReplaceFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unistd.h>

namespace mensura {

namespace {

// Strips spaces and tabs from both ends and a trailing CR, so a CR LF line compares equal to the
// signature and a number parses right to the end of its line; a line of only blanks becomes empty.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

// The first line, trimmed, must be the signature, and each later line that is not blank or '#'
// must be exactly one finite, non-negative float. Reading stops once count values are collected,
// so lines after them are never checked. An empty file or fewer than count values gives
// CannotRead, and values is only assigned on success.
EngReadStatus ReadEngTable(const char* path, int count, std::vector<float>& values)
{
    const int fd = files::OpenRegularFile(path);
    if (fd < 0)
        return EngReadStatus::CannotOpen;
    // A table file is 20 short lines; anything much larger is not one.
    std::string text;
    text.resize(64 * 1024);
    const long read = files::ReadUpTo(fd, text.data(), text.size());
    ::close(fd);
    // A read that fills the whole 64 KiB buffer is rejected, since the file may hold more than was
    // read.
    if (read < 0 || read == 64 * 1024)
        return EngReadStatus::CannotRead;
    text.resize(static_cast<size_t>(read));

    std::vector<float> got;
    bool signature = false;
    size_t pos = 0;
    while (pos < text.size() && static_cast<int>(got.size()) < count) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = Trim(std::string_view(text).substr(pos, end - pos));
        // Without a final newline, end is text.size() and pos moves past it, which ends the loop.
        pos = end + 1;
        if (!signature) {
            if (line != EngSignature)
                return EngReadStatus::CannotRead;
            signature = true;
            continue;
        }
        if (line.empty() || line.front() == '#')
            continue;
        float v = 0.0f;
        const auto r = std::from_chars(line.data(), line.data() + line.size(), v);
        if (r.ec != std::errc() || r.ptr != line.data() + line.size() || !std::isfinite(v) || v < 0.0f)
            return EngReadStatus::CannotRead;
        got.push_back(v);
    }
    if (!signature || static_cast<int>(got.size()) < count)
        return EngReadStatus::CannotRead;
    values = std::move(got);
    return EngReadStatus::Ok;
}

bool WriteEngTable(const char* path, const float* values, int count)
{
    // Every line, the signature included, ends in CR LF, as the reader accepts.
    std::string text = std::string(EngSignature) + "\r\n";
    for (int i = 0; i < count; ++i) {
        // A bad value returns before ReplaceFile runs, so the file on disk is left as it was.
        if (!std::isfinite(values[i]) || values[i] < 0.0f)
            return false;
        char buf[32];
        // Shortest text that reads back as the same float.
        const auto r = std::to_chars(buf, buf + sizeof buf, values[i]);
        text.append(buf, r.ptr);
        text += "\r\n";
    }
    return files::ReplaceFile(path, text.data(), text.size());
}

std::vector<IsoLine> ReadIsoTable(const char* path)
{
    std::vector<IsoLine> lines;
    const int fd = files::OpenRegularFile(path);
    if (fd < 0)
        return lines;
    // The 66 header bytes are the 2-byte entry count followed by the 64-byte comment.
    unsigned char head[66];
    if (files::ReadUpTo(fd, head, sizeof head) != static_cast<long>(sizeof head)) {
        ::close(fd);
        return lines;
    }
    // The count is little-endian and sign-extended through int16_t, so bytes 0xFF 0xFF give -1 and
    // the loop reads no entries.
    const int n = static_cast<int16_t>(head[0] | (head[1] << 8));
    for (int i = 0; i < n; ++i) {
        unsigned char e[24];
        // A short read ends the list, which keeps only the complete entries already read.
        if (files::ReadUpTo(fd, e, sizeof e) != static_cast<long>(sizeof e))
            break;
        // The energy is bytes 0..3 as a little-endian bit pattern copied into the float; bytes
        // 4..7 are skipped and the name starts at byte 8.
        const uint32_t bits = e[0] | (e[1] << 8) | (e[2] << 16) | (static_cast<uint32_t>(e[3]) << 24);
        IsoLine l;
        std::memcpy(&l.Energy, &bits, sizeof bits);
        const char* name = reinterpret_cast<const char*>(e + 8);
        // strnlen caps the length at 16, so a name that fills its field with no NUL is still taken
        // whole.
        l.Name.assign(name, strnlen(name, 16));
        lines.push_back(std::move(l));
    }
    ::close(fd);
    return lines;
}

// Drops zero, negative and non-finite values, records each place as index + 1 before sorting, then
// sorts by energy; for example {0, 661.7, 122} gives (122, place 3), (661.7, place 2).
std::vector<EngLine> UsableLines(const std::vector<float>& table)
{
    std::vector<EngLine> lines;
    for (size_t i = 0; i < table.size(); ++i)
        if (std::isfinite(table[i]) && table[i] > 0.0f)
            lines.push_back({table[i], static_cast<int>(i) + 1});
    // std::sort is not stable, so lines with equal energies come out in an unspecified order.
    std::sort(lines.begin(), lines.end(), [](const EngLine& a, const EngLine& b) { return a.Energy < b.Energy; });
    return lines;
}

} // namespace mensura
