#include "game/ScriptPackageStore.h"

#include <sys/stat.h>

#include <vector>

#include <minizip/unzip.h>

#include "base/Data.h"
#include "io/FileUtils.h"
#include "base/Log.h"
#include "game/PackageSignature.h"

namespace {

constexpr int kZipUpdatePackages = 9;

struct ZipEntry {
    std::string name;
    bool folder;
};

// Names that stay inside the destination: relative, no "..", no backslash, not empty.
bool isSafeEntryName(const std::string& name) {
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

// Unix file types live in the high half of the external attributes of entries made on Unix.
bool isSymbolicLink(const unz_file_info64& info) {
    const unsigned madeOn = static_cast<unsigned>(info.version >> 8);
    const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
    return madeOn == 3 && (mode & S_IFMT) == S_IFLNK;
}

bool listEntries(unzFile archive, std::vector<ZipEntry>& entries) {
    for (int status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
        unz_file_info64 info;
        char name[1024];
        if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof(name))
            return false;
        const std::string entryName(name, info.size_filename);
        if (!isSafeEntryName(entryName) || isSymbolicLink(info)) {
            gx::logToSystem("unzip: refused entry \"%s\"", entryName.c_str());
            return false;
        }
        entries.push_back({entryName, entryName.back() == '/'});
    }
    return true;
}

bool readCurrentEntry(unzFile archive, std::vector<unsigned char>& bytes) {
    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return false;
    unsigned char chunk[4096];
    int read = 0;
    while ((read = unzReadCurrentFile(archive, chunk, sizeof(chunk))) > 0)
        bytes.insert(bytes.end(), chunk, chunk + read);
    return unzCloseCurrentFile(archive) == UNZ_OK && read == 0;
}

} // namespace

void ScriptPackageStore::removeDownloadedPackages() {
    std::vector<std::string> names;
    for (int i = 1; i <= kZipUpdatePackages; ++i)
        names.push_back(updatePackageName(i));
    names.push_back(_packageSName);
    // A stale closing package would otherwise keep old updates over the new bundle.
    names.push_back(_package0Name);
    names.push_back("PelvarnC0");
    names.push_back("PelvarnC1");

    gx::FileUtils* files = gx::FileUtils::getInstance();
    for (const std::string& name : names) {
        for (const std::string& path : {_updatePath + name, _updatePath + name + PackageSignature::kSuffix}) {
            if (files->isFileExist(path))
                files->removeFile(path);
        }
    }
}

bool ScriptPackageStore::extractZip(const std::string& zipPath, const std::string& destination) {
    unzFile archive = unzOpen64(zipPath.c_str());
    if (archive == nullptr)
        return false;
    gx::FileUtils* files = gx::FileUtils::getInstance();

    // Every name is checked before anything is written, so a refused archive leaves no trace.
    std::vector<ZipEntry> entries;
    bool ok = listEntries(archive, entries);
    if (ok) {
        files->createDirectory(destination);
        int status = unzGoToFirstFile(archive);
        for (size_t i = 0; ok && i < entries.size() && status == UNZ_OK;
             ++i, status = unzGoToNextFile(archive)) {
            const std::string target = destination + entries[i].name;
            if (entries[i].folder) {
                files->createDirectory(target);
                continue;
            }
            std::vector<unsigned char> bytes;
            if (!readCurrentEntry(archive, bytes)) {
                ok = false;
                break;
            }
            if (bytes.empty())
                continue;
            const size_t slash = target.rfind('/');
            if (slash != std::string::npos && slash + 1 > destination.size())
                files->createDirectory(target.substr(0, slash + 1));
            gx::Data data;
            data.copy(bytes.data(), static_cast<ssize_t>(bytes.size()));
            ok = files->writeDataToFile(data, target);
        }
    }
    unzClose(archive);
    files->removeFile(zipPath);
    return ok && !entries.empty();
}
