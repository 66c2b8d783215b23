/*
 * Tests stencil clipping at two depths: the state manager alone, by reading GL stencil state back
 * between its calls, and whole scenes, by sampling pixels of a drawn frame. Nested levels share a
 * static layer counter that stands at -1 when no level is open, so before, after-stencil and
 * after-visit calls must pair up in nesting order. Scene tests build a node tree, pass it through
 * the fixture's draw and check points chosen on either side of each clip edge. Stencil shapes
 * often get a colour that the expected results don't contain, so a shape drawn to the screen by
 * mistake would show up.
 */
#include <string>
#include <vector>

#include "2d/ClippingNode.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "base/Log.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/GLProgramCache.h"
#include "renderer/StencilStateManager.h"
#include "support/GoldenImage.h"

using gx::Color4B;
using gx::StencilStateManager;

namespace {

gx::LayerColor* rect(Color4B colour, float x, float y, float w, float h) {
    gx::LayerColor* layer = gx::LayerColor::create(colour, w, h);
    layer->setPosition(x, y);
    return layer;
}

// A snapshot of the stencil settings that a clipping level changes, taken by value so that states
// from before and after a level can be compared.
struct StencilState {
    GLint writeMask, func, ref, valueMask, fail, depthFail, depthPass;
    GLboolean enabled;
};

StencilState stencilState() {
    StencilState s{};
    glGetIntegerv(GL_STENCIL_WRITEMASK, &s.writeMask);
    glGetIntegerv(GL_STENCIL_FUNC, &s.func);
    glGetIntegerv(GL_STENCIL_REF, &s.ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &s.valueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &s.fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &s.depthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &s.depthPass);
    s.enabled = glIsEnabled(GL_STENCIL_TEST);
    return s;
}

// The log sink is a plain function without a context argument, so the lines it receives go to a
// variable at file scope. A test that reads it must clear it first.
std::vector<std::string> s_logged;
void keepClippingLine(const char* line) {
    s_logged.emplace_back(line);
}

} // namespace

class ClippingNodeTest : public SpriteGLTest {
protected:
    host::Pixels draw(gx::Node* content) {
        gx::Scene* scene = gx::Scene::create();
        // The content may still hang in the scene of an earlier call, as when one tree is drawn
        // twice, and a node can have just one parent. Detaching without cleanup keeps the tree
        // usable for the new scene.
        content->removeFromParentAndCleanup(false);
        scene->addChild(content);
        director->setClearColor(gx::Color4F(0, 0, 0, 1));
        director->runWithScene(scene);
        director->drawScene();
        return readPixels();
    }
};

TEST_F(ClippingNodeTest, TheTargetHasAStencilBuffer) {
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    EXPECT_EQ(bits, 8);
}

TEST_F(ClippingNodeTest, EachLevelOwnsOneBitAndRestoresWhatItFound) {
    // These values all differ from the GL defaults of GL_ALWAYS, 0, a full mask and GL_KEEP. A
    // manager that reset the state to defaults instead of restoring what it found would fail the
    // checks at the end.
    glStencilFunc(GL_LEQUAL, 5, 0x0f);
    glStencilOp(GL_INCR, GL_DECR, GL_INVERT);
    const StencilState before = stencilState();

    StencilStateManager outer;
    StencilStateManager inner;
    inner.setInverted(true);

    // Level n owns the bit 1 << n: the outer level writes mask 1 and the inner one mask 2. Content
    // is then tested against the level's own bit together with those of the enclosing levels, so
    // the inner content needs 1 | 2 = 3.
    outer.onBeforeVisit();
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), 0);
    EXPECT_EQ(stencilState().writeMask, 1);
    EXPECT_EQ(stencilState().fail, GL_REPLACE); // the shape sets the bit
    outer.onAfterDrawStencil();
    StencilState content = stencilState();
    EXPECT_EQ(content.func, GL_EQUAL);
    EXPECT_EQ(content.ref, 1);
    EXPECT_EQ(content.valueMask, 1);

    inner.onBeforeVisit();
    EXPECT_EQ(stencilState().writeMask, 2);
    EXPECT_EQ(stencilState().fail, GL_ZERO); // inverted: the shape clears the bit
    inner.onAfterDrawStencil();
    content = stencilState();
    EXPECT_EQ(content.ref, 3);
    EXPECT_EQ(content.valueMask, 3);
    EXPECT_EQ(content.fail, GL_KEEP);
    inner.onAfterVisit();
    // Ending the inner level must bring back the outer level's test, or later content of the outer
    // node would still be compared with 3.
    EXPECT_EQ(stencilState().ref, 1);

    outer.onAfterVisit();
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
    const StencilState after = stencilState();
    EXPECT_EQ(after.enabled, GL_FALSE);
    EXPECT_EQ(after.writeMask, before.writeMask);
    EXPECT_EQ(after.func, GL_LEQUAL);
    EXPECT_EQ(after.ref, 5);
    EXPECT_EQ(after.valueMask, 0x0f);
    EXPECT_EQ(after.fail, GL_INCR);
    EXPECT_EQ(after.depthFail, GL_DECR);
    EXPECT_EQ(after.depthPass, GL_INVERT);
}

TEST_F(ClippingNodeTest, TwoNestedLevelsTheInnerInverted) {
    // Outer: red shows inside the left rectangle. Inner, inverted: green shows inside the
    // outer rectangle but outside the inner diamond.
    gx::ClippingNode* outer = gx::ClippingNode::create(rect(Color4B(255, 255, 255, 255), 100, 100, 500, 400));
    outer->addChild(gx::LayerColor::create(Color4B(200, 40, 40, 255)));

    gx::LayerColor* diamond = rect(Color4B(255, 255, 255, 255), 250, 200, 200, 200);
    // Position now refers to the anchor point instead of the corner, so the square turns about
    // (350, 300). Half its diagonal is about 141, so the diamond spans roughly 209 to 491 across
    // and 159 to 441 up.
    diamond->setIgnoreAnchorPointForPosition(false);
    diamond->setPosition(350, 300);
    diamond->setRotation(45);
    gx::ClippingNode* inner = gx::ClippingNode::create(diamond);
    inner->setInverted(true);
    inner->addChild(rect(Color4B(40, 200, 40, 255), 300, 0, 660, 640));
    outer->addChild(inner);

    gx::Node* root = gx::Node::create();
    root->addChild(rect(Color4B(30, 30, 90, 255), 0, 0, 960, 640));
    root->addChild(outer);
    // Drawn after both levels end: nothing clips it.
    root->addChild(rect(Color4B(230, 230, 60, 255), 700, 50, 100, 100));

    // The outer stencil covers x 100 to 600 and y 100 to 500. The sample at (550, 150) is inside
    // it and 200 + 150 = 350 away from the diamond's centre, counted along both axes, well beyond
    // 141, so green shows. At (650, 300) the inner content exists, but x is past 600, so the
    // background stays.
    const host::Pixels frame = draw(root);
    EXPECT_TRUE(at(frame, 50, 50, 30, 30, 90));    // outside the outer stencil
    EXPECT_TRUE(at(frame, 150, 300, 200, 40, 40)); // outer content, left of the inner content
    EXPECT_TRUE(at(frame, 350, 300, 200, 40, 40)); // inside the diamond: the inner content is cut out
    EXPECT_TRUE(at(frame, 550, 150, 40, 200, 40)); // inner content outside the diamond
    EXPECT_TRUE(at(frame, 650, 300, 30, 30, 90));  // inner content beyond the outer stencil
    EXPECT_TRUE(at(frame, 750, 100, 230, 230, 60));
    EXPECT_TRUE(testsupport::matchesGolden(frame, "2d/clipping_nested", {2, 60}));
}

TEST_F(ClippingNodeTest, WithoutChildrenNothingIsDrawnAndWithoutStencilTheShapeIsEmpty) {
    struct Case {
        bool withChild;
        bool withStencil;
        bool inverted;
        int r, g, b;
    } cases[] = {
        {false, true, false, 0, 0, 0},    // not even the stencil
        {true, false, false, 0, 0, 0},    // an empty shape lets nothing through
        {true, false, true, 40, 200, 40}, // inverted, everything
        {true, true, false, 40, 200, 40},
    };
    for (const Case& c : cases) {
        // The stencil fills the screen in magenta, and no expected colour is magenta. The shape
        // therefore has to act on the stencil buffer alone, and a missing stencil counts as a
        // shape that covers nothing, which inversion turns into one that covers all.
        gx::ClippingNode* clip = gx::ClippingNode::create(
            c.withStencil ? rect(Color4B(255, 0, 255, 255), 0, 0, 960, 640) : nullptr);
        clip->setInverted(c.inverted);
        if (c.withChild)
            clip->addChild(gx::LayerColor::create(Color4B(40, 200, 40, 255)));
        const host::Pixels frame = draw(clip);
        EXPECT_TRUE(at(frame, 480, 320, c.r, c.g, c.b)) << c.withChild << c.withStencil << c.inverted;
    }
}

TEST_F(ClippingNodeTest, NestingPastTheStencilBitsDrawsUnclippedAndLogsOnce) {
    // Nine levels, each with a stencil that leaves only a shrinking band at the bottom.
    // Eight levels clip; the ninth has no bit, so its own stencil is ignored and only the
    // eight enclosing levels clip its content. The stencil shapes never show.
    gx::Node* root = gx::Node::create();
    gx::Node* parent = root;
    for (int level = 0; level < 9; ++level) {
        // Heights run 600, 580 and so on down to 460 for level 7, the eighth; the ninth gets 20.
        // Content limited by the first eight levels reaches y 460, while a working ninth stencil
        // would cut it at 20.
        const float height = level < 8 ? 600.0f - level * 20.0f : 20.0f;
        gx::ClippingNode* clip = gx::ClippingNode::create(rect(Color4B(255, 0, 255, 255), 0, 0, 960, height));
        parent->addChild(clip);
        parent = clip;
    }
    parent->addChild(gx::LayerColor::create(Color4B(40, 200, 40, 255)));
    // The last level's sibling content proves the levels above still balance.
    root->addChild(rect(Color4B(200, 40, 40, 255), 900, 600, 60, 40));

    s_logged.clear();
    gx::setLogConsoleSink(keepClippingLine);
    // Two frames are drawn so that a warning repeated per frame would be counted twice. The second
    // frame also starts from whatever layer count the first one left behind.
    host::Pixels frame = draw(root);
    frame = draw(root);
    gx::setLogConsoleSink(nullptr);

    // The samples at 300 and 450 are above 20 but below 460, so they show content; 500 is above
    // 460 and stays black.
    EXPECT_TRUE(at(frame, 480, 300, 40, 200, 40)); // above the ninth stencil: unclipped by it
    EXPECT_TRUE(at(frame, 480, 450, 40, 200, 40));
    EXPECT_TRUE(at(frame, 480, 500, 0, 0, 0)); // outside the eighth level's band
    EXPECT_TRUE(at(frame, 930, 620, 200, 40, 40));
    // The level that found no free bit must still leave the shared counter balanced, or later
    // clipping nodes would start at the wrong layer.
    EXPECT_EQ(StencilStateManager::getCurrentLayer(), -1);
    int unclipped = 0;
    for (const std::string& line : s_logged)
        unclipped += line.find("unclipped") != std::string::npos ? 1 : 0;
    EXPECT_EQ(unclipped, 1);
}

TEST_F(ClippingNodeTest, TheStencilEntersAndExitsWithTheNode) {
    gx::Scene* scene = gx::Scene::create();
    gx::ClippingNode* clip = gx::ClippingNode::create();
    scene->addChild(clip);
    director->runWithScene(scene);
    // The clipping node has to be running before a stencil is set, since the checks below concern
    // a stencil that joins or leaves a live node.
    director->drawScene();
    ASSERT_TRUE(clip->isRunning());

    gx::Node* first = gx::Node::create();
    clip->setStencil(first);
    EXPECT_TRUE(first->isRunning());
    // A stencil is entered and exited by its clipping node without becoming its child, so it has
    // no parent and a walk through the children doesn't meet it.
    EXPECT_EQ(first->getParent(), nullptr);
    gx::Node* second = gx::Node::create();
    clip->setStencil(second);
    EXPECT_FALSE(first->isRunning());
    EXPECT_TRUE(second->isRunning());

    // Leaving the scene must pass the exit on to the current stencil as well, which the ordinary
    // child list wouldn't do.
    clip->removeFromParent();
    EXPECT_FALSE(second->isRunning());
}

TEST_F(ClippingNodeTest, AnAlphaThresholdGivesTheStencilTreeTheAlphaTestProgramUntilItIsOne) {
    gx::LayerColor* stencil = rect(Color4B(255, 255, 255, 255), 0, 0, 100, 100);
    gx::LayerColor* stencilChild = rect(Color4B(255, 255, 255, 255), 0, 0, 10, 10);
    stencil->addChild(stencilChild);
    // Taken before any threshold is set, so that the final checks can tell whether the original
    // program came back.
    gx::GLProgram* own = stencil->getGLProgram();
    gx::ClippingNode* clip = gx::ClippingNode::create(stencil);
    // A clipping node without children skips its stencil too, so this empty child is needed for
    // the draw to reach the stencil tree.
    clip->addChild(gx::Node::create());

    clip->setAlphaThreshold(0.5f);
    draw(clip);
    gx::GLProgram* alphaTest =
        gx::GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest_NoMV");
    EXPECT_EQ(stencil->getGLProgram(), alphaTest);
    EXPECT_EQ(stencilChild->getGLProgram(), alphaTest);

    // The original programs return within this call; no further frame is drawn before the checks.
    clip->setAlphaThreshold(1.0f);
    EXPECT_EQ(stencil->getGLProgram(), own);
    EXPECT_EQ(stencilChild->getGLProgram(), own);
}
