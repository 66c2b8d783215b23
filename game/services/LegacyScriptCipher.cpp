/*
 * Enciphers and deciphers short texts with OpenSSL's EVP calls. Both public methods go through run
 * and differ in the direction flag; decrypt then also cuts the result at its first zero byte.
 * Nothing is kept between calls.
 */
#include "game/services/LegacyScriptCipher.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <openssl/evp.h>

namespace {

constexpr size_t kKeyBlock = 64;
constexpr size_t kKeyText = 63;
constexpr size_t kBlock = 16;

} // namespace

std::string LegacyScriptCipher::encrypt(const std::string& bytes, const std::string& key) {
    return run(bytes, key, true);
}

std::string LegacyScriptCipher::decrypt(const std::string& bytes, const std::string& key) {
    std::string plain = run(bytes, key, false);
    // A text that itself holds a zero byte comes back shortened: "ab", a zero byte and "cd" return
    // as "ab".
    const size_t end = plain.find('\0');
    if (end != std::string::npos)
        plain.resize(end);
    return plain;
}

std::string LegacyScriptCipher::run(const std::string& bytes, const std::string& key, bool encrypt) {
    if (bytes.empty())
        return std::string();
    unsigned char keyBlock[kKeyBlock] = {};
    const size_t keyLength = std::min(std::strlen(key.c_str()), kKeyText);
    std::memcpy(keyBlock, key.data(), keyLength);
    const unsigned char iv[kBlock] = {};

    // The last partial block is completed with zero bytes.
    const size_t length = (bytes.size() + kBlock - 1) / kBlock * kBlock;
    // 17 input bytes give (17 + 15) / 16 * 16 = 32, while 16 stay 16.
    std::string input(length, '\0');
    std::memcpy(&input[0], bytes.data(), bytes.size());
    std::string output(length + kBlock, '\0');

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    int written = 0;
    int last = 0;
    // Padding is switched off because the input is already whole blocks; left on, enciphering
    // would add a further block and deciphering would expect padding bytes that are not there. A
    // failure at any step yields empty text, the same answer as for empty input.
    if (!context ||
        EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, keyBlock, iv, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(&output[0]), &written,
                         reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(length)) != 1 ||
        EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char*>(&output[0]) + written, &last) != 1)
        return std::string();
    output.resize(static_cast<size_t>(written + last));
    return output;
}
