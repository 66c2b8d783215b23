// The legacy settings file ("UserDefault.xml" in the Caches folder) an older install left:
// each input is that file, whose keys the settings are taken over from one by one as they
// are read. Every kind of value is read under the keys the seeds use, and one is removed;
// the store is emptied of them afterwards.

#include "FuzzScratch.h"
#include "base/Data.h"
#include "io/FileUtils.h"
#include "io/UserDefault.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const char* const kKeys[] = {"flag", "count", "ratio", "exact", "name", "blob", "gone", "level"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzscratch::folder();
    gx::UserDefault::getInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20))
        return 0;
    gx::UserDefault* settings = gx::UserDefault::getInstance();
    const std::string path = gx::UserDefault::getXMLFilePath();
    if (path.empty() || !gx::FileUtils::getInstance()->writeDataToFile(
                            [&] {
                                gx::Data bytes;
                                bytes.copy(data, ssize_t(size));
                                return bytes;
                            }(),
                            path))
        return 0;
    settings->getBoolForKey("flag", true);
    settings->getIntegerForKey("count", 7);
    settings->getFloatForKey("ratio", 0.5f);
    settings->getDoubleForKey("exact", 0.25);
    settings->getStringForKey("name", "none");
    settings->getDataForKey("blob", gx::Data());
    settings->deleteValueForKey("gone");
    settings->getIntegerForKey("level");
    settings->getStringForKey("count");
    for (const char* key : kKeys)
        settings->deleteValueForKey(key);
    std::remove(path.c_str());
    return 0;
}
