#pragma once

// A Director in the shared GL context with the 3D projection and a running scene, and the
// skin layer's model folders (the figure, the rock) written by the model writer into a
// temporary folder on the search path.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "3d/Sprite3DCache.h"
#include "TestPaths.h"
#include "base/AutoreleasePool.h"
#include "engine/renderer/RendererTestSupport.h"
#include "game/skin/ModelSpriteCache.h"
#include "game/skin/SkinAnimation3D.h"
#include "io/FileUtils.h"
#include "support/TempFolder.h"

class SkinSceneTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --skin " + folder.path();
        ASSERT_EQ(std::system(command.c_str()), 0);
        gx::FileUtils::getInstance()->setSearchPaths({folder.slashed()});
        director->setProjection(gx::Director::Projection::_3D);
        scene = gx::Scene::create();
        director->runWithScene(scene);
    }

    void TearDown() override {
        if (scene != nullptr)
            scene->removeAllChildren();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        ModelSpriteCache::destroyInstance();
        gx::Sprite3DCache::destroyInstance();
        SkinAnimation3D::removeAllUnusedAnimations();
        RendererGLTest::TearDown();
        gx::FileUtils::destroyInstance();
    }

    testsupport::TempFolder folder{"vostel-skin-scene", testsupport::TempFolder::Where::Program};
    gx::Scene* scene = nullptr;
};
