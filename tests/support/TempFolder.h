#pragma once

// A fresh folder under /tmp for one test, removed with everything in it when the
// object goes away.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "vostel-test") {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr)
            _path = buffer.data();
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!_path.empty())
            std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return _path; }
    // The folder's path with a trailing slash, as the file layer writes its roots.
    std::string slashed() const { return _path + "/"; }
    std::string operator/(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

} // namespace testsupport
