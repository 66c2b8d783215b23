/*
 * Takes a reply body apart, stores its file part and produces its text. split yields the two
 * parts, appendToFile adds bytes to a file through DataFolders, and text reads bytes as a string,
 * inflating them first if asked. The functions share no state; failures come back as status values
 * rather than exceptions of their own.
 */
#include "game/services/HttpReply.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/services/DataFolders.h"
#include "io/CompressedDataUtils.h"

// The length must stay equal to kSeparatorLength, which split uses both for the search and to skip
// the separator.
const char HttpReply::kSeparator[] = "|{&&}|";

bool HttpReply::isAcceptedCode(long code) {
    return code == 33 || code == 200 || code == 206 || code == 416;
}

bool HttpReply::split(const std::vector<char>& body, std::vector<char>& textPart,
                      std::vector<char>& filePart) {
    filePart.clear();
    // The text ends at the first zero byte.
    const size_t textEnd = static_cast<size_t>(std::find(body.begin(), body.end(), '\0') - body.begin());
    const char* start = body.data();
    const char* found = std::search(start, start + textEnd, kSeparator, kSeparator + kSeparatorLength);
    if (found == start + textEnd) {
        textPart = body;
        return false;
    }
    // For "ok|{&&}|DATA" this is 2: the text is "ok" and the file part starts at 2 + 6 = 8. The
    // file part runs to the end of the body and may hold zero bytes, since only the search stops
    // at one.
    const size_t at = static_cast<size_t>(found - start);
    textPart.assign(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(at));
    filePart.assign(body.begin() + static_cast<std::ptrdiff_t>(at + kSeparatorLength), body.end());
    return true;
}

int HttpReply::appendToFile(const std::string& path, const std::vector<char>& bytes, int& total) {
    if (bytes.empty())
        return kOk;
    std::unique_ptr<FILE, int (*)(FILE*)> file(DataFolders::openStream(path, "ab"), std::fclose);
    if (!file)
        return kOpenFailed;
    int status = kOk;
    // 2500 bytes go out as 1024, 1024 and 452.
    for (size_t at = 0; at < bytes.size(); at += kWriteChunk) {
        const size_t chunk = std::min(kWriteChunk, bytes.size() - at);
        if (std::fwrite(bytes.data() + at, 1, chunk, file.get()) != chunk) {
            status = kWriteFailed;
            break;
        }
    }
    std::fflush(file.get());
    // The position at the end gives the size of the whole file, including what earlier calls
    // appended. If it can't be read, total keeps its value.
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());
    total = size < 0 ? total : static_cast<int>(std::min<long>(size, 0x7fffffff));
    return status;
}

std::string HttpReply::text(const std::vector<char>& bytes, bool inflate, int& status) {
    // More than two bytes and the zero byte after them: more than three in all.
    if (inflate && bytes.size() + 1 > 3) {
        unsigned char* out = nullptr;
        const ssize_t length = gx::CompressedDataUtils::inflateMemoryWithHint(
            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<ssize_t>(bytes.size()), &out,
            kInflateHint);
        // The inflated buffer is released with free on both the failure and the success path.
        std::unique_ptr<unsigned char, void (*)(void*)> owned(out, std::free);
        if (length <= 0 || out == nullptr) {
            // status is written only on this path, so the caller has to set it before the call.
            status = kInflateFailed;
            return "-1";
        }
        const char* begin = reinterpret_cast<const char*>(out);
        // The length bounds the scan, so the inflated data needs no closing zero byte.
        return std::string(begin, strnlen(begin, static_cast<size_t>(length)));
    }
    if (bytes.empty())
        return std::string();
    return std::string(bytes.data(), strnlen(bytes.data(), bytes.size()));
}
