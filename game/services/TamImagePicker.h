#pragma once

#include <list>
#include <memory>
#include <string>

#include "host/device/PhotoPicker.h"
#include "host/surface/Pixels.h"
#include "scheduler/ScheduledWork.h"

// The platform side of the scripts' photos: shows the photo picker for the camera or the
// album, scales the chosen image and, half a second later on the main thread, saves it as
// a JPEG file at the requested path, then reports to TamCameraManager. The platform's
// "US_APP_CHANGE_SUPPORT_ORIENTATION" is posted with true while a phone's picker is up and
// false when it goes. Main thread only.
class TamImagePicker {
public:
    static constexpr const char* kChangeSupportOrientation = "US_APP_CHANGE_SUPPORT_ORIENTATION";
    static constexpr float kJpegQuality = 0.5f;
    static constexpr float kSaveDelay = 0.5f;

    static TamImagePicker* getInstance();
    // Cancels a pending save and frees the picker (tests).
    static void destroyInstance();
    ~TamImagePicker();

    // The view controller the picker is presented from.
    void setup(const void* rootController) { _rootController = rootController; }

    // The next photo's file and pixel box; doWhat 1 crops (the player edits and the photo
    // is drawn at exactly width x height), another value fits it inside the box.
    void setPhotoPath(const std::string& path, int width, int height, int doWhat);
    void openFromAlbum();
    void openFromCamera();

    // The picker's answer: a chosen image is scaled and saved later; a cancel reports nothing.
    void didFinishPicking(const host::PhotoPicker::Answer& answer);
    // Draws the image at the current image size, writes it and reports; null reports nothing.
    void saveImage(const host::Pixels* image);

    // The image redrawn at its size times the factor, or at the size, by an area filter;
    // empty for an empty image or a size below one pixel.
    static host::Pixels scaleImage(const host::Pixels& image, float scale);
    static host::Pixels resizeImage(const host::Pixels& image, int width, int height);

    const std::string& getPhotoPath() const { return _photoPath; }
    float getImageWidth() const { return _imageWidth; }
    float getImageHeight() const { return _imageHeight; }

private:
    TamImagePicker();
    void present(host::PhotoPicker::Presentation presentation,
                 host::PhotoPicker::NavigationDelegate navigation = nullptr);
    bool writePhoto(const host::Pixels& image);

    std::string _photoPath;
    const void* _rootController = nullptr;
    float _imageWidth = 300.0f;
    float _imageHeight = 300.0f;
    int _width = 1;
    int _height = 1;
    int _doWhat = 1;
    bool _isIPad = false;
    bool _allowsEditing = true;
    // Whether the picker now shown lets the player edit.
    bool _shownAllowsEditing = false;
    // Saves waiting for their delay, each on the scheduler it was put on; those done are
    // dropped at the next answer.
    std::list<gx::ScheduledWork> _saves;
};
