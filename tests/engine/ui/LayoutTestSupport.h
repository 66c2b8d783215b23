#pragma once

#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <string>

#include "2d/Scene.h"
#include "engine/2d/SpriteTestSupport.h"
#include "engine/renderer/TextureTestSupport.h"
#include "io/FileUtils.h"
#include "math/Rect.h"
#include "ui/Layout.h"
#include "ui/Widget.h"
#include "WidgetTestSupport.h"

namespace uitest {

inline ::testing::AssertionResult nearRect(const gx::Rect& actual, const gx::Rect& expected,
                                           float tolerance = 1e-3f) {
    if (std::abs(actual.origin.x - expected.origin.x) < tolerance &&
        std::abs(actual.origin.y - expected.origin.y) < tolerance &&
        std::abs(actual.size.width - expected.size.width) < tolerance &&
        std::abs(actual.size.height - expected.size.height) < tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.origin.x << ", " << actual.origin.y << ", "
                                         << actual.size.width << ", " << actual.size.height << ")";
}

// A w x h image with a dark frame `border` pixels wide round a light middle.
inline imgtest::Bytes borderedImage(int w, int h, int border) {
    imgtest::Bytes pixels;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool frame = x < border || y < border || x >= w - border || y >= h - border;
            if (frame)
                pixels.insert(pixels.end(), {20, 40, 160, 255});
            else
                pixels.insert(pixels.end(), {250, 220, 120, 255});
        }
    }
    return pixels;
}

// A running scene on a dark grey background, with a writable folder first on the search
// path for the images a test writes.
class LayoutGLTest : public WritableFolderGLTest {
protected:
    void SetUp() override {
        WritableFolderGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::FileUtils::getInstance()->setSearchPaths({folder.slashed(), VOSTEL_TEST_DATA "/sprites/"});
        scene = gx::Scene::create();
        director->setClearColor(gx::Color4F(0.2f, 0.2f, 0.2f, 1));
        director->runWithScene(scene);
    }

    void png(const std::string& name, int w, int h, const imgtest::Bytes& pixels) {
        textest::writeFile(folder.slashed() + name,
                           imgtest::encodePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, pixels));
    }

    // A layout of the size at (x, y) (anchor (0, 0)) with a solid background.
    gx::ui::Layout* solidLayout(gx::Node* parent, float x, float y, float w, float h,
                                const gx::Color3B& color) {
        gx::ui::Layout* layout = gx::ui::Layout::create();
        layout->setContentSize(gx::Size(w, h));
        layout->setPosition(gx::Vec2(x, y));
        layout->setBackGroundColorType(gx::ui::Layout::BackGroundColorType::SOLID);
        layout->setBackGroundColor(color);
        parent->addChild(layout);
        return layout;
    }

    gx::Scene* scene = nullptr;
};

} // namespace uitest
