#pragma once

#include <string>
#include <vector>

#include "engine/2d/SpriteTestSupport.h"
#include "io/FileUtils.h"
#include "TestPaths.h"

// The scene fixture with the particle fixtures of tests/data/particles first on the search path.
class ParticleGLTest : public SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        if (HasFatalFailure())
            return;
        gx::FileUtils::getInstance()->setSearchPaths(
            {VOSTEL_TEST_DATA "/particles/", VOSTEL_TEST_DATA "/sprites/"});
    }

    // Whole frames with a fixed delta time.
    void frames(int count, float dt = 1.0f / 60) {
        for (int i = 0; i < count; ++i)
            director->mainLoop(dt);
    }
};
