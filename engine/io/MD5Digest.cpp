/*
 * Computes MD5 digests as hex text through OpenSSL's EVP interface. The file variant reads with
 * FileUtils::getContents and hands the bytes to the in-memory one, so a scrambled file is hashed
 * by its unscrambled content. Failures come back as an empty string, which no digest can equal.
 */
#include "io/MD5Digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>

#include "base/Data.h"
#include "base/Log.h"
#include "base/ResizableBuffer.h"
#include "io/FileUtils.h"

namespace gx {

namespace utils {

std::string getDataMD5Hash(const Data& data) {
    if (data.isNull()) {
        return std::string();
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The chain stops at the first failing step; the length test guarantees the 16 bytes the loop
    // below reads.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), data.getBytes(), static_cast<size_t>(data.getSize())) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length != 16) {
        log("MD5: the digest could not be computed");
        return std::string();
    }
    char hex[33];
    for (int i = 0; i < 16; ++i) {
        // Each call writes two digits and a terminator that the next call overwrites; the last one
        // lands in hex[32].
        std::snprintf(hex + i * 2, 3, "%02x", digest[i]);
    }
    return std::string(hex, 32);
}

std::string getFileMD5Hash(const std::string& filename) {
    FileUtils* fileUtils = FileUtils::getInstance();
    if (fileUtils == nullptr) {
        return std::string();
    }
    Data data;
    ResizableBufferAdapter<Data> adapter(&data);
    if (fileUtils->getContents(filename, &adapter) != FileUtils::ReadStatus::Success) {
        return std::string();
    }
    return getDataMD5Hash(data);
}

} // namespace utils

} // namespace gx
