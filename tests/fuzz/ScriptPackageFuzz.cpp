// Downloaded script packages after their deciphering: [mode][bytes]. Mode bits 0-1 pick
// the detached signature (0 none, 1 right, 2 made with another key, 3 right with one bit
// flipped); bit 2 hands the bytes over as the zip archive itself, else they are the module
// table and are packed as the archive's one entry. The package is enciphered with the
// package key and read from the update folder, where only a right signature may let it in.

#include "FuzzScratch.h"
#include "game/PackageSignature.h"
#include "game/ScriptPackageStore.h"
#include "host/storage/Settings.h"
#include "io/Keys.h"
#include "tools/DataFiles.h"

#include <openssl/evp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

EVP_PKEY* newKey() {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY* key = nullptr;
    if (!context || EVP_PKEY_keygen_init(context) != 1 || EVP_PKEY_keygen(context, &key) != 1)
        std::abort();
    EVP_PKEY_CTX_free(context);
    return key;
}

std::string sign(EVP_PKEY* key, const std::string& message) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::string signature(64, '\0');
    size_t length = signature.size();
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(&signature[0]), &length,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    EVP_MD_CTX_free(context);
    return signature;
}

// The trusted key and another; made once, kept for the process.
EVP_PKEY* s_trusted = nullptr;
EVP_PKEY* s_other = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Nothing of the scratch folder is the bundle, whose packages are trusted unsigned.
    setenv("VOSTEL_BUNDLE_DIR", (fuzzscratch::folder() + "bundle").c_str(), 1);
    s_trusted = newKey();
    s_other = newKey();
    unsigned char raw[32];
    size_t length = sizeof(raw);
    EVP_PKEY_get_raw_public_key(s_trusted, raw, &length);
    unsigned char text[64] = {};
    EVP_EncodeBlock(text, raw, static_cast<int>(length));
    host::Settings::standard().setString(PackageSignature::kPublicKeySetting, reinterpret_cast<char*>(text));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int signature = data[0] & 3;
    std::string plain(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!(data[0] & 4) &&
        !tools::zipEntry("modules", plain, 6, fuzzscratch::folder() + "scratch.zip", &plain))
        return 0;
    const std::string package = tools::encipher(plain, gx::keys::kScriptPackageKey);
    const std::string path = fuzzscratch::write("PelvarnU1_arm64", package.data(), package.size());
    std::remove((path + PackageSignature::kSuffix).c_str());
    if (signature != 0) {
        std::string sig = sign(signature == 2 ? s_other : s_trusted, package);
        if (signature == 3)
            sig[size % 64] ^= static_cast<char>(1 << (size % 8));
        fuzzscratch::write("PelvarnU1_arm64.sig", sig.data(), sig.size());
    }
    ScriptPackageStore::Entries entries;
    const bool loaded = ScriptPackageStore::getInstance()->loadPackageFile(path, entries);
    if (loaded && signature != 1)
        std::abort(); // a package without its right signature was let in
    if (!loaded && !entries.empty())
        std::abort();
    return 0;
}
