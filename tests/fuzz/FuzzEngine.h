#pragma once

// The engine as the targets for downloaded content need it: a headless GL ES 2.0 context,
// the Director with a 960 x 640 view drawing into it, and the scratch folder on the search
// path, then the images folder with two small images the targets' files can name:
// "cells.png" (64 x 32, four coloured 16 x 16 cells a row) and "page.png" (the same pixels).
// Made once per process.

#include "FuzzScratch.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "host/storage/Paths.h"
#include "host/surface/SurfaceFactory.h"
#include "io/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/Image.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fuzzengine {

// A view without a surface of its own: the Director draws into the headless context.
class ScratchView : public gx::GLView {
public:
    ScratchView() { setFrameSize(960, 640); }
    void end() override { release(); }
    bool isOpenGLReady() override { return true; }
    void swapBuffers() override {}
    void setIMEKeyboardState(bool) override {}
};

// The images are saved through the file gate, which admits the program's own temporary
// folder (removed at exit), not the scratch folder.
inline const std::string& imagesFolder() {
    static const std::string* const path = [] {
        auto* folder = new std::string(host::Paths::temporaryDirectory() + "/fuzz-images/");
        std::error_code ignored;
        std::filesystem::create_directories(*folder, ignored);
        return folder;
    }();
    return *path;
}

inline void writeCells(const std::string& name) {
    std::vector<unsigned char> pixels(size_t(64) * 32 * 4);
    for (size_t i = 0; i < pixels.size() / 4; ++i) {
        const size_t cell = (i % 64) / 16;
        pixels[4 * i] = static_cast<unsigned char>(cell * 60);
        pixels[4 * i + 1] = static_cast<unsigned char>(255 - cell * 60);
        pixels[4 * i + 2] = static_cast<unsigned char>((i / 64) * 8);
        pixels[4 * i + 3] = 255;
    }
    auto* image = new gx::Image();
    if (!image->initWithRawData(pixels.data(), ssize_t(pixels.size()), 64, 32, 8) ||
        !image->saveToFile(imagesFolder() + name, false)) {
        std::fprintf(stderr, "fuzz: cannot write the image %s\n", name.c_str());
        std::abort();
    }
    image->release();
}

inline void start() {
    static bool started = false;
    if (started)
        return;
    started = true;
    fuzzscratch::folder();
    host::SurfaceConfig config;
    config.width = 960;
    config.height = 640;
    config.forceHeadless = true;
    std::string reason;
    // Never destroyed: the EGL display may already be gone while static objects end.
    static host::Surface* surface = host::SurfaceFactory::create(config, &reason).release();
    if (!surface || !surface->makeCurrent()) {
        std::fprintf(stderr, "fuzz: no headless GL context: %s\n", reason.c_str());
        std::abort();
    }
    gx::Director* director = gx::Director::getInstance();
    auto* view = new ScratchView();
    view->setDesignResolutionSize(960, 640, gx::ResolutionPolicy::EXACT_FIT);
    director->setOpenGLView(view);
    view->release();
    director->setProjection(gx::Director::Projection::_2D);
    gx::FileUtils::getInstance()->setSearchPaths({fuzzscratch::folder(), imagesFolder()});
    writeCells("cells.png");
    writeCells("page.png");
}

// Objects made while one input ran go with it.
inline void endInput() {
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace fuzzengine
