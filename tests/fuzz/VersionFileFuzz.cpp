// The version file the game keeps beside its downloads ("updateInfo.db"): each input is that
// file, read at start-up to tell whether the application changed since the downloads came.
// Whatever it held, afterwards it names the application's version.

#include "FuzzScratch.h"
#include "game/Vostel.h"
#include "host/storage/Bundle.h"
#include "io/FileUtils.h"
#include "io/JsonNesting.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzscratch::folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20))
        return 0;
    Vostel* vostel = Vostel::getInstance();
    const std::string path = vostel->getVersionFilePath();
    gx::FileUtils* files = gx::FileUtils::getInstance();
    gx::Data bytes;
    bytes.copy(data, ssize_t(size));
    if (!files->writeDataToFile(bytes, path))
        std::abort();
    if (!vostel->checkAppVersion())
        return 0;
    const std::string text = files->getStringFromFile(path);
    rapidjson::Document document;
    if (!gx::parseNestedJson(document, text.c_str(), text.size(), "version file"))
        std::abort();
    const std::string current = host::Bundle::main().shortVersion();
    bool named = false;
    if (document.IsObject()) {
        const auto member = document.FindMember("appVersion");
        named = member != document.MemberEnd() && member->value.IsString() &&
                std::string(member->value.GetString(), member->value.GetStringLength()) == current;
    }
    if (!named)
        std::abort();
    std::remove(path.c_str());
    return 0;
}
