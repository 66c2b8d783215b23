/*
 * Saves pictures as PNG files in a folder under the data root. write() goes through the access
 * setting, the folder, an unused file name and the encoding in that order, and stops at the first
 * failure. saveImage calls it directly and passes the outcome to the main queue for the
 * completion.
 */
#include "host/device/PhotoAlbum.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "host/app/MainQueue.h"
#include "host/storage/Paths.h"
#include "host/storage/Settings.h"
#include "host/surface/PngImage.h"

namespace host {

std::string PhotoAlbum::folder() {
    return Paths::dataRoot() + "/" + kFolderName;
}

bool PhotoAlbum::write(const Pixels& picture, Settings& settings, std::string& path, std::string& error) {
    // The path is filled in only once the picture is written, so it stays empty on every failure.
    path.clear();
    if (settings.getBool(kAccessDeniedKey)) {
        error = kAccessDenied;
        return false;
    }
    const std::string dir = folder();
    if (!Paths::createDirectories(dir, 0700, &error))
        return false;
    // The pictures hold account names and passwords: only the owner may read the folder.
    ::chmod(dir.c_str(), 0700);
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    // The file is made 0600 before any byte goes in, under a name no other picture has.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // With stamp 1700000000000 the names tried are IMG_1700000000000.png,
        // IMG_1700000000000_1.png and so on up to _999.
        const std::string candidate =
            dir + "/IMG_" + std::to_string(stamp) + (attempt ? "_" + std::to_string(attempt) : "") + ".png";
        // O_EXCL makes finding a free name and taking it one step, even between processes.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            // Only a taken name is worth another attempt; other errors end the search.
            if (errno == EEXIST)
                continue;
            error = candidate + ": " + std::strerror(errno);
            return false;
        }
        ::fchmod(fd, 0600);
        ::close(fd);
        // The empty file already holds the name, so a failed write removes it again.
        if (!PngImage::write(candidate, picture, &error)) {
            ::unlink(candidate.c_str());
            return false;
        }
        path = candidate;
        return true;
    }
    error = "no free picture name in " + dir;
    return false;
}

void PhotoAlbum::saveImage(const Pixels& picture, Settings& settings, Completion completion) {
    std::string path;
    std::string error;
    // The completion can then tell failure by a non-empty error.
    if (!write(picture, settings, path, error) && error.empty())
        error = "picture not saved";
    // The texts are captured by value because the locals may be gone when the queue runs this.
    MainQueue::main().async([completion = std::move(completion), error, path] {
        if (completion)
            completion(error, path);
    });
}

} // namespace host
