// The account server's reply codec: the input is a reply body. Whatever decodes is an
// object or an array, and the plain decoder never reads what the codec reader refused
// as something else than JSON.

#include "sdk/core/DecodeGzipBase64.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const char kTable[] = "Tz9!pQ4#mX7$kL2%vB8&nC5*hJ3+gF6-dS1=aW0?eR@yU^iO_oP~uY{tR}wE|qAb";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const sdk::JsonValue decoded = sdk::DecodeGzipBase64::decodingJSON(body, kTable);
    if (decoded.isPresent() && !decoded.isObject() && !decoded.isArray())
        std::abort();
    const sdk::JsonValue plain = sdk::DecodeGzipBase64::dov_decodingJSON(body);
    if (plain.isPresent() && !plain.isObject() && !plain.isArray())
        std::abort();
    // A short reply re-encodes to one line and reads back as itself.
    if (decoded.isObject() && decoded.toJson().size() <= 48 &&
        sdk::DecodeGzipBase64::decodingJSON(sdk::DecodeGzipBase64::codingJSON(decoded, kTable), kTable) !=
            decoded)
        std::abort();
    return 0;
}
