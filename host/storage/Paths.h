#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace host {

// Where the application's own files live on this machine: one data root standing in for
// the phone's sandbox, with the writable Documents folder and the Caches folder in it.
// The environment is read on every call, so a test or a run can point it elsewhere.
class Paths {
public:
    // VOSTEL_DATA_ROOT, else $XDG_DATA_HOME/vostel, else ~/.local/share/vostel; always
    // absolute and without a trailing "/". Not created here.
    static std::string dataRoot();
    // <data root>/Documents and <data root>/Caches, created on demand (without a trailing
    // "/"). Empty, with the reason in `reason`, when the folder cannot be created.
    static std::string documentsDirectory(std::string* reason = nullptr);
    static std::string cachesDirectory(std::string* reason = nullptr);
    // <data root>/Preferences.plist, the file of the settings store.
    static std::string settingsFile();
    // The program's own temporary folder: a private folder made in $TMPDIR (else /tmp) at
    // the first call and removed with what is in it when the process that made it exits.
    // Only this folder of the system's temporary one is the program's to change. Empty,
    // with the reason, when it cannot be made.
    static std::string temporaryDirectory(std::string* reason = nullptr);
    // Bytes an unprivileged writer may still use on the file system holding Documents.
    static bool availableSpace(uint64_t& bytes, std::string* reason = nullptr);

    // The folder of the running program, or empty when the system does not tell.
    static std::string executableDirectory();
    // `path` made absolute against the working folder, trailing "/" removed.
    static std::string absolute(const std::string& path);
    // mkdir -p; the folders it makes get `mode`. True when the folder exists afterwards.
    static bool createDirectories(const std::string& path, mode_t mode, std::string* reason = nullptr);
};

} // namespace host
