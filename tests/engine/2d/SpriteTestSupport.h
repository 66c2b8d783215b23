#pragma once

#include <cstdlib>
#include <string>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "engine/renderer/RendererTestSupport.h"
#include "io/FileUtils.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

// The renderer fixture with the sprite sheets of tests/data/sprites on the search path;
// the frame cache goes before the GL context does.
class SpriteGLTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::FileUtils::getInstance()->setSearchPaths({VOSTEL_TEST_DATA "/sprites/"});
    }
    void TearDown() override {
        gx::SpriteFrameCache::destroyInstance();
        RendererGLTest::TearDown();
    }
    // (x, y) from the bottom-left of the 960 x 640 frame.
    static ::testing::AssertionResult at(const host::Pixels& frame, int x, int y, int r, int g, int b) {
        const std::uint8_t* p = frame.at(x, 639 - y);
        if (std::abs(p[0] - r) > 2 || std::abs(p[1] - g) > 2 || std::abs(p[2] - b) > 2)
            return ::testing::AssertionFailure()
                   << "(" << x << "," << y << ") is " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        return ::testing::AssertionSuccess();
    }
};

// The sprite fixture with the writable path in a folder of its own, for code that writes files.
class WritableFolderGLTest : public SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(folder.path().empty());
        previousWritablePath = gx::FileUtils::getInstance()->getWritablePath();
        gx::FileUtils::getInstance()->setWritablePath(folder.slashed());
    }
    void TearDown() override {
        gx::FileUtils::getInstance()->setWritablePath(previousWritablePath);
        SpriteGLTest::TearDown();
    }

    // In the program's own temporary folder, which the file gate admits.
    testsupport::TempFolder folder{"vostel-test", testsupport::TempFolder::Where::Program};
    std::string previousWritablePath;
};

// The sprite fixture running an empty scene on a grey background.
class SceneGLTest : public SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        if (HasFatalFailure())
            return;
        scene = gx::Scene::create();
        director->setClearColor(gx::Color4F(0.2f, 0.2f, 0.2f, 1));
        director->runWithScene(scene);
    }

    gx::Scene* scene = nullptr;
};
