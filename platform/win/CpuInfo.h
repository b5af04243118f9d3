// CpuInfo.h - the processor description, read from /proc/cpuinfo and offered under the value
// names the processor detection asks for: "VendorIdentifier" (vendor_id), "~MHz" and
// "Identifier" (model name). Only the first processor's block is read. "~MHz" is the processor's
// rated clock, not the moment's: with frequency scaling "cpu MHz" follows the load, so the
// maximum of cpufreq (cpuinfo_max_freq, in kHz) comes first, then the rated "@ 2.60GHz" of the
// model name, then "cpu MHz" (truncated). A reader can be fed any texts, so the detection can be
// tested with the descriptions of other machines.
#pragma once

#include <optional>
#include <string>

namespace win {

class CpuInfoReader {
public:
    // Parses a cpuinfo text and the text of cpuinfo_max_freq (empty where there is none); empty
    // texts give a reader without any value.
    explicit CpuInfoReader(const std::string &cpuinfoText, const std::string &maxFreqKhzText = {});
    // Reads /proc/cpuinfo and the first processor's cpufreq maximum of this machine (no values
    // when they cannot be read).
    static CpuInfoReader FromSystem();

    // A text value; nothing when the value is missing.
    std::optional<std::string> Text(const std::string &name) const;
    // An integer value; nothing when missing or not a number.
    std::optional<int> Integer(const std::string &name) const;

private:
    std::optional<std::string> Vendor, Mhz, Identifier, MaxKhz;
};

} // namespace win
