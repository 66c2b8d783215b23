// The resource lists: the game file list and the remap list. The first byte picks the
// list; bit 7 hands the rest over as the list file itself (cipher and archive), otherwise
// it is the list's text, packed and enciphered here as the data tools do.

#include "FuzzScratch.h"
#include "io/CompressedDataUtils.h"
#include "io/FileUtils.h"
#include "io/Keys.h"
#include "io/ResourceManager.h"
#include "tools/DataFiles.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzscratch::folder();
    gx::CompressedDataUtils::setInflateLimit(size_t(16) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool remap = data[0] & 1;
    const char* name = remap ? "remap.list" : "game.list";
    std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    if (!(data[0] & 0x80)) {
        std::string zip;
        if (!tools::zipEntry("list.txt", file, 6, fuzzscratch::folder() + "scratch.zip", &zip))
            return 0;
        file = tools::encipher(zip, remap ? gx::keys::kRemapListKey : gx::keys::kGameFileListKey);
    }
    fuzzscratch::write(name, file.data(), file.size());
    gx::FileUtils::getInstance()->setSearchPaths({fuzzscratch::folder()});
    gx::ResourceManager* manager = gx::ResourceManager::getInstance();
    if (remap)
        manager->updateFilenameLookupDictionary();
    else
        manager->updateGameFileList(name);
    manager->isFileExistGame("a.png");
    manager->getImageSize("a.png");
    return 0;
}
