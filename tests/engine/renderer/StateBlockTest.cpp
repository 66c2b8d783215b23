/*
 * Checks how a render state block records its settings as bits and how it carries them into GL.
 * The first two tests work on blocks alone, filled through typed setters or through string keys,
 * and compare the whole bit mask. The fixture tests bind a block, restore, or go through the
 * cached blend call, then compare what GL reports with the default block, which keeps the record
 * of what is applied. That record and GL have to agree before a test starts, so the fixture first
 * brings GL in line with it.
 */
#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>

#include "RendererTestSupport.h"
#include "renderer/StateBlock.h"

using Block = gx::RenderState::StateBlock;

// Blending and depth testing are on by default, so turning them on clears their bit.
TEST(StateBlockBits, SettersFollowTheBitTable) {
    // The bits column is the complete mask, so a setter that touched a second state by accident
    // would fail its row. A bit marks a difference from the default, not a call: setting the cull
    // side to GL_BACK leaves 0.
    const struct {
        const char* what;
        std::function<void(Block*)> set;
        std::int64_t bits;
    } cases[] = {
        {"a new block", [](Block*) {}, 0},
        {"blend off", [](Block* b) { b->setBlend(false); }, Block::BLEND},
        {"blend off, then on", [](Block* b) { b->setBlend(false), b->setBlend(true); }, 0},
        {"source, then destination ZERO",
         [](Block* b) { b->setBlendSrc(GL_SRC_ALPHA), b->setBlendDst(GL_ZERO); }, Block::BLEND_FUNC},
        {"back to (ONE, ZERO)",
         [](Block* b) { b->setBlendSrc(GL_SRC_ALPHA), b->setBlendFunc(gx::BlendFunc::DISABLE); }, 0},
        {"culling on", [](Block* b) { b->setCullFace(true); }, Block::CULL_FACE},
        {"culling on, then off", [](Block* b) { b->setCullFace(true), b->setCullFace(false); }, 0},
        {"cull front faces", [](Block* b) { b->setCullFaceSide(GL_FRONT); }, Block::CULL_FACE_SIDE},
        {"cull back faces", [](Block* b) { b->setCullFaceSide(GL_BACK); }, 0},
        {"clockwise front", [](Block* b) { b->setFrontFace(GL_CW); }, Block::FRONT_FACE},
        {"depth test off", [](Block* b) { b->setDepthTest(false); }, Block::DEPTH_TEST},
        {"depth test on", [](Block* b) { b->setDepthTest(true); }, 0},
        {"depth writes on", [](Block* b) { b->setDepthWrite(true); }, Block::DEPTH_WRITE},
        {"depth function LEQUAL", [](Block* b) { b->setDepthFunction(GL_LEQUAL); }, Block::DEPTH_FUNC},
        {"depth function LESS", [](Block* b) { b->setDepthFunction(GL_LESS); }, 0},
    };
    for (const auto& c : cases) {
        // A fresh block for each row keeps the bits of one row out of the next.
        gx::RefPtr<Block> block(Block::create());
        c.set(block.get());
        EXPECT_EQ(block->getBits(), c.bits) << c.what;
    }
}

// Keys are case-sensitive, enumerated values are not, and "true" is taken exactly.
TEST(StateBlockBits, SetStateFollowsTheKeyTable) {
    // Switches and enumerated states are all read as unsigned, so that a single table column can
    // hold any of these readers.
    auto blend = [](const Block& b) { return unsigned(b.getBlend()); };
    auto source = [](const Block& b) { return b.getBlendFunc().src; };
    auto destination = [](const Block& b) { return b.getBlendFunc().dst; };
    auto cull = [](const Block& b) { return unsigned(b.getCullFace()); };
    auto side = [](const Block& b) { return b.getCullFaceSide(); };
    auto front = [](const Block& b) { return b.getFrontFace(); };
    auto depthTest = [](const Block& b) { return unsigned(b.getDepthTest()); };
    auto depthWrite = [](const Block& b) { return unsigned(b.getDepthWrite()); };
    auto depthFunc = [](const Block& b) { return b.getDepthFunction(); };
    // A refused enumerated value leaves the state and its bit at the default: blendSrc with
    // CONSTANT_COLOR still reads GL_ONE and gives 0. A switch has no refused value, since any text
    // tried here other than "true" means false. For blend that departs from the default and sets
    // BLEND; for cullFace false is the default already, so "yes" gives 0.
    const struct {
        const char* key;
        const char* value;
        std::function<unsigned(const Block&)> read;
        unsigned expected;
        std::int64_t bits;
    } cases[] = {
        {"blend", "true", blend, 1, 0},
        {"blend", "TRUE", blend, 0, Block::BLEND}, // upper case is not "true": blending off
        {"blendSrc", "src_alpha", source, GL_SRC_ALPHA, Block::BLEND_FUNC},
        {"blendSrc", "CONSTANT_COLOR", source, GL_ONE, 0}, // not an accepted factor
        {"blendDst", "One_Minus_Src_Alpha", destination, GL_ONE_MINUS_SRC_ALPHA, Block::BLEND_FUNC},
        {"cullFace", "true", cull, 1, Block::CULL_FACE},
        {"cullFace", "yes", cull, 0, 0},
        {"cullFaceSide", "front_and_back", side, GL_FRONT_AND_BACK, Block::CULL_FACE_SIDE},
        {"cullFaceSide", "sideways", side, GL_BACK, 0},
        {"frontFace", "cw", front, GL_CW, Block::FRONT_FACE},
        {"frontFace", "upside", front, GL_CCW, 0},
        {"depthTest", "false", depthTest, 0, Block::DEPTH_TEST},
        {"depthWrite", "true", depthWrite, 1, Block::DEPTH_WRITE},
        {"depthFunc", "lequal", depthFunc, GL_LEQUAL, Block::DEPTH_FUNC},
        {"depthFunc", "sometimes", depthFunc, GL_LESS, 0},
        {"DepthFunc", "GREATER", depthFunc, GL_LESS, 0}, // keys are case-sensitive
        {"stencil", "true", depthFunc, GL_LESS, 0},      // unknown keys are ignored
    };
    for (const auto& c : cases) {
        gx::RefPtr<Block> block(Block::create());
        block->setState(c.key, c.value);
        EXPECT_EQ(c.read(*block), c.expected) << c.key << " = " << c.value;
        EXPECT_EQ(block->getBits(), c.bits) << c.key << " = " << c.value;
    }
}

// GL in the state the default block records for a new Director.
class StateBlockGLTest : public EngineGLTest {
protected:
    void SetUp() override {
        EngineGLTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this check keeps
        // the GL calls below from running without a working setup.
        if (HasFatalFailure())
            return;
        recorded = Block::getDefault();
        ASSERT_NE(recorded, nullptr);
        // Bits 0 stand for blending on, depth testing on and depth writes off. A new GL context
        // has the opposite of all three, so without these calls the record would not describe GL.
        glEnable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
    }

    static bool enabled(GLenum capability) { return glIsEnabled(capability) == GL_TRUE; }
    static GLint integer(GLenum name) {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    // Borrowed from Block::getDefault(), so the fixture does not release it.
    Block* recorded = nullptr;
};

TEST_F(StateBlockGLTest, BindChangesWhatDiffersAndRestorePutsItBack) {
    gx::RefPtr<Block> block(Block::create());
    block->setCullFace(true);
    block->setCullFaceSide(GL_FRONT);
    block->setDepthWrite(true);
    block->setDepthFunction(GL_GEQUAL);
    block->bind();
    EXPECT_TRUE(enabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_FRONT);
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_GEQUAL);
    // The record now carries the same four bits as the bound block: culling, cull side, depth
    // writes and depth function.
    EXPECT_EQ(recorded->getBits(), block->getBits());

    // Overridden states stay; the others go back to the default.
    Block::restore(Block::DEPTH_FUNC);
    // The mask given to restore() names the states to leave alone, so three of the four changes
    // are undone and GL_GEQUAL stays.
    EXPECT_FALSE(enabled(GL_CULL_FACE));
    EXPECT_EQ(integer(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_GEQUAL);
    EXPECT_EQ(recorded->getBits(), Block::DEPTH_FUNC);
    // An empty mask protects nothing, so the remaining state goes back as well and the record
    // returns to 0.
    Block::restore(0);
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
    EXPECT_EQ(recorded->getBits(), 0);
}

TEST_F(StateBlockGLTest, ABlockThatTurnsBlendingOffKeepsItOffWithItsFactors) {
    gx::RefPtr<Block> block(Block::create());
    block->setBlend(false);
    // Setting the factors after the switch also shows that setBlendFunc() does not turn blending
    // on again.
    block->setBlendFunc(gx::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    block->bind();
    EXPECT_FALSE(enabled(GL_BLEND));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_FALSE(recorded->getBlend());
}

TEST_F(StateBlockGLTest, TheStateCacheMirrorsBlendingIntoTheDefaultBlock) {
    gx::GL::blendFunc(GL_SRC_ALPHA, GL_ONE);
    EXPECT_TRUE(recorded->getBlend());
    EXPECT_EQ(recorded->getBlendFunc(), gx::BlendFunc::ADDITIVE);
    // (ONE, ZERO) replaces the destination with the source, which is the same as not blending, so
    // the record shows blending as off.
    gx::GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(recorded->getBlend());
    // Restoring turns blending on again and forgets the factors.
    Block::restore(0);
    EXPECT_TRUE(enabled(GL_BLEND));
    EXPECT_EQ(recorded->getBlendFunc(), gx::BlendFunc::DISABLE);
}
