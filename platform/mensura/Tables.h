/*
 * Tables.h - the two line tables the library reads: the energy table file (.eng, ours) and the
 * isotope table mca.iso (binary, fixed by the monitor's report).
 *
 * .eng is text, CR LF line ends (LF accepted):
 *     MENSURA ENERGY TABLE 1
 *     <20 lines, one energy in keV each; 0 = unused place>
 * Blank lines and lines starting with '#' after the signature are skipped by the reader.
 *
 * mca.iso, little-endian: int16 n, char[64] comment, n entries of 24 bytes {float energy keV,
 * float emission probability in percent (not read by the report), char[16] name}.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mensura {

inline constexpr const char* EngSignature = "MENSURA ENERGY TABLE 1";

enum class EngReadStatus { Ok, CannotOpen, CannotRead };

// Reads the count values of an energy table; values must be finite and not negative.
EngReadStatus ReadEngTable(const char* path, int count, std::vector<float>& values);

// Writes an energy table, replacing the file through a temporary beside it. False on failure.
bool WriteEngTable(const char* path, const float* values, int count);

struct IsoLine {
    float Energy = 0.0f;
    std::string Name;
};

// Entries of an isotope table in file order; empty when the file cannot be read. A count above
// what the file holds is cut to the complete entries present; a count of 0 or less gives none.
std::vector<IsoLine> ReadIsoTable(const char* path);

// The positive energy table lines, sorted, each with its place (1-based) in the table.
struct EngLine {
    double Energy = 0.0;
    int Place = 0;
};
std::vector<EngLine> UsableLines(const std::vector<float>& table);

} // namespace mensura
