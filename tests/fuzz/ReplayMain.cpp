// Runs a fuzz target over files instead of under libFuzzer: `fuzz_replay TARGET PATH...` runs
// TARGET over every regular file below the given paths, in name order, once. Used by
// `make test` to replay the seeds and the regression inputs with the normal compiler and its
// sanitizers.

#include "ReplayTable.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> inputsBelow(const fs::path& root) {
    std::vector<fs::path> files;
    if (fs::is_regular_file(root)) {
        files.push_back(root);
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv) {
    const ReplayTarget* target = kReplayTargets;
    while (target->name && (argc < 2 || std::strcmp(target->name, argv[1]) != 0))
        ++target;
    if (!target->name) {
        std::fprintf(stderr, "usage: fuzz_replay TARGET PATH...; the targets are:\n");
        for (const ReplayTarget* t = kReplayTargets; t->name; ++t)
            std::fprintf(stderr, "  %s\n", t->name);
        return 1;
    }
    // The target sees its paths as a libFuzzer program would, after the program's name.
    argv[1] = argv[0];
    ++argv;
    --argc;
    if (target->initialize)
        target->initialize(&argc, &argv);
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        if (!fs::exists(argv[i])) {
            std::fprintf(stderr, "replay: %s does not exist\n", argv[i]);
            return 1;
        }
        for (const fs::path& file : inputsBelow(argv[i])) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            // A block of exactly the file's size, so that a read one past its end is caught.
            const std::unique_ptr<uint8_t[]> input(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
            std::copy(bytes.begin(), bytes.end(), input.get());
            std::fprintf(stderr, "replay: %s (%zu bytes)\n", file.c_str(), bytes.size());
            target->run(input.get(), bytes.size());
            ++replayed;
        }
    }
    std::fprintf(stderr, "replay: %zu inputs\n", replayed);
    // A corpus that went missing must not pass as replayed.
    return replayed > 0 ? 0 : 1;
}
