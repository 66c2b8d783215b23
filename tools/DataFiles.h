/*
 * Turns bytes in memory into files and back, and wraps them for the engine. The wrapping steps
 * chain: zipEntry builds an archive in a scratch file and reads it back through readFile, encipher
 * turns a string into enciphered 32-bit words, and writeFile stores the outcome. The file helpers
 * report failure by returning false, so a caller has to check each before using its result.
 * Nothing is kept between calls, but two zipEntry calls running at once need different scratch
 * paths.
 */
#pragma once

// What the data tools share: whole-file reads and writes, a one-entry zip archive, and
// XXTEA enciphering as the engine's file layer reads it back.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <minizip/zip.h>
#include <unistd.h>

namespace tools {

inline bool readFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Replaces whatever the string held; when the file cannot be opened, the string stays as it
    // was.
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

inline bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Packs the bytes as the one entry of a zip archive built in the scratch file (removed after).
inline bool zipEntry(const std::string& entryName, const std::string& bytes, int level,
                     const std::string& scratch, std::string* zip) {
    zipFile archive = zipOpen64(scratch.c_str(), APPEND_STATUS_CREATE);
    if (archive == nullptr)
        return false;
    bool ok = zipOpenNewFileInZip64(archive, entryName.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, level, bytes.size() >= 0xFFFFFFFFu) == ZIP_OK;
    ok = ok && zipWriteInFileInZip(archive, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    // The call stands before "&& ok" so that the entry, and below it the archive, is closed even
    // after an earlier step failed.
    ok = zipCloseFileInZip(archive) == ZIP_OK && ok;
    ok = zipClose(archive, nullptr) == ZIP_OK && ok;
    // Possible only after zipClose, which writes the archive's central directory.
    ok = ok && readFile(scratch, zip);
    unlink(scratch.c_str());
    return ok;
}

inline uint32_t loadLE(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// XXTEA enciphering with the plain length appended as the last word.
inline std::string encipher(const std::string& plain, const char* key) {
    unsigned char keyBytes[16] = {};
    // A key shorter than 16 bytes is filled up with zeros, a longer one is cut.
    std::memcpy(keyBytes, key, std::min<size_t>(std::strlen(key), 16));
    uint32_t k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = loadLE(keyBytes + 4 * i);
    // Rounds up to whole words and adds one for the length: 5 bytes take 2 + 1 = 3 words, so 12
    // bytes come out.
    const size_t n = (plain.size() + 3) / 4 + 1;
    std::vector<unsigned char> bytes(n * 4, 0);
    std::memcpy(bytes.data(), plain.data(), plain.size());
    std::vector<uint32_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = loadLE(&bytes[4 * i]);
    // Lets the reader tell the zero padding from data.
    v[n - 1] = static_cast<uint32_t>(plain.size());

    const uint32_t delta = 0x9e3779b9;
    // Short inputs get more rounds: 3 words give 6 + 17 = 23, more than 52 words give 6.
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    while (rounds-- > 0) {
        sum += delta;
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < n; ++p) {
            // For the last word this wraps to v[0], already changed in this round; z likewise
            // carries the new value of the word before.
            const uint32_t y = v[(p + 1) % n];
            z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
        }
    }
    std::string out(n * 4, '\0');
    for (size_t i = 0; i < n; ++i) {
        for (int b = 0; b < 4; ++b)
            out[4 * i + b] = static_cast<char>(v[i] >> (8 * b));
    }
    return out;
}

} // namespace tools
