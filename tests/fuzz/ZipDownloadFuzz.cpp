// A download unpacked where it lands (TamHttpClient:download(..., unzip = true)): each input
// is the zip archive, unpacked into a folder of the data folders as the download's. Nothing
// may land outside that folder, no file may be larger than the inflate limit (lowered here to
// 1 MiB so that bombs stay small), and an archive unpacked is gone afterwards.

#include "FuzzScratch.h"
#include "game/ScriptPackageStore.h"
#include "host/storage/Paths.h"
#include "io/CompressedDataUtils.h"
#include "io/WritableFolders.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr size_t kLimit = 1 << 20;

// Every entry below the folder: no more than the limit, no link.
void checkBelow(const fs::path& folder) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status))
            std::abort();
        if (fs::is_regular_file(status) && fs::file_size(it->path()) > kLimit)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzscratch::folder();
    gx::CompressedDataUtils::setInflateLimit(kLimit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20))
        return 0;
    const std::string documents = host::Paths::documentsDirectory();
    if (documents.empty())
        std::abort();
    const std::string zip = documents + "/download.zip";
    const std::string destination = documents + "/unpacked/";
    if (!gx::WritableFolders::writeFile(zip, data, size, "write the download"))
        std::abort();
    // An archive unpacked, or refused once read, is removed; one that cannot be opened stays.
    if (ScriptPackageStore::extractZip(zip, destination) && fs::exists(zip))
        std::abort();
    if (fs::exists(zip))
        gx::WritableFolders::remove(zip);
    checkBelow(documents);
    // Only the destination was written to.
    for (const auto& entry : fs::directory_iterator(documents))
        if (entry.path().filename() != "unpacked")
            std::abort();
    if (fs::exists(destination))
        gx::WritableFolders::removeTree(destination);
    return 0;
}
