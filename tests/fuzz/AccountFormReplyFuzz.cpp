// The form client's reply reading: the input is a reply body served as JSON. It either
// reads as an object or an array that can be written and read back as it is (its texts are
// UTF-8), or fails with an error to report.

#include "sdk/core/DovSdpNetTool.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sdk::JsonValue value;
    sdk::NetError error;
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (sdk::DovSdpNetTool::readReply(200, "application/json", body, value, error)) {
        if (!value.isObject() && !value.isArray())
            std::abort();
        sdk::JsonValue again;
        if (!sdk::JsonValue::parse(value.toJson(), again) || again != value)
            std::abort();
    } else if (error.description.empty()) {
        std::abort();
    }
    return 0;
}
