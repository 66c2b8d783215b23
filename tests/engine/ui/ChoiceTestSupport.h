#pragma once

#include <png.h>

#include <string>

#include "director/Director.h"
#include "engine/renderer/TextureTestSupport.h"
#include "io/FileUtils.h"
#include "support/TempFolder.h"
#include "WidgetTestSupport.h"

namespace uitest {

// The hosted scene with a folder of images first on the search path: touches come in
// through the host's touch input, and frames are drawn in fixed steps.
class ChoiceWidgetTest : public HostedSceneTest {
protected:
    void SetUp() override {
        HostedSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        previousPaths = gx::FileUtils::getInstance()->getSearchPaths();
        gx::FileUtils::getInstance()->setSearchPaths({folder.slashed()});
    }
    void TearDown() override {
        gx::FileUtils::getInstance()->setSearchPaths(previousPaths);
        HostedSceneTest::TearDown();
    }

    // A w x h image of one colour in the folder.
    void image(const std::string& name, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
        textest::writeFile(folder.slashed() + name, imgtest::encodePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                                                       textest::solid(w, h, r, g, b, 255)));
    }
    // One frame: the widgets fit their images before they are drawn.
    void frame() { director->mainLoop(1.0f / 60); }

    testsupport::TempFolder folder;
    std::vector<std::string> previousPaths;
};

} // namespace uitest
