#pragma once

#include <string>

// The cipher that scripts and the game server share for short texts: AES-128 in CBC mode
// with sixteen zero bytes as initialisation vector and zero bytes padding the last block.
// The key is the script's key text cut at its first zero byte and at 63 bytes, laid into a
// zero-filled block of which the first 16 bytes are used. Kept byte-exact for the server
// and used for nothing else: it has no integrity and a fixed vector.
class LegacyScriptCipher {
public:
    // The cipher bytes: the input length rounded up to a multiple of 16, zero bytes kept.
    static std::string encrypt(const std::string& bytes, const std::string& key);
    // The deciphered bytes up to the first zero byte, which is where the padding starts.
    static std::string decrypt(const std::string& bytes, const std::string& key);

private:
    static std::string run(const std::string& bytes, const std::string& key, bool encrypt);
};
