// Property lists written by Python's plistlib (tests/data/particles/make_fixtures.py).
#include <string>

#include "engine/particles/ParticleTestSupport.h"
#include "particles/ParticleSystemQuad.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

using gx::ParticleSystem;
using gx::ParticleSystemQuad;

// Loads particle systems from list files and in-memory maps and compares the resulting fields with
// known values. Textures are compared by pointer, so the fixture asks the same cache that serves
// the particle systems.
class ParticlePropertyListTest : public ParticleGLTest {
protected:
    // Looks the file up in the director's cache. The result equals a system's texture only if that
    // system got the same file through this cache, so pointer equality shows which file was used.
    gx::Texture2D* textureOf(const std::string& path) { return director->getTextureCache()->addImage(path); }
};

TEST_F(ParticlePropertyListTest, AGravityListSetsTheFieldsAndMovesTheNode) {
    // One set of expected values serves both files, so the two lists must read alike.
    for (const char* file : {"gravity.plist", "binary.plist"}) {
        SCOPED_TRACE(file);
        ParticleSystemQuad* system = ParticleSystemQuad::create(file);
        ASSERT_NE(system, nullptr);
        // Only containment is checked, so a folder in front of the name is allowed.
        EXPECT_NE(system->getResourceFile().find(file), std::string::npos);
        EXPECT_EQ(system->getTotalParticles(), 40);
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::Gravity);
        EXPECT_TRUE(system->getGravity().equals(gx::Vec2(0, -50)));
        EXPECT_FLOAT_EQ(system->getSpeed(), 120);
        EXPECT_FLOAT_EQ(system->getRadialAccel(), 5);
        EXPECT_FLOAT_EQ(system->getTangentialAccelVar(), 2);
        EXPECT_TRUE(system->getRotationIsDir());
        // This life also fixes the rate below: 40 particles / 2 = 20 per second.
        EXPECT_FLOAT_EQ(system->getLife(), 2);
        EXPECT_FLOAT_EQ(system->getEmissionRate(), 20); // total / life
        EXPECT_FLOAT_EQ(system->getStartColorVar().g, 0.1f);
        EXPECT_FLOAT_EQ(system->getEndSpin(), 180);
        // The source position moves the node itself.
        EXPECT_TRUE(system->getPosition().equals(gx::Vec2(480, 200)));
        // The position went to the node, so the emitter offset has to stay zero or it would count
        // twice.
        EXPECT_TRUE(system->getSourcePosition().equals(gx::Vec2(0, 0)));
        EXPECT_TRUE(system->getPosVar().equals(gx::Vec2(10, 5)));
        EXPECT_EQ(system->getTexture(), textureOf("spot.png"));
        // (770, 1) stays on any texture.
        EXPECT_EQ(system->getBlendFunc(), gx::BlendFunc::ADDITIVE);
        EXPECT_EQ(system->getYCoordFlipped(), 1);
    }
}

TEST_F(ParticlePropertyListTest, WithoutSourcePositionCompatibilityTheEmitterMoves) {
    // The system is built by hand because create(file) loads at once. The flag decides where the
    // list's position goes, so it must be set before initWithFile.
    auto* system = new ParticleSystemQuad();
    system->autorelease();
    system->setSourcePositionCompatible(false);
    ASSERT_TRUE(system->initWithFile("gravity.plist"));
    // The same list as above: (480, 200) now lands in the emitter and the node stays at the
    // origin.
    EXPECT_TRUE(system->getPosition().equals(gx::Vec2(0, 0)));
    EXPECT_TRUE(system->getSourcePosition().equals(gx::Vec2(480, 200)));
}

// A config name makes the radius keys read as integers.
TEST_F(ParticlePropertyListTest, AConfigNameReadsTheRadiusKeysAsIntegers) {
    // The expected integers are cut, not rounded: 30.75 becomes 30, where rounding would give 31.
    struct Case {
        const char* file;
        float startRadius, endRadius, rotatePerSecond;
    };
    for (const Case& c :
         {Case{"radius.plist", 120.5f, 20.25f, 30.75f}, Case{"radius_config.plist", 120, 20, 30}}) {
        SCOPED_TRACE(c.file);
        ParticleSystemQuad* system = ParticleSystemQuad::create(c.file);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::Radius);
        EXPECT_FLOAT_EQ(system->getStartRadius(), c.startRadius);
        EXPECT_FLOAT_EQ(system->getStartRadiusVar(), 10);
        EXPECT_FLOAT_EQ(system->getEndRadius(), c.endRadius);
        EXPECT_FLOAT_EQ(system->getEndRadiusVar(), 2);
        EXPECT_FLOAT_EQ(system->getRotatePerSecond(), c.rotatePerSecond);
        EXPECT_FLOAT_EQ(system->getRotatePerSecondVar(), 5);
        // An empty list leaves this at 1, so -1 has to come from the file.
        EXPECT_EQ(system->getYCoordFlipped(), -1);
    }
}

// The list's folder replaces any folder in the texture name: "a/b.png" read from "c/" loads
// "c/b.png".
TEST_F(ParticlePropertyListTest, TheTextureNameFollowsTheListsFolder) {
    struct Case {
        const char* name;
        const char* dirname;
        const char* loaded;
    };
    for (const Case& c : {Case{"a/b.png", "c/", "c/b.png"}, Case{"a/b.png", "a/", "a/b.png"},
                          Case{"b.png", "c/", "c/b.png"}, Case{"b.png", "", "b.png"}}) {
        SCOPED_TRACE(std::string(c.name) + " in " + c.dirname);
        // The list is built in memory, so the folder can vary without a list file in each one.
        gx::ValueMap map;
        map["maxParticles"] = gx::Value(5);
        map["particleLifespan"] = gx::Value(1.0f);
        map["textureFileName"] = gx::Value(c.name);
        auto* system = new ParticleSystemQuad();
        system->autorelease();
        ASSERT_TRUE(system->initWithDictionary(map, c.dirname));
        // Needed before the comparison, which would also pass if both sides were null.
        ASSERT_NE(system->getTexture(), nullptr);
        EXPECT_EQ(system->getTexture(), textureOf(c.loaded));
    }
}

TEST_F(ParticlePropertyListTest, AnInlineImageBecomesTheTexture) {
    for (const char* file : {"inline.plist", "inline_zlib.plist"}) {
        SCOPED_TRACE(file);
        ParticleSystemQuad* system = ParticleSystemQuad::create(file);
        ASSERT_NE(system, nullptr);
        ASSERT_NE(system->getTexture(), nullptr);
        EXPECT_EQ(system->getTexture()->getPixelsWide(), 8);
        const std::string name = std::string(file) == "inline.plist" ? "inline_spot.png" : "inline_zlib.png";
        // The cache key is the list's path with the image name joined on directly, as in
        // "inline.plist" + "inline_spot.png".
        EXPECT_EQ(director->getTextureCache()->getTextureForKey(system->getResourceFile() + name),
                  system->getTexture());
    }
}

TEST_F(ParticlePropertyListTest, BadListsAreRefused) {
    // A bad image or emitter type must fail the whole creation, so the caller gets null and not a
    // half-filled system.
    for (const char* file : {"inline_not_gzip.plist", "inline_not_image.plist", "unknown_emitter.plist"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ParticleSystemQuad::create(file), nullptr);
    }
    // More particles than can be meant: no 26 arrays of that size are made.
    gx::ValueMap map;
    // No other key is set. A list with no keys at all is accepted, so it must be this count that
    // causes the refusal.
    map["maxParticles"] = gx::Value(1000001);
    EXPECT_EQ(ParticleSystemQuad::create(map), nullptr);
}

// A missing file reads as an empty list: a system of no particles.
TEST_F(ParticlePropertyListTest, AMissingFileGivesAnEmptySystem) {
    ParticleSystemQuad* system = ParticleSystemQuad::create("missing.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 0);
    EXPECT_EQ(system->getTexture(), nullptr);
    EXPECT_EQ(system->getYCoordFlipped(), 1);
    // Running whole frames in the scene shows that a system with no particles and no texture can
    // be updated there.
    scene->addChild(system);
    frames(3);
    EXPECT_EQ(system->getParticleCount(), 0);
}
