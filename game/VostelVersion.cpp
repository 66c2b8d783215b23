/*
 * Compares the app version kept in a small JSON file with the bundle's, and drops the downloaded
 * script packages and rewrites the file when the two differ. checkAppVersion drives this through
 * storedVersion; the remaining methods are independent lookups for the version, the script folder
 * and a text's length.
 */
#include "game/Vostel.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "io/FileUtils.h"
#include "io/JsonNesting.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "game/ScriptPackageStore.h"
#include "game/services/KelDeviceUtil.h"
#include "host/storage/Bundle.h"

namespace {

// Failures come back as an empty string, which differs from a non-empty bundle version and so
// makes the caller rewrite the file. Text that does not parse also deletes the file.
std::string storedVersion(gx::FileUtils* files, const std::string& path) {
    const std::string text = files->getStringFromFile(path);
    if (text.empty())
        return std::string();
    rapidjson::Document document;
    if (!gx::parseNestedJson(document, text.c_str(), text.size(), "version file")) {
        files->removeFile(path);
        return std::string();
    }
    if (!document.IsObject())
        return std::string();
    auto member = document.FindMember("appVersion");
    if (member == document.MemberEnd() || !member->value.IsString())
        return std::string();
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

} // namespace

bool Vostel::checkAppVersion() {
    if (!KelDeviceUtil::checkExternalStorage())
        return false;
    gx::FileUtils* files = gx::FileUtils::getInstance();
    if (!files->isDirectoryExist(_updatePath))
        files->createDirectory(_updatePath);
    files->addSearchPath(_updatePath, true);

    const std::string current = host::Bundle::main().shortVersion();
    // A first start has no version file: no version changed, and nothing is said.
    const bool firstStart = !files->isFileExist(_versionFilePath);
    const std::string stored = storedVersion(files, _versionFilePath);
    if (stored == current)
        return true;

    // The packages go before the new version is written: a run cut short in between still finds
    // the old version at the next start and removes them again.
    ScriptPackageStore::getInstance()->removeDownloadedPackages();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("appVersion");
    writer.String(current.c_str(), static_cast<rapidjson::SizeType>(current.size()));
    writer.EndObject();
    // Written to a temporary file and renamed over the old one.
    files->writeStringToFile(std::string(buffer.GetString(), buffer.GetSize()), _versionFilePath);
    if (!firstStart)
        gx::logToSystem("----app version changed!--from:%s to:%s", stored.c_str(), current.c_str());
    return true;
}

std::string Vostel::getAppVersion() const {
    const std::string version = host::Bundle::main().shortVersion();
    return version.empty() ? "1.0.0" : version;
}

std::string Vostel::getLuaDirectory() const {
    // Script folders by source kind: 1 packages, 2 "Scripts_jit32", 3 "Scripts".
    static const char* const kFolders[] = {"", "", "Scripts_jit32", "Scripts"};
    // The kind indexes the table directly, so it has to stay within 0 to 3; 0 and 1 give an empty
    // name.
    return kFolders[getScriptSourceKind()];
}

// Counts UTF-16 units, not characters: "a" counts 1, an emoji outside the basic plane 2. Text that
// cannot be converted gives 0.
int Vostel::getStringLength(const std::string& text) const {
    std::u16string utf16;
    if (!gx::StringUtils::UTF8ToUTF16(text, utf16))
        return 0;
    return static_cast<int>(utf16.size());
}
