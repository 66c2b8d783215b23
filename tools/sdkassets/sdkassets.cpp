// Draws the SDK's bundle artwork: sdkassets <folder>.
#include "SdkArtwork.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

// Exit status is 2 for wrong usage, 1 when writing fails.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sdkassets <folder>\n");
        return 2;
    }
    // mkdir creates only the last path level; its result is ignored, so an existing folder is
    // reused.
    const std::string folder = argv[1];
    ::mkdir(folder.c_str(), 0755);
    std::string reason;
    if (!SdkArtwork::writeAll(folder, reason)) {
        std::fprintf(stderr, "sdkassets: %s\n", reason.c_str());
        return 1;
    }
    return 0;
}
