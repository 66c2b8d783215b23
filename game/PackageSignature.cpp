/*
 * Checks a package's bytes against the detached signature file beside it, using OpenSSL's Ed25519.
 * verifyFile reads the signature and the key in force, then verify does the check. A missing
 * signature file, a malformed key and an OpenSSL failure all come out as the same false.
 */
#include "game/PackageSignature.h"

#include <cstdlib>
#include <memory>

#include <openssl/evp.h>

#include "base/Base64.h"
#include "base/Data.h"
#include "io/FileUtils.h"
#include "io/Keys.h"
#include "host/storage/Settings.h"

namespace {

constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

std::string decodeBase64(const std::string& text) {
    unsigned char* decoded = nullptr;
    const int length = gx::base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                             static_cast<unsigned int>(text.size()), &decoded);
    std::string bytes;
    // Text that does not decode gives an empty string, which fails verify's length check.
    if (decoded != nullptr && length > 0)
        bytes.assign(reinterpret_cast<const char*>(decoded), static_cast<size_t>(length));
    std::free(decoded);
    return bytes;
}

} // namespace

const char* const PackageSignature::kPublicKeySetting = "ScriptPackagePublicKey";
const char* const PackageSignature::kSuffix = ".sig";

std::string PackageSignature::publicKey() {
    return host::Settings::standard().getString(kPublicKeySetting, gx::keys::kScriptPackagePublicKey);
}

bool PackageSignature::verify(const unsigned char* bytes, size_t size, const std::string& signature,
                              const std::string& publicKeyBase64) {
    const std::string key = decodeBase64(publicKeyBase64);
    if (key.size() != kKeyBytes || signature.size() != kSignatureBytes)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key.data()), key.size()),
        EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!pkey || !context)
        return false;
    // Ed25519 does its own hashing, so the digest argument has to stay null.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // An empty input may come with a null pointer; the call then gets a real address to go with
    // size 0.
    static const unsigned char kNothing = 0;
    // Only 1 means a match; 0 and negative error results both count as failure.
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), bytes != nullptr ? bytes : &kNothing, size) == 1;
}

bool PackageSignature::verifyFile(const std::string& path, const unsigned char* bytes, size_t size) {
    // The signature is raw bytes, not base64 text: a file of any length but 64 fails in verify.
    gx::Data signature = gx::FileUtils::getInstance()->getDataFromFile(path + kSuffix);
    if (signature.isNull())
        return false;
    return verify(bytes, size,
                  std::string(reinterpret_cast<const char*>(signature.getBytes()),
                              static_cast<size_t>(signature.getSize())),
                  publicKey());
}
