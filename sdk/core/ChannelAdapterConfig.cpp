// The channel adapter's configuration file and its decryption.
#include "sdk/core/ChannelAdapter.h"

#include <fstream>
#include <iterator>
#include <memory>

#include <openssl/evp.h>
#include <openssl/provider.h>

#include "sdk/core/SdkKeys.h"

#include "host/device/SystemLog.h"
#include "host/storage/Bundle.h"
#include "host/storage/KeyedArchive.h"
#include "host/storage/PropertyList.h"

namespace sdk {

namespace {

// A configuration file is small; anything larger is not one.
constexpr std::streamoff kMaxConfigBytes = 1 << 20;

// DES lives in OpenSSL's legacy provider. It is loaded into a library context of our own so
// the rest of the process keeps the default context, where single DES is not offered.
OSSL_LIB_CTX* legacyContext() {
    // The lambda runs once, on the first call, and its result is kept for the life of the process.
    // A failed load is kept too: later calls get null again without another try.
    static OSSL_LIB_CTX* context = [] {
        OSSL_LIB_CTX* made = OSSL_LIB_CTX_new();
        if (made == nullptr)
            return made;
        // Loading a provider by hand turns off OpenSSL's automatic loading of the default one, so
        // both are named. If either is missing, the whole context is given up.
        if (OSSL_PROVIDER_load(made, "legacy") == nullptr || OSSL_PROVIDER_load(made, "default") == nullptr) {
            host::SystemLog::write("channel configuration: the legacy cipher provider is not available");
            OSSL_LIB_CTX_free(made);
            return static_cast<OSSL_LIB_CTX*>(nullptr);
        }
        return made;
    }();
    return context;
}

bool readBytes(const std::string& path, std::vector<uint8_t>& out) {
    // Opening at the end lets tellg report the size, so the limit is checked before the buffer is
    // allocated.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return false;
    const std::streamoff size = file.tellg();
    // tellg gives -1 on failure. A file of exactly 1048576 bytes still passes.
    if (size < 0 || size > kMaxConfigBytes)
        return false;
    file.seekg(0);
    out.resize(static_cast<size_t>(size));
    return static_cast<bool>(file.read(reinterpret_cast<char*>(out.data()), size));
}

} // namespace

std::optional<std::vector<uint8_t>> ChannelAdapter::DES128DecryptData(const std::vector<uint8_t>& data,
                                                                      const std::string& key) {
    OSSL_LIB_CTX* context = legacyContext();
    if (context == nullptr)
        return std::nullopt;
    // A key text of 5 bytes leaves the last three key bytes zero; anything after the eighth byte
    // is ignored.
    unsigned char keyBytes[9] = {};
    for (size_t i = 0; i < key.size() && i < 8; ++i)
        keyBytes[i] = static_cast<unsigned char>(key[i]);

    std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(
        EVP_CIPHER_fetch(context, "DES-ECB", nullptr), EVP_CIPHER_free);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> state(EVP_CIPHER_CTX_new(),
                                                                          EVP_CIPHER_CTX_free);
    if (!cipher || !state || EVP_DecryptInit_ex2(state.get(), cipher.get(), keyBytes, nullptr, nullptr) != 1)
        return std::nullopt;
    // The update step may write up to one block, 8 bytes, more than it is given.
    std::vector<uint8_t> out(data.size() + 8);
    int written = 0;
    int last = 0;
    // The update holds back the last block, and the final step strips its padding. For 16 bytes
    // ending in 3 bytes of padding, written is 8 and last is 5, so 13 bytes come out. Empty input,
    // a length that is not a multiple of 8 or malformed padding fails here.
    if (EVP_DecryptUpdate(state.get(), out.data(), &written, data.data(), static_cast<int>(data.size())) !=
            1 ||
        EVP_DecryptFinal_ex(state.get(), out.data() + written, &last) != 1)
        return std::nullopt;
    out.resize(static_cast<size_t>(written + last));
    return out;
}

host::PropertyListValue::Dictionary ChannelAdapter::findConfigDict() {
    host::PropertyListValue::Dictionary config;
    const std::string path = host::Bundle::main().pathForResource(kConfigResource);
    if (path.empty())
        return config;

    host::PropertyListValue plain;
    // The plain form is tried first. A property list with an empty dictionary does not count as
    // found and goes on to the decryption.
    if (host::PropertyList::readFile(path, plain) && !plain.dictionary().empty()) {
        const auto& entries = plain.dictionary();
        config.insert(entries.begin(), entries.end());
        return config;
    }

    std::vector<uint8_t> bytes;
    std::optional<std::vector<uint8_t>> clear;
    host::PropertyListValue archived;
    std::string reason;
    if (readBytes(path, bytes))
        clear = DES128DecryptData(bytes, SdkKeys::channelConfigKey());
    // The order matters: clear is tested before it is dereferenced. An archive whose root is not a
    // dictionary is passed over.
    if (clear && host::KeyedArchive::decode(clear->data(), clear->size(), archived, &reason) &&
        archived.kind() == host::PropertyListValue::Kind::Dictionary) {
        const auto& entries = archived.dictionary();
        config.insert(entries.begin(), entries.end());
    }
    // An archive that decodes to an empty dictionary is logged as well; a missing resource has
    // already returned above without a log line.
    if (config.empty())
        host::SystemLog::write("参数配置文件读取失败");
    return config;
}

host::PropertyListValue::Dictionary ChannelAdapter::praramsDicFromAtEqualStr(const std::string& text) {
    host::PropertyListValue::Dictionary pairs;
    size_t start = 0;
    // The comparison includes the end of the text, so a trailing "&" yields one more, empty part.
    // Empty text likewise gives one entry with an empty key and value. After the last part, start
    // is one past the size and the loop ends.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('&', start), text.size());
        const std::string part = text.substr(start, end - start);
        const size_t firstEquals = part.find('=');
        // The key ends at the first "=" and the value begins after the last, so "a=b=c" is stored
        // as a: c.
        const size_t lastEquals = part.rfind('=');
        const std::string key = part.substr(0, firstEquals);
        // A repeated key keeps its last value.
        pairs[key] =
            host::PropertyListValue(lastEquals == std::string::npos ? part : part.substr(lastEquals + 1));
        start = end + 1;
    }
    return pairs;
}

} // namespace sdk
