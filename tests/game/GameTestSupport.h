#pragma once

// Shared fixture of the game tests: one bundle and one data root per test program (the
// run controller and the main bundle keep their paths for the whole process), emptied
// between tests; script packages built and signed in memory.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <openssl/evp.h>
#include <unistd.h>

#include "io/CompressedDataUtils.h"
#include "io/FileUtils.h"
#include "io/Keys.h"
#include "game/PackageSignature.h"
#include "host/storage/Settings.h"
#include "support/TempFolder.h"

namespace gametest {

namespace fs = std::filesystem;

inline const std::string& root() {
    // Removed at the program's exit with everything the tests wrote into it.
    static const testsupport::TempFolder made("vostel-game");
    static const std::string path = [] {
        const std::string& folder = made.path();
        if (folder.empty())
            std::abort(); // no folder to hold the bundle: nothing can run
        setenv("VOSTEL_BUNDLE_DIR", (folder + "/bundle").c_str(), 1);
        setenv("VOSTEL_DATA_ROOT", (folder + "/data").c_str(), 1);
        fs::create_directories(folder + "/bundle");
        std::ofstream(folder + "/bundle/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleShortVersionString</key><string>2.0</string>"
               "<key>CFBundleIdentifier</key><string>com.example.game</string>"
               "<key>CFBundleName</key><string>游戏</string><key>CFBundleVersion</key><string>1066</string>"
               "<key>UIFileSharingEnabled</key><true/><key>ChannelId</key><string>ch-9</string>"
               "<key>ServerZone</key><integer>17</integer></dict></plist>\n";
        return folder;
    }();
    return path;
}

inline std::string bundlePath() {
    return root() + "/bundle/";
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Modules = std::vector<std::pair<std::string, std::string>>;

// A size of the module table.
inline void putSize(std::string& out, size_t value) {
    if (value < 255) {
        out.push_back(static_cast<char>(value));
        return;
    }
    out.push_back(static_cast<char>(255));
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline std::string moduleTable(const Modules& modules) {
    std::string table;
    putSize(table, modules.size());
    for (const auto& module : modules) {
        putSize(table, module.first.size());
        table += module.first;
        putSize(table, module.second.size());
        table += module.second;
    }
    return table;
}

// The engine's inflate limit, lowered for one test so that its archives stay small.
class ScopedInflateLimit {
public:
    explicit ScopedInflateLimit(size_t limit) { gx::CompressedDataUtils::setInflateLimit(limit); }
    ~ScopedInflateLimit() {
        gx::CompressedDataUtils::setInflateLimit(gx::CompressedDataUtils::kDefaultInflateLimit);
    }
    ScopedInflateLimit(const ScopedInflateLimit&) = delete;
    ScopedInflateLimit& operator=(const ScopedInflateLimit&) = delete;
};

// A zip archive of the entries, in order; a name ending in "/" is a folder. Entries whose
// name starts with '@' are symbolic links (the rest of the name) pointing at the bytes.
inline std::string zipArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
    const std::string scratch = root() + "/scratch.zip";
    zipFile archive = zipOpen64(scratch.c_str(), APPEND_STATUS_CREATE);
    for (const auto& entry : entries) {
        std::string name = entry.first;
        zip_fileinfo info = {};
        int versionMadeBy = 0;
        if (!name.empty() && name[0] == '@') {
            name = name.substr(1);
            info.external_fa = (0120777u) << 16; // a symbolic link on Unix
            versionMadeBy = 3 << 8;
        }
        zipOpenNewFileInZip4_64(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                nullptr, 0, versionMadeBy, 0, 0);
        zipWriteInFileInZip(archive, entry.second.data(), static_cast<unsigned>(entry.second.size()));
        zipCloseFileInZip(archive);
    }
    zipClose(archive, nullptr);
    std::string bytes = readBytes(scratch);
    unlink(scratch.c_str());
    return bytes;
}

inline uint32_t loadLE(const unsigned char* b) {
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// XXTEA under the package key, the plain length in the last word.
inline std::string encipher(const std::string& plain) {
    unsigned char keyBytes[16] = {};
    std::memcpy(keyBytes, gx::keys::kScriptPackageKey, 16);
    uint32_t k[4];
    for (int i = 0; i < 4; ++i)
        k[i] = loadLE(keyBytes + 4 * i);
    const size_t n = (plain.size() + 3) / 4 + 1;
    std::vector<unsigned char> bytes(n * 4, 0);
    std::memcpy(bytes.data(), plain.data(), plain.size());
    std::vector<uint32_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = loadLE(&bytes[4 * i]);
    v[n - 1] = static_cast<uint32_t>(plain.size());
    uint32_t rounds = 6 + 52 / static_cast<uint32_t>(n);
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    while (rounds-- > 0) {
        sum += 0x9e3779b9;
        const uint32_t e = (sum >> 2) & 3;
        for (size_t p = 0; p < n; ++p) {
            const uint32_t y = v[(p + 1) % n];
            z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
        }
    }
    std::string out(n * 4, '\0');
    for (size_t i = 0; i < n; ++i)
        for (int b = 0; b < 4; ++b)
            out[4 * i + b] = static_cast<char>(v[i] >> (8 * b));
    return out;
}

inline std::string packageOfTable(const std::string& table) {
    return encipher(zipArchive({{"modules", table}}));
}

inline std::string package(const Modules& modules) {
    return packageOfTable(moduleTable(modules));
}

// An Ed25519 key pair made for the test; its public half goes into the settings store.
class SigningKey {
public:
    SigningKey() : _key(nullptr, EVP_PKEY_free) {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
        EVP_PKEY* key = nullptr;
        if (context && EVP_PKEY_keygen_init(context.get()) == 1 && EVP_PKEY_keygen(context.get(), &key) == 1)
            _key.reset(key);
    }

    std::string publicKeyBase64() const {
        unsigned char raw[32];
        size_t length = sizeof(raw);
        EVP_PKEY_get_raw_public_key(_key.get(), raw, &length);
        unsigned char text[64] = {};
        EVP_EncodeBlock(text, raw, static_cast<int>(length));
        return reinterpret_cast<const char*>(text);
    }

    std::string sign(const std::string& message) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        std::string signature(64, '\0');
        size_t length = signature.size();
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, _key.get());
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(&signature[0]), &length,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size());
        return signature;
    }

    void trust() const {
        host::Settings::standard().setString(PackageSignature::kPublicKeySetting, publicKeyBase64());
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> _key;
};

// Each test starts with an empty data root, a bundle holding only its Info.plist and a
// fresh file layer.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        root();
        clearFolder(root() + "/data");
        for (const auto& entry : fs::directory_iterator(bundlePath()))
            if (entry.path().filename() != "Info.plist")
                fs::remove_all(entry.path());
        gx::FileUtils::destroyInstance();
    }

    void TearDown() override {
        host::Settings::standard().remove(PackageSignature::kPublicKeySetting);
        gx::FileUtils::destroyInstance();
    }

    static void clearFolder(const std::string& folder) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::create_directories(folder);
    }

    std::string writablePath() const { return gx::FileUtils::getInstance()->getWritablePath(); }
    std::string updatePath() const { return writablePath() + "update/"; }
};

} // namespace gametest
