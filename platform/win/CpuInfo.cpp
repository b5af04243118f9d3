// CpuInfo.cpp - parsing of the cpuinfo text into the values of CpuInfoReader.
#include "CpuInfo.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace win {
namespace {

std::string Trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

CpuInfoReader::CpuInfoReader(const std::string &cpuinfoText)
{
    std::istringstream in(cpuinfoText);
    std::string line;
    bool seenProcessor = false;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, colon));
        const std::string value = Trim(line.substr(colon + 1));
        if (key == "processor") {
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
    std::ifstream f("/proc/cpuinfo");
    std::ostringstream text;
    text << f.rdbuf();
    return CpuInfoReader(text.str());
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
    if (name != "~MHz" || !Mhz)
        return std::nullopt;
    char *end = nullptr;
    const double v = std::strtod(Mhz->c_str(), &end);
    if (end == Mhz->c_str() || !std::isfinite(v) || v < 0 || v > 1e6)
        return std::nullopt;
    return int(v);
}

} // namespace win
