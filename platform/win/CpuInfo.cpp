// CpuInfo.cpp - parsing of the cpuinfo text into the values of CpuInfoReader.
#include "CpuInfo.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace win {
namespace {

// Strips spaces, tabs and carriage returns from both ends, so "  vendor_id\t" becomes "vendor_id"
// and a text with CRLF line ends still matches the keys; an all-blank string gives an empty one.
std::string Trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A non-negative number at the start of `text`, below `limit`; nothing otherwise.
std::optional<double> LeadingNumber(const std::string &text, double limit)
{
    char *end = nullptr;
    // strtod reads the longest number at the start and ignores what follows, so "2600.000 MHz"
    // gives 2600; no digits leave `end` at the start, and "-5", "inf" or a value at or above
    // `limit` are refused too.
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v) || v < 0 || v >= limit)
        return std::nullopt;
    return v;
}

// The rated clock a model name states ("... CPU @ 2.60GHz"), in MHz.
std::optional<double> RatedMhz(const std::string &modelName)
{
    // The last "GHz" is taken. Spaces before it are skipped, then digits and dots, so "CPU @
    // 2.60GHz" and "CPU @ 2.60 GHz" both isolate "2.60", which gives 2.6 and then 2600 MHz.
    auto end = modelName.rfind("GHz");
    if (end == std::string::npos)
        return std::nullopt;
    while (end > 0 && modelName[end - 1] == ' ')
        --end;
    std::size_t start = end;
    while (start > 0 && (std::isdigit(static_cast<unsigned char>(modelName[start - 1])) || modelName[start - 1] == '.'))
        --start;
    // Nothing numeric stands before "GHz", as in a name that merely contains the unit.
    if (start == end)
        return std::nullopt;
    const auto v = LeadingNumber(modelName.substr(start, end - start), 1000);
    if (!v || *v <= 0)
        return std::nullopt;
    return *v * 1000;
}

// A path that cannot be opened yields no characters and so an empty text, which the constructor
// reads as "no value".
std::string ReadWhole(const char *path)
{
    std::ifstream f(path);
    std::ostringstream text;
    text << f.rdbuf();
    return text.str();
}

} // namespace

CpuInfoReader::CpuInfoReader(const std::string &cpuinfoText, const std::string &maxFreqKhzText)
{
    // Only a non-blank maximum is kept, trimmed; it is parsed only when Integer is asked for
    // "~MHz".
    if (!Trim(maxFreqKhzText).empty())
        MaxKhz = Trim(maxFreqKhzText);
    std::istringstream in(cpuinfoText);
    std::string line;
    bool seenProcessor = false;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        // Lines without a colon, such as the blank lines between processor blocks, carry no key.
        if (colon == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, colon));
        const std::string value = Trim(line.substr(colon + 1));
        if (key == "processor") {
            // A second "processor" key ends the reading, so values come only from the first block.
            // Keys before any "processor" line still count.
            if (seenProcessor)
                break; // only the first processor's block
            seenProcessor = true;
        } else if (key == "vendor_id" && !Vendor) {
            Vendor = value;
        } else if (key == "cpu MHz" && !Mhz) {
            Mhz = value;
        } else if (key == "model name" && !Identifier) {
            Identifier = value;
        }
    }
}

CpuInfoReader CpuInfoReader::FromSystem()
{
    return CpuInfoReader(ReadWhole("/proc/cpuinfo"), ReadWhole("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"));
}

std::optional<std::string> CpuInfoReader::Text(const std::string &name) const
{
    if (name == "VendorIdentifier")
        return Vendor;
    if (name == "Identifier")
        return Identifier;
    return std::nullopt; // "~MHz" is an integer value: asking for it as text fails, as a typed store would
}

std::optional<int> CpuInfoReader::Integer(const std::string &name) const
{
    if (name != "~MHz")
        return std::nullopt;
    // The cpufreq maximum comes first: "3400000" kHz gives 3400 MHz. A zero, unparsable or
    // implausibly large text falls through to the model name's rated clock.
    if (MaxKhz)
        if (const auto khz = LeadingNumber(*MaxKhz, 1e9); khz && *khz > 0)
            return int(*khz / 1000);
    if (Identifier)
        if (const auto rated = RatedMhz(*Identifier))
            return int(*rated);
    if (!Mhz)
        return std::nullopt;
    // "cpu MHz" is the last resort and is truncated, so "2600.999" gives 2600. The limit of 1e6 +
    // 1 still admits exactly 1000000.
    const auto v = LeadingNumber(*Mhz, 1e6 + 1);
    return v ? std::optional<int>(int(*v)) : std::nullopt;
}

} // namespace win
