/*
 * Turns a photo chosen in the host picker into a JPEG on disk. setPhotoPath stores the target file
 * and box, one of the open methods shows the picker through present, and didFinishPicking decodes
 * the answer, settles the drawn size and queues saveImage on the scheduler. That later step calls
 * writePhoto, which redraws the pixels with an area filter, encodes them and writes the file. Path
 * and size are read from the fields when the save runs, not when the photo is picked, so they must
 * be set before the picker opens and stay put until the save is done.
 */
#include "game/services/TamImagePicker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "renderer/Image.h"
#include "scheduler/Scheduler.h"
#include "game/services/DataFolders.h"
#include "game/services/JpegEncoder.h"
#include "game/services/TamCameraManager.h"
#include "host/app/NotificationCenter.h"
#include "host/device/Screen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Callbacks handed to the picker look the object up here instead of holding it, so an answer that
// arrives after destroyInstance is ignored.
TamImagePicker* s_imagePicker = nullptr;

void postSupportOrientation(bool portraitToo) {
    host::NotificationCenter::defaultCenter().post(
        host::Notification{TamImagePicker::kChangeSupportOrientation, portraitToo, {}});
}

// The picked file as RGBA pixels; false when it does not decode.
bool loadPicked(const std::string& path, host::Pixels& pixels) {
    if (path.empty())
        return false;
    // The image is reference counted; once it exists, every path runs to the single release at the
    // end, so add no early return in between.
    gx::Image* image = new (std::nothrow) gx::Image();
    if (image == nullptr)
        return false;
    bool loaded = image->initWithImageFile(path);
    if (loaded) {
        const int width = image->getWidth();
        const int height = image->getHeight();
        // Both factors are widened before multiplying, so a large picture cannot overflow int.
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        const unsigned char* data = image->getData();
        // Bytes per pixel of the decoded form. Zero marks a form the copy loop below cannot read
        // and makes the load fail.
        const int components = image->getRenderFormat() == gx::PixelFormat::RGBA8888 ? 4
                               : image->getRenderFormat() == gx::PixelFormat::RGB888 ? 3
                               : image->getRenderFormat() == gx::PixelFormat::AI88   ? 2
                               : image->getRenderFormat() == gx::PixelFormat::I8     ? 1
                                                                                     : 0;
        // The loop below reads count * components bytes, so a shorter buffer has to be refused
        // before any pixel is copied.
        if (components == 0 || data == nullptr ||
            static_cast<size_t>(image->getDataLen()) < count * components) {
            gx::log("photo: %s has pixels of a form we cannot save", path.c_str());
            loaded = false;
        } else {
            pixels.width = width;
            pixels.height = height;
            pixels.rgba.resize(count * 4);
            // Each pixel is widened to four bytes. Grey forms repeat their first byte: an I8 value
            // of 90 becomes 90, 90, 90, 255, and an AI88 pair of 90 and 128 becomes 90, 90, 90,
            // 128. RGB888 gets alpha 255.
            for (size_t i = 0; i < count; ++i) {
                const unsigned char* source = data + i * components;
                unsigned char* target = pixels.rgba.data() + i * 4;
                const bool grey = components < 3;
                target[0] = source[0];
                target[1] = grey ? source[0] : source[1];
                target[2] = grey ? source[0] : source[2];
                target[3] = components == 4 ? source[3] : (components == 2 ? source[1] : 255);
            }
        }
    }
    image->release();
    return loaded;
}

// For each target index along one axis, the source indexes it covers and how much of
// each: the area filter's weights, summing to one.
struct Coverage {
    int first = 0;
    std::vector<float> weights;
};

// Each target pixel spans sourceSize / targetSize source pixels, and a source pixel's weight is
// its share of that span. Going from 5 to 2 the step is 2.5: target 0 takes pixels 0, 1, 2 with
// weights 0.4, 0.4, 0.2, and target 1 takes pixels 2, 3, 4 with 0.2, 0.4, 0.4. When enlarging, the
// step is below one and a target may lie within a single source pixel, which then weighs 1. The
// target size must be positive; resizeImage checks that first.
std::vector<Coverage> coverages(int sourceSize, int targetSize) {
    std::vector<Coverage> result(static_cast<size_t>(targetSize));
    const double step = static_cast<double>(sourceSize) / targetSize;
    for (int t = 0; t < targetSize; ++t) {
        const double begin = t * step;
        const double end = std::min<double>(sourceSize, (t + 1) * step);
        Coverage& coverage = result[static_cast<size_t>(t)];
        coverage.first = static_cast<int>(std::floor(begin));
        // A source pixel that starts exactly where the span ends is left out: an end of 2.0 gives
        // last = 1. The bound by sourceSize - 1 keeps the index inside the image.
        const int last = std::min(sourceSize - 1, static_cast<int>(std::ceil(end)) - 1);
        for (int s = coverage.first; s <= last; ++s) {
            const double overlap = std::min<double>(end, s + 1) - std::max<double>(begin, s);
            coverage.weights.push_back(static_cast<float>(std::max(0.0, overlap) / step));
        }
    }
    return result;
}

bool writeAtomically(const std::string& path, const std::vector<unsigned char>& bytes) {
    return DataFolders::writeFile(path, bytes.data(), bytes.size(), 0644);
}

} // namespace

TamImagePicker* TamImagePicker::getInstance() {
    if (s_imagePicker == nullptr)
        s_imagePicker = new (std::nothrow) TamImagePicker();
    return s_imagePicker;
}

// Freeing the object also ends the saves in _saves, which matters because their callbacks hold a
// bare this.
void TamImagePicker::destroyInstance() {
    delete s_imagePicker;
    s_imagePicker = nullptr;
}

TamImagePicker::TamImagePicker() {
    _isIPad = host::Screen::main().userInterfaceIdiom() == host::kIdiomPad;
}

TamImagePicker::~TamImagePicker() = default;

// The drawn size starts out as the box itself. It stays so when the picker lets the player edit;
// otherwise didFinishPicking replaces it with a size that fits the box.
void TamImagePicker::setPhotoPath(const std::string& path, int width, int height, int doWhat) {
    _photoPath = path;
    _width = width;
    _height = height;
    _doWhat = doWhat;
    _imageWidth = static_cast<float>(width);
    _imageHeight = static_cast<float>(height);
    _allowsEditing = doWhat == 1;
}

void TamImagePicker::present(host::PhotoPicker::Presentation presentation,
                             host::PhotoPicker::NavigationDelegate navigation) {
    // Remembers what this picker really offers, not what was requested: the pad's album turns
    // editing off even when doWhat is 1, and didFinishPicking must then take the original picture
    // and fit it.
    _shownAllowsEditing = presentation.allowsEditing;
    host::PhotoPicker::shared().present(
        presentation,
        [](const host::PhotoPicker::Answer& answer) {
            if (s_imagePicker != nullptr)
                s_imagePicker->didFinishPicking(answer);
        },
        std::move(navigation));
}

void TamImagePicker::openFromAlbum() {
    if (!host::PhotoPicker::shared().isSourceAvailable(host::PhotoPicker::Source::PhotoLibrary)) {
        gx::log("Error! 对不起！不支持PhotoLibrary");
        return;
    }
    host::PhotoPicker::Presentation presentation;
    presentation.source = host::PhotoPicker::Source::PhotoLibrary;
    if (!_isIPad) {
        postSupportOrientation(true);
        presentation.allowsEditing = _allowsEditing;
        present(presentation);
        return;
    }
    // The pad's album shows in a popover that never edits, pointing at the top edge of the
    // root view across the window; each screen it shows is half the window wide.
    const float windowWidth = gx::Director::getInstance()->getWinSize().width;
    presentation.allowsEditing = false;
    presentation.popoverWidth = _width / 2;
    presentation.popoverHeight = _height / 2;
    presentation.anchorWidth = windowWidth;
    presentation.anyArrowDirection = true;
    // The window is measured again whenever this runs instead of being captured. A window 1024
    // wide gives a preferred size of 512 by 654.
    present(presentation, [](double& preferredWidth, double& preferredHeight) {
        const float shownWidth = gx::Director::getInstance()->getWinSize().width;
        preferredWidth = shownWidth * 0.5;
        preferredHeight = shownWidth * 0.5 + 142.0;
    });
}

void TamImagePicker::openFromCamera() {
    if (!host::PhotoPicker::shared().isSourceAvailable(host::PhotoPicker::Source::Camera)) {
        gx::log("Error! 对不起！不支持Camera");
        return;
    }
    postSupportOrientation(true);
    host::PhotoPicker::Presentation presentation;
    presentation.source = host::PhotoPicker::Source::Camera;
    presentation.cameraDevice = host::PhotoPicker::CameraDevice::Front;
    presentation.allowsEditing = _allowsEditing;
    present(presentation);
}

void TamImagePicker::didFinishPicking(const host::PhotoPicker::Answer& answer) {
    // Orientation and picker are put back before the cancel check, so a cancelled pick cleans up
    // too.
    postSupportOrientation(false);
    host::PhotoPicker::shared().dismiss(true);
    if (answer.cancelled)
        return;

    // Shared ownership lets the pixels outlive this call and be freed together with the delayed
    // callback.
    auto image = std::make_shared<host::Pixels>();
    const std::string& path = _shownAllowsEditing ? answer.editedPath : answer.originalPath;
    bool loaded = loadPicked(path, *image);
    // The smaller ratio wins, so both sides fit the box. With a 300 x 300 box, a 1200 x 900 photo
    // gets the scale min(0.333, 0.25) = 0.25 and is drawn at 300 x 225. Smaller photos are
    // enlarged: 100 x 50 becomes 300 x 150. An edited picture skips this and is stretched to the
    // box.
    if (loaded && !_shownAllowsEditing) {
        const float scale =
            std::min(static_cast<float>(_height) / image->height, static_cast<float>(_width) / image->width);
        _imageWidth = image->width * scale;
        _imageHeight = image->height * scale;
    }
    // Never inside the frame that answered: the picker goes first, then the save.
    _saves.remove_if([](const gx::ScheduledWork& save) { return !save.isScheduled(); });
    _saves.emplace_back();
    // A failed decode is queued as well; saveImage then receives null and only logs it.
    _saves.back().start(
        "TamImagePicker", [this, image, loaded](float) { saveImage(loaded ? image.get() : nullptr); }, 0.0f,
        0, kSaveDelay, gx::Director::getInstance()->getScheduler());
}

void TamImagePicker::saveImage(const host::Pixels* image) {
    if (image == nullptr) {
        gx::log("Error! No image to save!");
        return;
    }
    // A failed write is still reported, with saved false, whereas the null case above returns
    // without telling the camera manager.
    const bool saved = writePhoto(*image);
    TamCameraManager::getInstance()->onNotification(TamCameraManager::kDidSaveImage, saved, _photoPath);
}

bool TamImagePicker::writePhoto(const host::Pixels& image) {
    // Splits "photos/a.jpg" into the folder "photos" and the file name. A path without a slash, or
    // with its only slash in front, leaves the folder empty and is refused; a path ending in a
    // slash has no file name and is refused too. Testing the empty folder first also keeps slash +
    // 1 from being evaluated on npos.
    const size_t slash = _photoPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : _photoPath.substr(0, slash);
    // Scripts choose the path: a photo lands only below the writable or the caches folder.
    if (folder.empty() || !DataFolders::isInside(folder) || slash + 1 >= _photoPath.size()) {
        gx::log("photo: refused %s, photos are saved only below the data folders", _photoPath.c_str());
        return false;
    }
    gx::FileUtils* files = gx::FileUtils::getInstance();
    // Runs after the location check, so no directory is created for a refused path.
    if (!files->isDirectoryExist(folder) && !files->createDirectory(folder)) {
        gx::log("Error!目录创建失败!");
        return false;
    }
    // Very flat pictures can round to nothing: 4000 x 5 fitted into 300 x 300 is 300 x 0.375, the
    // height becomes 0 and resizeImage returns an empty image.
    const host::Pixels drawn = resizeImage(image, static_cast<int>(std::lround(_imageWidth)),
                                           static_cast<int>(std::lround(_imageHeight)));
    std::vector<unsigned char> bytes;
    if (!JpegEncoder::encode(drawn, kJpegQuality, bytes)) {
        gx::log("photo: nothing to save at %gx%g", _imageWidth, _imageHeight);
        return false;
    }
    if (!writeAtomically(_photoPath, bytes)) {
        gx::log("Error!照片保存失败");
        return false;
    }
    return true;
}

// Each side is rounded on its own, halves away from zero: 101 pixels at 0.5 give 51.
host::Pixels TamImagePicker::scaleImage(const host::Pixels& image, float scale) {
    return resizeImage(image, static_cast<int>(std::lround(image.width * scale)),
                       static_cast<int>(std::lround(image.height * scale)));
}

// A bad size, or a buffer shorter than width * height * 4, returns an empty result before any
// pixel is read.
host::Pixels TamImagePicker::resizeImage(const host::Pixels& image, int width, int height) {
    host::Pixels result;
    if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        return result;
    // An area's weight is its column weight times its row weight, so filtering the rows and then
    // the columns gives the same result as one pass over both.
    const std::vector<Coverage> columns = coverages(image.width, width);
    const std::vector<Coverage> rows = coverages(image.height, height);

    // Across first, into floats, then down.
    std::vector<float> across(static_cast<size_t>(width) * static_cast<size_t>(image.height) * 4, 0.0f);
    // The intermediate picture has the target's width but still the source's height, which is why
    // the second pass can index it with source rows. Keeping it in floats means values are rounded
    // only once, at the end.
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Coverage& coverage = columns[static_cast<size_t>(x)];
            float* target = &across[(static_cast<size_t>(y) * width + x) * 4];
            for (size_t i = 0; i < coverage.weights.size(); ++i) {
                const std::uint8_t* source = image.at(coverage.first + static_cast<int>(i), y);
                for (int c = 0; c < 4; ++c)
                    target[c] += source[c] * coverage.weights[i];
            }
        }
    }
    result.width = width;
    result.height = height;
    result.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        const Coverage& coverage = rows[static_cast<size_t>(y)];
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (size_t i = 0; i < coverage.weights.size(); ++i) {
                const float* source =
                    &across[(static_cast<size_t>(coverage.first + static_cast<int>(i)) * width + x) * 4];
                for (int c = 0; c < 4; ++c)
                    sum[c] += source[c] * coverage.weights[i];
            }
            std::uint8_t* target = &result.rgba[(static_cast<size_t>(y) * width + x) * 4];
            // Float weights may add up to slightly more than one, so the value is clamped before
            // the cast, which would otherwise wrap 256 to 0.
            for (int c = 0; c < 4; ++c)
                target[c] = static_cast<std::uint8_t>(std::clamp(std::lround(sum[c]), 0L, 255L));
        }
    }
    return result;
}
