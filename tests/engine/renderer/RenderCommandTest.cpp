#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "renderer/GroupCommand.h"
#include "renderer/GroupCommandManager.h"
#include "renderer/MeshCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/Renderer.h"
#include "renderer/TrianglesCommand.h"

using gx::BlendFunc;
using gx::GLProgramState;
using gx::Mat4;

namespace {

using Bytes = std::vector<unsigned char>;

void putLE(Bytes& key, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        key.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::uint64_t address(const void* pointer) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

// XXH32 with seed 0 of each key, computed by Python's xxhash module.
std::vector<std::uint32_t> pythonXXH32(const std::vector<Bytes>& keys) {
    std::ostringstream script;
    script << "import xxhash\nfor k in [";
    for (const Bytes& key : keys) {
        script << "'";
        for (unsigned char byte : key) {
            char hex[3];
            std::snprintf(hex, sizeof(hex), "%02x", byte);
            script << hex;
        }
        script << "',";
    }
    script << "]: print(xxhash.xxh32(bytes.fromhex(k), seed=0).intdigest())\n";
    std::string command = "/usr/bin/python3 -c \"" + script.str() + "\"";
    std::vector<std::uint32_t> ids;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return ids;
    unsigned long value = 0;
    while (std::fscanf(pipe, "%lu", &value) == 1)
        ids.push_back(static_cast<std::uint32_t>(value));
    pclose(pipe);
    return ids;
}

// A stand-in for a program state a triangles command holds (it retains and releases it) and
// hashes by address, never uses.
struct StandInState : gx::Ref {};

GLProgramState* stateAt(StandInState& standIn) {
    return reinterpret_cast<GLProgramState*>(static_cast<gx::Ref*>(&standIn));
}

// Program states are only compared by address here, never used.
GLProgramState* fakeState(std::uintptr_t value) {
    return reinterpret_cast<GLProgramState*>(value);
}

gx::TrianglesCommand::Triangles someTriangles(int indexCount) {
    static gx::V3F_C4B_T2F verts[4];
    static unsigned short indices[9] = {0, 1, 2, 3, 2, 1, 0, 1, 2};
    gx::TrianglesCommand::Triangles triangles;
    triangles.verts = verts;
    triangles.indices = indices;
    triangles.vertCount = 4;
    triangles.indexCount = indexCount;
    return triangles;
}

} // namespace

TEST(RenderCommandTest, MaterialIdsHashTheKeyBytesAsPythonsXxhashDoes) {
    StandInState plainState;
    StandInState callbackState;
    gx::TrianglesCommand plain;
    plain.init(0.0f, 7, stateAt(plainState), BlendFunc::ALPHA_PREMULTIPLIED, someTriangles(6), Mat4(), 0);
    gx::TrianglesCommand withCallback;
    withCallback.init(0.0f, 9, stateAt(callbackState), BlendFunc::ADDITIVE, someTriangles(6), Mat4(), 0);
    // The callback slot is the command's only member of its type; its address is what is hashed.
    withCallback.setDrawCallback([] {});
    gx::MeshCommand mesh;
    mesh.genMaterialID(5, fakeState(0xABCDEF01u), 11, 12, BlendFunc::ALPHA_NON_PREMULTIPLIED);

    std::vector<Bytes> keys(3);
    // program state, texture, blend source and destination, 4 zero bytes
    putLE(keys[0], address(stateAt(plainState)), 8);
    putLE(keys[0], 7, 4);
    putLE(keys[0], GL_ONE, 4);
    putLE(keys[0], GL_ONE_MINUS_SRC_ALPHA, 4);
    putLE(keys[0], 0, 4);
    // program state, callback slot, texture, blend pair, 4 zero bytes
    const void* slot = nullptr;
    {
        // The slot lies where the command keeps its std::function, the last member.
        slot = reinterpret_cast<const unsigned char*>(&withCallback) + sizeof(gx::TrianglesCommand) -
               sizeof(std::function<void()>);
    }
    putLE(keys[1], address(stateAt(callbackState)), 8);
    putLE(keys[1], address(slot), 8);
    putLE(keys[1], 9, 4);
    putLE(keys[1], GL_SRC_ALPHA, 4);
    putLE(keys[1], GL_ONE, 4);
    putLE(keys[1], 0, 4);
    // mesh: texture, program state, vertex and index buffers, blend pair, packed
    putLE(keys[2], 5, 4);
    putLE(keys[2], 0xABCDEF01u, 8);
    putLE(keys[2], 11, 4);
    putLE(keys[2], 12, 4);
    putLE(keys[2], GL_SRC_ALPHA, 4);
    putLE(keys[2], GL_ONE_MINUS_SRC_ALPHA, 4);
    ASSERT_EQ(keys[2].size(), 28u);

    const std::vector<std::uint32_t> expected = pythonXXH32(keys);
    ASSERT_EQ(expected.size(), 3u) << "python3 with the xxhash module is needed";
    EXPECT_EQ(plain.getMaterialID(), expected[0]);
    EXPECT_EQ(withCallback.getMaterialID(), expected[1]);
    EXPECT_EQ(mesh.getMaterialID(), expected[2]);
}

TEST(RenderCommandTest, ADrawCallbackGivesACommandAnIdOfItsOwnUntilCleared) {
    StandInState first;
    StandInState second;
    gx::TrianglesCommand a;
    gx::TrianglesCommand b;
    a.init(0.0f, 3, stateAt(first), BlendFunc::ALPHA_PREMULTIPLIED, someTriangles(6), Mat4(), 0);
    b.init(0.0f, 3, stateAt(first), BlendFunc::ALPHA_PREMULTIPLIED, someTriangles(6), Mat4(), 0);
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());

    b.setDrawCallback([] {});
    EXPECT_NE(a.getMaterialID(), b.getMaterialID());
    b.setDrawCallback(nullptr);
    EXPECT_EQ(a.getMaterialID(), b.getMaterialID());

    // Any of texture, program state and blend function changes the id.
    b.init(0.0f, 4, stateAt(first), BlendFunc::ALPHA_PREMULTIPLIED, someTriangles(6), Mat4(), 0);
    EXPECT_NE(a.getMaterialID(), b.getMaterialID());
    b.init(0.0f, 3, stateAt(second), BlendFunc::ALPHA_PREMULTIPLIED, someTriangles(6), Mat4(), 0);
    EXPECT_NE(a.getMaterialID(), b.getMaterialID());
    b.init(0.0f, 3, stateAt(first), BlendFunc::ADDITIVE, someTriangles(6), Mat4(), 0);
    EXPECT_NE(a.getMaterialID(), b.getMaterialID());
}

TEST(RenderCommandTest, IndexCountsAreLoweredToWholeTriangles) {
    const struct {
        int given;
        int kept;
    } cases[] = {{7, 6}, {8, 6}, {9, 9}, {2, 0}};
    for (const auto& c : cases) {
        gx::TrianglesCommand command;
        command.init(0.0f, 0u, nullptr, BlendFunc::DISABLE, someTriangles(c.given), Mat4(), 0);
        EXPECT_EQ(command.getIndexCount(), c.kept) << c.given;
    }
}

TEST(RenderCommandTest, VisitFlagMakesACommand3D) {
    gx::TrianglesCommand command;
    command.init(0.0f, 0u, nullptr, BlendFunc::DISABLE, someTriangles(6), Mat4(),
                 gx::RenderCommand::VISIT_RENDER_AS_3D);
    EXPECT_TRUE(command.is3D());
    command.init(0.0f, 0u, nullptr, BlendFunc::DISABLE, someTriangles(6), Mat4(), 1 | 2);
    EXPECT_FALSE(command.is3D());
    EXPECT_EQ(command.getDepth(), 0.0f);
}

// The shared quad index array is process-wide: this one test walks its whole growth.
TEST(RenderCommandTest, SharedQuadIndicesGrowByAQuarterUpToSixteenBits) {
    if (gx::QuadCommand::getSharedIndexCapacity() != -1)
        GTEST_SKIP() << "another test in this process made quad commands first";
    std::vector<gx::V3F_C4B_T2F_Quad> quads(gx::QuadCommand::MAX_QUADS + 1);

    gx::QuadCommand first;
    first.init(0.0f, 1, nullptr, BlendFunc::DISABLE, quads.data(), 10, Mat4(), 0);
    EXPECT_EQ(gx::QuadCommand::getSharedIndexCapacity(), 2560);
    EXPECT_EQ(first.getIndexCount(), 60);
    EXPECT_EQ(first.getVertexCount(), 40);
    // The pattern covers 426 quads: tl-bl-tr and br-tr-bl of each.
    const unsigned short* indices = gx::QuadCommand::getSharedIndices();
    const unsigned short lastQuad[6] = {1700, 1701, 1702, 1703, 1702, 1701};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indices[425 * 6 + i], lastQuad[i]);

    gx::QuadCommand second;
    second.init(0.0f, 1, nullptr, BlendFunc::DISABLE, quads.data(), 500, Mat4(), 0);
    EXPECT_EQ(gx::QuadCommand::getSharedIndexCapacity(), 3750);
    // The first command's earlier init still reads the array it was given.
    EXPECT_EQ(first.getIndices()[59], 9 * 4 + 1);

    gx::QuadCommand third;
    third.init(0.0f, 1, nullptr, BlendFunc::DISABLE, quads.data(), 10000, Mat4(), 0);
    EXPECT_EQ(gx::QuadCommand::getSharedIndexCapacity(), 65536);
    EXPECT_EQ(third.getIndexCount(), 60000);

    // Past 16-bit indices a command is refused rather than drawn with wrapped indices.
    gx::QuadCommand tooMany;
    tooMany.init(0.0f, 1, nullptr, BlendFunc::DISABLE, quads.data(), gx::QuadCommand::MAX_QUADS + 1, Mat4(),
                 0);
    EXPECT_EQ(tooMany.getIndexCount(), 0);
    EXPECT_EQ(tooMany.getVertexCount(), 0);
    EXPECT_EQ(gx::QuadCommand::getSharedIndexCapacity(), 65536);
}

TEST(RenderCommandTest, GroupIdsComeBackLastInFirstOut) {
    static gx::Renderer* renderer = nullptr;
    gx::Renderer own;
    renderer = &own;
    gx::Renderer::setProvider([] { return renderer; });
    {
        gx::GroupCommand a;
        gx::GroupCommand b;
        EXPECT_EQ(a.getRenderQueueID(), 1);
        EXPECT_EQ(b.getRenderQueueID(), 2);
        // Re-initialised with nothing given back in between: the same queue again.
        b.init(0.0f);
        EXPECT_EQ(b.getRenderQueueID(), 2);
        {
            gx::GroupCommand c;
            EXPECT_EQ(c.getRenderQueueID(), 3);
        }
        a.init(5.0f);
        // 3 was given back last, then 1: a takes 1 back.
        EXPECT_EQ(a.getRenderQueueID(), 1);
        gx::GroupCommand d;
        EXPECT_EQ(d.getRenderQueueID(), 3);
        EXPECT_EQ(own.getRenderQueueCount(), 4);
    }
    gx::Renderer::setProvider(nullptr);
}

TEST(RenderCommandTest, AGroupCommandOutlivingItsRendererGivesItsIdBackSafely) {
    static gx::Renderer* renderer = nullptr;
    auto own = std::make_unique<gx::Renderer>();
    renderer = own.get();
    gx::Renderer::setProvider([] { return renderer; });
    gx::GroupCommand group;
    EXPECT_EQ(group.getRenderQueueID(), 1);
    own.reset();
    renderer = nullptr;
    gx::Renderer::setProvider(nullptr);
    // The destructor of group runs after the renderer's: it must not reach it.
}
