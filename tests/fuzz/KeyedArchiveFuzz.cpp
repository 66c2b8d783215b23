// Keyed archives, alone or as the channel configuration file's DES layer wraps them. The
// first byte picks: even reads the rest as an archive, odd decrypts it first under the
// configuration's default key.

#include "host/storage/KeyedArchive.h"
#include "sdk/core/ChannelAdapter.h"
#include "sdk/core/SdkKeys.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    host::PropertyListValue value;
    if ((data[0] & 1) == 0) {
        host::KeyedArchive::decode(data + 1, size - 1, value);
        return 0;
    }
    const std::vector<uint8_t> bytes(data + 1, data + size);
    if (auto clear = sdk::ChannelAdapter::DES128DecryptData(bytes, PYX_CHANNEL_CONFIG_KEY))
        host::KeyedArchive::decode(clear->data(), clear->size(), value);
    return 0;
}
