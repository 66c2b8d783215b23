// Makes the enciphered resource lists that the resource manager reads: the text is
// packed as the one entry of a zip archive, which is enciphered with XXTEA under the
// list's key from io/Keys.h.
//   reslist remap INPUT OUTPUT      INPUT: name=value lines
//   reslist gamefiles INPUT OUTPUT  INPUT: lines "logical,width,height[,stored]"
//   reslist pack INPUT OUTPUT       INPUT: one name per line
// A game file without a stored name is stored under the MD5 of its logical name.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <minizip/zip.h>
#include <unistd.h>

#include "DataFiles.h"
#include "base/Data.h"
#include "io/Keys.h"
#include "io/MD5Digest.h"

namespace {

using tools::encipher;
using tools::readFile;
using tools::writeFile;

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool isStoredName(const std::string& name) {
    if (name.size() != 32) {
        return false;
    }
    for (char c : name) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) {
            return false;
        }
    }
    return true;
}

// The game file list text: the stored names back to back, a line feed, then one
// "logical,width,height" line per stored name in the same order.
bool makeGameFileText(const std::string& input, std::string* text) {
    std::string stored;
    std::string entries;
    int lineNumber = 0;
    for (const std::string& line : splitLines(input)) {
        ++lineNumber;
        if (line.empty()) {
            continue;
        }
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t comma = line.find(','); comma != std::string::npos; comma = line.find(',', start)) {
            fields.push_back(line.substr(start, comma - start));
            start = comma + 1;
        }
        fields.push_back(line.substr(start));
        if (fields.size() != 3 && fields.size() != 4) {
            std::fprintf(stderr, "reslist: line %d: expected logical,width,height[,stored]\n", lineNumber);
            return false;
        }
        std::string name = fields.size() == 4 ? fields[3] : std::string();
        if (name.empty()) {
            gx::Data data;
            data.copy(reinterpret_cast<const unsigned char*>(fields[0].data()),
                      static_cast<ssize_t>(fields[0].size()));
            name = gx::utils::getDataMD5Hash(data);
        }
        if (fields[0].empty() || !isStoredName(name)) {
            std::fprintf(stderr,
                         "reslist: line %d: a logical name and a stored name of 32 letters or digits\n",
                         lineNumber);
            return false;
        }
        stored += name;
        entries += fields[0] + "," + fields[1] + "," + fields[2] + "\n";
    }
    *text = stored + "\n" + entries;
    return true;
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s remap|gamefiles|pack INPUT OUTPUT\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return usage(argv[0]);
    }
    const std::string kind = argv[1];
    const char* key = nullptr;
    if (kind == "remap") {
        key = gx::keys::kRemapListKey;
    } else if (kind == "gamefiles") {
        key = gx::keys::kGameFileListKey;
    } else if (kind == "pack") {
        key = gx::keys::kPackListKey;
    } else {
        return usage(argv[0]);
    }
    std::string input;
    if (!readFile(argv[2], &input)) {
        std::fprintf(stderr, "reslist: cannot read %s\n", argv[2]);
        return 1;
    }
    std::string text;
    if (kind == "gamefiles") {
        if (!makeGameFileText(input, &text)) {
            return 1;
        }
    } else {
        text = input;
        // The reader ignores text after the last line feed.
        if (!text.empty() && text.back() != '\n') {
            text += '\n';
        }
    }
    const std::string output = argv[3];
    std::string zip;
    if (!tools::zipEntry(kind + ".txt", text, Z_BEST_COMPRESSION, output + ".zip-part", &zip)) {
        std::fprintf(stderr, "reslist: cannot make the zip archive\n");
        return 1;
    }
    if (!writeFile(output, encipher(zip, key))) {
        std::fprintf(stderr, "reslist: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
