#pragma once

// A fresh folder for one test, removed with everything in it when the object goes away. By
// default it lies in the system's temporary folder ($TMPDIR, else /tmp), outside every folder
// the file gate admits unless a test points the data root into it; Where::Program puts it in
// the program's own temporary folder (host::Paths::temporaryDirectory), which the gate admits.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "host/storage/Paths.h"

namespace testsupport {

class TempFolder {
public:
    enum class Where { Program, System };

    explicit TempFolder(const std::string& prefix = "vostel-test", Where where = Where::System) {
        const std::string parent =
            where == Where::Program ? host::Paths::temporaryDirectory() : systemFolder();
        std::string pattern = parent + "/" + prefix + "-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) != nullptr)
            _path = buffer.data();
    }
    ~TempFolder() {
        std::error_code ignored;
        if (_path.empty())
            return;
        std::filesystem::remove_all(_path, ignored);
        // A later test of the same process must not write into the removed folder through
        // the data or bundle root a test pointed here.
        for (const char* variable : {"VOSTEL_DATA_ROOT", "VOSTEL_BUNDLE_DIR"}) {
            const char* value = std::getenv(variable);
            if (value && std::string(value).rfind(_path, 0) == 0)
                unsetenv(variable);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Where temporary files go: $TMPDIR when set (make test gives each run its own and
    // checks that it stays empty), else /tmp.
    static std::string systemFolder() {
        const char* folder = std::getenv("TMPDIR");
        return folder && *folder ? folder : "/tmp";
    }

    // Empty when the folder could not be made.
    const std::string& path() const { return _path; }
    // The folder's path with a trailing slash, as the file layer writes its roots.
    std::string slashed() const { return _path + "/"; }
    std::string operator/(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

} // namespace testsupport
