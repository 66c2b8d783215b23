#pragma once

#include <optional>
#include <string>

namespace sdk {

// Seals the account's secrets for the settings file: AES-256-GCM under a random key of
// this installation, kept in a 0600 file of its own. A sealed value reads back only
// with the same key file; a changed or foreign value reads as absent.
class CredentialSeal {
public:
    explicit CredentialSeal(std::string keyFile);

    const std::string& keyFile() const { return _keyFile; }
    // "sealed:" + Base64 of nonce, cipher text and tag; nullopt when no key can be had.
    std::optional<std::string> seal(const std::string& clear);
    std::optional<std::string> open(const std::string& sealed);

    static constexpr const char* kPrefix = "sealed:";

private:
    bool loadKey(bool create);

    std::string _keyFile;
    std::string _key;
};

} // namespace sdk
