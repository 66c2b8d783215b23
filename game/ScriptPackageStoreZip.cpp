#include "game/ScriptPackageStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "base/Log.h"
#include "io/CompressedDataUtils.h"
#include "io/FileUtils.h"
#include "io/WritableFolders.h"
#include "game/PackageSignature.h"

namespace {

constexpr int kZipUpdatePackages = 9;

struct ZipEntry {
    std::string name;
    bool folder;
    unz_file_info64 info;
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
        entries.push_back({entryName, entryName.back() == '/', info});
    }
    return true;
}

// Streams the current entry, opened, into the file through the gate, within the inflate
// limit; the entry is closed, and its checksum checked, before the file takes its place.
bool writeCurrentEntry(unzFile archive, const unz_file_info64& info, const std::string& name,
                       const std::string& target) {
    const size_t limit = gx::CompressedDataUtils::getInflateLimit();
    if (info.uncompressed_size > limit) {
        gx::logToSystem("unzip: the entry \"%s\" declares %llu bytes, past the limit of %zu; refused",
                        name.c_str(), static_cast<unsigned long long>(info.uncompressed_size), limit);
        return false;
    }
    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        gx::logToSystem("unzip: cannot open the entry \"%s\"", name.c_str());
        return false;
    }
    size_t written = 0;
    bool open = true;
    const auto next = [&](unsigned char* buffer, size_t size, std::string& why) -> long {
        // One byte more than the limit allows tells an entry that reaches past it.
        const size_t room = limit - written < size ? limit - written + 1 : size;
        const int read =
            unzReadCurrentFile(archive, buffer, static_cast<unsigned>(std::min<size_t>(room, 1u << 20)));
        if (read > 0 && static_cast<size_t>(read) > limit - written) {
            why = "the entry \"" + name + "\" inflates past the limit of " + std::to_string(limit) + " bytes";
            return -1;
        }
        if (read > 0) {
            written += static_cast<size_t>(read);
            return read;
        }
        open = false;
        if (read < 0 || unzCloseCurrentFile(archive) != UNZ_OK) {
            why = "the entry \"" + name + "\" is damaged";
            return -1;
        }
        return 0;
    };
    const bool ok = gx::WritableFolders::writeFileFrom(target, next, "unzip");
    if (open)
        unzCloseCurrentFile(archive);
    return ok;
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
            const size_t slash = target.rfind('/');
            if (slash != std::string::npos && slash + 1 > destination.size())
                files->createDirectory(target.substr(0, slash + 1));
            // Empty entries too: an empty file is part of what the archive holds.
            ok = writeCurrentEntry(archive, entries[i].info, entries[i].name, target);
        }
    }
    unzClose(archive);
    files->removeFile(zipPath);
    return ok && !entries.empty();
}
