/*
 * Tests the configuration singleton in two states: fresh, with engine keys only, and after
 * gatherGPUInfo has read a live GL context. The instance is shared by the whole process, so the
 * tests destroy it before they start and again when they end, or values gathered by one would show
 * up in the next. Gathered values are compared with what the driver itself reports through
 * glGetString and glGetIntegerv, so many expectations follow the machine. The last test drops the
 * context to show that the answers were stored.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <memory>
#include <string>

#include "host/surface/SurfaceFactory.h"
#include "renderer/Configuration.h"

namespace {

// A headless GL context of the machine's real driver, current while the fixture lives.
class ConfigurationOnGL : public ::testing::Test {
protected:
    // A failed assertion in SetUp keeps the test body from running, so the tests can use the
    // surface and the extension string without checking them again.
    void SetUp() override {
        gx::Configuration::destroyInstance();
        host::SurfaceConfig config;
        config.width = 32;
        config.height = 32;
        config.forceHeadless = true;
        std::string reason;
        surface = host::SurfaceFactory::create(config, &reason);
        ASSERT_TRUE(surface) << reason;
        ASSERT_TRUE(surface->makeCurrent());
        const GLubyte* text = glGetString(GL_EXTENSIONS);
        ASSERT_NE(text, nullptr);
        // Copied into a string of its own because GL owns the returned text, and one test destroys
        // the context.
        extensions = reinterpret_cast<const char*>(text);
    }
    // The instance goes first; the surface is freed afterwards, with the fixture's members.
    void TearDown() override { gx::Configuration::destroyInstance(); }

    // A substring search, so a name that is only the beginning of a longer one counts too.
    // checkForGLExtension matches the same way, which lets the two be compared name by name.
    bool driverHas(const std::string& name) const { return extensions.find(name) != std::string::npos; }

    std::unique_ptr<host::Surface> surface;
    std::string extensions;
};

} // namespace

TEST(Configuration, FreshInstanceHoldsTheEngineKeysOnly) {
    // An earlier test in the same process may have left an instance with gathered values.
    gx::Configuration::destroyInstance();
    gx::Configuration* configuration = gx::Configuration::getInstance();
    EXPECT_EQ(configuration, gx::Configuration::getInstance());
    EXPECT_EQ(configuration->getValue("gx.version").asString(), "gx-2.0");
    EXPECT_STREQ(gx::gxVersion(), "gx-2.0");
    EXPECT_EQ(configuration->getValue("gx.build_type").asString(), "RELEASE");
    EXPECT_EQ(configuration->getValue("gx.compiled_with_profiler").getType(), gx::Value::Type::BOOLEAN);
    EXPECT_FALSE(configuration->getValue("gx.compiled_with_profiler").asBool());
    EXPECT_TRUE(configuration->getValue("gx.compiled_with_gl_state_cache").asBool());

    // Nothing gathered yet.
    EXPECT_FALSE(configuration->supportsPVRTC());
    EXPECT_FALSE(configuration->supportsNPOT());
    EXPECT_EQ(configuration->getMaxTextureSize(), 0);
    EXPECT_EQ(configuration->getMaxTextureUnits(), 0);
    EXPECT_FALSE(configuration->checkForGLExtension("GL_OES_depth24"));
    // A plain substring search finds an empty name in any string, even an empty one, yet the
    // answer has to be false.
    EXPECT_FALSE(configuration->checkForGLExtension(""));
    // A missing key without a default gives a value of type NONE, not an empty string.
    EXPECT_EQ(configuration->getValue("gl.vendor").getType(), gx::Value::Type::NONE);

    // Fixed answers of this platform.
    EXPECT_TRUE(configuration->supportsMapBuffer());
    EXPECT_FALSE(configuration->supportsShareableVAO());
    EXPECT_EQ(configuration->getMaxDirLightsInShader(), 1);
    EXPECT_EQ(configuration->getMaxPointLightsInShader(), 1);
    EXPECT_EQ(configuration->getMaxSpotLightsInShader(), 1);
    EXPECT_EQ(configuration->getAnimate3DQuality(), 1);

    // Absent keys give the caller's default, by reference.
    const gx::Value fps(60);
    // Comparing addresses shows that no copy is made, so a default passed in must outlive the
    // reference that comes back.
    EXPECT_EQ(&configuration->getValue("gx.fps", fps), &fps);
    EXPECT_EQ(configuration->getValue("gx.fps", fps).asInt(), 60);
    EXPECT_EQ(configuration->getValue("gx.fps").getType(), gx::Value::Type::NONE);

    const std::string info = configuration->getInfo();
    EXPECT_NE(info.find("gx.version"), std::string::npos);
    EXPECT_NE(info.find("gx-2.0"), std::string::npos);
    // The listing holds stored keys only, so no GL entry appears before gathering.
    EXPECT_EQ(info.find("gl."), std::string::npos);

    gx::Configuration::destroyInstance();
    gx::Configuration::destroyInstance(); // no instance: nothing
}

TEST_F(ConfigurationOnGL, GathersTheContextsStringsAndLimits) {
    gx::Configuration* configuration = gx::Configuration::getInstance();
    configuration->gatherGPUInfo();

    EXPECT_EQ(configuration->getValue("gl.vendor").asString(),
              reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    EXPECT_EQ(configuration->getValue("gl.renderer").asString(),
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_EQ(configuration->getValue("gl.version").asString(),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    EXPECT_EQ(configuration->getValue("gl.version").getType(), gx::Value::Type::STRING);

    GLint maxTextureSize = 0, maxUnits = 0, maxSamples = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &maxUnits);
    // GL leaves the variable alone when it rejects a query, so on such a driver maxSamples stays 0
    // and the stored value is expected to be 0 as well.
    glGetIntegerv(0x8D57, &maxSamples);
    // Without this check, a context that answered nothing would leave 0 on both sides and the
    // comparison below would still pass.
    EXPECT_GT(maxTextureSize, 0);
    EXPECT_EQ(configuration->getMaxTextureSize(), maxTextureSize);
    EXPECT_EQ(configuration->getValue("gl.max_texture_size").getType(), gx::Value::Type::INTEGER);
    EXPECT_EQ(configuration->getValue("gl.max_texture_size").asInt(), maxTextureSize);
    EXPECT_EQ(configuration->getMaxTextureUnits(), maxUnits);
    EXPECT_EQ(configuration->getValue("gl.max_texture_units").asInt(), maxUnits);
    EXPECT_EQ(configuration->getValue("gl.max_samples_allowed").asInt(), maxSamples);

    const std::string info = configuration->getInfo();
    for (const char* key : {"gx.version", "gl.vendor", "gl.renderer", "gl.max_texture_size",
                            "gl.supports_OES_packed_depth_stencil"})
        EXPECT_NE(info.find(key), std::string::npos) << key;
    EXPECT_NE(info.find(configuration->getValue("gl.renderer").asString()), std::string::npos);
}

TEST_F(ConfigurationOnGL, CapabilitiesFollowTheDriversExtensionString) {
    gx::Configuration* configuration = gx::Configuration::getInstance();
    configuration->gatherGPUInfo();

    // Every "gl.supports_" key against the driver's own list.
    struct Case {
        const char* key;
        const char* extension;
    };
    // The keys do not spell out the full extension names, so each pair is written down instead of
    // being derived.
    const Case cases[] = {
        {"gl.supports_ETC1", "GL_OES_compressed_ETC1_RGB8_texture"},
        {"gl.supports_S3TC", "GL_EXT_texture_compression_s3tc"},
        {"gl.supports_ATITC", "GL_AMD_compressed_ATC_texture"},
        {"gl.supports_PVRTC", "GL_IMG_texture_compression_pvrtc"},
        {"gl.supports_BGRA8888", "GL_IMG_texture_format_BGRA8888"},
        {"gl.supports_discard_framebuffer", "GL_EXT_discard_framebuffer"},
        {"gl.supports_OES_map_buffer", "GL_OES_mapbuffer"},
        {"gl.supports_OES_depth24", "GL_OES_depth24"},
        {"gl.supports_OES_packed_depth_stencil", "GL_OES_packed_depth_stencil"},
    };
    for (const Case& c : cases) {
        const gx::Value& value = configuration->getValue(c.key);
        // The type tells "not supported" from "not stored": a key that was never gathered would be
        // NONE, not a false BOOLEAN.
        EXPECT_EQ(value.getType(), gx::Value::Type::BOOLEAN) << c.key;
        EXPECT_EQ(value.asBool(), driverHas(c.extension)) << c.key;
        EXPECT_EQ(configuration->checkForGLExtension(c.extension), driverHas(c.extension)) << c.extension;
    }
    EXPECT_EQ(configuration->supportsPVRTC(), driverHas("GL_IMG_texture_compression_pvrtc"));
    EXPECT_EQ(configuration->supportsATITC(), driverHas("GL_AMD_compressed_ATC_texture"));
    EXPECT_EQ(configuration->supportsBGRA8888(), driverHas("GL_IMG_texture_format_BGRA8888"));
    // Expected to be true whatever the extension string says, so it is kept out of the table
    // above.
    EXPECT_TRUE(configuration->getValue("gl.supports_NPOT").asBool());
    EXPECT_TRUE(configuration->supportsNPOT());
    // Still false although the driver lists the extension, because vertex array objects have not
    // been allowed yet.
    EXPECT_FALSE(configuration->getValue("gl.supports_vertex_array_object").asBool());
    EXPECT_FALSE(configuration->supportsShareableVAO());
    // Allowed, vertex array objects follow the driver; gathering again keeps the switch.
    configuration->setShareableVAOAllowed(true);
    configuration->gatherGPUInfo();
    // The driver must have the extension here; without it the next two expectations could not
    // hold, whatever the switch says.
    EXPECT_TRUE(driverHas("GL_OES_vertex_array_object"));
    EXPECT_TRUE(configuration->supportsShareableVAO());
    EXPECT_TRUE(configuration->getValue("gl.supports_vertex_array_object").asBool());
    // Switching off acts at once on both the call and the stored value, with no need to gather
    // again.
    configuration->setShareableVAOAllowed(false);
    EXPECT_FALSE(configuration->supportsShareableVAO());
    EXPECT_FALSE(configuration->getValue("gl.supports_vertex_array_object").asBool());

    // Mesa lists ETC1 and S3TC, yet this platform's loaders take neither.
    EXPECT_TRUE(driverHas("GL_OES_compressed_ETC1_RGB8_texture"));
    // The stored value mirrors the driver while the supports call does not, so the two cannot
    // stand in for each other.
    EXPECT_TRUE(configuration->getValue("gl.supports_ETC1").asBool());
    EXPECT_FALSE(configuration->supportsETC());
    EXPECT_FALSE(configuration->supportsS3TC());

    // A substring of a name counts; a name the driver lacks does not.
    EXPECT_TRUE(configuration->checkForGLExtension("GL_OES_"));
    EXPECT_FALSE(configuration->checkForGLExtension("GL_VOSTEL_no_such_extension"));
}

TEST_F(ConfigurationOnGL, KeepsItsAnswersAfterTheContextIsGone) {
    gx::Configuration* configuration = gx::Configuration::getInstance();
    configuration->gatherGPUInfo();
    const bool depth24 = driverHas("GL_OES_depth24");
    // Destroys the context, so the answers below can only come from what gatherGPUInfo kept.
    surface.reset();
    EXPECT_EQ(configuration->checkForGLExtension("GL_OES_depth24"), depth24);
    // On a driver without the depth extension the line above would pass even if the stored string
    // were lost, so a prefix shared by extension names is looked up as well.
    EXPECT_TRUE(configuration->checkForGLExtension("GL_"));
}
