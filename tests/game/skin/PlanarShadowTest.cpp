// Planar shadows drawn headless under a shadow layer, against goldens and read-back state.
#include "game/skin/PlanarShadowRenderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "2d/Sprite.h"
#include "3d/Bone3D.h"
#include "3d/Camera.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/Sprite3D.h"
#include "SkinSceneTest.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "base/RefTracker.h"
#include "base/ScriptEngineHolder.h"
#include "game/skin/ClipAnimate3D.h"
#include "game/skin/KelSkinManualBindings.h"
#include "game/skin/ShadowCastingSprite.h"
#include "game/skin/SkinAnimation3D.h"
#include "game/skin/SkinRenderConfig.h"
#include "game/skin/SkinShadowLayer.h"
#include "renderer/StateBlock.h"
#include "scripting/LuaEngine.h"
#include "scripting/ScriptObjectConversions.h"
#include "scripting/generated/SkinBindings.h"
#include "support/GoldenImage.h"
#include "support/LuaChunk.h"
#include "support/ReusedAddress.h"

using gx::Vec3;

class PlanarShadowTest : public SkinSceneTest {
protected:
    void SetUp() override {
        SkinSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --sprites " + folder.path();
        ASSERT_EQ(std::system(command.c_str()), 0);
        director->setClearColor(gx::Color4F(0.3f, 0.4f, 0.6f, 1));
        // Looking down on the ground at a slant from where the shadows fall (160 degrees: away
        // from +z), so that they are seen.
        gx::Camera* camera = scene->getDefaultCamera();
        camera->initPerspective(50, 960.0f / 640.0f, 10, 4000);
        camera->setPosition3D(Vec3(0, 700, -900));
        camera->lookAt(Vec3(0, 60, 0));
        gx::Sprite3D* ground = gx::Sprite3D::create("cube.c3b");
        ASSERT_NE(ground, nullptr);
        ground->setTexture("rock/stone.png");
        ground->setScaleX(450);
        ground->setScaleY(1);
        ground->setScaleZ(300);
        ground->setPositionY(-1);
        scene->addChild(ground);
        layer = gx::SkinShadowLayer::create();
        scene->addChild(layer);
    }

    void TearDown() override {
        actions.clear();
        SkinRenderConfig::setShadowEnabled(true);
        SkinRenderConfig::setShadowAngle(160);
        SkinRenderConfig::setShadowLength(0.5f);
        SkinRenderConfig::setShadowColor(0, 0, 0, 0.3f);
        SkinSceneTest::TearDown();
    }

    // A figure on the ground playing the clip, posed at the given time.
    ShadowCastingSprite* character(gx::Node* parent, const Vec3& at, const char* clip, float time,
                                   const char* model = "figure") {
        ShadowCastingSprite* sprite = ShadowCastingSprite::create();
        EXPECT_TRUE(sprite->setModelPath(model));
        sprite->genMaterial(false);
        sprite->setPosition3D(at);
        sprite->setScale(80);
        sprite->setCastShadow(true);
        parent->addChild(sprite);
        if (clip != nullptr) {
            gx::RefPtr<ClipAnimate3D> action(ClipAnimate3D::create(sprite));
            action->playAnimation(SkinAnimation3D::create(model, clip), 0);
            action->setQuality(gx::Animate3D::NONE);
            action->advance(time, 0);
            actions.push_back(action);
        }
        return sprite;
    }

    host::Pixels frame() {
        director->drawScene();
        return readPixels();
    }

    gx::SkinShadowLayer* layer = nullptr;
    std::vector<gx::RefPtr<ClipAnimate3D>> actions;
};

TEST_F(PlanarShadowTest, TwoCharactersCastOverlappingShadows) {
    character(layer, Vec3(-60, 0, 0), "walk", 0.3f);
    character(layer, Vec3(60, 0, 40), "attack", 0.2f);
    EXPECT_TRUE(testsupport::matchesGolden(frame(), "skin/shadows", {3, 40}));
}

TEST_F(PlanarShadowTest, OverlapDarkensOnce) {
    ShadowCastingSprite* left = character(layer, Vec3(-40, 0, 0), "walk", 0.3f);
    ShadowCastingSprite* right = character(layer, Vec3(40, 0, 0), "idle", 0.5f);
    right->setCastShadow(false);
    const host::Pixels leftOnly = frame();
    left->setCastShadow(false);
    const host::Pixels none = frame();
    right->setCastShadow(true);
    const host::Pixels rightOnly = frame();
    left->setCastShadow(true);
    const host::Pixels both = frame();

    int overlap = 0;
    int mismatched = 0;
    for (int y = 0; y < both.height; ++y) {
        for (int x = 0; x < both.width; ++x) {
            auto differs = [&](const host::Pixels& a) {
                const std::uint8_t* p = a.at(x, y);
                const std::uint8_t* q = none.at(x, y);
                return p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
            };
            if (!differs(leftOnly) || !differs(rightOnly))
                continue;
            ++overlap;
            const std::uint8_t* p = both.at(x, y);
            const std::uint8_t* q = leftOnly.at(x, y);
            if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2])
                ++mismatched;
        }
    }
    EXPECT_GT(overlap, 200);
    EXPECT_EQ(mismatched, 0);
}

TEST_F(PlanarShadowTest, ModelBoxClipCutsWhatLiesBelowThePlane) {
    // Both sunk half into the ground: the figure's shadow keeps only what stands above it;
    // the rock, without a model box, casts its whole shadow.
    character(layer, Vec3(-100, -120, 0), nullptr, 0);
    ShadowCastingSprite* rock = character(layer, Vec3(120, -40, 0), nullptr, 0, "rock");
    rock->setScale(100);
    EXPECT_TRUE(testsupport::matchesGolden(frame(), "skin/shadows_clipped", {3, 40}));
}

TEST_F(PlanarShadowTest, ItemsCarryShearAlphaTestAndClip) {
    ShadowCastingSprite* figure = character(layer, Vec3(0, 0, 0), nullptr, 0);
    gx::Renderer* renderer = director->getRenderer();
    scene->visit(renderer, gx::Mat4::IDENTITY, 0);
    const std::vector<ShadowItem> items = layer->getItems();
    renderer->render();
    ASSERT_EQ(items.size(), 2u); // the sword's first, then the body's
    const float radians = -160 * 3.14159265f / 180;
    for (const ShadowItem& item : items) {
        EXPECT_NEAR(item.shear.x, 0.5f * std::sin(radians), 1e-6f);
        EXPECT_NEAR(item.shear.y, 0.5f * std::cos(radians), 1e-6f);
        EXPECT_TRUE(item.clip);
    }
    EXPECT_EQ(items[0].mesh, figure->getMeshes().at(0));
    EXPECT_TRUE(items[0].alphaTest);
    EXPECT_FALSE(items[1].alphaTest); // sub-models have no alpha flag of their own

    // A plane node adds its rotation to the angle; length 0 gives no shear.
    gx::Node* plane = gx::Node::create();
    plane->setRotation(20);
    scene->addChild(plane);
    figure->setShadowPlaneNode(plane);
    scene->visit(renderer, gx::Mat4::IDENTITY, 0);
    const ShadowItem turned = layer->getItems()[0];
    renderer->render();
    EXPECT_NEAR(turned.shear.x, 0.5f * std::sin(-180 * 3.14159265f / 180), 1e-6f);
    EXPECT_NEAR(turned.shear.y, -0.5f, 1e-6f);
    SkinRenderConfig::setShadowLength(0);
    scene->visit(renderer, gx::Mat4::IDENTITY, 0);
    EXPECT_EQ(layer->getItems()[0].shear.x, 0);
    EXPECT_EQ(layer->getItems()[0].shear.y, 0);
    renderer->render();
    // A destroyed plane node is forgotten: the model's own plane again.
    scene->removeChild(plane);
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    scene->visit(renderer, gx::Mat4::IDENTITY, 0);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(layer->getItems()[0].preTransform.m[i], gx::Mat4::IDENTITY.m[i]) << i;
    renderer->render();
}

TEST_F(PlanarShadowTest, StencilDepthAndCullingReadBackAsBefore) {
    character(layer, Vec3(0, 0, 0), "walk", 0.3f);
    gx::Renderer* renderer = director->getRenderer();
    scene->visit(renderer, gx::Mat4::IDENTITY, 0);
    const std::vector<ShadowItem> items = layer->getItems();
    renderer->render();
    ASSERT_FALSE(items.empty());

    for (bool stencilOn : {false, true}) {
        if (stencilOn)
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        glStencilFunc(GL_LESS, 3, 0xF0);
        glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
        glStencilMask(0xAB);
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        gx::RenderState::StateBlock::getDefault()->setDepthWrite(true);

        PlanarShadowRenderer::getInstance()->render(items);

        GLint value = 0;
        EXPECT_EQ(glIsEnabled(GL_STENCIL_TEST), stencilOn ? GL_TRUE : GL_FALSE);
        const struct {
            GLenum name;
            GLint expected;
        } stencil[] = {{GL_STENCIL_FUNC, GL_LESS},
                       {GL_STENCIL_REF, 3},
                       {GL_STENCIL_VALUE_MASK, 0xF0},
                       {GL_STENCIL_FAIL, GL_INCR},
                       {GL_STENCIL_PASS_DEPTH_FAIL, GL_DECR},
                       {GL_STENCIL_PASS_DEPTH_PASS, GL_INVERT},
                       {GL_STENCIL_WRITEMASK, 0xAB}};
        for (const auto& s : stencil) {
            glGetIntegerv(s.name, &value);
            EXPECT_EQ(value, s.expected) << std::hex << s.name;
        }
        GLboolean depthWrite = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        EXPECT_EQ(depthWrite, GL_TRUE);
        EXPECT_TRUE(gx::RenderState::StateBlock::getDefault()->getDepthWrite());
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
    }
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFFFFFFFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(0xFFFFFFFF);
    glDisable(GL_CULL_FACE);
}

TEST_F(PlanarShadowTest, ShadowsOffOrOutsideEveryLayerDrawNothing) {
    ShadowCastingSprite* first = character(layer, Vec3(-60, 0, 0), nullptr, 0);
    ShadowCastingSprite* second = character(layer, Vec3(60, 0, 0), nullptr, 0);
    gx::Renderer* renderer = director->getRenderer();
    frame();
    const std::int64_t on = renderer->getDrawnBatches();
    first->setCastShadow(false);
    second->setCastShadow(false);
    frame();
    const std::int64_t perSprite = renderer->getDrawnBatches();
    first->setCastShadow(true);
    second->setCastShadow(true);
    SkinRenderConfig::setShadowEnabled(false);
    frame();
    const std::int64_t global = renderer->getDrawnBatches();
    // Four meshes marked and two full-screen quads.
    EXPECT_EQ(on, perSprite + 4 + 2);
    EXPECT_EQ(global, perSprite);

    // Outside every layer: no shadow and nothing kept, frame after frame.
    SkinRenderConfig::setShadowEnabled(true);
    for (ShadowCastingSprite* sprite : {first, second}) {
        sprite->retain();
        layer->removeChild(sprite);
        scene->addChild(sprite);
        sprite->release();
    }
    for (int i = 0; i < 100; ++i) {
        frame();
        ASSERT_TRUE(PlanarShadowRenderer::getInstance()->getItems().empty());
    }
    EXPECT_EQ(renderer->getDrawnBatches(), perSprite);
}

TEST_F(PlanarShadowTest, APlaneNodeSetAgainIsFollowedAgain) {
    ShadowCastingSprite* figure = character(layer, Vec3(0, 0, 0), nullptr, 0);
    gx::Node* plane = gx::Node::create();
    plane->setRotation(20);
    scene->addChild(plane);
    figure->setShadowPlaneNode(plane);
    // A new node at the address of a dead one is not tracked yet: this stands for one.
    gx::RefTracker::untrack(plane);
    figure->setShadowPlaneNode(plane);
    gx::Renderer* renderer = director->getRenderer();
    scene->visit(renderer, gx::Mat4::IDENTITY, 0);
    const std::vector<ShadowItem> items = layer->getItems();
    renderer->render();
    ASSERT_FALSE(items.empty());
    // The plane's 20 degrees turn the 160 of the shadow to 180.
    EXPECT_NEAR(items[0].shear.y, -0.5f, 1e-6f);
}

// A node of another class made since at a dead plane's address (the tracker knows it too) is
// not the plane: the shadow falls as with none.
TEST_F(PlanarShadowTest, AnotherNodeAtADeadPlanesAddressIsNotThePlane) {
    ShadowCastingSprite* figure = character(layer, Vec3(0, 0, 0), nullptr, 0);
    const auto shears = [this] {
        gx::Renderer* renderer = director->getRenderer();
        scene->visit(renderer, gx::Mat4::IDENTITY, 0);
        std::vector<float> values;
        for (const ShadowItem& item : layer->getItems())
            values.insert(values.end(), {item.shear.x, item.shear.y});
        renderer->render();
        return values;
    };
    const std::vector<float> planeless = shears();
    ASSERT_FALSE(planeless.empty());

    gx::Node* plane = gx::createAutoreleased<testsupport::AtReusedAddress<gx::Node>>();
    plane->setRotation(20);
    scene->addChild(plane);
    figure->setShadowPlaneNode(plane);
    EXPECT_NE(shears(), planeless);
    plane->removeFromParent();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    gx::Sprite* stranger = gx::createAutoreleased<testsupport::AtReusedAddress<gx::Sprite>>();
    ASSERT_EQ(static_cast<void*>(stranger), testsupport::ReusedAddress::address());
    gx::RefTracker::track(stranger);
    stranger->setRotation(20);
    scene->addChild(stranger);
    EXPECT_EQ(shears(), planeless);
    stranger->removeFromParent();
}

// The palette is rebuilt when the clip poses the bones, not on every draw: a frame of an
// unchanged pose leaves the palette as it was built, and the clip's next pose reaches it with
// no one marking anything.
TEST_F(PlanarShadowTest, ThePaletteIsRebuiltOnlyForANewPose) {
    ShadowCastingSprite* figure = character(layer, Vec3(0, 0, 0), "walk", 0.2f);
    gx::MeshSkin* skin = nullptr;
    for (gx::Mesh* mesh : figure->getMeshes())
        if (mesh->getSkin() != nullptr)
            skin = mesh->getSkin();
    ASSERT_NE(skin, nullptr);
    const auto palette = [skin] {
        const gx::Vec4* rows = skin->getMatrixPalette();
        std::vector<float> values;
        for (ssize_t i = 0; i < skin->getMatrixPaletteSize(); ++i)
            values.insert(values.end(), {rows[i].x, rows[i].y, rows[i].z, rows[i].w});
        return values;
    };
    frame();
    ASSERT_FALSE(skin->isPaletteDirty());
    const std::vector<float> built = palette();
    // A value no build writes: a rebuild in the next frame would overwrite it.
    constexpr float kUnbuilt = 12345.0f;
    skin->getMatrixPalette()[0].x = kUnbuilt;
    frame();
    EXPECT_EQ(skin->getMatrixPalette()[0].x, kUnbuilt) << "a frame of the same pose rebuilt the palette";
    skin->getMatrixPalette()[0].x = built[0];

    actions[0]->advance(0.2f, 0);
    EXPECT_TRUE(skin->isPaletteDirty());
    frame();
    EXPECT_FALSE(skin->isPaletteDirty());
    EXPECT_NE(palette(), built);
}

namespace {

// The script engine with the skin bindings, for scripts that drive the models.
class PlanarShadowScriptTest : public PlanarShadowTest {
protected:
    void SetUp() override {
        PlanarShadowTest::SetUp();
        if (HasFatalFailure())
            return;
        engine = gx::LuaEngine::getInstance();
        gx::ScriptEngineHolder::getInstance()->setScriptEngine(engine);
        L = engine->getLuaStack()->getLuaState();
        gx::register_all_skin(L);
        registerKelSkinManualBindings(L);
        gx::object_to_luaval(L, "gx.SkinShadowLayer", layer);
        lua_setglobal(L, "layer");
    }
    void TearDown() override {
        if (engine != nullptr) {
            if (scene != nullptr)
                scene->removeAllChildren();
            gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
            gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
            delete gx::LuaEngine::getInstance();
        }
        PlanarShadowTest::TearDown();
    }
    // The error the chunk raises, empty when none.
    std::string run(const std::string& code) { return testsupport::luaChunkError(L, code); }
    // Pixels that differ between two frames by more than a rounding step in some channel.
    static int differing(const host::Pixels& a, const host::Pixels& b) {
        int count = 0;
        for (size_t i = 0; i + 3 < a.rgba.size(); i += 4)
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 2) {
                    ++count;
                    break;
                }
        return count;
    }

    gx::LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
};

} // namespace

// A script plays the figure's attack with gx.Animate3D on a skinned node that casts a shadow
// (the node takes part in picks too): the model and its shadow follow the bones, frame by
// frame, with no clip of the node's own running.
TEST_F(PlanarShadowScriptTest, AScriptAnimate3DMovesTheModelAndItsShadow) {
    ASSERT_EQ(run(R"(
        -- A long, dark shadow cast to the side, where the raised arm's shows.
        kel.SkinRenderConfig:setShadowAngle(100)
        kel.SkinRenderConfig:setShadowLength(1)
        kel.SkinRenderConfig:setShadowColor(0, 0, 0, 0.5)
        figure = kel.SkinNode:create()
        layer:addChild(figure)
        assert(figure:setSource("figure"))
        figure:setScale(80)
        figure:setCastShadow(true)
        local attack = gx.Animation3D:create("figure/attack")
        assert(attack, "no attack")
        local action = gx.Animate3D:create(attack)
        -- Interpolated poses: the configuration's default quality takes the nearest key.
        action:setQuality(2)
        figure:runAction(action)
    )"),
              "");
    constexpr float kStep = 1.0f / 30.0f;
    // At each time: the frame, and the same pose drawn without shadows (a frame of no time).
    const auto poseAt = [this](int frames, const char* golden) {
        for (int i = 0; i < frames; ++i)
            director->mainLoop(kStep);
        const host::Pixels shaded = readPixels();
        EXPECT_TRUE(testsupport::matchesGolden(shaded, golden, {3, 40}));
        SkinRenderConfig::setShadowEnabled(false);
        director->mainLoop(0);
        SkinRenderConfig::setShadowEnabled(true);
        return std::make_pair(shaded, readPixels());
    };
    // The attack (0.5 s) a little under way, then with the right arm raised high.
    const auto early = poseAt(3, "skin/script_animate3d_early");
    const auto raised = poseAt(6, "skin/script_animate3d_raised");
    EXPECT_GT(differing(early.second, raised.second), 500) << "the model stood still";
    // The shadow alone: where a frame with shadows differs from the same frame without.
    const auto shadowOf = [](const std::pair<host::Pixels, host::Pixels>& frame) {
        host::Pixels mask = frame.first;
        for (size_t i = 0; i + 3 < mask.rgba.size(); i += 4) {
            bool shadow = false;
            for (size_t c = 0; c < 3; ++c)
                shadow = shadow || frame.first.rgba[i + c] != frame.second.rgba[i + c];
            const std::uint8_t value = shadow ? 255 : 0;
            mask.rgba[i] = mask.rgba[i + 1] = mask.rgba[i + 2] = value;
        }
        return mask;
    };
    const host::Pixels earlyShadow = shadowOf(early);
    host::Pixels none = earlyShadow;
    std::fill(none.rgba.begin(), none.rgba.end(), 0);
    EXPECT_GT(differing(earlyShadow, none), 2000) << "no shadow";
    EXPECT_GT(differing(earlyShadow, shadowOf(raised)), 300) << "the shadow stood still";
}
