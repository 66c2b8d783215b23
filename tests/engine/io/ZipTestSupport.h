/*
 * Supplies test input and expected bytes for the archive and cipher tests. Archives are written
 * through minizip into a temporary folder and can be returned as a string. Cipher cases travel as
 * lines of hex to a Python script and its output lines are decoded in the same order. Failures
 * come back as false or an empty result instead of an exception or a test failure, so callers must
 * check before using the data.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <unistd.h>

#include "support/TempFolder.h"
#include "TestPaths.h"

// Helpers of the compressed-data, zip and resource-list tests: archives written with
// minizip, the independent XXTEA encoder in Python, and the data tools.
namespace ziptest {

using Entries = std::vector<std::pair<std::string, std::string>>; // name, content

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, since an ofstream does not make them. An existing file is
// replaced.
inline void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Entries in order; "stored" entries are kept uncompressed, the rest deflated.
inline bool writeZip(const std::string& path, const Entries& entries, bool stored = false) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        return false;
    }
    bool ok = true;
    for (const auto& entry : entries) {
        // Once a step has failed, short-circuiting skips opening and writing for the remaining
        // entries, but the loop runs on.
        ok = ok &&
             zipOpenNewFileInZip64(zip, entry.first.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                   stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zip, entry.second.data(),
                                       static_cast<unsigned>(entry.second.size())) == ZIP_OK;
        // The close call stands on the left so that it runs even after a failure, and "&& ok"
        // keeps the earlier result. zipClose below follows the same pattern.
        ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The file is read into the returned string before the folder object goes out of scope. An empty
// string means that writing failed.
inline std::string zipBytes(const Entries& entries) {
    testsupport::TempFolder dir;
    const std::string path = dir.slashed() + "archive.zip";
    return writeZip(path, entries) ? readFile(path) : std::string();
}

inline std::string toHex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The unsigned type matters: with a signed char, bytes from 0x80 up would give a negative
    // index after the shift. Byte 0x4b becomes "4b", high half first.
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    // "-" stands for no bytes, so an empty key still occupies its field on the input line.
    return hex.empty() ? "-" : hex;
}

inline std::string fromHex(const std::string& hex) {
    std::string bytes;
    // Takes whole pairs only. A lone "-" has no pair and decodes to an empty string, the reverse
    // of toHex.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// XXTEA-enciphers each (key, data) pair with the Python encoder, in one run.
inline std::vector<std::string>
pythonEncipher(const std::vector<std::pair<std::string, std::string>>& cases) {
    testsupport::TempFolder dir;
    const std::string input = dir.slashed() + "cases.txt";
    std::string lines;
    for (const auto& c : cases) {
        lines += toHex(c.first) + " " + toHex(c.second) + "\n";
    }
    writeFile(input, lines);
    // Debian's interpreter directly: a version-manager shim on PATH can cost seconds per run.
    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const std::string command =
        python + " '" + std::string(VOSTEL_TEST_DATA) + "/res/xxtea_encrypt.py' < '" + input + "'";
    std::vector<std::string> results;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return results;
    }
    std::string output;
    char buffer[4096];
    size_t got;
    // Reads to the end of the output before pclose, so the script cannot block on a full pipe.
    while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        output.append(buffer, got);
    }
    // A non-zero exit discards any partial output, and callers see a count that does not match
    // their cases.
    if (pclose(pipe) != 0) {
        return {};
    }
    size_t start = 0;
    // Only text ended by a newline counts as a result. An empty line still adds an empty string,
    // which keeps later results at their index.
    for (size_t end = output.find('\n'); end != std::string::npos; end = output.find('\n', start)) {
        results.push_back(fromHex(output.substr(start, end - start)));
        start = end + 1;
    }
    return results;
}

inline std::string pythonEncipher(const std::string& key, const std::string& data) {
    std::vector<std::string> out = pythonEncipher({{key, data}});
    // Anything but exactly one result becomes an empty string.
    return out.size() == 1 ? out[0] : std::string();
}

// Runs tools/<tool> from the build tree; true when it exits with 0.
inline bool runTool(const std::string& tool, const std::vector<std::string>& args) {
    std::string command = "'" + std::string(VOSTEL_BINARY_DIR) + "/tools/" + tool + "'";
    for (const std::string& arg : args) {
        command += " '" + arg + "'";
    }
    return std::system(command.c_str()) == 0;
}

} // namespace ziptest
