/*
 * Makes plain and gradient images and loads bundle images by name. sdkImageNamed turns its name
 * into a path and passes it to imageNamed, which asks the process-wide cache before loadNamed
 * searches the disk. The cache has no lock and no size limit; entries stay until clearImageCache.
 */
#include "sdk/ui/ImagePyxColor.h"

#include "sdk/core/URLEncode.h"

#include "host/storage/Bundle.h"
#include "host/ui/Image.h"

#include <sys/stat.h>

#include <map>

namespace sdk {

namespace {

std::map<std::string, std::shared_ptr<host::Image>>& imageCache() {
    static std::map<std::string, std::shared_ptr<host::Image>> cache;
    return cache;
}

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool endsWith(const std::string& text, const std::string& tail) {
    // The size test must come first, or the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The file for a name as the platform finds it: "name@2x.png" before "name.png", and a
// name with an extension as it is.
std::shared_ptr<host::Image> loadNamed(const std::string& path) {
    std::string stem = path;
    std::string extension = ".png";
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot counts only after the last slash: in "a.bundle/icon" it belongs to the folder, so the
    // extension stays ".png".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        extension = path.substr(dot);
        stem = path.substr(0, dot);
    }
    if (endsWith(stem, "@2x"))
        stem.resize(stem.size() - 3);
    const std::string root = host::Bundle::mainPath() + "/";
    // The second value is the image's scale: at 2.0, a file 40 pixels wide counts as 20 points.
    const std::pair<std::string, double> candidates[] = {{stem + "@2x" + extension, 2.0},
                                                         {stem + extension, 1.0}};
    for (const auto& candidate : candidates)
        if (isFile(root + candidate.first))
            return host::Image::fromFile(root + candidate.first, candidate.second);
    return nullptr;
}

} // namespace

std::shared_ptr<host::Image> ImagePyxColor::imageWithColor(host::Color color) {
    return host::Image::filled(color, {1.0, 1.0});
}

std::shared_ptr<host::Image>
ImagePyxColor::gradientColorImageFromColors(const std::vector<host::Color>& colors, int gradientType,
                                            host::Size imgSize) {
    return host::Image::gradient(colors, gradientType >= 0 && gradientType <= 3 ? gradientType : 0, imgSize);
}

std::shared_ptr<host::Image> ImagePyxColor::sdkImageNamed(const std::string& name) {
    if (name.empty())
        return nullptr;
    return imageNamed(URLEncode::getImagePath(name));
}

std::shared_ptr<host::Image> ImagePyxColor::imageNamed(const std::string& path) {
    if (path.empty())
        return nullptr;
    auto& cache = imageCache();
    // The key is the name as given, so "icon" and "icon.png" are cached separately even when they
    // load the same file.
    auto found = cache.find(path);
    if (found != cache.end())
        return found->second;
    std::shared_ptr<host::Image> image = loadNamed(path);
    // A miss is not stored, so a missing image costs a disk search at each call, and a file that
    // appears later is found.
    if (image)
        cache[path] = image;
    return image;
}

void ImagePyxColor::clearImageCache() {
    // Images still held elsewhere stay valid, since the cache only drops its own share.
    imageCache().clear();
}

} // namespace sdk
