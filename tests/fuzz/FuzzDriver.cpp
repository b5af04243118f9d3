// FuzzDriver.cpp - runs a fuzz target's entry point over files, for a build without libFuzzer:
// each argument is a file or a folder whose files are read in name order, and every file is one
// input. A target that finds a fault aborts; the driver itself fails when it was given no input
// at all (a corpus folder gone missing would otherwise pass unseen).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

bool RunFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // An input of its own, so a read past its end shows to the address sanitizer.
    std::vector<uint8_t> input(bytes.begin(), bytes.end());
    std::fprintf(stderr, "%s (%zu bytes)\n", path.c_str(), input.size());
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(arg, ec)) {
            for (const auto &entry : std::filesystem::directory_iterator(arg, ec))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else {
            files.push_back(arg);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "%s: no input given\n", argc > 0 ? argv[0] : "fuzz driver");
        return 1;
    }
    int failed = 0;
    for (const auto &f : files)
        failed += RunFile(f) ? 0 : 1;
    std::fprintf(stderr, "%zu inputs run\n", files.size() - std::size_t(failed));
    return failed ? 1 : 0;
}
