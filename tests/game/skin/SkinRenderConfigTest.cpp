// The skin settings and the path joins and splits that every skin file name goes through.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/skin/SkinPath.h"
#include "game/skin/SkinRenderConfig.h"

namespace {

// Compares with exact equality, not a tolerance; `what` labels a failure, because every caller
// reports the same lines in here.
void expectVec3(const gx::Vec3& value, float x, float y, float z, const char* what) {
    EXPECT_EQ(value.x, x) << what;
    EXPECT_EQ(value.y, y) << what;
    EXPECT_EQ(value.z, z) << what;
}

} // namespace

// The settings are static and outlive a test, so these defaults hold only while each test that
// changes one puts it back before it ends.
TEST(SkinRenderConfig, DefaultsAndLightSlotsCountFromOne) {
    EXPECT_EQ(SkinRenderConfig::getVersion(), 5204);
    EXPECT_EQ(SkinRenderConfig::getAnimationFrameRate(), 30);
    EXPECT_TRUE(SkinRenderConfig::isShadowEnabled());
    EXPECT_FLOAT_EQ(SkinRenderConfig::getShadowAngle(), 160.0f);
    EXPECT_FLOAT_EQ(SkinRenderConfig::getShadowLength(), 0.5f);
    const gx::Color4F shadow = SkinRenderConfig::getShadowColor();
    EXPECT_EQ(shadow.r, 0.0f);
    EXPECT_EQ(shadow.g, 0.0f);
    EXPECT_EQ(shadow.b, 0.0f);
    EXPECT_FLOAT_EQ(shadow.a, 0.3f);
    EXPECT_TRUE(SkinRenderConfig::isUserFlag());
    EXPECT_TRUE(SkinRenderConfig::getPreloadActionNames().empty());
    EXPECT_EQ(SkinRenderConfig::getMeshFileName(), "/skin");
    EXPECT_EQ(SkinRenderConfig::getFlowResourcePath(), "EffectSystem/Texture/");
    EXPECT_EQ(SkinRenderConfig::getUserCount(), 0);
    // The default vectors run backwards through the axes: slot 1 has its 1 in z, slot 2 in y and
    // slot 3 in x, so a slot shifted by one shows up at once.
    expectVec3(SkinRenderConfig::getLightDirection(1), 0, 0, 1, "direction 1");
    expectVec3(SkinRenderConfig::getLightDirection(2), 0, 1, 0, "direction 2");
    expectVec3(SkinRenderConfig::getLightDirection(3), 1, 0, 0, "direction 3");
    expectVec3(SkinRenderConfig::getLightColor(1), 0, 0, 1, "colour 1");
    expectVec3(SkinRenderConfig::getLightColor(3), 1, 0, 0, "colour 3");
    for (int slot = 1; slot <= 3; ++slot)
        EXPECT_EQ(SkinRenderConfig::getLightPower(slot), 2.0f) << slot;

    // Slot 1 is the first of the three; a slot outside them changes none of them.
    SkinRenderConfig::setLightColor(1, gx::Vec3(0.5f, 0.25f, 0.125f));
    SkinRenderConfig::setLightPower(3, 8.0f);
    // Slots 0 and 4 lie just outside the range 1 to 3; a write that was clamped or spilled over
    // would leave nines in slot 1 or 3, which are read back below.
    SkinRenderConfig::setLightDirection(0, gx::Vec3(9, 9, 9));
    SkinRenderConfig::setLightDirection(4, gx::Vec3(9, 9, 9));
    expectVec3(SkinRenderConfig::getLightColor(1), 0.5f, 0.25f, 0.125f, "colour 1 set");
    expectVec3(SkinRenderConfig::getLightColor(2), 0, 1, 0, "colour 2 kept");
    EXPECT_EQ(SkinRenderConfig::getLightPower(3), 8.0f);
    expectVec3(SkinRenderConfig::getLightDirection(1), 0, 0, 1, "direction 1 kept");
    expectVec3(SkinRenderConfig::getLightDirection(3), 1, 0, 0, "direction 3 kept");
    // Reading a slot out of range yields a zero vector, not the value of the nearest slot.
    expectVec3(SkinRenderConfig::getLightDirection(4), 0, 0, 0, "no slot 4");
    // Restores the defaults changed above; the directions need no restoring, since both writes
    // were ignored.
    SkinRenderConfig::setLightColor(1, gx::Vec3(0, 0, 1));
    SkinRenderConfig::setLightPower(3, 2.0f);
}

TEST(SkinRenderConfig, SettersStoreAndTheNameListIsCopied) {
    std::vector<std::string> names = {"stand", "run"};
    SkinRenderConfig::setPreloadActionNames(names);
    // Editing the caller's vector after the call must not reach the stored list.
    names[0] = "changed";
    EXPECT_EQ(SkinRenderConfig::getPreloadActionNames(), (std::vector<std::string>{"stand", "run"}));
    // Clears only the returned temporary; a getter handing out the stored list by reference would
    // leave size 0 below.
    SkinRenderConfig::getPreloadActionNames().clear();
    EXPECT_EQ(SkinRenderConfig::getPreloadActionNames().size(), 2u);
    SkinRenderConfig::setPreloadActionNames({});

    SkinRenderConfig::setShadowColor(0.1f, 0.2f, 0.3f, 0.4f);
    const gx::Color4F shadow = SkinRenderConfig::getShadowColor();
    // Exact comparison also shows the channels stay floats: 0.1 rounded to a byte of 255 steps
    // would come back different.
    EXPECT_EQ(shadow.r, 0.1f);
    EXPECT_EQ(shadow.g, 0.2f);
    EXPECT_EQ(shadow.b, 0.3f);
    EXPECT_EQ(shadow.a, 0.4f);
    SkinRenderConfig::setShadowColor(0, 0, 0, 0.3f);
}

TEST(SkinPath, JoinPutsOneSeparatorAtTheSeam) {
    // A separator is added only if neither side has one and both are non-empty, and dropped only
    // if both have one. So "a//" with "b" keeps its double slash.
    const struct {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"},
        {"a/", "b", "a/b"},  {"a", "/b", "a/b"},
        {"", "/b", "/b"},    {"a/", "", "a/"},
        {"", "", ""},        {"role/hero", "stand", "role/hero/stand"},
        {"/", "/", "/"},     {"a//", "b", "a//b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(joinSkinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(SkinPath, SplitKeepsTheSeparatorInTheFolderAndATrailingOneInTheName) {
    // The split falls after the last separator that is neither the first nor the last character.
    // In "a//" that is index 1, giving "a/" and "/"; "//" has none, so both outputs stay
    // untouched.
    const struct {
        const char* path;
        const char* folder; // "?" for unchanged
        const char* name;
    } cases[] = {
        {"role/hero/", "role/", "hero/"},
        {"role/hero/stand", "role/hero/", "stand"},
        {"a/b", "a/", "b"},
        {"/hero", "?", "?"},
        {"hero", "?", "?"},
        {"hero/", "?", "?"},
        {"/", "?", "?"},
        {"", "?", "?"},
        {"//", "?", "?"},
        {"a//", "a/", "/"},
    };
    for (const auto& c : cases) {
        // The "?" seeds tell an output left alone from one set to an empty string.
        std::string folder = "?";
        std::string name = "?";
        splitSkinPath(c.path, &folder, &name);
        EXPECT_EQ(folder, c.folder) << c.path;
        EXPECT_EQ(name, c.name) << c.path;
    }
    // Either output pointer may be null; the other is still filled.
    std::string name;
    splitSkinPath("role/hero", nullptr, &name);
    EXPECT_EQ(name, "hero");
    std::string folder;
    splitSkinPath("role/hero", &folder, nullptr);
    EXPECT_EQ(folder, "role/");
}
