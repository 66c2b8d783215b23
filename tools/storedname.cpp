// Prints where the file layer also looks for a stored name: the second name that the
// keyed transform gives, and its place in the three one-letter folders.
//   storedname RESOURCE-INFO STORED-NAME
// RESOURCE-INFO is the text the transform is keyed by: the bundle identifier.
#include <cstdio>
#include <string>

#include "io/FileUtils.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s RESOURCE-INFO STORED-NAME\n", argv[0]);
        return 2;
    }
    const std::string stored = argv[2];
    gx::FileUtils::initStoredNameTransform(argv[1]);
    const std::string second = gx::FileUtils::transformStoredName(stored);
    if (second.empty()) {
        std::fprintf(stderr, "storedname: a stored name has exactly 32 characters\n");
        return 1;
    }
    std::printf("%s\n%c/%c/%c/%s\n", second.c_str(), stored[0], stored[1], stored[2], second.c_str());
    return 0;
}
