/*
 * Encrypts short texts into printable strings and turns them back, using a key file that is made
 * on first need. Sealing loads or creates the key, encrypts under a fresh nonce and packs nonce,
 * cipher text and tag into Base64 behind a prefix. Opening undoes these steps in reverse and gives
 * nothing if any of them fails. The key is read once and then kept in the object, so later changes
 * to the file do not affect an object that already holds it.
 */
#include "sdk/core/CredentialSeal.h"

#include "host/device/SystemLog.h"
#include "host/storage/Paths.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

namespace sdk {

namespace {

// Sealing and opening both cut the packed bytes by these sizes, so changing one makes values
// already stored unreadable.
const size_t kKeySize = 32;
const size_t kNonceSize = 12;
const size_t kTagSize = 16;

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

std::string encodeBase64(const std::string& bytes) {
    // Three bytes become four characters, rounded up, and EVP_EncodeBlock also writes a closing
    // zero: 33 bytes need 44 characters plus 1.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    const int n =
        EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    return std::string(reinterpret_cast<char*>(out.data()), size_t(n));
}

bool decodeBase64(const std::string& text, std::string& out) {
    if (text.empty() || text.size() % 4 != 0)
        return false;
    std::vector<unsigned char> bytes(text.size() / 4 * 3 + 1);
    const int n =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0)
        return false;
    // For "QQ==" the decoder reports 3 bytes; the two checks below take off one each and leave 1.
    size_t size = size_t(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    if (text[text.size() - 1] == '=')
        --size;
    if (text[text.size() - 2] == '=')
        --size;
    out.assign(reinterpret_cast<char*>(bytes.data()), size);
    return true;
}

} // namespace

CredentialSeal::CredentialSeal(std::string keyFile) : _keyFile(std::move(keyFile)) {}

// Leaves the key in _key and returns true, or returns false with _key unset. With create false a
// missing file is a plain failure, which is how open() avoids making a key that could not fit the
// value it was given.
bool CredentialSeal::loadKey(bool create) {
    if (_key.size() == kKeySize)
        return true;
    // O_NOFOLLOW refuses a symbolic link in place of the key file.
    const int fd = ::open(_keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        char buffer[kKeySize];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        if (n == ssize_t(kKeySize)) {
            _key.assign(buffer, kKeySize);
            return true;
        }
        // A file that is too short is reported, not replaced: a new key would make the values
        // sealed earlier unreadable for good.
        host::SystemLog::write("account SDK: the credential key file is damaged");
        return false;
    }
    if (!create)
        return false;
    const size_t slash = _keyFile.rfind('/');
    // A bare file name, or one directly under the root, has no directory to create.
    if (slash != std::string::npos && slash > 0)
        host::Paths::createDirectories(_keyFile.substr(0, slash), 0700);
    std::string key(kKeySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&key[0]), int(kKeySize)) != 1)
        return false;
    // Made exclusively: two writers never end up with different keys.
    const int out = ::open(_keyFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    // The usual reason is that another writer made the file first, so its key is read instead.
    // Passing false keeps this from recursing again.
    if (out < 0)
        return loadKey(false);
    const bool written = ::write(out, key.data(), kKeySize) == ssize_t(kKeySize) && ::fsync(out) == 0;
    ::close(out);
    // A partly written file would be taken for a damaged key on later loads, so it is removed.
    if (!written) {
        ::unlink(_keyFile.c_str());
        host::SystemLog::write("account SDK: cannot write the credential key file");
        return false;
    }
    // The key is taken into use after it has reached the disk, so nothing is sealed under a key
    // that was not saved.
    _key = key;
    return true;
}

std::optional<std::string> CredentialSeal::seal(const std::string& clear) {
    if (!loadKey(true))
        return std::nullopt;
    // GCM must not use a nonce twice under one key. A random one for each call also makes equal
    // texts seal to different strings.
    unsigned char nonce[kNonceSize];
    if (RAND_bytes(nonce, int(kNonceSize)) != 1)
        return std::nullopt;
    Cipher context(EVP_CIPHER_CTX_new());
    std::vector<unsigned char> cipherText(clear.size() + 16);
    int length = 0;
    int finalLength = 0;
    unsigned char tag[kTagSize];
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(_key.data()), nonce) != 1 ||
        EVP_EncryptUpdate(context.get(), cipherText.data(), &length,
                          reinterpret_cast<const unsigned char*>(clear.data()), int(clear.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), cipherText.data() + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize), tag) != 1)
        return std::nullopt;
    // The layout is nonce, cipher text, tag. GCM adds no padding, so a 5-byte text packs into 12 +
    // 5 + 16 = 33 bytes.
    std::string packed(reinterpret_cast<char*>(nonce), kNonceSize);
    packed.append(reinterpret_cast<char*>(cipherText.data()), size_t(length + finalLength));
    packed.append(reinterpret_cast<char*>(tag), kTagSize);
    return std::string(kPrefix) + encodeBase64(packed);
}

std::optional<std::string> CredentialSeal::open(const std::string& sealed) {
    const size_t prefix = std::strlen(kPrefix);
    std::string packed;
    // The size check keeps the subtraction below from wrapping around: 28 bytes is the least a
    // packed value can have.
    if (sealed.compare(0, prefix, kPrefix) != 0 || !decodeBase64(sealed.substr(prefix), packed) ||
        packed.size() < kNonceSize + kTagSize || !loadKey(false))
        return std::nullopt;
    const size_t textSize = packed.size() - kNonceSize - kTagSize;
    const auto* bytes = reinterpret_cast<const unsigned char*>(packed.data());
    std::vector<unsigned char> clear(textSize + 16);
    unsigned char tag[kTagSize];
    std::memcpy(tag, bytes + kNonceSize + textSize, kTagSize);
    Cipher context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    // The tag has to be set before the final step, which compares it. Until that succeeds the
    // decrypted bytes are unverified, and on a mismatch they are dropped.
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(_key.data()), bytes) != 1 ||
        EVP_DecryptUpdate(context.get(), clear.data(), &length, bytes + kNonceSize, int(textSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), tag) != 1 ||
        EVP_DecryptFinal_ex(context.get(), clear.data() + length, &finalLength) != 1)
        return std::nullopt;
    return std::string(reinterpret_cast<char*>(clear.data()), size_t(length + finalLength));
}

} // namespace sdk
