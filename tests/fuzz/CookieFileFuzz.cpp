// The HTTP client's cookie file: the input is the file. Whatever is read must be written
// back and read again as the same cookies, and each cookie's line must read back as it.

#include "FuzzScratch.h"
#include "network/CookieFile.h"

#include "host/storage/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool same(const gx::network::CookieRecord& a, const gx::network::CookieRecord& b) {
    return a.domain == b.domain && a.tailMatch == b.tailMatch && a.path == b.path && a.secure == b.secure &&
           a.name == b.name && a.value == b.value && a.expires == b.expires && a.httpOnly == b.httpOnly;
}

bool sameRecords(const std::vector<gx::network::CookieRecord>& a,
                 const std::vector<gx::network::CookieRecord>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzscratch::folder();
    // The cookie file is written through the file gate, so it lies in the Documents folder.
    if (host::Paths::documentsDirectory().empty())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzscratch::write("data/Documents/cookies.txt", data, size);
    gx::network::CookieFile file(path);
    if (!file.readCookieFile())
        std::abort();
    for (const gx::network::CookieRecord& record : file.getRecords()) {
        gx::network::CookieRecord again;
        if (!gx::network::CookieRecord::fromLine(record.toLine(), &again) || !same(record, again))
            std::abort();
    }
    if (!file.writeCookieFile())
        std::abort();
    gx::network::CookieFile reread(path);
    if (!reread.readCookieFile() || !sameRecords(file.getRecords(), reread.getRecords()))
        std::abort();
    return 0;
}
