/*
 * MakeTables.cpp - build-time generator of the shipped binary and text tables, so that they are
 * reproducible from the readable sources beside this file:
 *     MakeTables iso <isotopes.txt> <mca.iso>
 *     MakeTables eng <std_mix.txt> <std_mix.eng>
 * mca.iso: int16 n, char[64] comment, n x {float keV, float emission %, char[16] name}, all
 * little-endian. The .eng text format is the calculation library's energy table file.
 */
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Appends the float's four bytes least significant first, whatever the host's byte order: its bit
// pattern is copied into an integer and shifted out, which gives the little-endian layout the
// table format needs.
void PutFloat(std::string& out, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, const std::string& s, size_t size)
{
    // Keeps at most size - 1 characters and pads with NULs to exactly size bytes, so every text
    // field ends in at least one NUL; a 70-character comment becomes 63 characters and one NUL in
    // the 64-byte field.
    std::string t = s.substr(0, size - 1);
    t.resize(size, '\0');
    out += t;
}

bool WriteFile(const char* path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // True only when the file opened and every byte was written; the callers turn false into exit
    // status 1.
    return static_cast<bool>(f);
}

int MakeIso(const char* src, const char* dst)
{
    std::ifstream in(src);
    if (!in) {
        std::cerr << "cannot read " << src << "\n";
        return 1;
    }
    std::string comment, line, entries;
    int n = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // A line starting "TABLE " gives the table's comment (the rest of the line); a later such
        // line replaces an earlier one.
        if (line.rfind("TABLE ", 0) == 0) {
            comment = line.substr(6);
            continue;
        }
        std::istringstream ls(line);
        float energy = 0.0f, percent = 0.0f;
        std::string name;
        // Each entry needs an energy, an emission percent and a name of at most 15 characters, so
        // the name and its NUL fit the 16-byte field; one bad line stops the run before anything
        // is written.
        if (!(ls >> energy >> percent >> name) || name.size() > 15) {
            std::cerr << "bad line: " << line << "\n";
            return 1;
        }
        PutFloat(entries, energy);
        PutFloat(entries, percent);
        PutText(entries, name, 16);
        ++n;
    }
    std::string out;
    // The entry count is written as two bytes, low byte first, ahead of the 64-byte comment and
    // the entries.
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>((n >> 8) & 0xFF));
    PutText(out, comment, 64);
    out += entries;
    return WriteFile(dst, out) ? 0 : 1;
}

int MakeEng(const char* src, const char* dst)
{
    std::ifstream in(src);
    if (!in) {
        std::cerr << "cannot read " << src << "\n";
        return 1;
    }
    std::vector<std::string> values;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        values.push_back(line.substr(0, line.find_last_not_of(" \t\r") + 1));
    }
    if (values.size() > 20) {
        std::cerr << "more than 20 energies\n";
        return 1;
    }
    // A short table is padded with "0" lines to exactly 20 values; for example, 12 energies get 8
    // zero lines. Each line ends in CR LF after the header line.
    values.resize(20, "0");
    std::string out = "MENSURA ENERGY TABLE 1\r\n";
    for (const std::string& v : values)
        out += v + "\r\n";
    return WriteFile(dst, out) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "iso") == 0)
        return MakeIso(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "eng") == 0)
        return MakeEng(argv[2], argv[3]);
    std::cerr << "usage: MakeTables iso|eng <source> <output>\n";
    return 2;
}
