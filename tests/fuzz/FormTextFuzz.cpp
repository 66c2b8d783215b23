// Form text and the script cipher: [key length k][k key bytes][text]. Decoding never grows
// the text, encoding any bytes decodes back to them, and deciphering the decoded text under
// the key never yields a zero byte.

#include "game/services/FormText.h"
#include "game/services/LegacyScriptCipher.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t keyLength = std::min<size_t>(data[0] % 70, size - 1);
    const std::string key(reinterpret_cast<const char*>(data) + 1, keyLength);
    const std::string text(reinterpret_cast<const char*>(data) + 1 + keyLength, size - 1 - keyLength);
    const std::string decoded = FormText::decode(text);
    if (decoded.size() > text.size())
        std::abort();
    if (FormText::decode(FormText::encode(text)) != text)
        std::abort();
    const std::string plain = LegacyScriptCipher::decrypt(decoded, key);
    if (plain.find('\0') != std::string::npos || plain.size() > (decoded.size() + 15) / 16 * 16)
        std::abort();
    const std::string cipher = LegacyScriptCipher::encrypt(text, key);
    if (cipher.size() != (text.size() + 15) / 16 * 16)
        std::abort();
    return 0;
}
