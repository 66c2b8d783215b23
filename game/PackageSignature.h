#pragma once

#include <cstddef>
#include <string>

// Detached Ed25519 signatures of downloaded script packages: "<package>.sig" holds the
// 64 signature bytes over the whole package file.
class PackageSignature {
public:
    // Settings key that overrides the built-in public key (base64 of its 32 bytes).
    static const char* const kPublicKeySetting;
    static const char* const kSuffix; // ".sig"

    // The public key in force: the setting when present, else the built-in default.
    static std::string publicKey();
    // True when signature is a valid Ed25519 signature of the bytes under the base64 key.
    static bool verify(const unsigned char* bytes, size_t size, const std::string& signature,
                       const std::string& publicKeyBase64);
    // Reads "<path>.sig" and checks it against publicKey().
    static bool verifyFile(const std::string& path, const unsigned char* bytes, size_t size);
};
