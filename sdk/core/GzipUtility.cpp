/*
 * Compresses and expands whole byte strings in memory with zlib. Compression works into one buffer
 * sized in advance, while expansion grows its buffer step by step up to a fixed limit. Either way
 * the caller gets the complete result or nothing, never a partial one. Compression logs why it
 * failed; expansion fails without a log line.
 */
#include "sdk/core/GzipUtility.h"

#include "host/device/SystemLog.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace sdk {

namespace {

const char* initText(int code) {
    switch (code) {
    case Z_VERSION_ERROR:
        return "The version of zlib.h and the version of the library linked do not match.";
    case Z_MEM_ERROR:
        return "Insufficient memory.";
    case Z_STREAM_ERROR:
        return "Invalid parameter passed in to function.";
    default:
        return "Unknown error code.";
    }
}

const char* deflateText(int code) {
    switch (code) {
    case Z_VERSION_ERROR:
        return "The version of zlib.h and the version of the library linked do not match.";
    case Z_BUF_ERROR:
        return "Ran out of output buffer for writing compressed bytes.";
    case Z_MEM_ERROR:
        return "Memory could not be allocated for processing.";
    case Z_DATA_ERROR:
        return "The deflate data was invalid or incomplete.";
    case Z_STREAM_ERROR:
        return "The stream state was inconsistent (e.g., next_in or next_out was NULL).";
    case Z_ERRNO:
        return "Error occured while reading file.";
    default:
        return "Unknown error code.";
    }
}

void logLine(const std::string& text) {
    host::SystemLog::write(text.c_str());
}

} // namespace

std::optional<std::string> GzipUtility::gzipData(const std::optional<std::string>& data) {
    if (!data || data->empty()) {
        logLine("gzipData: Error: Can't compress an empty or nil NSData object");
        return std::nullopt;
    }
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    // Window bits of 31 are 15 for the largest window plus 16, which asks zlib for a gzip header
    // and trailer instead of its own format.
    const int init = deflateInit2(&stream, -1, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    if (init != Z_OK) {
        logLine("deflateInit2 returned " + std::to_string(init) + " in gzipData: " + initText(init) + " " +
                (stream.msg ? stream.msg : ""));
        return std::nullopt;
    }
    // Leaves one percent and 21 bytes of room for data that does not shrink: 100 input bytes give
    // a capacity of 122.
    const size_t capacity = size_t(double(data->size()) * 1.01 + 21.0);
    std::string out(capacity, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data->data()));
    stream.avail_in = uInt(data->size());
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(&out[0]) + stream.total_out;
        stream.avail_out = uInt(capacity - stream.total_out);
        const int result = deflate(&stream, Z_FINISH);
        // Z_OK means the output ran full before the end. The buffer is not enlarged, so the next
        // pass has no room, deflate answers Z_BUF_ERROR and the loop ends in the failure below.
        if (result == Z_OK)
            continue;
        if (result == Z_STREAM_END) {
            out.resize(stream.total_out);
            deflateEnd(&stream);
            return out;
        }
        logLine(std::string("gzipData: ") + deflateText(result) + " " + (stream.msg ? stream.msg : ""));
        deflateEnd(&stream);
        return std::nullopt;
    }
}

// Absent or empty input is handed back as it came, so an empty result is not an error here.
std::optional<std::string> GzipUtility::uncompressZippedData(const std::optional<std::string>& data) {
    if (!data || data->empty())
        return data;
    const size_t half = data->size() / 2;
    std::string out(data->size() + half, '\0');
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data->data()));
    stream.avail_in = uInt(data->size());
    // Window bits of 47 are 15 plus 32, which makes zlib recognise a gzip or a zlib header by
    // itself.
    if (inflateInit2(&stream, 47) != Z_OK)
        return std::nullopt;
    int result = Z_OK;
    while (result == Z_OK) {
        // The buffer starts at one and a half times the input and grows by half the input: 100
        // bytes start at 150, then 200, then 250. Breaking at the limit leaves result at Z_OK,
        // which the final check rejects.
        if (stream.total_out >= out.size()) {
            if (out.size() + half > kMaxInflated)
                break;
            out.resize(out.size() + half);
        }
        // Set afresh on each pass because resize may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef*>(&out[0]) + stream.total_out;
        stream.avail_out = uInt(out.size() - stream.total_out);
        result = inflate(&stream, Z_SYNC_FLUSH);
    }
    const size_t produced = stream.total_out;
    // Only Z_STREAM_END proves that the stream was complete. Input cut short stops with
    // Z_BUF_ERROR and is dropped, even though some bytes were produced.
    if (inflateEnd(&stream) != Z_OK || result != Z_STREAM_END)
        return std::nullopt;
    out.resize(produced);
    return out;
}

} // namespace sdk
