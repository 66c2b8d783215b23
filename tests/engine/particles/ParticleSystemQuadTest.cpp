#include <cstdlib>
#include <vector>

#include "engine/particles/ParticleTestSupport.h"
#include "particles/ParticleSystemQuad.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"

using gx::ParticleSystem;
using gx::ParticleSystemQuad;
using gx::Vec2;

namespace {

// A still particle at the emitter: no variance, no speed, a long life.
ParticleSystemQuad* stillSystem(int total) {
    ParticleSystemQuad* system = ParticleSystemQuad::createWithTotalParticles(total);
    system->setLife(10);
    system->setDuration(ParticleSystem::DURATION_INFINITY);
    system->setStartSize(8);
    system->setEndSize(ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    system->setStartColor(gx::Color4F(1, 1, 1, 1));
    system->setEndColor(gx::Color4F(1, 1, 1, 1));
    return system;
}

std::vector<int> bytes(const gx::Color4B& c) {
    return {c.r, c.g, c.b, c.a};
}

Vec2 centreOf(const gx::V3F_C4B_T2F_Quad& quad) {
    return Vec2((quad.bl.vertices.x + quad.tr.vertices.x) / 2, (quad.bl.vertices.y + quad.tr.vertices.y) / 2);
}

} // namespace

class ParticleQuadTest : public ParticleGLTest {
protected:
    gx::Texture2D* texture64() {
        std::vector<unsigned char> pixels(64 * 64 * 4, 255);
        auto* image = new gx::Image();
        image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 64, 64, 8);
        auto* texture = new gx::Texture2D();
        texture->autorelease();
        texture->initWithImage(image);
        image->release();
        return texture;
    }
};

TEST_F(ParticleQuadTest, PremultipliedColoursAreWrittenAsBytes) {
    ParticleSystemQuad* system = stillSystem(1);
    system->setStartColor(gx::Color4F(1, 0.5f, 0, 0.5f));
    system->setEndColor(gx::Color4F(1, 0.5f, 0, 0.5f));
    system->setOpacityModifyRGB(true);
    system->addParticles(1);
    system->updateWithNoTime();
    EXPECT_EQ(bytes(system->getQuads()[0].tr.colors), bytes(gx::Color4B(127, 63, 0, 127)));
    system->setOpacityModifyRGB(false);
    system->updateWithNoTime();
    EXPECT_EQ(bytes(system->getQuads()[0].bl.colors), bytes(gx::Color4B(255, 127, 0, 127)));
}

// Half of a 64 x 64 texture; v runs downwards, as textures are stored upside down.
TEST_F(ParticleQuadTest, TextureCoordinatesComeFromTheRectangle) {
    ParticleSystemQuad* system = stillSystem(3);
    system->setTextureWithRect(texture64(), gx::Rect(0, 0, 32, 32));
    for (int i = 0; i < 3; ++i) {
        const gx::V3F_C4B_T2F_Quad& q = system->getQuads()[i];
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0);
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0);
        EXPECT_FLOAT_EQ(q.tr.texCoords.u, 0.5f);
        EXPECT_FLOAT_EQ(q.tr.texCoords.v, 0);
        EXPECT_FLOAT_EQ(q.bl.texCoords.u, 0);
        EXPECT_FLOAT_EQ(q.bl.texCoords.v, 0.5f);
        EXPECT_FLOAT_EQ(q.br.texCoords.u, 0.5f);
        EXPECT_FLOAT_EQ(q.br.texCoords.v, 0.5f);
    }
}

// A particle emitted with the node at (100, 100); then the node moves to (150, 120) and
// its parent to (10, 0). Free particles stay in the world, relative ones in the parent,
// grouped ones move with the node.
TEST_F(ParticleQuadTest, PositionTypesPlaceTheParticlesAfterTheNodeMoves) {
    struct Case {
        ParticleSystem::PositionType type;
        Vec2 nodeSpaceCentre;
    };
    for (const Case& c : {Case{ParticleSystem::PositionType::Free, Vec2(-60, -20)},
                          Case{ParticleSystem::PositionType::Relative, Vec2(-50, -20)},
                          Case{ParticleSystem::PositionType::Grouped, Vec2(0, 0)}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        gx::Node* parent = gx::Node::create();
        ParticleSystemQuad* system = stillSystem(1);
        system->setPositionType(c.type);
        parent->addChild(system);
        system->setPosition(100, 100);
        system->addParticles(1);
        system->setPosition(150, 120);
        parent->setPosition(10, 0);
        system->updateWithNoTime();
        const Vec2 centre = centreOf(system->getQuads()[0]);
        EXPECT_NEAR(centre.x, c.nodeSpaceCentre.x, 1e-3);
        EXPECT_NEAR(centre.y, c.nodeSpaceCentre.y, 1e-3);
        // A square of the particle's size.
        EXPECT_NEAR(system->getQuads()[0].tr.vertices.x - system->getQuads()[0].bl.vertices.x, 8, 1e-3);
    }
}

TEST_F(ParticleQuadTest, GrowingTheTotalKeepsTheSystemWorking) {
    ParticleSystemQuad* system = stillSystem(5);
    system->setEmissionRate(1000);
    scene->addChild(system);
    frames(2);
    EXPECT_EQ(system->getParticleCount(), 5);
    system->setTotalParticles(50);
    EXPECT_EQ(system->getTotalParticles(), 50);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 5); // total / life
    system->setEmissionRate(1000);
    frames(3);
    EXPECT_EQ(system->getParticleCount(), 50);
    system->setTotalParticles(-1); // refused
    EXPECT_EQ(system->getTotalParticles(), 50);
}

// A script asking for more particles than there is room for gets the room there is.
TEST_F(ParticleQuadTest, AddParticlesNeverWritesPastTheArrays) {
    ParticleSystemQuad* system = stillSystem(4);
    system->addParticles(100);
    EXPECT_EQ(system->getParticleCount(), 4);
    system->addParticles(-100);
    EXPECT_EQ(system->getParticleCount(), 0);
    system->pauseEmissions();
    system->addParticles(2);
    EXPECT_EQ(system->getParticleCount(), 0);
}

// A dead particle at the end never takes a living one with it.
TEST_F(ParticleQuadTest, RemovalKeepsEveryLivingParticle) {
    ParticleSystemQuad* system = stillSystem(3);
    system->setLife(1);
    system->addParticles(2); // live 1 s
    system->setLife(0.01f);
    system->addParticles(1); // dies in the next frame
    system->update(0.1f);
    EXPECT_EQ(system->getParticleCount(), 2);
}
