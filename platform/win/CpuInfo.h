// CpuInfo.h - the processor description, read from /proc/cpuinfo and offered under the value
// names the processor detection asks for: "VendorIdentifier" (vendor_id), "~MHz" (cpu MHz,
// truncated) and "Identifier" (model name). Only the first processor's block is read. A reader
// can be fed any text, so the detection can be tested with the descriptions of other machines.
#pragma once

#include <optional>
#include <string>

namespace win {

class CpuInfoReader {
public:
    // Parses a cpuinfo text; an empty text gives a reader without any value.
    explicit CpuInfoReader(const std::string &cpuinfoText);
    // Reads /proc/cpuinfo of this machine (no values when it cannot be read).
    static CpuInfoReader FromSystem();

    // A text value; nothing when the value is missing.
    std::optional<std::string> Text(const std::string &name) const;
    // An integer value; nothing when missing or not a number.
    std::optional<int> Integer(const std::string &name) const;

private:
    std::optional<std::string> Vendor, Mhz, Identifier;
};

} // namespace win
