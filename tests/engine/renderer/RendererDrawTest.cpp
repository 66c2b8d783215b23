/*
 * Draws through a real GL context and checks the result in three ways: pixels against a golden
 * picture, counts of GL calls and batches, and GL state read from inside custom commands. Each
 * test builds commands on the stack, adds them to the renderer and calls render. The commands and
 * the vertex data they point to therefore have to live until render returns. Counters are reset
 * just before render, so that they cover that one call. The last fixture adds a camera hook,
 * because the 3D groups are only used under a camera of flag 2.
 */
#include <functional>
#include <string>
#include <vector>

#include "RendererTestSupport.h"
#include "math/Mat4.h"
#include "renderer/CustomCommand.h"
#include "renderer/GroupCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VisitingCamera.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"

using gx::BlendFunc;
using gx::Color4B;
using gx::Mat4;
using testsupport::GLCallCounter;

namespace {

Mat4 translation(float x, float y) {
    Mat4 m;
    Mat4::createTranslation(x, y, 0.0f, &m);
    return m;
}

const Color4B kWhite(255, 255, 255, 255);

// Read by the hook that RendererGroupStateTest installs; -1 stands for no visiting camera.
int g_drawCameraFlag = -1;

} // namespace

class RendererDrawTest : public RendererGLTest {};

// Negative z first whatever the submission order; quads of one material in one call,
// placed by their own transforms; a triangle; a custom command's scissored clear; a
// group drawing its own queue, sorted by z, at its place.
TEST_F(RendererDrawTest, CommandsDrawTheGoldenPicture) {
    std::vector<gx::V3F_C4B_T2F_Quad> quads = {quad(10, 10, 40, 40, kWhite), quad(60, 10, 40, 40, kWhite),
                                               quad(110, 10, 40, 40, kWhite)};
    gx::QuadCommand row, rowAbove;
    // Both rows share the vertex array, texture, state and blending, and differ only in their
    // transform. The second must land 50 units higher, at y 60 to 100, even if both go out in one
    // draw call.
    row.init(0, checkerTexture, state, BlendFunc::DISABLE, quads.data(), 3, Mat4(), 0);
    rowAbove.init(0, checkerTexture, state, BlendFunc::DISABLE, quads.data(), 3, translation(0, 50), 0);

    gx::V3F_C4B_T2F triangle[3] = {{gx::Vec3(170, 10, 0), Color4B(255, 255, 0, 255), gx::Tex2F(0, 0)},
                                   {gx::Vec3(230, 10, 0), Color4B(255, 128, 0, 255), gx::Tex2F(0, 0)},
                                   {gx::Vec3(200, 60, 0), Color4B(255, 255, 0, 255), gx::Tex2F(0, 0)}};
    unsigned short triangleIndices[3] = {0, 1, 2};
    gx::TrianglesCommand triangles;
    triangles.init(0, whiteTexture, state, BlendFunc::DISABLE, {triangle, triangleIndices, 3, 3}, Mat4(), 0);

    gx::CustomCommand scissorClear;
    scissorClear.init(0);
    scissorClear.func = [] {
        // glClear ignores the viewport but obeys the scissor box, so only a 50 x 40 block turns
        // magenta. The test is switched off again because the commands drawn later would be
        // clipped to that block.
        glEnable(GL_SCISSOR_TEST);
        glScissor(250, 10, 50, 40);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    };

    // Blue over red: the group sorts its queue by z although red was queued last.
    gx::V3F_C4B_T2F_Quad blue = quad(170, 80, 60, 50, Color4B(0, 0, 255, 255));
    // Blue spans x 170 to 230 and y 80 to 130, red x 200 to 260 and y 100 to 150. They overlap in
    // x 200 to 230, y 100 to 130, and that patch shows which one was drawn last.
    gx::V3F_C4B_T2F_Quad red = quad(200, 100, 60, 50, Color4B(255, 0, 0, 255));
    gx::QuadCommand blueCommand, redCommand;
    blueCommand.init(2, whiteTexture, state, BlendFunc::DISABLE, &blue, 1, Mat4(), 0);
    redCommand.init(1, whiteTexture, state, BlendFunc::DISABLE, &red, 1, Mat4(), 0);
    gx::GroupCommand group;
    // The group's own z of 0 places it among the other z 0 commands. The z values 2 and 1 inside
    // it only order its own queue and do not lift it above them.
    group.init(0);

    // Half-transparent green over everything of z 0, then the grey ground below it all.
    gx::V3F_C4B_T2F_Quad veil = quad(0, 120, 320, 20, Color4B(0, 255, 0, 128));
    gx::QuadCommand veilCommand;
    // Added first but drawn last because of z 5. Its band from y 120 to 140 crosses both the blue
    // and the red quad, so a wrong order would change the blended colours.
    veilCommand.init(5, whiteTexture, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, &veil, 1, Mat4(), 0);
    gx::V3F_C4B_T2F_Quad ground = quad(0, 0, 320, 160, Color4B(80, 80, 80, 255));
    gx::QuadCommand groundCommand;
    // Opaque and as large as the compared area: drawn at any later point it would hide what came
    // before it.
    groundCommand.init(-1, whiteTexture, state, BlendFunc::DISABLE, &ground, 1, Mat4(), 0);

    renderer->clear();
    renderer->addCommand(&veilCommand);
    renderer->addCommand(&row);
    renderer->addCommand(&rowAbove);
    renderer->addCommand(&triangles);
    renderer->addCommand(&scissorClear);
    renderer->addCommand(&group);
    // Pushing only redirects addCommand; the group command added just before is what makes this
    // queue get drawn. The pop has to come before the ground is added, or the ground would be
    // drawn at the group's place, over the rows.
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&blueCommand);
    renderer->addCommand(&redCommand);
    renderer->popGroup();
    renderer->addCommand(&groundCommand);
    renderer->render();

    const host::Pixels frame = readPixels();
    // Frame rows count from the top while the scene's origin is bottom-left, so the scene's lowest
    // 160 units are rows 480 to 639.
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::crop(frame, 0, 640 - 160, 320, 160),
                                           "renderer/commands", {2, 0}));
}

TEST_F(RendererDrawTest, DrawCallsFollowTheBatchingRules) {
    gx::V3F_C4B_T2F_Quad q = quad(0, 0, 8, 8, kWhite);
    // Each letter is one quad command: A and B differ in texture, S is A that skips
    // batching, C is A with a draw callback, | is a custom command.
    const struct {
        std::string sequence;
        int drawCalls;
    } cases[] = {
        {"AAA", 1}, // one material, one call
        {"A|A", 2}, // a custom command flushes
        {"ASA", 3}, // a skip-batching command stands alone and closes the run
        {"ABA", 3}, // materials alternate
        {"AAC", 2}, // a draw callback gives a material of its own
        {"SS", 2},  // two skip-batching commands do not join
    };
    for (const auto& c : cases) {
        // Both vectors have a slot for each letter, so letter i uses element i of one of them and
        // the other stays unused. They are not resized afterwards, which keeps the queued
        // addresses valid.
        std::vector<gx::QuadCommand> quadCommands(c.sequence.size());
        std::vector<gx::CustomCommand> customs(c.sequence.size());
        int callbacks = 0;
        for (std::size_t i = 0; i < c.sequence.size(); ++i) {
            const char kind = c.sequence[i];
            if (kind == '|') {
                renderer->addCommand(&customs[i]);
                continue;
            }
            gx::QuadCommand& command = quadCommands[i];
            command.init(0, kind == 'B' ? whiteTexture : checkerTexture, state, BlendFunc::DISABLE, &q, 1,
                         Mat4(), 0);
            // A skip-batching command has the same texture and blending as A, so only the flag can
            // keep it out of the run.
            command.setSkipBatching(kind == 'S');
            if (kind == 'C')
                command.setDrawCallback([&callbacks] { ++callbacks; });
            renderer->addCommand(&command);
        }
        renderer->clearDrawStats();
        GLCallCounter::reset();
        renderer->render();
        EXPECT_EQ(GLCallCounter::count("glDrawElements"), c.drawCalls) << c.sequence;
        EXPECT_EQ(renderer->getDrawnBatches(), c.drawCalls) << c.sequence;
        // Vertices are counted by index: a quad adds 6 for its two triangles, not 4 for its
        // corners. For "A|A" that is 6 * (3 - 1) = 12, as the custom command adds none.
        EXPECT_EQ(
            renderer->getDrawnVertices(),
            6 * static_cast<int>(c.sequence.size() - std::count(c.sequence.begin(), c.sequence.end(), '|')))
            << c.sequence;
        EXPECT_EQ(callbacks, static_cast<int>(std::count(c.sequence.begin(), c.sequence.end(), 'C')))
            << c.sequence;
    }
}

TEST_F(RendererDrawTest, TheStoreIsDrawnBeforeItWouldOverflow) {
    // Three indices per command keep the index count tiny, so that only the vertex count can reach
    // a limit. What the vertices contain does not matter here.
    std::vector<gx::V3F_C4B_T2F> vertices(65000);
    unsigned short indices[3] = {0, 1, 2};
    // The 16-bit indices can address 65536 vertices. 65000 + 536 fills that exactly and stays one
    // call; 65000 + 537 is one too many, so the first command has to be drawn before the second is
    // stored.
    const struct {
        int secondVertexCount;
        int drawCalls;
    } cases[] = {{536, 1}, {537, 2}, {600, 2}};
    for (const auto& c : cases) {
        gx::TrianglesCommand big, next;
        big.init(0, whiteTexture, state, BlendFunc::DISABLE, {vertices.data(), indices, 65000, 3}, Mat4(), 0);
        // The same material as the first command: with room for both they would merge, so a second
        // draw call can only come from the limit.
        next.init(0, whiteTexture, state, BlendFunc::DISABLE,
                  {vertices.data(), indices, c.secondVertexCount, 3}, Mat4(), 0);
        renderer->addCommand(&big);
        renderer->addCommand(&next);
        GLCallCounter::reset();
        renderer->render();
        EXPECT_EQ(GLCallCounter::count("glDrawElements"), c.drawCalls) << c.secondVertexCount;
    }
}

// Each group switches blending on as it starts: a command that asks for none draws
// unblended in every group and every frame, also after another that asked for none.
TEST_F(RendererDrawTest, UnblendedCommandsStayUnblendedFrameAfterFrame) {
    gx::V3F_C4B_T2F_Quad ground = quad(0, 0, 40, 40, Color4B(255, 0, 0, 255));
    // With alpha 64, blending over the red ground would leave about 191 red and 64 blue.
    // Unblended, the veil replaces the ground completely: 0 red and 255 blue.
    gx::V3F_C4B_T2F_Quad veil = quad(0, 0, 40, 40, Color4B(0, 0, 255, 64));
    gx::QuadCommand blended, groundCommand, veilCommand;
    blended.init(0, whiteTexture, state, BlendFunc::ALPHA_NON_PREMULTIPLIED, &ground, 1, Mat4(), 0);
    groundCommand.init(0, whiteTexture, state, BlendFunc::DISABLE, &ground, 1, Mat4(), 0);
    // At z 1 the veil is in a different group from the ground at z 0, so blending is switched on
    // once more between the two draws.
    veilCommand.init(1, whiteTexture, state, BlendFunc::DISABLE, &veil, 1, Mat4(), 0);
    // One blended draw leaves GL's blend factors set.
    renderer->clear();
    renderer->addCommand(&blended);
    renderer->render();
    // Repeated because GL state left by one frame is what the next one starts with.
    for (int frame = 0; frame < 3; ++frame) {
        renderer->clear();
        renderer->addCommand(&groundCommand);
        renderer->addCommand(&veilCommand);
        renderer->render();
        const host::Pixels pixels = readPixels();
        // Row 619 from the top is row 20 from the bottom of the 640 rows, the middle of the 40 x
        // 40 quads.
        const std::uint8_t* p = pixels.at(20, 619);
        EXPECT_EQ(int(p[0]), 0) << "frame " << frame;
        EXPECT_EQ(int(p[2]), 255) << "frame " << frame;
    }
}

TEST_F(RendererDrawTest, ManyBatchesGrowTheBatchListWithoutLosingOne) {
    gx::V3F_C4B_T2F_Quad q = quad(0, 0, 4, 4, kWhite);
    // The cases share one renderer and its list does not shrink between them, so they run in
    // rising order. Each growth multiplies the capacity by 1.4: 500 becomes 700, and 700 becomes
    // 980.
    const struct {
        int commands;
        int capacity;
    } cases[] = {{499, 500}, {600, 700}, {750, 980}};
    for (const auto& c : cases) {
        std::vector<gx::QuadCommand> commands(static_cast<std::size_t>(c.commands));
        for (int i = 0; i < c.commands; ++i) {
            // Alternating textures stop neighbours from merging, so each command needs a batch of
            // its own and a lost one shows up as a missing draw call.
            commands[static_cast<std::size_t>(i)].init(0, i % 2 ? whiteTexture : checkerTexture, state,
                                                       BlendFunc::DISABLE, &q, 1, Mat4(), 0);
            renderer->addCommand(&commands[static_cast<std::size_t>(i)]);
        }
        GLCallCounter::reset();
        renderer->render();
        EXPECT_EQ(GLCallCounter::count("glDrawElements"), c.commands);
        EXPECT_EQ(renderer->getBatchCapacity(), c.capacity) << c.commands;
    }
}

namespace {

// A snapshot of the GL state that differs between the groups. The brace lists in the tests below
// follow this member order.
struct GLFlags {
    bool depthTest, depthWrite, blend, cull;
    bool operator==(const GLFlags& o) const {
        return depthTest == o.depthTest && depthWrite == o.depthWrite && blend == o.blend && cull == o.cull;
    }
};

// Lives in the same namespace as the struct so that the test library finds it and prints the flags
// by name when a comparison fails.
std::ostream& operator<<(std::ostream& out, const GLFlags& f) {
    return out << "depth " << f.depthTest << " write " << f.depthWrite << " blend " << f.blend << " cull "
               << f.cull;
}

GLFlags readFlags() {
    // The depth write mask is a value and not a capability, so glIsEnabled cannot report it and it
    // has to be fetched.
    GLboolean write = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &write);
    return {glIsEnabled(GL_DEPTH_TEST) != GL_FALSE, write != GL_FALSE, glIsEnabled(GL_BLEND) != GL_FALSE,
            glIsEnabled(GL_CULL_FACE) != GL_FALSE};
}

} // namespace

class RendererGroupStateTest : public RendererGLTest {
protected:
    void SetUp() override {
        RendererGLTest::SetUp();
        saved = gx::VisitingCamera::getHooks();
        gx::VisitingCamera::Hooks hooks;
        hooks.cameraFlag = [] { return g_drawCameraFlag; };
        gx::VisitingCamera::setHooks(hooks);
    }
    void TearDown() override {
        gx::VisitingCamera::setHooks(saved);
        // Back to no camera, so that the next test does not start with this one's flag.
        g_drawCameraFlag = -1;
        RendererGLTest::TearDown();
    }
    gx::VisitingCamera::Hooks saved;
};

// Each group draws with its own depth, blend and cull state; a group command's queue
// does the same at its place, and the state before it comes back after it.
TEST_F(RendererGroupStateTest, EachGroupDrawsWithItsStateAndQueuesRestoreTheirs) {
    std::vector<std::string> order;
    std::vector<GLFlags> seen;
    // Makes a command record its name and the GL state at the moment it runs. The name is captured
    // by value because the argument is gone when this lambda returns; the two vectors are captured
    // by reference and outlive the render.
    auto probe = [&](gx::CustomCommand& command, const std::string& name) {
        command.func = [&order, &seen, name] {
            order.push_back(name);
            seen.push_back(readFlags());
        };
    };
    gx::CustomCommand neg, opaque, transparent, flat, pos, afterGroup, inGroup3D, inGroup2D;
    probe(neg, "neg");
    probe(opaque, "opaque3D");
    probe(transparent, "transparent3D");
    probe(flat, "2D");
    probe(pos, "pos");
    probe(afterGroup, "afterGroup");
    probe(inGroup3D, "group3D");
    probe(inGroup2D, "group2D");
    neg.init(-3);
    pos.init(3);
    // The 3D flag is passed to init. Of these three, the ones marked opaque below go to the opaque
    // group, and the third keeps its default and goes to the transparent one.
    for (gx::CustomCommand* c : {&opaque, &transparent, &inGroup3D})
        c->init(0, Mat4(), gx::RenderCommand::VISIT_RENDER_AS_3D);
    opaque.setTransparent(false);
    inGroup3D.setTransparent(false);
    flat.init(0);
    inGroup2D.init(0);
    afterGroup.init(0);

    // Under a camera of flag 2; a HUD keeps the 2D command in the 2D group.
    g_drawCameraFlag = 2;
    gx::GroupCommand group;
    group.init(0);
    // Submitted almost in reverse of the drawing order, so that the expected order can only come
    // from the groups.
    renderer->addCommand(&pos);
    // Without the raise, the camera of flag 2 would send the 2D commands and the group command
    // itself to the transparent 3D group. The 3D command added meanwhile is not affected by it.
    gx::Renderer::setForce2DQueue(true);
    renderer->addCommand(&flat);
    renderer->addCommand(&group);
    renderer->pushGroup(group.getRenderQueueID());
    renderer->addCommand(&inGroup2D);
    renderer->addCommand(&inGroup3D);
    renderer->popGroup();
    renderer->addCommand(&afterGroup);
    gx::Renderer::setForce2DQueue(false);
    renderer->addCommand(&transparent);
    renderer->addCommand(&opaque);
    renderer->addCommand(&neg);

    // Depth test off with writes and culling on matches none of the three group states below. If
    // render left the last group's state behind, the comparison after it would fail.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    const GLFlags before = readFlags();
    renderer->render();
    EXPECT_EQ(readFlags(), before);

    const GLFlags flat2D{false, false, true, false};
    const GLFlags opaque3D{true, true, false, true};
    const GLFlags transparent3D{true, false, true, true};
    // Within the group's queue the 3D command runs first although the 2D one was added first. The
    // command after the group then sees the 2D state again, not what the group's queue last set by
    // chance.
    const std::vector<std::string> expectedOrder = {"neg",     "opaque3D", "transparent3D", "2D",
                                                    "group3D", "group2D",  "afterGroup",    "pos"};
    const std::vector<GLFlags> expectedFlags = {flat2D,   opaque3D, transparent3D, flat2D,
                                                opaque3D, flat2D,   flat2D,        flat2D};
    EXPECT_EQ(order, expectedOrder);
    // Stops here on a mismatch, because the loop uses one index for both lists.
    ASSERT_EQ(seen.size(), expectedFlags.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], expectedFlags[i]) << order[i];
}

TEST_F(RendererGroupStateTest, DepthTestFor2DTurnsDepthOnInThe2DGroups) {
    GLFlags seen{};
    gx::CustomCommand probe;
    probe.init(0);
    probe.func = [&seen] { seen = readFlags(); };
    renderer->setDepthTest(true);
    renderer->addCommand(&probe);
    renderer->render();
    // Compared with the usual 2D state, depth test and depth writes are both on, while blending
    // stays on and culling off.
    EXPECT_EQ(seen, (GLFlags{true, true, true, false}));
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    // With this function a fragment at equal depth still passes, so 2D content on one plane keeps
    // covering what was drawn before it.
    EXPECT_EQ(func, GL_LEQUAL);
    // Takes effect in GL at once, without waiting for a render.
    renderer->setDepthTest(false);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}
