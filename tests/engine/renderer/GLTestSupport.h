#pragma once

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <cstdlib>
#include <memory>

#include "base/AutoreleasePool.h"
#include "host/surface/Pixels.h"
#include "host/surface/SurfaceFactory.h"
#include "renderer/GLStateCache.h"

// A fresh headless GL ES 2.0 surface, current for the test, and a state cache that
// knows nothing of it.
class GLSurfaceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    void SetUp() override {
        host::SurfaceConfig config;
        config.width = kWidth;
        config.height = kHeight;
        config.forceHeadless = true;
        std::string reason;
        surface = host::SurfaceFactory::create(config, &reason);
        ASSERT_TRUE(surface) << reason;
        ASSERT_TRUE(surface->makeCurrent());
        glBindFramebuffer(GL_FRAMEBUFFER, surface->drawFramebuffer());
        glViewport(0, 0, kWidth, kHeight);
        gx::GL::invalidateStateCache();
        gx::GL::forgetState();
    }

    void TearDown() override {
        // Autoreleased programs delete their GL objects while the context still lives.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        surface.reset();
        // The cache is process-wide and GL state is per context: what it learnt here (the
        // active unit above all) is not true of the context the next test makes current.
        gx::GL::forgetState();
    }

    // Whether the pixel (x, y from the top-left) has this colour within two steps.
    ::testing::AssertionResult pixelIs(const host::Pixels& pixels, int x, int y, int r, int g, int b) {
        const std::uint8_t* p = pixels.at(x, y);
        if (std::abs(p[0] - r) > 2 || std::abs(p[1] - g) > 2 || std::abs(p[2] - b) > 2)
            return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int(p[0]) << " "
                                                 << int(p[1]) << " " << int(p[2]);
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<host::Surface> surface;
};

#include "director/Director.h"
#include "engine/director/DirectorTestSupport.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "support/GLContext.h"

// A test in the process's shared 960x640 context, with a Director for the matrices and
// the clock. The Director's end takes the program caches with it.
class EngineGLTest : public testsupport::GLTest {
protected:
    void SetUp() override {
        testsupport::GLTest::SetUp();
        if (HasFatalFailure())
            return;
        director = gx::Director::getInstance();
        gx::GL::invalidateStateCache();
    }

    void TearDown() override {
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        destroyDirector();
        // Caches made without a Director are not the Director's to end.
        gx::GLProgramStateCache::destroyInstance();
        gx::GLProgramCache::destroyInstance();
    }

    gx::Director* director = nullptr;
};
