// Arguments no 3D binding can take: each call raises an error naming the function (and the
// argument, for an object), or answers nil where the header says so; none reaches the engine.
#include <string>

#include <gtest/gtest.h>

#include "2d/Scene.h"
#include "3d/MaterialData.h"
#include "3d/MeshData.h"
#include "3d/NodeData.h"
#include "3d/Sprite3D.h"
#include "GLScriptingTestSupport.h"
#include "scripting/ScriptObjectConversions.h"

namespace gxtest {

namespace {

// Prepares what the table of calls needs: a running scene, a sprite with a single bone and no
// meshes, and the Lua globals arm, scene, box, obb, ray and camera.
class Lua3DBadArgumentsTest : public GLScriptingTest {
protected:
    void SetUp() override {
        GLScriptingTest::SetUp();
        // Returning here leaves scene null, which TearDown checks.
        if (HasFatalFailure())
            return;
        scene = gx::Scene::create();
        director->runWithScene(scene);
        gx::NodeDatas nodes;
        // One bone and empty mesh data are enough: the sprite gets a skeleton, while lookups such
        // as getMeshByIndex(3) and getRootBone(7) find nothing.
        nodes.skeleton.push_back(std::make_unique<gx::NodeData>());
        nodes.skeleton.back()->id = "root";
        gx::Sprite3D* arm = gx::Sprite3D::create();
        arm->initFrom(nodes, gx::MeshDatas(), gx::MaterialDatas());
        scene->addChild(arm);
        // This pushes the sprite and lua_setglobal pops it, so the stack stays empty for eval,
        // which reads results from index 1.
        gx::object_to_luaval(L, "gx.Sprite3D", arm);
        lua_setglobal(L, "arm");
        gx::object_to_luaval(L, "gx.Scene", scene);
        lua_setglobal(L, "scene");
        // These are globals because each chunk has its own locals, and the rows below run as
        // separate chunks.
        run("box = gx.AABB:new(); obb = gx.OBB:new(); ray = gx.Ray:new(); camera = scene:getDefaultCamera()");
    }
    void TearDown() override {
        // The children go while the script engine is still installed, since the base TearDown
        // removes it.
        if (scene != nullptr)
            scene->removeAllChildren();
        GLScriptingTest::TearDown();
    }

    gx::Scene* scene = nullptr;
};

} // namespace

// Compares the whole error text of each bad call. When no form of the call fits, the error names
// the C function and lists the types it got, as (number, number) for box:set(1, 2). A nil where an
// object is needed is reported by argument number, name and wanted type. Lookups that find
// nothing, such as getBoneByIndex(-1), answer nil.
TEST_F(Lua3DBadArgumentsTest, EachFamilyNamesTheCallAndTheArgument) {
    const struct {
        const char* code;
        const char* answer;
    } cases[] = {
        // Models, skeletons and bones.
        {"arm:setBlendFunc('one', 'zero')",
         "error: invalid arguments in function 'lua_gx_3d_Sprite3D_setBlendFunc': setBlendFunc got "
         "(gx.Sprite3D, string, string) ([string \"arm:setBlendFunc('one', 'zero')\"]:1)"},
        {"arm:getSkeleton():addBone(nil)",
         "error: gx.Skeleton3D:addBone: argument 1 ('bone') is nil or a freed object; a gx.Bone3D is needed, "
         "got nil ([string \"arm:getSkeleton():addBone(nil)\"]:1)"},
        {"return arm:getSkeleton():getBoneByIndex(-1), arm:getSkeleton():getRootBone(7)", "nil nil"},
        {"return arm:getMeshByIndex(3), arm:getMaterial(-2), arm:getAttachNode('none')", "nil nil nil"},
        {"gx.Bone3D:create('b'):addChildBone(nil)",
         "error: gx.Bone3D:addChildBone: argument 1 ('bone') is nil or a freed object; a gx.Bone3D is "
         "needed, got nil ([string \"gx.Bone3D:create('b'):addChildBone(nil)\"]:1)"},
        // Cameras.
        {"camera:unproject('here')",
         "error: invalid arguments in function 'lua_gx_Camera_unproject': gx.Camera:unproject got (string) "
         "([string \"camera:unproject('here')\"]:1)"},
        {"camera:unproject({width = 1, height = 1}, 'from', 'to')",
         "error: invalid arguments in function 'lua_gx_Camera_unproject': gx.Camera:unproject got (table, "
         "string, string) ([string \"camera:unproject({width = 1, height = 1}, 'fr...\"]:1)"},
        // Boxes and rays.
        {"gx.AABB:new('min', 'max')",
         "error: invalid arguments in function 'lua_gx_3d_AABB_new': gx.AABB:new got (string, string) "
         "([string \"gx.AABB:new('min', 'max')\"]:1)"},
        {"box:set(1, 2)", "error: invalid arguments in function 'lua_gx_3d_AABB_set': gx.AABB:set got "
                          "(number, number) ([string \"box:set(1, 2)\"]:1)"},
        {"box:containPoint(nil)", "error: invalid arguments in function 'lua_gx_3d_AABB_containPoint': "
                                  "gx.AABB:containPoint got (nil) ([string \"box:containPoint(nil)\"]:1)"},
        {"box:getCorners(nil)", "error: invalid arguments in function 'lua_gx_3d_AABB_getCorners': "
                                "gx.AABB:getCorners got (nil) ([string \"box:getCorners(nil)\"]:1)"},
        {"box:updateMinMax({1, 2}, 2)",
         "error: invalid arguments in function 'lua_gx_3d_AABB_updateMinMax': gx.AABB:updateMinMax got "
         "(table, number) ([string \"box:updateMinMax({1, 2}, 2)\"]:1)"},
        {"box._min = 5", "error: invalid arguments in function 'lua_gx_3d_set_AABB_min': _min got (gx.AABB, "
                         "number) ([string \"method lookup\"]:71)"},
        {"obb:intersects(nil)", "error: gx.OBB:intersects: argument 1 ('box') is nil or a freed object; a "
                                "gx.OBB is needed, got nil ([string \"obb:intersects(nil)\"]:1)"},
        {"obb:intersects(box)", "error: invalid arguments in function 'lua_gx_3d_OBB_intersects': "
                                "gx.OBB:intersects got (gx.AABB) ([string \"obb:intersects(box)\"]:1)"},
        {"obb:set(1, 2, 3, 4, 5)",
         "error: invalid arguments in function 'lua_gx_3d_OBB_set': gx.OBB:set got (number, number, number, "
         "number, number) ([string \"obb:set(1, 2, 3, 4, 5)\"]:1)"},
        {"obb._center = 'middle'", "error: invalid arguments in function 'lua_gx_3d_set_OBB_center': _center "
                                   "got (gx.OBB, string) ([string \"method lookup\"]:71)"},
        {"ray:intersects(nil)", "error: gx.Ray:intersects: argument 1 ('box') is nil or a freed object; a "
                                "gx.OBB is needed, got nil ([string \"ray:intersects(nil)\"]:1)"},
        {"ray:set(1, 2)", "error: invalid arguments in function 'lua_gx_3d_Ray_set': gx.Ray:set got (number, "
                          "number) ([string \"ray:set(1, 2)\"]:1)"},
        {"ray._direction = true", "error: invalid arguments in function 'lua_gx_3d_set_Ray_direction': "
                                  "_direction got (gx.Ray, boolean) ([string \"method lookup\"]:71)"},
    };
    // The rows share the same Lua objects and run in order, so a rejected call must leave them
    // usable for the rows after it.
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.code), c.answer) << c.code;
    // The working forms still work.
    EXPECT_EQ(eval("box:set({x = 0, y = 0, z = 0}, {x = 1, y = 1, z = 1}); obb = gx.OBB:new(box)\n"
                   "arm:setBlendFunc(1, 0)\n"
                   "return box:containPoint({x = 0.5, y = 0.5, z = 0.5}), obb:intersects(obb),\n"
                   "    ray:intersects(obb)"),
              "true true true 0");
    // ray:intersects stands last in the return list above, so both of its results come through and
    // three calls give four words. Drawing a frame then exercises the scene once more after the
    // refused calls.
    director->drawScene();
}

} // namespace gxtest
