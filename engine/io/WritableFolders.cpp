#include "io/WritableFolders.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/Log.h"

#include "host/storage/Paths.h"

namespace gx {

namespace {

namespace fs = std::filesystem;

bool isBelowOrAt(const std::string& path, const std::string& root, bool rootItself) {
    if (path == root)
        return rootItself;
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

std::vector<std::string> rootsOf(WritableFolders::Roots kind, const std::string& writablePath) {
    // Named, not made: a check creates no folder.
    const std::string dataRoot = host::Paths::dataRoot();
    std::vector<std::string> fixed;
    for (const std::string& folder : {dataRoot + "/Documents", dataRoot + "/Caches"})
        fixed.push_back(WritableFolders::resolved(folder));
    if (kind == WritableFolders::Roots::DataAndTemporary) {
        std::error_code error;
        const fs::path temporary = fs::temp_directory_path(error);
        if (!error)
            fixed.push_back(WritableFolders::resolved(temporary.string()));
    }
    std::vector<std::string> roots;
    for (const std::string& root : fixed)
        if (!root.empty() && root != "/")
            roots.push_back(root);
    // The writable path a script may set counts where it stays inside those folders.
    const std::string writable = WritableFolders::resolved(writablePath);
    for (const std::string& root : std::vector<std::string>(roots))
        if (!writable.empty() && isBelowOrAt(writable, root, true)) {
            roots.push_back(writable);
            break;
        }
    return roots;
}

} // namespace

std::string WritableFolders::resolved(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::string();
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(path), error);
    if (error)
        return std::string();
    const fs::path result = fs::weakly_canonical(absolute, error);
    if (error)
        return std::string();
    std::string text = result.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool WritableFolders::contains(const std::string& path, Roots roots, const std::string& writablePath,
                               bool rootItself) {
    const std::string target = resolved(path);
    if (target.empty())
        return false;
    for (const std::string& root : rootsOf(roots, writablePath))
        if (isBelowOrAt(target, root, rootItself))
            return true;
    return false;
}

bool WritableFolders::mayChange(const std::string& path, const char* operation,
                                const std::string& writablePath, bool rootItself) {
    std::string entry = path;
    while (entry.size() > 1 && entry.back() == '/')
        entry.pop_back();
    const fs::path given(entry);
    const std::string name = given.filename().string();
    bool inside = false;
    if (!entry.empty() && name != "..") {
        // The folder resolved, the entry's own name kept: removing or replacing a link
        // changes the link, not what it points at.
        const std::string folder = resolved(given.has_parent_path() ? given.parent_path().string() : ".");
        const std::string target = name.empty() || name == "." ? folder : folder + "/" + name;
        for (const std::string& root : rootsOf(Roots::DataAndTemporary, writablePath))
            if (!folder.empty() && isBelowOrAt(target, root, rootItself))
                inside = true;
    }
    if (!inside)
        log("FileUtils: refused to %s %s: files change only inside the writable, caches or temporary folder",
            operation, path.c_str());
    return inside;
}

} // namespace gx
