#pragma once

#include <functional>
#include <string>

#include "host/surface/Pixels.h"

namespace host {

class Settings;

// The phone's saved-photos album: a private folder under the data root (mode 0700) whose
// pictures are PNG files of mode 0600, never a shared or synced place. Whether the player
// refused access is the setting kAccessDeniedKey. Saving answers on the main queue, as the
// platform does, once the file is written.
class PhotoAlbum {
public:
    // Empty error: saved; path is the new file.
    using Completion = std::function<void(const std::string& error, const std::string& path)>;

    static constexpr const char* kAccessDeniedKey = "PhotoAlbumAccessDenied";
    static constexpr const char* kFolderName = "SavedPhotos";
    static constexpr const char* kAccessDenied = "photo album access denied";

    // <data root>/SavedPhotos.
    static std::string folder();
    // Writes the picture as a new file (never over another) and tells the completion.
    static void saveImage(const Pixels& picture, Settings& settings, Completion completion);
    // The same, at once and without the main queue.
    static bool write(const Pixels& picture, Settings& settings, std::string& path, std::string& error);
};

} // namespace host
