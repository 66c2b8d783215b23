/*
 * Checks how the JSON text of a flow file becomes a list of layers, and how an effect turns that
 * list into textures, masks and rows for the texture coordinates. The parser tests pass text
 * straight in; the effect tests write files into the fixture's folder and go through load,
 * callback and clock. A load ends inside the call unless a missing file is listed as downloadable;
 * it then goes on when the test double delivers that file. The texture unit count is shared by all
 * effects and caps the layers, so the fixture sets it before each test.
 */
#include "game/skin/SkinFlowEffect.h"
#include "game/skin/SkinFlowLayer.h"

#include "SkinSceneTest.h"
#include "director/Director.h"
#include "game/skin/SkinRenderConfig.h"
#include "io/ResourceManager.h"
#include "renderer/Image.h"
#include "support/MissingResourceDouble.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Drops the parser's verdict, so a refused text shows here only as an empty list. The default of 8
// units allows 3 layers.
std::vector<SkinFlowLayer> readFlow(const std::string& text, int units = 8) {
    std::vector<SkinFlowLayer> layers;
    SkinFlowLayer::readList(text, "Model/hero/flow.json", "EffectSystem/Texture/",
                            SkinFlowLayer::layerLimit(units), layers);
    return layers;
}

// A row is read as factors for u and v, then an offset: new u = x * u + y * v + z. Computed floats
// need not land exactly on 0 or 1, hence the tolerance.
void expectRow(const gx::Vec3& row, float x, float y, float z) {
    EXPECT_NEAR(row.x, x, 1e-5f);
    EXPECT_NEAR(row.y, y, 1e-5f);
    EXPECT_NEAR(row.z, z, 1e-5f);
}

} // namespace

TEST(SkinFlowLayerTest, ReadsKeysWithTheirDefaults) {
    // 16711680 is 0xFF0000: full red, no green, no blue. The empty second object shows what a
    // layer gets when its keys are absent.
    auto layers = readFlow(R"([{"texture": "flow/a.png", "mask": "m.png", "color": 16711680, "bright": 2,
                                "alpha": 0.5, "light": true, "uSpeed": 3, "uvScaleX": 2},
                               {}])");
    ASSERT_EQ(layers.size(), 2u);
    const SkinFlowLayer& first = layers[0];
    EXPECT_EQ(first.texturePath, "EffectSystem/Texture/flow/a.png");
    EXPECT_EQ(first.maskPath, "Model/hero/m.png") << "masks lie beside the flow file";
    EXPECT_FLOAT_EQ(first.colour.r, 1.0f);
    EXPECT_FLOAT_EQ(first.colour.g, 0.0f);
    EXPECT_FLOAT_EQ(first.colour.b, 0.0f);
    EXPECT_FLOAT_EQ(first.colour.a, 0.0f) << "a flow layer never changes the model's alpha";
    EXPECT_TRUE(first.light);
    EXPECT_FLOAT_EQ(first.uSpeed, 3.0f);
    EXPECT_FLOAT_EQ(first.uvScaleX, 2.0f);
    EXPECT_FLOAT_EQ(first.uvScaleY, 1.0f);
    const SkinFlowLayer& plain = layers[1];
    EXPECT_TRUE(plain.texturePath.empty()) << "no texture key: no texture";
    EXPECT_TRUE(plain.maskPath.empty());
    EXPECT_FLOAT_EQ(plain.colour.r, 1.0f);
    EXPECT_FLOAT_EQ(plain.colour.a, 0.0f);
    EXPECT_FALSE(plain.light);
}

TEST(SkinFlowLayerTest, ReadsOnlyTheLayersTheTextureUnitsHold) {
    const std::string five = R"([{"texture":"1.png"},{"texture":"2.png"},{"texture":"3.png"},
                                 {"texture":"4.png"},{"texture":"5.png"}])";
    // The list keeps one entry per layer in the file, so its size is 5 although only indexes 0 to
    // 2 are filled in.
    auto layers = readFlow(five, 8);
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[2].texturePath, "EffectSystem/Texture/3.png");
    EXPECT_TRUE(layers[3].texturePath.empty());
    // A layer that was read without a scale key gets 1, so 0 marks one that was not read.
    EXPECT_FLOAT_EQ(layers[3].uvScaleX, 0.0f) << "an unread layer stays zero";
    EXPECT_EQ(SkinFlowLayer::layerLimit(16), 7);
    EXPECT_EQ(SkinFlowLayer::layerLimit(3), 0);
    // Two units leave room for no layer; indexing entry 0 relies on the list still holding its
    // unread entries.
    EXPECT_TRUE(readFlow(five, 2)[0].texturePath.empty());
}

TEST(SkinFlowLayerTest, RefusesFilesOfAnotherShapeOrPathsOutOfTheirFolder) {
    // Wrong outer shapes come first, then values of the wrong type, then paths. "a/../../b.png"
    // goes down one folder and up two, so it ends outside its base.
    const char* refused[] = {
        "{}",
        "[1]",
        "not json",
        R"([{"light": 1}])",
        R"([{"color": 1.5}])",
        R"([{"color": "red"}])",
        R"([{"uSpeed": "fast"}])",
        R"([{"texture": 7}])",
        R"([{"texture": "../../secret.png"}])",
        R"([{"texture": "a/../../b.png"}])",
        R"([{"mask": "/etc/passwd"}])",
        R"([{"mask": "a\\b.png"}])",
        "[{\"texture\": \"a\\u0000.png\"}]",
    };
    for (const char* text : refused) {
        // Starts with one layer so that the empty check proves a refusal clears what the caller
        // passed in.
        std::vector<SkinFlowLayer> layers(1);
        EXPECT_FALSE(SkinFlowLayer::readList(text, "f.json", "T/", 3, layers)) << text;
        EXPECT_TRUE(layers.empty()) << text;
    }
    // Nesting past the limit (400 KB of "[" overflowed the stack).
    for (const std::string& deep :
         {std::string(400000, '['), "[{\"other\": " + std::string(200, '[') + std::string(200, ']') + "}]"}) {
        // The second text is well formed and its deep part sits under an unknown key, so only its
        // depth can get it refused.
        std::vector<SkinFlowLayer> layers(1);
        EXPECT_FALSE(SkinFlowLayer::readList(deep, "f.json", "T/", 3, layers)) << deep.substr(0, 20);
        EXPECT_TRUE(layers.empty());
    }
    // The accepted counterpart: two dots inside a file name are no step upwards, and an unknown
    // key with shallow content is ignored.
    std::vector<SkinFlowLayer> layers;
    EXPECT_TRUE(
        SkinFlowLayer::readList(R"([{"texture": "a..b.png"}, {"other": [1]}])", "f.json", "T/", 3, layers));
    EXPECT_EQ(layers.size(), 2u);
}

class SkinFlowEffectTest : public SkinSceneTest {
protected:
    void SetUp() override {
        SkinSceneTest::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        SkinFlowEffect::setTextureUnits(8);
        testsupport::MissingResourceDouble::reset(folder.path());
        director->getEventDispatcher()->setEnabled(true);
        // The scrolling test depends on this size: its expected offsets are fractions of 30 and 16
        // pixels.
        writeTexture(folder.path() + "/EffectSystem/Texture/wide.png", 30, 16);
        writeTexture(folder.path() + "/Model/flowhero/mask.png", 8, 8);
    }
    void TearDown() override {
        SkinFlowEffect::setTextureUnits(0);
        testsupport::MissingResourceDouble::reset(folder.path());
        SkinSceneTest::TearDown();
    }
    // Has to return void, as ASSERT_TRUE leaves with a bare return. A failure therefore ends this
    // helper and not the test that called it.
    static void writeTexture(const std::string& path, int width, int height) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Four bytes a pixel: the 30 by 16 picture takes 1920 bytes.
        std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4), 200);
        gx::Image image;
        ASSERT_TRUE(
            image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8));
        ASSERT_TRUE(image.saveToFile(path, false));
    }
    // Flow files are cached by name for the process: each test writes names of its own.
    std::string writeFlow(const std::string& name, const std::string& text) {
        // Written under the fixture's folder, but returned relative to it, which is the form load
        // takes. Masks are then looked up in Model/flowhero as well.
        ziptest::writeFile(folder.path() + "/Model/flowhero/" + name, text);
        return "Model/flowhero/" + name;
    }
    testsupport::MissingResourceDouble missing;
};

TEST_F(SkinFlowEffectTest, RowsRotateAndScrollWithTheFlowClock) {
    SkinFlowEffect effect;
    int calls = 0;
    const std::string name = writeFlow("rows.json", R"([{"texture": "wide.png", "uvRotate": 90},
                                                         {"texture": "wide.png", "vSpeed": 1, "uSpeed": 1}])");
    effect.load(name, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(effect.isReady());
    ASSERT_EQ(effect.getTextureCount(), 2);
    gx::Vec3 u;
    gx::Vec3 v;
    // A quarter turn about the centre: u becomes 1 - v and v becomes u. The point (0.5, 0.5) stays
    // put, while (0, 0) goes to (1, 0).
    effect.computeUVRows(0, u, v);
    expectRow(u, 0.0f, -1.0f, 1.0f);
    expectRow(v, 1.0f, 0.0f, 0.0f);
    effect.addTime(1.0f);
    effect.computeUVRows(1, u, v);
    expectRow(u, 1.0f, 0.0f, 0.5f);    // 15 of 30 pixels
    expectRow(v, 0.0f, 1.0f, 0.9375f); // 15 of 16 pixels
    // Two seconds scroll 30 pixels, the full width, so the u offset wraps from 1 to 0.
    effect.addTime(1.0f);
    effect.computeUVRows(1, u, v);
    expectRow(u, 1.0f, 0.0f, 0.0f);

    effect.load(name, [&] { ++calls; });
    EXPECT_EQ(calls, 1) << "the current name again does nothing";
    // An empty name unloads: the layers go and the callback runs, yet the effect is not ready.
    effect.load("", [&] { ++calls; });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(effect.getTextureCount(), 0);
    EXPECT_FALSE(effect.isReady());
}

TEST_F(SkinFlowEffectTest, LayersPastTheUnitsAndMasksAreCountedInOrder) {
    SkinFlowEffect effect;
    effect.load(writeFlow("five.json", R"([{"texture":"wide.png"},{"texture":"wide.png","mask":"mask.png",
        "light":true},{"texture":"wide.png"},{"texture":"wide.png"},{"texture":"wide.png"}])"),
                nullptr);
    // Five layers are cut to the 3 that 8 units allow; asking for layer 3 below is past the end
    // and answers false.
    EXPECT_EQ(effect.getTextureCount(), 3);
    EXPECT_EQ(effect.getMaskCount(), 1);
    EXPECT_FALSE(effect.isLayerLight(0));
    EXPECT_TRUE(effect.isLayerLight(1));
    EXPECT_FALSE(effect.isLayerLight(3));

    SkinFlowEffect empty;
    int calls = 0;
    // An empty list is a valid file, so the effect is ready with nothing to draw. The refused file
    // below also runs its callback, so a caller must ask isReady to tell them apart.
    empty.load(writeFlow("empty.json", "[]"), [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(empty.isReady());
    EXPECT_EQ(empty.getTextureCount(), 0);

    SkinFlowEffect broken;
    broken.load(writeFlow("broken.json", R"({"texture": "wide.png"})"), [&] { ++calls; });
    EXPECT_EQ(calls, 2) << "a refused file ends without layers, callback run";
    EXPECT_FALSE(broken.isReady());
}

TEST_F(SkinFlowEffectTest, WaitsForListedFilesOnly) {
    const std::string late = "Model/flowhero/late.json";
    const std::string lateTexture = "EffectSystem/Texture/late.png";
    missing.install(folder.path(), {late, lateTexture});
    // Holds the content delivered later under the awaited name; that name itself must not exist
    // yet, or load would not wait.
    const std::string fixtureFlow = writeFlow("late-src.json", R"([{"texture": "late.png"}])");

    SkinFlowEffect effect;
    int first = 0;
    int second = 0;
    effect.load(late, [&] { ++first; });
    effect.load(late, [&] { ++second; });
    EXPECT_FALSE(effect.isReady());
    // Two loads of one name make a single request.
    EXPECT_EQ(missing.requested(), std::vector<std::string>{late});
    gx::ResourceManager::getInstance()->finishMissingRes("Model/flowhero/LATE.json");
    EXPECT_EQ(first, 0) << "names are compared exactly";

    // Delivering the flow file lets it be parsed, which reveals the second missing file and starts
    // a second wait.
    missing.deliver(late, folder.path() + "/" + fixtureFlow);
    EXPECT_EQ(first, 0) << "the layer texture is still on its way";
    EXPECT_EQ(missing.requested(), (std::vector<std::string>{late, lateTexture}));
    writeTexture(folder.path() + "/wide-src.png", 30, 16);
    missing.deliver(lateTexture, folder.path() + "/wide-src.png");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0) << "a second load of the waited name is dropped";
    EXPECT_TRUE(effect.isReady());
    EXPECT_EQ(effect.getTextureCount(), 1);

    // Another name while waiting: the earlier callback never runs. An unlisted missing
    // layer file is dropped rather than waited for.
    SkinFlowEffect other;
    int dropped = 0;
    int shown = 0;
    other.load("Model/flowhero/never.json", [&] { ++dropped; });
    EXPECT_EQ(dropped, 1) << "neither present nor listed: nothing to wait for";
    const std::string waiting = "Model/flowhero/waiting.json";
    // From here only this name is listed, so gone.png below counts as neither present nor on its
    // way.
    missing.install(folder.path(), {waiting});
    other.load(waiting, [&] { ++dropped; });
    other.load(writeFlow("partial.json", R"([{"texture": "gone.png"}, {"texture": "wide.png"}])"),
               [&] { ++shown; });
    // The superseded name arrives late. Both earlier loads share one counter, so its staying at 1
    // shows that the second callback did not run.
    missing.deliver(waiting, folder.path() + "/" + fixtureFlow);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(other.getTextureCount(), 1);
    EXPECT_TRUE(other.isReady());
}

// The download handler asked for the first load's texture loads another flow into the same
// effect: the first load leaves the effect to that one, whose wait goes on and ends in its
// callback, and no listener of either is left behind when the effect goes.
TEST_F(SkinFlowEffectTest, ALoadFromInsideTheDownloadHandlerSupersedesTheOneUnderWay) {
    const std::string firstTexture = "EffectSystem/Texture/handler-first.png";
    const std::string secondTexture = "EffectSystem/Texture/handler-second.png";
    missing.install(folder.path(), {firstTexture, secondTexture});
    const std::string first = writeFlow("handler-first.json", R"([{"texture": "handler-first.png"}])");
    const std::string second = writeFlow("handler-second.json", R"([{"texture": "handler-second.png"}])");
    writeTexture(folder.path() + "/second-src.png", 30, 16);
    int firstDone = 0, secondDone = 0;
    {
        SkinFlowEffect effect;
        std::vector<std::string> requested;
        // Runs inside effect.load(first), at the moment the first texture is requested, so the
        // nested load changes the effect while the outer call is still on the stack.
        gx::ResourceManager::getInstance()->addDownloadResEventHandler([&](const std::string& asked) {
            requested.push_back(asked);
            if (asked == firstTexture)
                effect.load(second, [&] { ++secondDone; });
        });
        effect.load(first, [&] { ++firstDone; });
        // The second request is made from within the first, and the outer load adds none after it
        // returns.
        EXPECT_EQ(requested, (std::vector<std::string>{firstTexture, secondTexture}));
        EXPECT_EQ(effect.getName(), second);
        missing.deliver(secondTexture, folder.path() + "/second-src.png");
        EXPECT_EQ(secondDone, 1);
        EXPECT_TRUE(effect.isReady());
    }
    // Arrives once the effect is gone: nothing of it listens any more.
    missing.deliver(firstTexture, folder.path() + "/second-src.png");
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
}
