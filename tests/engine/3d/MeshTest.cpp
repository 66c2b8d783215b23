/*
 * Checks gx::Mesh on a live GL renderer, using a flat quad whose vertices carry position, normal
 * and texture coordinates. The fixture owns the vertex data, and makeMesh builds a mesh on its
 * only index part. Tests then set a program state, which brings the material into being, and draw.
 * Results are read back from the mesh command, the material's state block and pass, the skin's
 * dirty flag and the buffer queries. The order of calls is itself under test: textures and
 * blending may be set before the material exists, and a program state may be replaced after a
 * draw.
 */
#include "3d/Mesh.h"

#include <gtest/gtest.h>

#include "ModelRecords.h"

#include <string>
#include <vector>

#include "2d/Node.h"
#include "3d/MeshSkin.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3D.h"
#include "base/AutoreleasePool.h"
#include "engine/renderer/RendererTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/MeshIndexData.h"
#include "renderer/MeshVertexData.h"
#include "renderer/Pass.h"
#include "renderer/StateBlock.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace {

// Calls create anew each time on the cached program, so two meshes share a state only where a test
// passes one on through getGLProgramState.
gx::GLProgramState* textureProgramState() {
    return gx::GLProgramState::create(
        gx::GLProgramCache::getInstance()->getGLProgram("Shader3DPositionNormalTexture"));
}

} // namespace

class MeshTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the buffers below would be created with no working GL set-up.
        if (HasFatalFailure())
            return;
        // The quad record is a temporary that dies at the end of this statement, so the vertex
        // data must not rely on it later. The SKIN attributes are left out: even the skinned
        // meshes below have no blend weights or indices.
        vertexData.reset(
            gx::MeshVertexData::create(*modeltest::quad(modeltest::NORMAL | modeltest::TEXCOORD, {"a"})));
        ASSERT_TRUE(vertexData);
    }

    // Index part 0 is the one named "a". The mesh comes back as a raw pointer that the caller does
    // not own; a test that clears the autorelease pool has to hold it in a RefPtr first.
    gx::Mesh* makeMesh(gx::MeshSkin* skin = nullptr) {
        return gx::Mesh::create("m", vertexData->getMeshIndexDataByIndex(0), skin);
    }

    gx::RefPtr<gx::MeshVertexData> vertexData;
};

// Transparency comes from either an alpha below one or the material flag, and then the command
// skips batching and takes global order 0 instead of the 7 passed in. Forcing the 2D queue also
// turns blending on, but it keeps order 7 and clears the 3D flag.
TEST_F(MeshTest, TransparencyAndTheForce2DQueueDecideBlendingAndQueue) {
    const struct {
        const char* name;
        float alpha;
        bool transparentFlag;
        bool force2D;
        bool transparent, is3D, blend;
        float globalOrder;
    } cases[] = {
        {"opaque", 1.0f, false, false, false, true, false, 7},
        {"alpha below one", 0.99f, false, false, true, true, true, 0},
        {"transparent material", 1.0f, true, false, true, true, true, 0},
        {"force 2D", 1.0f, false, true, false, false, true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gx::Mesh* mesh = makeMesh();
        mesh->setGLProgramState(textureProgramState());
        mesh->setTransparent(c.transparentFlag);
        mesh->setForce2DQueue(c.force2D);
        // The 7 is the global order that the opaque and force 2D rows expect back; the alpha
        // travels in the last component of the colour.
        mesh->draw(renderer, 7, gx::Mat4(), 0, 0xFFFFFFFF, gx::Vec4(1, 1, 1, c.alpha), false);
        const gx::MeshCommand& command = mesh->getMeshCommand();
        EXPECT_EQ(command.isTransparent(), c.transparent);
        EXPECT_EQ(command.isSkipBatching(), c.transparent);
        EXPECT_EQ(command.is3D(), c.is3D);
        EXPECT_EQ(command.getGlobalOrder(), c.globalOrder);
        EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getBlend(), c.blend);
        // Culling and depth testing are on for every mesh with a material.
        EXPECT_TRUE(mesh->getMaterial()->getStateBlock()->getCullFace());
        EXPECT_TRUE(mesh->getMaterial()->getStateBlock()->getDepthTest());
    }
    // An invisible mesh leaves draw before its command is filled in, so the 3 passed as global
    // order must not show up there.
    gx::Mesh* hidden = makeMesh();
    hidden->setGLProgramState(textureProgramState());
    hidden->setVisible(false);
    hidden->draw(renderer, 3, gx::Mat4(), 0, 0xFFFFFFFF, gx::Vec4(1, 1, 1, 1), false);
    EXPECT_NE(hidden->getMeshCommand().getGlobalOrder(), 3.0f);
}

TEST_F(MeshTest, TexturesAndBlendGivenBeforeTheMaterialReachItsPasses) {
    gx::Mesh* mesh = makeMesh();
    EXPECT_EQ(mesh->getTexture(), nullptr) << "no DIFFUSE texture yet";
    gx::TextureCache* cache = director->getTextureCache();
    // Later checks compare only the pointer, so what the texture shows does not matter.
    gx::Texture2D* diffuse = cache->addImage("no such image.png");
    mesh->setTexture(diffuse, gx::TextureData::DIFFUSE);
    EXPECT_EQ(mesh->getTextureOfUsage(gx::TextureData::TRANSPARENCY), nullptr);
    // There is no material to receive the blend function yet; the mesh has to remember it until
    // the program state is set.
    mesh->setBlendFunc(gx::BlendFunc::ADDITIVE);

    mesh->setGLProgramState(textureProgramState());
    gx::Pass* pass = mesh->getMaterial()->getTechnique()->getPassByIndex(0);
    EXPECT_EQ(pass->getTexture(), diffuse);
    EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getBlendFunc(), gx::BlendFunc::ADDITIVE);
    // The null entry left by the query became the 1 x 1 transparent stand-in.
    gx::Texture2D* dummy = mesh->getTextureOfUsage(gx::TextureData::TRANSPARENCY);
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy, cache->getTextureForKey(gx::Mesh::DUMMY_TEXTURE_KEY));
    EXPECT_EQ(dummy->getPixelsWide(), 1);
    // Clearing a texture after the material exists must reach the pass already fetched above, and
    // the pass gets the dummy rather than null.
    mesh->setTexture(nullptr, gx::TextureData::DIFFUSE);
    EXPECT_EQ(pass->getTexture(), dummy);

    // A new program state keeps the material's state block, so blending survives.
    mesh->setGLProgramState(textureProgramState());
    EXPECT_EQ(mesh->getMaterial()->getStateBlock()->getBlendFunc(), gx::BlendFunc::ADDITIVE);

    // The command key ignores the mesh's blend pair.
    gx::Mesh* other = makeMesh();
    // Texture and program state now match the first mesh, which leaves the blend function as the
    // difference: additive there, untouched here. Equal IDs therefore show that blending is not
    // part of the key.
    other->setTexture(dummy, gx::TextureData::DIFFUSE);
    other->setGLProgramState(mesh->getGLProgramState());
    EXPECT_EQ(other->getMeshCommand().getMaterialID(), mesh->getMeshCommand().getMaterialID());
}

// The quad spans -1 to 1, so the expected box minimum is the root bone's world position less one.
// With bone0 as root that is (4, -1); with bone1 alone it is (4, 1), because bone1 sits at (5, 0)
// + (0, 2).
TEST_F(MeshTest, SkinnedBoxFollowsTheSkinsRootBone) {
    std::vector<std::unique_ptr<gx::NodeData>> bones;
    bones.push_back(modeltest::node("bone0", modeltest::translation(5, 0, 0)));
    bones[0]->children.push_back(modeltest::node("bone1", modeltest::translation(0, 2, 0)));
    gx::Skeleton3D* skeleton = gx::Skeleton3D::create(bones);
    const struct {
        std::vector<std::string> bones;
        float x, y;
    } cases[] = {
        {{"bone1", "bone0"}, 5, 0}, // bone1's parent is a skin bone: the root is bone0
        {{"bone1"}, 5, 2},
    };
    for (const auto& c : cases) {
        // Default matrices serve as inverse bind poses, one per bone name, so only the bones' own
        // transforms move the box.
        gx::MeshSkin* skin = gx::MeshSkin::create(skeleton, c.bones, std::vector<gx::Mat4>(c.bones.size()));
        gx::Mesh* mesh = makeMesh(skin);
        EXPECT_FLOAT_EQ(mesh->getAABB()._min.x, c.x - 1);
        EXPECT_FLOAT_EQ(mesh->getAABB()._min.y, c.y - 1);
    }
}

// Gives a skin 70 bones, all siblings at the origin under a root that is not itself in the skin.
// The check is for GL errors and a consumed palette, not for pixels.
TEST_F(MeshTest, ASkinBeyondTheProgramsPaletteStillDraws) {
    std::vector<std::unique_ptr<gx::NodeData>> bones;
    bones.push_back(modeltest::node("root", gx::Mat4()));
    std::vector<std::string> names;
    for (int i = 0; i < 70; ++i) {
        names.push_back("b" + std::to_string(i));
        bones[0]->children.push_back(modeltest::node(names.back(), modeltest::translation(0, 0, 0)));
    }
    gx::Skeleton3D* skeleton = gx::Skeleton3D::create(bones);
    gx::MeshSkin* skin = gx::MeshSkin::create(skeleton, names, std::vector<gx::Mat4>(names.size()));
    ASSERT_EQ(skin->getBoneCount(), 70);
    gx::Mesh* mesh = makeMesh(skin);
    mesh->setGLProgramState(gx::GLProgramState::create(
        gx::GLProgramCache::getInstance()->getGLProgram("Shader3DSkinPositionTexture")));
    mesh->draw(renderer, 0, gx::Mat4(), 0, 0xFFFFFFFF, gx::Vec4(1, 1, 1, 1), false);
    renderer->render();
    // GL keeps an error flag until it is read, so one query after render covers the draw and
    // render calls above.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(skin->isPaletteDirty());
}

// A skinned mesh hands its palette to its program state only while the palette is dirty: a
// state set later, with the pose unchanged, still gets it.
TEST_F(MeshTest, ANewProgramStateGetsThePaletteOfAnUnchangedPose) {
    std::vector<std::unique_ptr<gx::NodeData>> bones;
    bones.push_back(modeltest::node("bone0", modeltest::translation(5, 0, 0)));
    gx::Skeleton3D* skeleton = gx::Skeleton3D::create(bones);
    gx::MeshSkin* skin = gx::MeshSkin::create(skeleton, {"bone0"}, {gx::Mat4()});
    gx::Mesh* mesh = makeMesh(skin);
    gx::GLProgram* program = gx::GLProgramCache::getInstance()->getGLProgram("Shader3DSkinPositionTexture");
    mesh->setGLProgramState(gx::GLProgramState::create(program));
    mesh->draw(renderer, 0, gx::Mat4(), 0, 0xFFFFFFFF, gx::Vec4(1, 1, 1, 1), false);
    renderer->render();
    // This has to hold before going on: were the palette still dirty here, the check after the
    // second state is set would prove nothing.
    ASSERT_FALSE(skin->isPaletteDirty());

    // Same program and same pose, but a different state object that has never received the
    // palette, so setting it must mark the palette dirty again.
    mesh->setGLProgramState(gx::GLProgramState::create(program));
    EXPECT_TRUE(skin->isPaletteDirty());
    mesh->draw(renderer, 0, gx::Mat4(), 0, 0xFFFFFFFF, gx::Vec4(1, 1, 1, 1), false);
    renderer->render();
    EXPECT_FALSE(skin->isPaletteDirty());
}

// The numbers follow from the quad: two triangles give 6 indices, and 3 + 3 + 2 floats of 4 bytes
// give 32 bytes per vertex. Attributes keep the order in which the record lists them, so index 1
// is the normal.
TEST_F(MeshTest, BufferQueriesAnswerFromTheIndexData) {
    gx::Mesh* mesh = makeMesh();
    EXPECT_EQ(mesh->getIndexCount(), 6);
    EXPECT_EQ(mesh->getIndexFormat(), static_cast<unsigned>(GL_UNSIGNED_SHORT));
    EXPECT_EQ(mesh->getPrimitiveType(), static_cast<unsigned>(GL_TRIANGLES));
    EXPECT_EQ(mesh->getVertexSizeInBytes(), 32);
    EXPECT_NE(mesh->getVertexBuffer(), 0u);
    EXPECT_NE(mesh->getIndexBuffer(), 0u);
    EXPECT_TRUE(mesh->hasVertexAttrib(gx::GLProgram::VERTEX_ATTRIB_NORMAL));
    ASSERT_EQ(mesh->getMeshVertexAttribCount(), 3u);
    EXPECT_EQ(mesh->getMeshVertexAttribute(1).vertexAttrib, gx::GLProgram::VERTEX_ATTRIB_NORMAL);
    // Past the end (scripts can ask): an empty attribute, not a read past the list.
    EXPECT_EQ(mesh->getMeshVertexAttribute(9).size, 0);
}

TEST_F(MeshTest, AMeshOutlivingItsVertexDataAnswersWithoutIt) {
    // The RefPtr keeps the mesh alive when the pool is cleared below; the raw pointer from
    // makeMesh would not.
    gx::RefPtr<gx::Mesh> mesh(makeMesh());
    // The sprite and the model cache that held the vertex data are gone.
    vertexData.reset();
    // The pool still holds a reference from create, so dropping the fixture's pointer alone does
    // not destroy the vertex data.
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    // The index data outlives the vertex data it points back to, so that link must read null
    // afterwards rather than dangle. The queries below go through it and fall back to zero or an
    // empty attribute.
    EXPECT_EQ(mesh->getMeshIndexData()->getMeshVertexData(), nullptr);
    EXPECT_EQ(mesh->getVertexBuffer(), 0u);
    EXPECT_EQ(mesh->getVertexSizeInBytes(), 0);
    EXPECT_FALSE(mesh->hasVertexAttrib(gx::GLProgram::VERTEX_ATTRIB_NORMAL));
    EXPECT_EQ(mesh->getMeshVertexAttribCount(), 0u);
    EXPECT_EQ(mesh->getMeshVertexAttribute(0).size, 0);
    // Its index buffer is its own and stays.
    EXPECT_EQ(mesh->getIndexCount(), 6);

    // Adding such a mesh to a sprite must also cope with the absent vertex data.
    gx::RefPtr<gx::Sprite3D> sprite(gx::Sprite3D::create());
    sprite->addMesh(mesh.get());
    EXPECT_EQ(sprite->getMeshCount(), 1);
}
