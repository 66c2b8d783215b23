// Scrambles a file into the format the file layer reads back transparently.
//   scramble INPUT OUTPUT [KEY MODE]
// KEY and MODE are bytes (0-255); without them they are drawn at random.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "io/FileScrambler.h"

namespace {

bool parseByte(const char* text, uint8_t* out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 0);
    if (end == text || *end != '\0' || value < 0 || value > 255) {
        return false;
    }
    *out = static_cast<uint8_t>(value);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT [KEY MODE]\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "scramble: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<unsigned char> content((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
    if (content.empty()) {
        // Six bytes are never taken as scrambled, so an empty file would read back raw.
        std::fprintf(stderr, "scramble: %s is empty; nothing to scramble\n", argv[1]);
        return 1;
    }
    uint8_t key = 0;
    uint8_t mode = 0;
    if (argc == 5) {
        if (!parseByte(argv[3], &key) || !parseByte(argv[4], &mode)) {
            std::fprintf(stderr, "scramble: KEY and MODE must be numbers from 0 to 255\n");
            return 2;
        }
    } else {
        std::random_device random;
        key = static_cast<uint8_t>(random());
        mode = static_cast<uint8_t>(random());
    }
    const std::vector<unsigned char> out =
        gx::FileScrambler::scramble(content.data(), content.size(), key, mode);
    std::FILE* fp = std::fopen(argv[2], "wb");
    if (fp == nullptr) {
        std::fprintf(stderr, "scramble: cannot write %s\n", argv[2]);
        return 1;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), fp) == out.size();
    if (std::fclose(fp) != 0 || !ok) {
        std::fprintf(stderr, "scramble: writing %s failed\n", argv[2]);
        return 1;
    }
    return 0;
}
