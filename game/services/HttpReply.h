#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What the game HTTP client makes of a reply body for the scripts: the split of a
// save-to-file reply into its text part and its file part, the appending of the file
// part, and the reply text (inflated when asked). Pure functions of their input.
class HttpReply {
public:
    // The 6 bytes between the text part and the file part.
    static const char kSeparator[];
    static constexpr size_t kSeparatorLength = 6;
    static constexpr size_t kWriteChunk = 1024;
    static constexpr long kInflateHint = 3145728;

    // The reply's "dlstatus" values.
    enum Status { kOk = 0, kRefusedCode = 1, kWriteFailed = 2, kOpenFailed = 4, kInflateFailed = 5 };

    // Whether the HTTP response code counts as received (33, 200, 206 and 416).
    static bool isAcceptedCode(long code);

    // Looks for the separator in the body read as text (up to its first zero byte). Found:
    // the bytes before it go to textPart, those after it to filePart, true. Not found: the
    // whole body is textPart, filePart is empty, false.
    static bool split(const std::vector<char>& body, std::vector<char>& textPart,
                      std::vector<char>& filePart);

    // Appends the bytes to the file in chunks of at most kWriteChunk bytes. Returns kOk,
    // kOpenFailed or kWriteFailed; on kOk and kWriteFailed total becomes the file's size.
    // Nothing is opened for no bytes, and total stays.
    static int appendToFile(const std::string& path, const std::vector<char>& bytes, int& total);

    // The reply text of the bytes: with inflate and more than two bytes, the zlib or gzip
    // stream inflated (kInflateFailed and "-1" when that fails or gives nothing); cut at the
    // first zero byte.
    static std::string text(const std::vector<char>& bytes, bool inflate, int& status);
};
