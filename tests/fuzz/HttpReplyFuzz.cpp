// A game HTTP reply body: [flags][body]. Flag bit 0 asks for inflation, bit 1 for the
// save-to-file split. The split keeps every byte, the file holds exactly the file part,
// and the text never holds a zero byte.

#include "game/services/HttpReply.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzScratch.h"
#include "host/storage/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool inflate = (data[0] & 1) != 0;
    const bool saveToFile = (data[0] & 2) != 0;
    const std::vector<char> body(reinterpret_cast<const char*>(data) + 1,
                                 reinterpret_cast<const char*>(data) + size);
    std::vector<char> textPart = body;
    if (saveToFile) {
        std::vector<char> filePart;
        const bool found = HttpReply::split(body, textPart, filePart);
        const size_t separator = found ? HttpReply::kSeparatorLength : 0;
        if (textPart.size() + separator + filePart.size() != body.size() ||
            (!textPart.empty() && std::memcmp(textPart.data(), body.data(), textPart.size()) != 0))
            std::abort();
        // A game saves replies into its data folders, the only ones the gate admits for them.
        static const std::string path = [] {
            fuzzscratch::folder(); // points the data root into the scratch folder
            return host::Paths::cachesDirectory() + "/reply.bin";
        }();
        std::remove(path.c_str());
        int total = -1;
        if (HttpReply::appendToFile(path, filePart, total) != HttpReply::kOk)
            std::abort();
        if (!filePart.empty() && total != static_cast<int>(filePart.size()))
            std::abort();
        std::remove(path.c_str());
    }
    int status = HttpReply::kOk;
    const std::string text = HttpReply::text(textPart, inflate, status);
    if (text.find('\0') != std::string::npos)
        std::abort();
    if (status == HttpReply::kInflateFailed && text != "-1")
        std::abort();
    return 0;
}
