#pragma once

#include <string>

#include "2d/FontAtlasRegistry.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/AutoreleasePool.h"
#include "director/Director.h"
#include "engine/2d/SpriteTestSupport.h"
#include "platform/GLView.h"

// Transitions between two coloured scenes, each with a sprite and a label, in the shared GL
// context under the engine's own perspective, stepped by fixed frames of 1/60 s.
class TransitionGLTest : public SpriteGLTest {
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    void SetUp() override {
        SpriteGLTest::SetUp();
        if (HasFatalFailure())
            return;
        director->setProjection(gx::Director::Projection::_3D);
        director->setClearColor(gx::Color4F(0, 0, 0, 1));
    }

    void TearDown() override {
        gx::FontAtlasRegistry::purgeCachedData();
        gx::FontFNT::purgeCachedData();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        SpriteGLTest::TearDown();
        gx::FontFreeType::shutdownFreeType();
    }

    // A scene of one colour with the sprite sheet low on the left and a label high on the
    // right, so that moves, turns and flips show which way they go.
    static gx::Scene* colouredScene(const gx::Color4B& ground, const std::string& text) {
        gx::Scene* scene = gx::Scene::create();
        scene->addChild(gx::LayerColor::create(ground));
        gx::Sprite* sprite = gx::Sprite::create("sheet.png");
        sprite->setScale(3.0f);
        sprite->setPosition(200, 200);
        scene->addChild(sprite);
        gx::Label* label =
            gx::Label::createWithTTF(text, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 96);
        label->setPosition(640, 480);
        scene->addChild(label);
        return scene;
    }

    static gx::Scene* outScene() { return colouredScene(gx::Color4B(200, 60, 40, 255), "OUT"); }
    static gx::Scene* inScene() { return colouredScene(gx::Color4B(40, 90, 200, 255), "IN"); }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            director->mainLoop(kFrame);
    }

    // Runs the scene as the first scene, drawn once.
    void start(gx::Scene* scene) {
        director->runWithScene(scene);
        step();
    }

    // The window size in points; the view's frame stays 960 x 640.
    void setWindowSize(float width, float height) {
        director->getOpenGLView()->setDesignResolutionSize(width, height, gx::ResolutionPolicy::EXACT_FIT);
    }
};
