#pragma once

#include <string>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"
#include "base/SizeCaps.h"

// The scripts' photos: asks the photo picker for a photo from the camera or the album,
// saved as a JPEG file at a path and size, and hands the result {"capOK", "fullpath"} to
// the captured handler (0 = none). Created on first use and kept for the whole process.
// Main thread only.
class TamCameraManager : public gx::Ref {
public:
    static constexpr const char* kDidSaveImage = "US_APP_DID_SAVE_IMAGE";

    static TamCameraManager* getInstance();
    // Frees the manager (tests; the game keeps it).
    static void destroyInstance();
    // The soft restart: the handler belongs to the script state that closes; it is released
    // and the slot emptied. Nothing when the manager was never made.
    static void dropScriptHandlers();
    ~TamCameraManager() override;

    // Replaces the handler, releasing the previous id in the script engine.
    void registerCapturedHandler(int handler);
    // Clears the handler and releases its id.
    void unregisterHandler();
    int getCaptureHandler() const { return _captureHandler; }

    // doWhat 1 crops: the player edits and the photo is saved at exactly width x height;
    // another value fits the photo inside width x height. An empty path shows nothing.
    // The photo is scaled to width x height pixels: sides past SizeCaps::kTextureSide are
    // refused with a log line.
    void openCamera(const std::string& path, GX_AT_MOST(gx::SizeCaps::kTextureSide) int width,
                    GX_AT_MOST(gx::SizeCaps::kTextureSide) int height, int doWhat);
    void openAlbum(const std::string& path, GX_AT_MOST(gx::SizeCaps::kTextureSide) int width,
                   GX_AT_MOST(gx::SizeCaps::kTextureSide) int height, int doWhat);

    // The picker's report: under kDidSaveImage the handler hears the result; other names
    // are ignored.
    void onNotification(const std::string& name, bool capOK, const std::string& fullpath);

private:
    TamCameraManager() = default;

    int _captureHandler = 0;
};
