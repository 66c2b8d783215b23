/*
 * Checks how a 3D sprite is built from model records or files, which program its meshes use, and
 * how caching, asynchronous loading, bounds and bone attachments behave. Many tests fill a
 * modeltest::Model in memory and hand it to build; the loading tests read files that a Python
 * script writes into the temporary folder. RecordingSprite notes each construction hook before
 * passing the call on, so order and arguments can be compared as one text. Programs are compared
 * by pointer with those in the program cache. The sprite data cache outlives a single sprite, so
 * TearDown destroys it before the base fixture goes.
 */
#include "3d/Sprite3D.h"

#include <gtest/gtest.h>

#include "ModelRecords.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "3d/AmbientLight.h"
#include "3d/AttachNode.h"
#include "3d/DirectionLight.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/PointLight.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3DCache.h"
#include "base/TrackedRef.h"
#include "base/AutoreleasePool.h"
#include "engine/renderer/RendererTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Material.h"
#include "renderer/TextureCache.h"
#include "scheduler/AsyncTaskPool.h"
#include "scheduler/Scheduler.h"
#include "scheduler/SchedulerFunctionQueue.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

using gx::Vec3;
using modeltest::Part;

namespace {

// Records every construction hook with its arguments, then does what the base does.
class RecordingSprite : public gx::Sprite3D {
public:
    // Hides the base's create, so that build<RecordingSprite> gets its own type back. The sprite
    // is autoreleased, and nothing is recorded until a model is loaded or initFrom is called.
    static RecordingSprite* create() {
        auto* sprite = new RecordingSprite();
        sprite->init();
        sprite->autorelease();
        return sprite;
    }

    bool loadFromCache(const std::string& path) override {
        // The note is made before the base runs, so a hook called from within another appears
        // after its caller, as createSprite3DNode does after createNode.
        calls.push_back("loadFromCache " + path);
        return Sprite3D::loadFromCache(path);
    }
    void genMaterial(bool useLight) override {
        calls.push_back(std::string("genMaterial ") + (useLight ? "lit" : "unlit"));
        Sprite3D::genMaterial(useLight);
    }
    void createNode(gx::NodeData* nodeData, gx::Node* root, const gx::MaterialDatas& materialDatas,
                    bool singleSprite) override {
        // The sprite under test has no fixed name at this point, so it is written as "self"; other
        // roots go by their node name, as in "root=right" for the node tip.
        const std::string rootName = root == this ? "self" : root ? root->getName() : "null";
        calls.push_back("createNode " + nodeData->id + " root=" + rootName + (singleSprite ? " single" : ""));
        Sprite3D::createNode(nodeData, root, materialDatas, singleSprite);
    }
    gx::Sprite3D* createSprite3DNode(gx::NodeData* nodeData, gx::ModelData* modelData,
                                     const gx::MaterialDatas& materialDatas) override {
        calls.push_back("createSprite3DNode " + nodeData->id + " " + modelData->meshPartId);
        return Sprite3D::createSprite3DNode(nodeData, modelData, materialDatas);
    }

    std::vector<std::string> calls;
};

// Ends each entry with a newline, the last included, so expected texts must end with one too. An
// empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

gx::GLProgram* program(const char* key) {
    return gx::GLProgramCache::getInstance()->getGLProgram(key);
}

// The index must name an existing mesh, because the result of getMeshByIndex is used unchecked. A
// mesh without a program state gives null.
gx::GLProgram* programOf(const gx::Sprite3D* sprite, int mesh = 0) {
    gx::GLProgramState* state = sprite->getMeshByIndex(mesh)->getGLProgramState();
    return state ? state->getGLProgram() : nullptr;
}

} // namespace

class Sprite3DTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        // An assertion that fails in the base SetUp does not stop this one, so the check has to.
        if (HasFatalFailure())
            return;
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --sprites " + folder.path();
        // A script that fails stops the test here, before missing model files can show up as
        // misleading errors further on.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    void TearDown() override {
        // Sprite data is kept by path; dropping it makes the next test build from its own files.
        gx::Sprite3DCache::destroyInstance();
        RendererGLTest::TearDown();
    }

    // A sprite built from records, as a model file would give them.
    template <class T = gx::Sprite3D> T* build(modeltest::Model& model) {
        // T::create gives an empty sprite with no meshes; initFrom does the building, and this is
        // where the hooks of a RecordingSprite fire.
        T* sprite = T::create();
        sprite->initFrom(model.nodes, model.meshes, model.materials);
        return sprite;
    }

    // Draws one frame before returning, so the sprite has been through a draw with no lights. The
    // scene is returned so that a test can add lights to it and draw again.
    gx::Scene* runScene(gx::Node* child) {
        gx::Scene* scene = gx::Scene::create();
        scene->addChild(child);
        director->runWithScene(scene);
        director->drawScene();
        return scene;
    }

    testsupport::TempFolder folder{"sprite3d"};
};

TEST_F(Sprite3DTest, HooksRunInOrderWithTheirArguments) {
    const struct {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*fill)(modeltest::Model&);
        const char* expected;
    } cases[] = {
        {"one node",
         [](modeltest::Model& m) {
             // One top-level node with one part: the sprite takes the mesh itself, so
             // createSprite3DNode is not called.
             m.meshes.meshDatas.push_back(modeltest::quad(modeltest::TEXCOORD, {"a"}));
             m.nodes.nodes.push_back(modeltest::node("solo", gx::Mat4(), {{"a", "", {}}}));
         },
         "createNode solo root=self single\ngenMaterial unlit\n"},
        {"two nodes with a child",
         [](modeltest::Model& m) {
             // Two top-level nodes: each part gets a child sprite, and "single" is missing from
             // both. It returns for tip, the only child of right. genMaterial runs once, after the
             // whole tree is built.
             m.meshes.meshDatas.push_back(modeltest::quad(modeltest::TEXCOORD, {"a", "b"}));
             m.nodes.nodes.push_back(modeltest::node("left", gx::Mat4(), {{"a", "", {}}}));
             auto right = modeltest::node("right", gx::Mat4(), {{"b", "", {}}});
             right->children.push_back(modeltest::node("tip", modeltest::translation(0, 1, 0)));
             m.nodes.nodes.push_back(std::move(right));
         },
         "createNode left root=self\ncreateSprite3DNode left a\n"
         "createNode right root=self\ncreateSprite3DNode right b\n"
         "createNode tip root=right single\ngenMaterial unlit\n"},
        {"skeleton with a part on a bone",
         [](modeltest::Model& m) {
             // Three fates for the parts of one mesh: strip names bones and stays a mesh of the
             // sprite, cap names none and becomes a child sprite, and hat sits on a bone and is
             // created only after all the nodes.
             m.meshes.meshDatas.push_back(
                 modeltest::quad(modeltest::TEXCOORD | modeltest::SKIN, {"strip", "cap", "hat"}));
             auto bones = modeltest::skeleton();
             // The part list is borrowed from a throwaway node, since node() builds it from short
             // literals. The name x is lost with that node and does not turn up in the expected
             // calls.
             bones->children[0]->modelParts =
                 std::move(modeltest::node("x", gx::Mat4(), {{"hat", "", {}}})->modelParts);
             m.nodes.skeleton.push_back(std::move(bones));
             m.nodes.nodes.push_back(
                 modeltest::node("strip", gx::Mat4(), {{"strip", "", {"bone0", "bone1"}}}));
             m.nodes.nodes.push_back(modeltest::node("cap", gx::Mat4(), {{"cap", "", {}}}));
         },
         "createNode strip root=self\ncreateNode cap root=self\ncreateSprite3DNode cap cap\n"
         "createSprite3DNode bone1 hat\ngenMaterial unlit\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modeltest::Model model;
        c.fill(model);
        RecordingSprite* sprite = build<RecordingSprite>(model);
        EXPECT_EQ(joined(sprite->calls), c.expected);
    }
}

TEST_F(Sprite3DTest, NodesBecomeMeshesChildSpritesPlainNodesAndAttachments) {
    modeltest::Model model;
    model.meshes.meshDatas.push_back(
        modeltest::quad(modeltest::TEXCOORD | modeltest::SKIN, {"strip", "cap", "hat"}));
    auto bones = modeltest::skeleton();
    bones->children[0]->modelParts =
        std::move(modeltest::node("x", gx::Mat4(), {{"hat", "", {}}})->modelParts);
    model.nodes.skeleton.push_back(std::move(bones));
    model.nodes.nodes.push_back(modeltest::node("strip", gx::Mat4(), {{"strip", "", {"bone0", "bone1"}}}));
    model.nodes.nodes.push_back(modeltest::node("cap", modeltest::translation(3, 0, 0), {{"cap", "", {}}}));
    model.nodes.nodes.push_back(modeltest::node("empty", modeltest::translation(0, 0, 4)));
    // A part naming no index data is left out.
    model.nodes.nodes.push_back(modeltest::node("ghost", gx::Mat4(), {{"nowhere", "", {"bone0"}}}));
    gx::Sprite3D* sprite = build(model);

    // Only strip remains a mesh of the sprite: cap and hat went to sprites of their own, empty has
    // no part, and ghost's part was left out although it names a bone.
    ASSERT_EQ(sprite->getMeshCount(), 1);
    EXPECT_EQ(sprite->getMesh()->getName(), "strip");
    ASSERT_NE(sprite->getMesh()->getSkin(), nullptr);
    EXPECT_EQ(sprite->getMesh()->getSkin()->getBoneCount(), 2);
    auto* cap = dynamic_cast<gx::Sprite3D*>(sprite->getChildByName("cap"));
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->getPosition3D().x, 3.0f);
    EXPECT_EQ(cap->getMeshCount(), 1);
    gx::Node* empty = sprite->getChildByName("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getPositionZ(), 4.0f);
    gx::AttachNode* attach = sprite->getAttachNode("bone1");
    ASSERT_NE(attach, nullptr);
    ASSERT_EQ(attach->getChildrenCount(), 1);
    // The sprite made for the part on a bone is named after the bone, not after the part hat.
    EXPECT_EQ(attach->getChildren().at(0)->getName(), "bone1");
    EXPECT_EQ(sprite->getAttachNode("no such bone"), nullptr);

    // Indices outside the meshes answer null and change nothing.
    EXPECT_EQ(sprite->getMeshByIndex(1), nullptr);
    EXPECT_EQ(sprite->getMeshByIndex(-1), nullptr);
    EXPECT_EQ(sprite->getMaterial(5), nullptr);
    // Kept to show that setting a material at index 3 does not fall back to the one mesh there is.
    gx::Material* before = sprite->getMaterial(0);
    sprite->setMaterial(
        gx::Material::createWithGLStateProgram(gx::GLProgramState::create(program("Shader3DPosition"))), 3);
    EXPECT_EQ(sprite->getMaterial(0), before);
    EXPECT_EQ(sprite->getMeshByName("nothing"), nullptr);

    // One top-level node: the sprite takes its name and transform.
    modeltest::Model single;
    single.meshes.meshDatas.push_back(modeltest::quad(0, {"a"}));
    single.nodes.nodes.push_back(modeltest::node("solo", modeltest::translation(1, 2, 3), {{"a", "", {}}}));
    gx::Sprite3D* solo = build(single);
    EXPECT_EQ(solo->getName(), "solo");
    // The translation was (1, 2, 3). With a single node it lands on the sprite itself rather than
    // on a child.
    EXPECT_EQ(solo->getPosition3D().y, 2.0f);
    EXPECT_EQ(solo->getMeshCount(), 1);

    // No material id while the first material has no DIFFUSE entry: the transparent stand-in.
    modeltest::Model bare;
    bare.meshes.meshDatas.push_back(modeltest::quad(modeltest::TEXCOORD, {"a"}));
    bare.nodes.nodes.push_back(modeltest::node("bare", gx::Mat4(), {{"a", "", {}}}));
    bare.materials.materials.push_back(modeltest::material("plain", ""));
    gx::Sprite3D* untextured = build(bare);
    EXPECT_EQ(untextured->getMesh()->getTexture(),
              director->getTextureCache()->getTextureForKey("/dummyTexture"));
    EXPECT_NE(untextured->getMesh()->getTexture(), nullptr);

    // A sprite with no model answers its queries without a mesh: an empty box and a null mesh.
    gx::Sprite3D* none = gx::Sprite3D::create();
    EXPECT_TRUE(none->getAABB().isEmpty());
    EXPECT_EQ(none->getMesh(), nullptr);
}

TEST_F(Sprite3DTest, ProgramFollowsAttributesAndLights) {
    const struct {
        // Bit flags of the vertex attributes the quad carries. Without NORMAL both columns name
        // the same program, since lighting has no normals to work with.
        int attributes;
        const char* unlit;
        const char* lit;
    } cases[] = {
        {0, "Shader3DPosition", "Shader3DPosition"},
        {modeltest::NORMAL, "Shader3DPosition", "Shader3DPositionNormal"},
        {modeltest::TEXCOORD, "Shader3DPositionTexture", "Shader3DPositionTexture"},
        {modeltest::NORMAL | modeltest::TEXCOORD, "Shader3DPositionTexture", "Shader3DPositionNormalTexture"},
        {modeltest::NORMAL | modeltest::TEXCOORD | modeltest::SKIN, "Shader3DSkinPositionTexture",
         "Shader3DSkinPositionNormalTexture"},
        // Without texture coordinates the skin is not consulted.
        {modeltest::NORMAL | modeltest::SKIN, "Shader3DPosition", "Shader3DPositionNormal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lit);
        modeltest::Model model;
        model.meshes.meshDatas.push_back(modeltest::quad(c.attributes, {"a"}));
        model.nodes.nodes.push_back(modeltest::node("n", gx::Mat4(), {{"a", "", {}}}));
        gx::Sprite3D* sprite = build(model);
        // Building already ran genMaterial unlit, so the first column can be checked at once.
        EXPECT_EQ(programOf(sprite), program(c.unlit));
        // Called directly, with no scene or light, so only the attributes and the argument decide
        // the result.
        sprite->genMaterial(true);
        EXPECT_EQ(programOf(sprite), program(c.lit));
    }
}

TEST_F(Sprite3DTest, SceneLightsChooseTheProgramUntilAMaterialIsSet) {
    modeltest::Model model;
    model.meshes.meshDatas.push_back(modeltest::quad(modeltest::NORMAL | modeltest::TEXCOORD, {"a"}));
    model.nodes.nodes.push_back(modeltest::node("n", gx::Mat4(), {{"a", "", {}}}));
    gx::Sprite3D* sprite = build(model);
    gx::Scene* scene = runScene(sprite);
    EXPECT_EQ(programOf(sprite), program("Shader3DPositionTexture"));

    // A light whose flag misses the mask leaves the sprite unlit.
    gx::DirectionLight* light = gx::DirectionLight::create(Vec3(0, 0, -1), gx::Color3B(255, 255, 255));
    // Flag 2 and mask 1 have no bit in common.
    light->setLightFlag(2);
    sprite->setLightMask(1);
    scene->addChild(light);
    // The program is chosen again while the sprite is drawn, so every change to the lights needs a
    // frame before it can be checked.
    director->drawScene();
    EXPECT_EQ(programOf(sprite), program("Shader3DPositionTexture"));
    // Flag 3 contains bit 1 of the mask, so the same light now counts and the lit program is
    // taken.
    light->setLightFlag(3);
    director->drawScene();
    EXPECT_EQ(programOf(sprite), program("Shader3DPositionNormalTexture"));
    // The choice works both ways: with its last light gone the sprite returns to the unlit
    // program.
    light->removeFromParent();
    director->drawScene();
    EXPECT_EQ(programOf(sprite), program("Shader3DPositionTexture"));

    // Handing back the very material the sprite already has still counts as setting one, and from
    // here on a light no longer changes the program.
    sprite->setMaterial(sprite->getMaterial(0));
    scene->addChild(gx::DirectionLight::create(Vec3(0, 0, -1), gx::Color3B(255, 255, 255)));
    director->drawScene();
    EXPECT_EQ(programOf(sprite), program("Shader3DPositionTexture"));
}

TEST_F(Sprite3DTest, LightUniformsReachTheProgram) {
    modeltest::Model model;
    model.meshes.meshDatas.push_back(modeltest::quad(modeltest::NORMAL | modeltest::TEXCOORD, {"a"}));
    model.nodes.nodes.push_back(modeltest::node("n", gx::Mat4(), {{"a", "", {}}}));
    gx::Sprite3D* lit = build(model);
    // Near the middle of the 960 by 640 view, because a culled sprite would not have its draw
    // command refreshed.
    lit->setPosition3D(Vec3(480, 320, -10));
    lit->setScale(100);
    modeltest::Model flatModel;
    // No normals, so this sprite stays with the unlit program even with lights in the scene. The
    // two sprites thus use different programs, and neither overwrites the uniform values read back
    // from the other.
    flatModel.meshes.meshDatas.push_back(modeltest::quad(modeltest::TEXCOORD, {"flat"}));
    flatModel.nodes.nodes.push_back(modeltest::node("flat", gx::Mat4(), {{"flat", "", {}}}));
    gx::Sprite3D* flat = build(flatModel);
    flat->setPosition3D(Vec3(200, 320, -10));
    flat->setScale(100);
    gx::Scene* scene = runScene(lit);
    scene->addChild(flat);
    // Default limits: one light of each kind. The second directional light is ignored while
    // the ambient light after it still counts.
    scene->addChild(gx::DirectionLight::create(Vec3(0, 0, -2), gx::Color3B(255, 0, 0)));
    scene->addChild(gx::DirectionLight::create(Vec3(0, -1, 0), gx::Color3B(0, 255, 0)));
    // A range of 4 is sent as its inverse, 0.25. Blue 255 at intensity 0.5 arrives as (0, 0, 0.5).
    gx::PointLight* point = gx::PointLight::create(Vec3(1, 2, 3), gx::Color3B(0, 0, 255), 4);
    point->setIntensity(0.5f);
    scene->addChild(point);
    // Divided by 255 the colour becomes (0.2, 0.4, 1.0), the values expected in both programs.
    scene->addChild(gx::AmbientLight::create(gx::Color3B(51, 102, 255)));
    flat->setOpacity(128);
    director->drawScene();

    // Reads the values back from the GL program object, where they stay after the draw. GL writes
    // as many floats as the uniform has, so count must be at least that many.
    auto uniform = [](gx::Sprite3D* sprite, const char* name, int count) {
        const GLuint name_ = sprite->getMesh()->getGLProgramState()->getGLProgram()->getProgram();
        std::vector<float> values(static_cast<size_t>(count));
        glGetUniformfv(name_, glGetUniformLocation(name_, name), values.data());
        return values;
    };
    auto expectValues = [](const std::vector<float>& actual, const std::vector<float>& expected) {
        // Stops before the loop, which indexes both vectors by the size of the first.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], 1e-5) << i;
    };
    ASSERT_EQ(programOf(lit), program("Shader3DPositionNormalTexture"));
    expectValues(uniform(lit, "u_DirLightSourceColor", 3), {1, 0, 0});
    // The light was given (0, 0, -2), so this also shows that the direction is normalised.
    expectValues(uniform(lit, "u_DirLightSourceDirection", 3), {0, 0, -1});
    expectValues(uniform(lit, "u_PointLightSourceColor", 3), {0, 0, 0.5f});
    expectValues(uniform(lit, "u_PointLightSourcePosition", 3), {1, 2, 3});
    expectValues(uniform(lit, "u_PointLightSourceRangeInverse", 1), {0.25f});
    expectValues(uniform(lit, "u_AmbientLightSourceColor", 3), {0.2f, 0.4f, 1.0f});
    // Without normals, the ambient sum tints the colour; alpha stays.
    ASSERT_EQ(programOf(flat), program("Shader3DPositionTexture"));
    expectValues(uniform(flat, "u_color", 4), {0.2f, 0.4f, 1.0f, 128 / 255.0f});
}

// A skinned part naming a bone its skeleton lacks is left out, with a line naming the file
// and the bone; the rest of the model is built and drawn (such a part once got a skin of no
// bones, whose empty palette reached the skinned program as a null pointer). A file cut
// inside its nodes, after the skinned part and before the skeleton, is the same case.
TEST_F(Sprite3DTest, ASkinnedPartNamingABoneTheSkeletonLacksIsLeftOut) {
    // SetUp writes only the ordinary sprite models; the ones with faulty bones need this second
    // run of the script.
    const std::string command =
        "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/model_writer.py --bones " + folder.path();
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"missing_bone.c3t", "no_bones_found.c3t", "missing_bone.c3b",
                             "no_bones_found.c3b", "cut_in_nodes.c3b"}) {
        SCOPED_TRACE(name);
        const std::string path = folder / name;
        // The order matters: the first round reads the file and the second finds the path already
        // loaded. Both rounds must report the part that was left out.
        for (const bool cached : {false, true}) {
            // The message is looked for on standard output, so capturing starts just before the
            // sprite is created and ends right after.
            testing::internal::CaptureStdout();
            gx::Sprite3D* sprite = gx::Sprite3D::create(path);
            const std::string log = testing::internal::GetCapturedStdout();
            // A file may also be refused as a whole. It must then be named in the log, and there
            // is no sprite to check or to load a second time.
            if (sprite == nullptr) {
                EXPECT_NE(log.find(path), std::string::npos) << log;
                break;
            }
            EXPECT_NE(log.find(path + ": the part \"strip_part\""), std::string::npos) << cached << log;
            EXPECT_EQ(sprite->getMeshByName("strip"), nullptr);
            EXPECT_GT(sprite->getChildrenCount(), 0) << "the cube's parts are built";
            // A mesh either has no skin or has one with bones; an empty skin in between must not
            // occur.
            for (gx::Mesh* mesh : sprite->getMeshes())
                EXPECT_TRUE(mesh->getSkin() == nullptr || mesh->getSkin()->getBoneCount() > 0);
            // Drawing a frame takes the remaining meshes through their programs, which building
            // alone does not do.
            runScene(sprite);
        }
    }
}

TEST_F(Sprite3DTest, ASecondSpriteOfAPathComesFromTheCacheWithItsOwnProgramStates) {
    const std::string path = folder / "cube.c3b";
    RecordingSprite* first = RecordingSprite::create();
    ASSERT_TRUE(first->loadModel(path));
    // A first load asks the cache, finds nothing, builds the node and then generates the material.
    EXPECT_EQ(joined(first->calls),
              "loadFromCache " + path + "\ncreateNode cube root=self single\ngenMaterial unlit\n");
    ASSERT_NE(gx::Sprite3DCache::getInstance()->getSpriteData(path), nullptr);

    // The file is gone: the second sprite reads nothing.
    std::remove(path.c_str());
    RecordingSprite* second = RecordingSprite::create();
    ASSERT_TRUE(second->loadModel(path));
    // genMaterial is missing this time: the cached data already supplies the program states.
    EXPECT_EQ(joined(second->calls), "loadFromCache " + path + "\ncreateNode cube root=self single\n");
    gx::GLProgramState* a = first->getMesh()->getGLProgramState();
    gx::GLProgramState* b = second->getMesh()->getGLProgramState();
    ASSERT_NE(b, nullptr);
    // Two states over one program: sharing the state would let one sprite's uniforms show up on
    // the other.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getGLProgram(), b->getGLProgram());
    EXPECT_EQ(a->getUniformCount(), b->getUniformCount());
    EXPECT_EQ(second->getMesh()->getTexture(), first->getMesh()->getTexture());
    // The file is still gone, so create has to be answered from the cache as well.
    gx::Sprite3D* made = gx::Sprite3D::create(path);
    ASSERT_NE(made, nullptr);
    EXPECT_FLOAT_EQ(made->getContentSize().width, 2.0f);

    EXPECT_EQ(gx::Sprite3D::create(folder / "missing.c3b"), nullptr);
    // An existing file that is no model is refused just like a missing one.
    EXPECT_EQ(gx::Sprite3D::create(folder / "checker.png"), nullptr);
}

TEST_F(Sprite3DTest, CreateAsyncCallsBackOnTheMainThread) {
    // Filled in through the void pointer given to createAsync, so it must outlive the callback.
    // The RefPtr keeps the sprite alive after the callback returns.
    struct Result {
        int calls = 0;
        gx::RefPtr<gx::Sprite3D> sprite;
        std::thread::id thread;
    };
    auto remember = [](gx::Sprite3D* sprite, void* param) {
        auto* result = static_cast<Result*>(param);
        ++result->calls;
        result->sprite.reset(sprite);
        result->thread = std::this_thread::get_id();
    };
    // Completions run inside the scheduler's update, so the loop drives it by hand. It gives up
    // after 500 rounds, about a second at least, without failing, so the caller must check the
    // call count itself.
    auto waitFor = [this](const Result& result) {
        for (int frame = 0; frame < 500 && result.calls == 0; ++frame) {
            director->getScheduler()->update(0.01f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    const std::string path = folder / "cube.c3t";

    Result uncached;
    gx::Sprite3D::createAsync(path, remember, &uncached);
    // No race here: even if the worker has finished, the completion waits for an update on this
    // thread.
    EXPECT_EQ(uncached.calls, 0);
    waitFor(uncached);
    ASSERT_EQ(uncached.calls, 1);
    EXPECT_EQ(uncached.thread, std::this_thread::get_id());
    EXPECT_EQ(uncached.sprite->getMeshCount(), 1);
    EXPECT_NE(gx::Sprite3DCache::getInstance()->getSpriteData(path), nullptr);

    Result cached;
    // The data is cached now, so no update is needed. The second path replaces the texture of the
    // model.
    gx::Sprite3D::createAsync(path, folder / "warm.png", remember, &cached);
    ASSERT_EQ(cached.calls, 1) << "a cached model calls back before returning";
    EXPECT_EQ(cached.sprite->getMesh()->getTextureFileName(), folder / "warm.png");

    Result bad;
    gx::Sprite3D::createAsync(folder / "missing.c3b", remember, &bad);
    waitFor(bad);
    ASSERT_EQ(bad.calls, 1);
    // A failed load still calls back, with a sprite that has no meshes rather than with null.
    EXPECT_EQ(bad.sprite->getMeshCount(), 0);

    // A task the pool drops before it runs releases its sprite and calls no one.
    Result dropped;
    // A sleeping task keeps the IO queue busy, so the model's task is still waiting when the tasks
    // are stopped. pair.obj has not been loaded before in this test; a cached model would have
    // called back at once.
    gx::AsyncTaskPool::getInstance()->enqueue(gx::AsyncTaskPool::TaskType::TASK_IO, nullptr, nullptr, [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    gx::Sprite3D::createAsync(folder / "pair.obj", remember, &dropped);
    gx::AsyncTaskPool::getInstance()->stopTasks(gx::AsyncTaskPool::TaskType::TASK_IO);
    // Sixty rounds of 2 ms take longer than the 100 ms sleep, so a completion that slipped through
    // would have had time to arrive.
    for (int frame = 0; frame < 60; ++frame) {
        director->getScheduler()->update(0.01f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(dropped.calls, 0);
}

// A completion waiting in the queue when a soft restart destroys the Director is dropped unrun
// and lets its sprite go, and with it the scheduler the sprite holds.
TEST_F(Sprite3DTest, ACompletionLeftQueuedAtASoftRestartLetsTheOldSchedulerGo) {
    // Does not keep the scheduler alive; it reads null once the scheduler is gone, which is what
    // the test waits to see.
    const gx::TrackedRef<gx::Scheduler> old(director->getScheduler());
    int calls = 0;
    gx::Sprite3D::createAsync(
        folder / "cube.c3t", [](gx::Sprite3D*, void* param) { ++*static_cast<int*>(param); }, &calls);
    const auto queue = director->getScheduler()->getFunctionQueue();
    // Waits for the worker to queue its completion without calling update, which would run it. The
    // limit is 1000 rounds of 2 ms, about two seconds at least.
    for (int i = 0; i < 1000 && !queue->mayHaveFunctions(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(queue->mayHaveFunctions());
    gx::GLView* view = director->getOpenGLView();
    director->runPurification([] { gx::Director::getInstance()->setOpenGLView(nullptr); });
    director->mainLoop();
    // The fixture's pointer still names the destroyed Director, so it is fetched anew before
    // TearDown runs.
    director = gx::Director::getInstance();
    view->release(); // the old Director's, kept for the new one
    // Any sprite still held by the dropped completion would keep the scheduler alive and make this
    // fail.
    EXPECT_EQ(old.get(), nullptr);
    EXPECT_EQ(calls, 0);
}

TEST_F(Sprite3DTest, BoxFollowsMovesAndVisibility) {
    modeltest::Model model;
    model.meshes.meshDatas.push_back(modeltest::quad(modeltest::TEXCOORD, {"a", "b"}));
    model.nodes.nodes.push_back(modeltest::node("n", gx::Mat4(), {{"a", "", {}}, {"b", "", {}}}));
    gx::Sprite3D* sprite = build(model);
    // The quad runs from -1 to 1 in x. Moved by 10 it spans 9 to 11, a width of 2, in both the 3D
    // box and the 2D one.
    EXPECT_EQ(sprite->getAABB()._min.x, -1.0f);
    sprite->setPosition3D(Vec3(10, 0, 0));
    EXPECT_EQ(sprite->getAABB()._min.x, 9.0f);
    EXPECT_EQ(sprite->getAABB()._max.x, 11.0f);
    const gx::Rect box = sprite->getBoundingBox();
    EXPECT_EQ(box.origin.x, 9.0f);
    EXPECT_EQ(box.size.width, 2.0f);

    sprite->getMeshByIndex(0)->setVisible(false);
    sprite->getMeshByIndex(1)->setVisible(false);
    EXPECT_TRUE(sprite->getAABB().isEmpty()) << "every mesh hidden: an empty box, not a huge one";
    // One visible mesh is enough to bring the box back, at the place the sprite was moved to.
    sprite->getMeshByIndex(0)->setVisible(true);
    EXPECT_EQ(sprite->getAABB()._min.x, 9.0f);

    // Drawn with no camera being visited, nothing is culled, however far away.
    sprite->setPosition3D(Vec3(1e6f, 0, 0));
    const gx::Mat4 far = modeltest::translation(1e6f, 0, 0);
    // Called directly, outside a scene's visit, so there is no camera to test the box against and
    // the command takes the far transform.
    sprite->draw(renderer, far, 0);
    EXPECT_EQ(std::memcmp(sprite->getMesh()->getMeshCommand().getModelView().m, far.m, sizeof far.m), 0);
    // Visited by the scene's camera, the far sprite is culled: its command keeps the last transform.
    sprite->draw(renderer, gx::Mat4::IDENTITY, 0);
    runScene(sprite);
    EXPECT_EQ(
        std::memcmp(sprite->getMesh()->getMeshCommand().getModelView().m, gx::Mat4::IDENTITY.m, sizeof far.m),
        0);
    // The counter-check: back in view, the same sprite is drawn and the marker goes, so it was
    // culling that preserved it before.
    sprite->setPosition3D(Vec3(480, 320, 0));
    director->drawScene();
    EXPECT_NE(
        std::memcmp(sprite->getMesh()->getMeshCommand().getModelView().m, gx::Mat4::IDENTITY.m, sizeof far.m),
        0);
}

TEST_F(Sprite3DTest, AnAttachNodeKeptPastItsSkeletonStaysOnTheBonesLastPose) {
    // The skeleton can go in two ways: another model is loaded into the same sprite, or the sprite
    // itself is released.
    for (const bool reload : {true, false}) {
        modeltest::Model model;
        model.nodes.skeleton.push_back(modeltest::skeleton());
        // Both references are held by hand, because the pool is cleared below while the attach
        // node is still in use.
        gx::RefPtr<gx::Sprite3D> sprite(build(model));
        gx::RefPtr<gx::AttachNode> attach(sprite->getAttachNode("bone1"));
        ASSERT_TRUE(attach);
        attach->setPosition3D(Vec3(1, 0, 0));
        // Brings the bone matrices up to date, so there is a last pose for the node to keep.
        sprite->getSkeleton()->updateBoneMatrix();
        // A script still holds the node when the skeleton goes.
        if (reload)
            ASSERT_TRUE(sprite->loadModel(folder / "cube.c3b"));
        else
            sprite.reset();
        // References waiting in the autorelease pool could keep the sprite or its skeleton alive;
        // clearing the pool makes sure they are really gone before the node is asked.
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
        EXPECT_EQ(attach->getParent(), nullptr);
        // Elements 12 and 13 are the x and y of the translation: 1 is the node's own offset, and 2
        // is the height of bone1, kept although the bone no longer exists.
        const gx::Mat4 world = attach->getNodeToWorldTransform();
        EXPECT_FLOAT_EQ(world.m[12], 1) << (reload ? "reload" : "sprite gone");
        EXPECT_FLOAT_EQ(world.m[13], 2) << (reload ? "reload" : "sprite gone");
    }
}
