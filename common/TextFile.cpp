// TextFile.cpp - writer and reader of the text spectrum file.
#include "TextFile.h"

#include "CFormat.h"
#include "PathUtil.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace hal {
namespace {

// Every written line ends with CR LF so the bytes stay fixed; NextLine also accepts a bare LF when
// reading.
constexpr const char *Eol = "\r\n";
// The one-column title "  chn  ,  data" is 14 characters, and the ten-column title is 8 + 10 + 9 ×
// 11 = 117, so a limit of 20 tells the two apart.
constexpr int TitleLineLimit = 20; // a longer line after the header is the ten-column title

// The format attribute lets the compiler check each call's arguments against its printf-style
// format string.
void Appendf(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Appendf(std::string &out, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    out += CFormatV(format, args);
    va_end(args);
}

// %02d only pads to at least two digits, so a four-digit year prints in full and a month of 5
// prints as 05.
void AppendDate(std::string &out, int y, int mo, int d, int h, int mi, int s)
{
    Appendf(out, "%02d/%02d/%02d,%02d:%02d:%02d", y, mo, d, h, mi, s);
}

// Splits off the next line (without CR LF or LF); false at the end of the text.
bool NextLine(std::string_view &rest, std::string_view &line)
{
    // When the text ends with "\n", rest becomes empty after the last line, so no empty line
    // follows it; "a\n\n" still yields "a" and then "".
    if (rest.empty())
        return false;
    const std::size_t nl = rest.find('\n');
    line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return true;
}

// A decimal number as "%ld" reads it: blanks, an optional sign, digits; the value saturates at
// the int32 range. `pos` moves past what was read. False when there are no digits.
bool ScanInt(std::string_view s, std::size_t &pos, int32_t &value)
{
    // Only spaces and tabs are skipped; if a sign is read but no digit follows, pos stays past the
    // blanks and the sign.
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
        negative = s[pos++] == '-';
    int64_t v = 0;
    std::size_t digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        // The accumulator is held at INT32_MAX + 1, so a long run of digits cannot overflow int64
        // and "-2147483648" negates to exactly INT32_MIN. For example, "99999999999" stops at
        // 2147483648 and is then clamped to 2147483647.
        v = std::min<int64_t>(v * 10 + (s[pos++] - '0'), int64_t(std::numeric_limits<int32_t>::max()) + 1);
        ++digits;
    }
    if (digits == 0)
        return false;
    v = negative ? -v : v;
    value = int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return true;
}

// The number in the field after `key` ("key,<number>"); false when the key or number is missing.
bool NumberAfter(std::string_view line, std::string_view key, int32_t &value)
{
    // The first occurrence of the key is used, then the first ',' after it. In "Live Time,12,Real
    // Time,34" the key "Real Time" gives 34.
    const std::size_t k = line.find(key);
    if (k == std::string_view::npos)
        return false;
    const std::size_t comma = line.find(',', k + key.size());
    if (comma == std::string_view::npos)
        return false;
    std::size_t pos = comma + 1;
    return ScanInt(line, pos, value);
}

// A refusal keeps a default Settings and empty Counts, so no partial result reaches the caller.
TextReadResult Refuse(TextReadStatus status, std::string reason)
{
    TextReadResult r;
    r.Status = status;
    r.Reason = std::move(reason);
    return r;
}

TextReadResult BadFormat(TextFormatProblem problem, int detail, std::string reason)
{
    TextReadResult r = Refuse(TextReadStatus::BadFormat, std::move(reason));
    r.Problem = problem;
    r.Detail = detail;
    return r;
}

} // namespace

std::string TextModeName(const SlotSettings &s)
{
    if (s.Mode == 1)
        return "PHA";
    if (s.Mode == 2) {
        static const char *kinds[] = {"MCSS", "MCSR", "RMCS"};
        // A Mode of 2 with McsKind outside 0..2 falls through to the empty name.
        if (s.McsKind >= 0 && s.McsKind <= 2)
            return kinds[s.McsKind];
    }
    return {};
}

int TextDeadTime(const SlotSettings &s)
{
    if (s.RealTime == 0)
        return 0;
    // The subtraction is done in int64 so real minus live cannot overflow. For real 200 and live
    // 150 the result is 50 × 100 / 200 = 25; a live time above the real time clamps to 0.
    const float dead = float(int64_t(s.RealTime) - s.LiveTime) * 100.0f / float(s.RealTime);
    return int(std::clamp(dead, 0.0f, 100.0f));
}

std::string EncodeTextSpectrum(const SlotSettings &s, const int32_t *spectrum, const TextFileOptions &o,
                               std::string_view fileName, const DateTimeParts &t, int deadTime)
{
    std::string out;
    out.reserve(64 * 1024);
    // The header is eight lines: banner, empty, Report, MCA Data File, Comment, Date, times,
    // Spectrum Data. DecodeTextSpectrum reads them by these positions (4 is Comment, 5 is Date, 6
    // is times, 7 is Spectrum Data).
    if (o.Header) {
        out += "    -------<<  MADE IN ORVANE  >>-------";
        out += Eol;
        out += Eol;
        out.append(57, ' ');
        out += "Report,";
        AppendDate(out, t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second);
        out += Eol;
        out += "MCA Data File,";
        out += fileName;
        out += Eol;
        out += "Comment,";
        out += GetText(s.Comment);
        out += Eol;
        // A spectrum never started has no start date: its line says nothing rather than zeros.
        out += "Date,";
        if (HasStartDate(s))
            AppendDate(out, s.StartYear, s.StartMonth, s.StartDay, s.StartHour, s.StartMinute, s.StartSecond);
        out += Eol;
        // %% prints a literal '%'. The mode name follows on this same line, which is where the
        // reader looks for "Mode".
        Appendf(out, "Live Time,%d,Real Time,%d,Preset time,%d,Dead Time,%d,(%%),", s.LiveTime, s.RealTime,
                s.PresetTime, deadTime);
        out += "Mode,";
        out += TextModeName(s);
        out += Eol;
        // End - 1 is printed because the reader takes "End ch" + 1 as the channel count, so an End
        // of 100 prints 99.
        if (o.First >= 0 && o.End >= 0) {
            Appendf(out, "Spectrum Data,Start ch,%d,End ch,%d", o.First, o.End - 1);
            out += Eol;
        }
    }

    // Only channels of the spectrum memory are printed, whatever the caller asked for.
    const int first = std::clamp(o.First, 0, MaxChannels);
    // Clamping end to at least first makes an inverted range print no data. For example, First -5
    // and End 10000 give channels 0..8191.
    const int end = std::clamp(o.End, first, MaxChannels);
    if (o.OneColumn) {
        if (o.ChannelNumbers) {
            out += "  chn  ,  data";
            out += Eol;
        }
        for (int ch = first; ch < end; ++ch) {
            if (o.ChannelNumbers)
                Appendf(out, "%4d,", ch);
            Appendf(out, "%8d", spectrum[ch]);
            out += Eol;
        }
    } else {
        if (o.ChannelNumbers) {
            out += "  chn  ,";
            for (int k = 0; k < 10; ++k)
                Appendf(out, k == 0 ? " %9d" : ", %9d", k);
            out += Eol;
        }
        // Rows start at the multiple of 10 at or below first. With first 23, channels 20..22 print
        // 11 spaces each in place of a count.
        for (int ch = first - first % 10; ch < end; ++ch) {
            if (ch % 10 == 0) {
                if (o.ChannelNumbers)
                    Appendf(out, "%4d,", ch);
            } else {
                out += ',';
            }
            if (ch < first)
                out.append(11, ' ');
            else
                Appendf(out, "%9d", spectrum[ch]);
            // Each tenth cell ends its row; the extra line end after the loop leaves an empty line
            // when the range ends at a multiple of 10.
            if (ch % 10 == 9)
                out += Eol;
        }
        out += Eol;
    }
    return out;
}

bool WriteTextSpectrum(const QString &path, const SlotSettings &s, const int32_t *spectrum, const TextFileOptions &o,
                       const DateTimeParts &reportTime, int deadTime)
{
    const std::string text =
        EncodeTextSpectrum(s, spectrum, o, QFileInfo(path).fileName().toStdString(), reportTime, deadTime);
    return SaveFileReplacing(path, QByteArray(text.data(), qsizetype(text.size())));
}

TextReadResult DecodeTextSpectrum(std::string_view text, const SlotSettings &base)
{
    text = text.substr(0, std::min(text.size(), TextFileMaxUsefulBytes));
    std::string_view lines[8];
    for (int i = 0; i < 8; ++i)
        if (!NextLine(text, lines[i]))
            return BadFormat(TextFormatProblem::ShortHeader, i + 1,
                             "the file ends before the " + std::to_string(i + 1) + "th of its eight header lines");
    TextReadResult r;
    r.Settings = base;
    SlotSettings &s = r.Settings;

    // Comment: after the first ',' up to the next ',' or the line end.
    const std::string_view comment = lines[4];
    // A comment that contains ',' is cut there. A line without any ',' keeps the base record's
    // comment.
    const std::size_t c0 = comment.find(',');
    if (c0 != std::string_view::npos) {
        const std::string_view body = comment.substr(c0 + 1);
        SetText(s.Comment, body.substr(0, body.find(',')));
    }

    // Date: year/month/day,hour:minute:second after the first ','.
    const std::string_view date = lines[5];
    if (const std::size_t d0 = date.find(','); d0 != std::string_view::npos) {
        int16_t *fields[] = {&s.StartYear, &s.StartMonth, &s.StartDay, &s.StartHour, &s.StartMinute, &s.StartSecond};
        const char separators[] = {'/', '/', ',', ':', ':'};
        std::size_t pos = d0 + 1;
        // Parsing stops at the first missing number or wrong separator, and the fields after it
        // keep the base's values. For example, "Date,12/3" sets year 12 and month 3 only; the year
        // is not shifted by 1900.
        for (int i = 0; i < 6; ++i) {
            int32_t v = 0;
            if (!ScanInt(date, pos, v))
                break;
            *fields[i] = int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
            if (i < 5 && (pos >= date.size() || date[pos] != separators[i]))
                break;
            // This skips the separator; the next ScanInt then skips any blanks.
            ++pos;
        }
    }

    // Times and mode.
    const std::string_view times = lines[6];
    // A missing key leaves the base's value, and the return values are deliberately not checked.
    NumberAfter(times, "Live Time", s.LiveTime);
    NumberAfter(times, "Real Time", s.RealTime);
    NumberAfter(times, "Preset time", s.PresetTime);
    // PHA is the default. Only the exact tokens MCSS, MCSR or RMCS switch to Mode 2, so "PHA" or
    // an empty token stays at Mode 1.
    s.Mode = 1;
    if (const std::size_t m = times.find("Mode"); m != std::string_view::npos) {
        const std::size_t comma = times.find(',', m);
        if (comma != std::string_view::npos) {
            std::string_view token = times.substr(comma + 1);
            token = token.substr(0, token.find(','));
            static const std::pair<std::string_view, int16_t> kinds[] = {{"MCSS", 0}, {"MCSR", 1}, {"RMCS", 2}};
            for (const auto &[name, kind] : kinds)
                if (token == name) {
                    s.Mode = 2;
                    s.McsKind = kind;
                }
        }
    }

    // Channel count from "End ch".
    int32_t last = 0;
    if (!NumberAfter(lines[7], "End ch", last))
        return BadFormat(TextFormatProblem::NoEndCh, 0, "no \"End ch\" in the spectrum data line");
    // This bounds the channel count to 1..8192, so r.Counts can be indexed by every channel below.
    if (last < 0 || last >= MaxChannels)
        return BadFormat(TextFormatProblem::EndChRange, last, "End ch " + std::to_string(last) + " is outside 0..8191");
    r.Channels = last + 1;
    (s.Mode == 1 ? s.PhaChannels : s.McsChannels) = uint16_t(r.Channels);

    std::string_view title;
    // A line of at most 20 characters is taken as the one-column title and dropped, whatever its
    // content.
    if (NextLine(text, title) && title.size() > std::size_t(TitleLineLimit))
        return BadFormat(TextFormatProblem::TenColumns, 0, "ten-column data");

    r.Counts.assign(MaxChannels, 0);
    std::string_view line;
    // Reading stops at the end of the text, leaving later counts 0. Lines past r.Channels are not
    // read.
    for (int ch = 0; ch < r.Channels && NextLine(text, line); ++ch) {
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos)
            return BadFormat(TextFormatProblem::NoComma, ch, "data line " + std::to_string(ch) + " has no ','");
        std::size_t pos = comma + 1;
        int32_t v = 0;
        // A line whose ',' is followed by no number leaves that count 0 without refusing the file.
        if (ScanInt(line, pos, v))
            r.Counts[std::size_t(ch)] = v;
    }
    r.Status = TextReadStatus::Ok;
    return r;
}

TextReadResult ReadTextSpectrum(const QString &path, const SlotSettings &base)
{
    QFile file;
    QString why;
    if (!OpenForReading(file, path, &why))
        return Refuse(TextReadStatus::OpenFailed, why.toStdString());
    const QByteArray bytes = file.read(qint64(TextFileMaxUsefulBytes));
    // An empty read of a non-empty file means a read error. An empty file goes on to the decoder,
    // which refuses it as ShortHeader.
    if (bytes.isEmpty() && file.size() > 0)
        return Refuse(TextReadStatus::OpenFailed, "the file could not be read: " + file.errorString().toStdString());
    return DecodeTextSpectrum(std::string_view(bytes.constData(), std::size_t(bytes.size())), base);
}

QList<QByteArray> SplitTextLines(const QByteArray &bytes)
{
    // For example, "a\r\nb\r\n" splits into "a\r", "b\r" and "", and ends as "a" and "b". Empty
    // bytes give an empty list.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

QString AscSaveName(const QString &path) { return ReplaceExtension(path, QStringLiteral(".asc")); }

} // namespace hal
