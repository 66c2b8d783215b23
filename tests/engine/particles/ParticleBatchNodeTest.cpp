/*
 * Checks how a batch node lays its child systems out in one shared texture atlas, where each child
 * owns a run of quads as long as its particle total, one run after another in child order. Adding,
 * removing, reordering or resizing a child must therefore shift the runs behind it. The fixture's
 * children emit nothing until a test asks, so marks written into the quads stay readable while the
 * runs move. The later tests run frames or updates to check filling, drawing and dying particles.
 */
#include <vector>

#include "engine/particles/ParticleTestSupport.h"
#include "particles/ParticleBatchNode.h"
#include "particles/ParticleSystemQuad.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "support/GLCallCounter.h"

using gx::ParticleBatchNode;
using gx::ParticleSystem;
using gx::ParticleSystemQuad;

class ParticleBatchNodeTest : public ParticleGLTest {
protected:
    // The base set-up has to come first, because the director and scene used below come from it. A
    // fatal assertion there only leaves that function, so the failure is tested here before either
    // is touched.
    void SetUp() override {
        ParticleGLTest::SetUp();
        if (HasFatalFailure())
            return;
        texture = director->getTextureCache()->addImage("spot.png");
        // Room for four quads is less than most of these tests add, so the atlas has to grow while
        // children join.
        batch = ParticleBatchNode::createWithTexture(texture, 4);
        ASSERT_NE(batch, nullptr);
        scene->addChild(batch);
    }

    // Makes a child that shares the batch's texture and has no time limit. Its emission rate of 0
    // keeps it empty until a test raises the rate or calls addParticles().
    ParticleSystemQuad* system(int total) {
        ParticleSystemQuad* s = ParticleSystemQuad::createWithTotalParticles(total);
        s->setTexture(texture);
        s->setLife(5);
        s->setDuration(ParticleSystem::DURATION_INFINITY);
        s->setStartSize(6);
        s->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
        s->setStartColor(gx::Color4F(1, 1, 1, 1));
        s->setEndColor(gx::Color4F(1, 1, 1, 1));
        s->setPosVar(gx::Vec2(200, 100));
        s->setEmissionRate(0);
        return s;
    }

    // The indexes come in child order, so each expected value is the sum of the totals before it:
    // totals 5, 4, 3 give 0, 5, 9.
    std::vector<int> atlasIndexes() {
        std::vector<int> out;
        for (gx::Node* child : batch->getChildren())
            out.push_back(static_cast<ParticleSystem*>(child)->getAtlasIndex());
        return out;
    }

    // Marks every atlas quad with its slot number in z, which nothing else writes.
    void markQuads() {
        gx::TextureAtlas* atlas = batch->getTextureAtlas();
        // Marks start at 1, which leaves 0 to mean a quad that was emptied.
        for (int i = 0; i < atlas->getTotalQuads(); ++i)
            atlas->getQuads()[i].tl.vertices.z = static_cast<float>(i + 1);
    }
    float markAt(int slot) { return batch->getTextureAtlas()->getQuads()[slot].tl.vertices.z; }

    gx::Texture2D* texture = nullptr;
    ParticleBatchNode* batch = nullptr;
};

TEST_F(ParticleBatchNodeTest, ChildrenOwnRunsOfTheAtlasInZOrder) {
    ParticleSystemQuad* a = system(5);
    ParticleSystemQuad* b = system(3);
    ParticleSystemQuad* c = system(4);
    // Set before the child is added, since the batch takes over the blend function at that moment.
    a->setBlendFunc(gx::BlendFunc::ADDITIVE);
    batch->addChild(a, 0);
    batch->addChild(b, 1);
    batch->addChild(c, 0);                                     // equal z goes after
    EXPECT_EQ(batch->getBlendFunc(), gx::BlendFunc::ADDITIVE); // the first child's
    ASSERT_EQ(batch->getChildren().size(), 3);
    EXPECT_EQ(batch->getChildren().at(1), c);
    EXPECT_EQ(atlasIndexes(), (std::vector<int>{0, 5, 9}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 12);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 12); // grown to exactly what is needed
    EXPECT_EQ(a->getBatchNode(), batch);
    EXPECT_EQ(a->getQuads(), nullptr); // no quads of its own

    // Removing the middle child moves the later quads down and empties the tail.
    markQuads();
    batch->removeChild(c, true);
    EXPECT_EQ(atlasIndexes(), (std::vector<int>{0, 5}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 8);
    for (int slot = 5; slot < 8; ++slot)
        EXPECT_EQ(markAt(slot), slot + 5) << slot; // b's quads, from 9..11 (marks 10..12)
    for (int slot = 8; slot < 12; ++slot)
        EXPECT_EQ(markAt(slot), 0) << slot;
    EXPECT_EQ(c->getBatchNode(), nullptr);
    EXPECT_NE(c->getQuads(), nullptr); // drawing itself again
    EXPECT_EQ(c->getTexture(), texture);
}

TEST_F(ParticleBatchNodeTest, ReorderingMovesTheQuadRuns) {
    ParticleSystemQuad* a = system(2);
    ParticleSystemQuad* b = system(3);
    ParticleSystemQuad* c = system(1);
    batch->addChild(a, 0);
    batch->addChild(b, 1);
    batch->addChild(c, 2);
    markQuads();               // a: 1 2, b: 3 4 5, c: 6
    batch->reorderChild(b, 1); // same z: nothing
    EXPECT_EQ(atlasIndexes(), (std::vector<int>{0, 2, 5}));
    // The last child moves to the front: its one quad goes from slot 5 to slot 0 and the other
    // five move up by one, so mark 6 comes first.
    batch->reorderChild(c, -1);
    EXPECT_EQ(batch->getChildren().at(0), c);
    EXPECT_EQ(c->getLocalZOrder(), -1);
    EXPECT_EQ(atlasIndexes(), (std::vector<int>{0, 1, 3}));
    const float expected[] = {6, 1, 2, 3, 4, 5};
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ(markAt(slot), expected[slot]) << slot;
    batch->reorderChild(c, 5);
    EXPECT_EQ(batch->getChildren().at(2), c);
    EXPECT_EQ(atlasIndexes(), (std::vector<int>{0, 2, 5}));
}

// A batched child that grows takes a longer run; every write stays inside the atlas.
TEST_F(ParticleBatchNodeTest, AGrowingChildGrowsItsRun) {
    ParticleSystemQuad* a = system(3);
    ParticleSystemQuad* b = system(2);
    batch->addChild(a, 0);
    batch->addChild(b, 1);
    a->setTotalParticles(40);
    // The second child's run starts where the longer one now ends, at 40 instead of 3, and 40 + 2
    // makes 42 quads.
    EXPECT_EQ(atlasIndexes(), (std::vector<int>{0, 40}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 42);
    EXPECT_GE(batch->getTextureAtlas()->getCapacity(), 42);
    // Rates far above the totals fill both systems within three frames, so writes reach the last
    // slot of each run.
    a->setEmissionRate(10000);
    b->setEmissionRate(10000);
    frames(3);
    EXPECT_EQ(a->getParticleCount(), 40);
    EXPECT_EQ(b->getParticleCount(), 2);
    // Lowered while 40 particles are alive; the frames run afterwards update both systems on their
    // new runs.
    a->setTotalParticles(10); // shrinking gives the run back
    EXPECT_EQ(atlasIndexes(), (std::vector<int>{0, 10}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 12);
    frames(3);
}

TEST_F(ParticleBatchNodeTest, TenSystemsDrawWithOneCall) {
    for (int i = 0; i < 10; ++i) {
        ParticleSystemQuad* s = system(20);
        s->setPosition(80.0f + 80.0f * i, 320);
        s->setEmissionRate(1000);
        batch->addChild(s, i);
    }
    // Earlier frames run before the counter is reset, so only the calls of a single settled frame
    // are counted.
    frames(2);
    testsupport::GLCallCounter::reset();
    frames(1);
    EXPECT_EQ(testsupport::GLCallCounter::count("glDrawElements"), 1)
        << testsupport::GLCallCounter::describe();
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 200);
}

// Particles that die stop showing in the atlas.
TEST_F(ParticleBatchNodeTest, DeadParticlesCollapseTheirQuads) {
    ParticleSystemQuad* a = system(4);
    batch->addChild(a, 0);
    // A life of 0.05 s is shorter than the 0.1 s update below, so that one step ends all four
    // particles.
    a->setLife(0.05f);
    a->addParticles(4);
    a->updateWithNoTime();
    // The last quad must hold something first, or the zeros checked after the deaths would prove
    // nothing.
    EXPECT_NE(batch->getTextureAtlas()->getQuads()[3].tr.vertices.x, 0);
    a->update(0.1f);
    EXPECT_EQ(a->getParticleCount(), 0);
    for (int slot = 0; slot < 4; ++slot) {
        const gx::V3F_C4B_T2F_Quad& q = batch->getTextureAtlas()->getQuads()[slot];
        EXPECT_EQ(q.tr.vertices.x, 0);
        EXPECT_EQ(q.bl.vertices.y, 0);
    }
}
