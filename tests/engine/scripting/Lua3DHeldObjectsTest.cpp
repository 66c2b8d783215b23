// What 3D sprites, bones and skeletal actions keep of objects a script can free or rebuild:
// every removal route a script has, then the holder used as the next frame or call uses it.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "2d/Scene.h"
#include "3d/Animation3D.h"
#include "3d/Animation3DData.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "GLScriptingTestSupport.h"
#include "actions/Animate3D.h"
#include "base/RefPtr.h"
#include "base/TrackedRef.h"
#include "scripting/ScriptObjectConversions.h"

namespace gxtest {

namespace {

std::unique_ptr<gx::NodeData> boneRecord(const char* name, std::unique_ptr<gx::NodeData> child = nullptr) {
    auto record = std::make_unique<gx::NodeData>();
    record->id = name;
    if (child)
        record->children.push_back(std::move(child));
    return record;
}

// newArm(): a sprite with the bone chain shoulder > elbow > palm and no meshes, so that its
// skeleton alone holds the bones.
int newArm(lua_State* L) {
    gx::NodeDatas nodes;
    nodes.skeleton.push_back(boneRecord("shoulder", boneRecord("elbow", boneRecord("palm"))));
    gx::Sprite3D* arm = gx::Sprite3D::create();
    arm->initFrom(nodes, gx::MeshDatas(), gx::MaterialDatas());
    gx::object_to_luaval(L, "gx.Sprite3D", arm);
    return 1;
}

class Lua3DHeldObjectsTest : public GLScriptingTest {
protected:
    void SetUp() override {
        GLScriptingTest::SetUp();
        if (HasFatalFailure())
            return;
        director->setProjection(gx::Director::Projection::_3D);
        scene = gx::Scene::create();
        director->runWithScene(scene);
        frame();
        lua_register(L, "newArm", newArm);
        gx::object_to_luaval(L, "gx.Scene", scene);
        lua_setglobal(L, "scene");
        // The elbow and the palm move along x over two seconds.
        gx::Animation3DData data;
        data.totalTime = 2;
        for (const char* bone : {"elbow", "palm"})
            data.translationKeys[bone] = {{0.0f, gx::Vec3(0, 0, 0)}, {1.0f, gx::Vec3(4, 0, 0)}};
        sweep = gx::RefPtr<gx::Animation3D>::adopt(new gx::Animation3D());
        sweep->init(data);
        gx::object_to_luaval(L, "gx.Animation3D", sweep.get());
        lua_setglobal(L, "sweep");
    }

    void TearDown() override {
        if (scene != nullptr)
            scene->removeAllChildren();
        sweep.reset();
        GLScriptingTest::TearDown();
    }

    // One frame: actions step, the autorelease pool drains, the scene is drawn.
    void frame() { director->mainLoop(1.0f / 30.0f); }

    gx::Scene* scene = nullptr;
    gx::RefPtr<gx::Animation3D> sweep;
};

} // namespace

// Each route takes the palm's attach node away; the next call for it makes a new one.
TEST_F(Lua3DHeldObjectsTest, AnAttachNodeTakenAwayByAnyRouteIsMadeAgain) {
    const struct {
        const char* route;
        const char* code;
    } routes[] = {
        {"removeFromParent", "arm:getAttachNode('palm'):removeFromParent()"},
        {"removeChild", "arm:removeChild(arm:getAttachNode('palm'))"},
        {"by tag", "arm:getAttachNode('palm'):setTag(7); arm:removeChildByTag(7)"},
        {"by name", "arm:getAttachNode('palm'):setName('held'); arm:removeChildByName('held')"},
        {"a tag changed first",
         "local a = arm:getAttachNode('palm'); a:setTag(3); a:setTag(4); arm:removeChildByTag(4)"},
        {"removeAllChildren", "arm:removeAllChildren()"},
        {"removeAllChildrenWithCleanup", "arm:removeAllChildrenWithCleanup(true)"},
        {"removeAttachNode", "arm:removeAttachNode('palm')"},
    };
    for (const auto& r : routes) {
        run("arm = newArm(); scene:addChild(arm); arm:getAttachNode('palm'):addChild(gx.Node:create())");
        frame();
        run(r.code);
        frame();
        EXPECT_EQ(eval("local a = arm:getAttachNode('palm')\n"
                       "return a ~= nil and a:getParent() == arm, a == arm:getAttachNode('palm')"),
                  "true true")
            << r.route;
        frame();
        run("arm:removeFromParent(); arm = nil");
    }
}

// The bones an action samples go while it runs; it follows the bones there are then.
TEST_F(Lua3DHeldObjectsTest, BonesEmptiedUnderARunningActionAreNotSampled) {
    run("arm = newArm(); scene:addChild(arm)\n"
        "action = gx.Animate3D:create(sweep); action:setQuality(2); arm:runAction(action)");
    frame();
    frame();
    run("arm:getSkeleton():removeAllBones()");
    frame();
    frame();
    EXPECT_EQ(eval("return arm:getNumberOfRunningActions(), arm:getSkeleton():getBoneCount()"), "1 0");
}

// However the action leaves the node without stop(), a script that keeps it keeps no model.
TEST_F(Lua3DHeldObjectsTest, AnActionTakenOffWithoutStopKeepsNoSkeleton) {
    const struct {
        const char* route;
        const char* code;
        int frames;
    } routes[] = {
        {"stopAction", "arm:stopAction(action)", 1},
        {"stopAllActions", "arm:stopAllActions()", 1},
        {"stopActionByTag", "arm:stopActionByTag(5)", 1},
        {"cleanup", "arm:cleanup()", 1},
        {"faded out by another",
         "gx.Animate3D:setTransitionTime(0.05); arm:runAction(gx.Animate3D:create(sweep))", 8},
    };
    for (const auto& r : routes) {
        run("arm = newArm(); scene:addChild(arm)\n"
            "action = gx.Animate3D:create(sweep); action:setTag(5); action:retain(); arm:runAction(action)");
        frame();
        frame();
        lua_getglobal(L, "arm");
        auto* arm = static_cast<gx::Sprite3D*>(gx::LuaBinding::toObject(L, -1));
        lua_pop(L, 1);
        ASSERT_NE(arm, nullptr);
        gx::TrackedRef<gx::Skeleton3D> old(arm->getSkeleton());
        run(r.code);
        for (int i = 0; i < r.frames; ++i)
            frame();
        EXPECT_EQ(eval("return arm:getActionByTag(5) == nil"), "true") << r.route;
        // The model is rebuilt while the script still holds the action.
        arm->initFrom(gx::NodeDatas(), gx::MeshDatas(), gx::MaterialDatas());
        frame();
        EXPECT_EQ(old.get(), nullptr) << r.route;
        run("action:release(); action = nil; arm:stopAllActions(); arm:removeFromParent(); arm = nil");
        gx::Animate3D::setTransitionTime(0.1f);
        frame();
    }
}

// A bone hung under another model's bone outlives that model; a cycle of parents or of
// children is refused with an error naming the call.
TEST_F(Lua3DHeldObjectsTest, BoneParentsThatGoOrWouldCycle) {
    run("first = newArm(); second = newArm(); scene:addChild(second)\n"
        "tip = second:getSkeleton():getBoneByName('palm')\n"
        "tip:setParent(first:getSkeleton():getBoneByName('elbow'))");
    frame(); // the first model, never added, goes with the frame
    EXPECT_EQ(eval("tip:markWorldDirty(true); tip:getWorldMat(); return tip:getParentBone()"), "nil");
    const struct {
        const char* code;
        const char* error;
    } cycles[] = {
        {"tip:setParent(tip)",
         "error: gx.Bone3D:setParent: argument 1 ('parent') is the bone itself or a bone below it; a "
         "bone cannot be its own ancestor"},
        {"second:getSkeleton():getBoneByName('shoulder'):setParent(tip); tip:setParent(second:getSkeleton():"
         "getBoneByName('shoulder'))",
         "error: gx.Bone3D:setParent: argument 1 ('parent') is the bone itself or a bone below it; a "
         "bone cannot be its own ancestor"},
        {"tip:addChildBone(tip)",
         "error: gx.Bone3D:addChildBone: argument 1 ('bone') is the bone itself or a bone above it; a "
         "bone cannot be its own descendant"},
        {"tip:addChildBone(second:getSkeleton():getBoneByName('shoulder'))",
         "error: gx.Bone3D:addChildBone: argument 1 ('bone') is the bone itself or a bone above it; a "
         "bone cannot be its own descendant"},
        {"tip:addChildBone(nil)",
         "error: gx.Bone3D:addChildBone: argument 1 ('bone') is nil or a freed object; a gx.Bone3D is "
         "needed, got nil ([string \"tip:addChildBone(nil)\"]:1)"},
    };
    for (const auto& c : cycles)
        EXPECT_EQ(eval(c.code), c.error) << c.code;
    // Still a tree: marks and world matrices reach every bone once.
    EXPECT_EQ(eval("local s = second:getSkeleton():getBoneByName('shoulder')\n"
                   "s:markWorldDirty(true); s:refreshWorldMatrices(); tip:getWorldMat()\n"
                   "return s:getParentBone() == tip, tip:getParentBone()"),
              "true nil");
    frame();
}

} // namespace gxtest
