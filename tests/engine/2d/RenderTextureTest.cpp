#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <lua.hpp>

#include <string>
#include <vector>

#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/RenderTexture.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"
#include "engine/2d/SpriteTestSupport.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "renderer/CustomCommand.h"
#include "renderer/GLProgramState.h"
#include "renderer/Image.h"
#include "renderer/Texture2D.h"
#include "scripting/LuaEngine.h"
#include "scripting/LuaStack.h"
#include "support/GLCallCounter.h"
#include "support/GoldenImage.h"

using gx::Color4B;
using gx::Image;
using gx::LayerColor;
using gx::RefPtr;
using gx::RenderTexture;

namespace {

// Pixel (x, y) of an image, top row first, within tolerance per channel.
::testing::AssertionResult imagePixelIs(const Image& image, int x, int y, int r, int g, int b, int a,
                                        int tolerance = 2) {
    const int bpp = image.hasAlpha() ? 4 : 3;
    const unsigned char* p = image.getData() + (static_cast<std::size_t>(y) * image.getWidth() + x) * bpp;
    const int alpha = bpp == 4 ? p[3] : 255;
    if (std::abs(p[0] - r) > tolerance || std::abs(p[1] - g) > tolerance || std::abs(p[2] - b) > tolerance ||
        std::abs(alpha - a) > tolerance)
        return ::testing::AssertionFailure() << "(" << x << "," << y << ") is " << int(p[0]) << " "
                                             << int(p[1]) << " " << int(p[2]) << " " << alpha;
    return ::testing::AssertionSuccess();
}

struct SaveRecord {
    int calls = 0;
    std::string path;
    bool succeeded = false;
};

RenderTexture::SaveCallback recordInto(SaveRecord& record) {
    return [&record](RenderTexture*, const std::string& path, bool succeeded) {
        ++record.calls;
        record.path = path;
        record.succeeded = succeeded;
    };
}

} // namespace

class RenderTextureTest : public WritableFolderGLTest {
protected:
    // Green on the top half of a 64 x 32 texture cleared to transparent.
    RenderTexture* halfGreen() {
        RenderTexture* texture = RenderTexture::create(64, 32);
        if (!texture)
            return nullptr;
        LayerColor* bar = LayerColor::create(Color4B(0, 255, 0, 255), 64, 16);
        bar->setPosition(0, 16);
        texture->beginWithClear(0, 0, 0, 0);
        bar->visit();
        texture->end();
        return texture;
    }
};

// Drawn into once, then shown on screen through its sprite (upright, not mirrored).
TEST_F(RenderTextureTest, DrawnIntoThenShownAsASprite) {
    RenderTexture* texture = RenderTexture::create(256, 128);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getSprite()->getContentSize().width, 256);
    EXPECT_TRUE(texture->getSprite()->isFlippedY());

    // Window coordinates map one to one onto the texture's pixels.
    LayerColor* band = LayerColor::create(Color4B(255, 0, 0, 255), 256, 32);
    band->setPosition(0, 96);
    gx::Sprite* sheet = gx::Sprite::create("sheet.png");
    ASSERT_NE(sheet, nullptr);
    sheet->getTexture()->setAliasTexParameters();
    sheet->setPosition(64, 48);
    texture->beginWithClear(0, 0, 0.5f, 1);
    band->visit();
    sheet->visit();
    texture->end();

    gx::Scene* scene = gx::Scene::create();
    texture->setPosition(480, 320);
    scene->addChild(texture);
    director->setClearColor(gx::Color4F(0.2f, 0.2f, 0.2f, 1));
    director->runWithScene(scene);
    director->drawScene();
    const host::Pixels frame = readPixels();
    // The texture spans (352..608, 256..384); the red band lies along its top.
    EXPECT_TRUE(at(frame, 480, 370, 255, 0, 0));
    EXPECT_TRUE(at(frame, 600, 300, 0, 0, 128));
    EXPECT_TRUE(at(frame, 340, 300, 51, 51, 51));
    // The sheet's red cell (top-left) with its white mark.
    EXPECT_TRUE(at(frame, 400, 320, 255, 0, 0));
    EXPECT_TRUE(testsupport::matchesGolden(frame, "2d/render_texture", {2, 40}));
}

// Drawn into from an update, then dropped, and what it drew dropped with its scene by a
// switch in the same frame: the queued passes still reach live objects when drawn.
TEST_F(RenderTextureTest, DrawnIntoJustBeforeItsSceneIsReplaced) {
    gx::Scene* first = gx::Scene::create();
    RenderTexture* texture = RenderTexture::create(32, 32);
    ASSERT_NE(texture, nullptr);
    LayerColor* dot = LayerColor::create(Color4B(255, 0, 0, 255), 8, 8);
    first->addChild(dot);
    first->addChild(texture);
    director->runWithScene(first);
    // The main loop empties the release pool after each frame, so only the tree holds them.
    director->mainLoop(1.0f / 60);

    texture->beginWithClear(0, 0, 1, 1);
    dot->visit();
    texture->end();
    texture->removeFromParent();
    director->replaceScene(gx::Scene::create());
    director->mainLoop(1.0f / 60);
    director->mainLoop(1.0f / 60);
}

// Drawn into between frames, then taken out of the tree with its last reference before the
// frame renders: the queued commands still name the nodes, which are kept until the render.
TEST_F(RenderTextureTest, NodesRemovedWhileTheirDrawingIsQueuedAreKeptUntilTheRender) {
    gx::Scene* scene = gx::Scene::create();
    const RefPtr<RenderTexture> texture(RenderTexture::create(16, 16));
    ASSERT_TRUE(texture);
    gx::Node* holder = gx::Node::create();
    holder->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 16, 16));
    scene->addChild(holder);
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60); // only the tree holds them now

    texture->beginWithClear(0, 0, 0, 1);
    holder->visit();
    texture->end();
    scene->removeAllChildren();
    director->mainLoop(1.0f / 60);
    RefPtr<Image> image = RefPtr<Image>::adopt(texture->newImage());
    ASSERT_TRUE(image);
    EXPECT_TRUE(imagePixelIs(*image, 8, 8, 255, 0, 0, 255));
}

// Drawn into between frames, then the Director restarts: the reset frees the scene and the
// nodes the queued commands name, and the next render draws none of them.
TEST_F(RenderTextureTest, ARestartDropsTheDrawingQueuedBetweenFrames) {
    gx::Scene* scene = gx::Scene::create();
    const RefPtr<RenderTexture> texture(RenderTexture::create(16, 16));
    ASSERT_TRUE(texture);
    gx::Node* holder = gx::Node::create();
    holder->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 16, 16));
    scene->addChild(holder);
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60);

    texture->beginWithClear(0, 0, 0, 1);
    holder->visit();
    texture->end();
    director->restart();
    director->mainLoop(1.0f / 60);
    director->runWithScene(gx::Scene::create());
    director->mainLoop(1.0f / 60);
    EXPECT_FALSE(director->getRenderer()->hasQueuedCommands());
}

// Drawn into between frames, and then, before the render, each thing the queued commands read
// goes: the root of the visit with the script's own release, a label's quads with a longer
// text laid out at once (its atlas grows), a sprite's program state replaced. The render
// draws what was queued, from memory still alive.
TEST_F(RenderTextureTest, WhatQueuedCommandsReadOutlivesTheScriptsChangesUntilTheRender) {
    gx::Scene* scene = gx::Scene::create();
    const RefPtr<RenderTexture> texture(RenderTexture::create(64, 32));
    ASSERT_TRUE(texture);
    director->runWithScene(scene);
    director->mainLoop(1.0f / 60);
    RefPtr<gx::Label> label(
        gx::Label::createWithTTF("AB", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12));
    ASSERT_TRUE(label);
    label->setPosition(300, 300);

    RefPtr<LayerColor> root(LayerColor::create(Color4B(255, 0, 0, 255), 16, 16));
    RefPtr<gx::Sprite> sprite(gx::Sprite::create("sheet.png"));
    ASSERT_TRUE(sprite);
    sprite->setScale(0.05f);
    sprite->setPosition(56, 28);
    sprite->setGLProgramState(gx::GLProgramState::create(sprite->getGLProgram()));
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    texture->beginWithClear(0, 0, 0, 1);
    root->visit();
    sprite->visit();
    static_cast<gx::Node*>(label.get())->visit();
    texture->end();
    root.reset();
    sprite->setGLProgramState(gx::GLProgramState::create(sprite->getGLProgram()));
    sprite.reset();
    // Laid out again at once: the label's atlas grows and moves its quads.
    label->setString(std::string(200, 'W'));
    label->updateContent();
    director->mainLoop(1.0f / 60);
    RefPtr<Image> image = RefPtr<Image>::adopt(texture->newImage());
    ASSERT_TRUE(image);
    EXPECT_TRUE(imagePixelIs(*image, 8, 24, 255, 0, 0, 255));
}

// A save whose command lands in a queue that no render draws is let go of at the frame's end:
// its callback hears that nothing was written, and the texture is no longer held.
TEST_F(RenderTextureTest, ASaveThatIsNeverDrawnIsLetGoOfAtTheFramesEnd) {
    director->runWithScene(gx::Scene::create());
    director->mainLoop(1.0f / 60);
    RenderTexture* texture = RenderTexture::create(16, 16);
    ASSERT_NE(texture, nullptr);
    texture->retain();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    SaveRecord record;
    gx::Renderer* renderer = director->getRenderer();
    renderer->pushGroup(renderer->createRenderQueue());
    EXPECT_TRUE(texture->saveToFile("never.png", true, recordInto(record)));
    renderer->popGroup();
    director->mainLoop(1.0f / 60);
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(record.calls, 1);
    EXPECT_FALSE(record.succeeded);
    EXPECT_FALSE(std::filesystem::exists(folder / "never.png"));
    EXPECT_EQ(texture->getReferenceCount(), 1u);
    texture->release();
}

// The other children are drawn into the texture every frame; only the sprite is on screen.
TEST_F(RenderTextureTest, AutoDrawRendersChildrenIntoTheTexture) {
    RenderTexture* texture = RenderTexture::create(100, 100);
    ASSERT_NE(texture, nullptr);
    texture->setAutoDraw(true);
    texture->setClearFlags(GL_COLOR_BUFFER_BIT);
    texture->setClearColor(gx::Color4F(0, 0, 1, 1));
    // In the node's space, which begins at the window's corner for a node at the origin.
    LayerColor* square = LayerColor::create(Color4B(255, 255, 0, 255), 50, 50);
    texture->addChild(square);
    texture->getSprite()->setAnchorPoint(gx::Vec2(0, 0));
    texture->setPosition(300, 200);

    gx::Scene* scene = gx::Scene::create();
    scene->addChild(texture);
    director->setClearColor(gx::Color4F(0, 0, 0, 1));
    director->runWithScene(scene);
    // The sprite shows the texture as the frame before left it.
    director->drawScene();
    director->drawScene();
    const host::Pixels frame = readPixels();
    EXPECT_TRUE(at(frame, 310, 210, 0, 0, 255));
    EXPECT_TRUE(at(frame, 390, 290, 0, 0, 255));
    // The square drawn at (300, 200) in window terms lands outside the 100-point texture.
    EXPECT_TRUE(at(frame, 320, 220, 0, 0, 255));
    EXPECT_TRUE(at(frame, 20, 20, 0, 0, 0));

    // Moved to the origin, its children land inside the texture.
    texture->setPosition(0, 0);
    director->drawScene();
    director->drawScene();
    const host::Pixels moved = readPixels();
    EXPECT_TRUE(at(moved, 20, 20, 255, 255, 0));
    EXPECT_TRUE(at(moved, 80, 80, 0, 0, 255));
}

// Two begin/end pairs in one frame draw each pass once, not the whole queue twice.
TEST_F(RenderTextureTest, TwoPassesInOneFrameDrawOnceEach) {
    RenderTexture* texture = RenderTexture::create(16, 16);
    ASSERT_NE(texture, nullptr);
    LayerColor* veil = LayerColor::create(Color4B(255, 255, 255, 128), 16, 16);
    texture->clear(0, 0, 0, 1);
    renderer->render();
    texture->begin();
    veil->visit();
    texture->end();
    texture->begin();
    veil->visit();
    texture->end();
    renderer->render();
    RefPtr<Image> image = RefPtr<Image>::adopt(texture->newImage());
    ASSERT_TRUE(image);
    // 1 - (1 - 128/255)^2 of white over black; the alpha blends by the source alpha too.
    // Drawn four times, the grey would be 239.
    EXPECT_TRUE(imagePixelIs(*image, 8, 8, 191, 191, 191, 159, 3));
}

// A begin a script left without its end: the frame ends it before it renders, so the
// texture gets what was drawn and the screen is drawn again; a save asked later runs and
// lets its texture go. Begun while the frame renders, it has no render left and is closed.
TEST_F(RenderTextureTest, ABeginLeftWithoutItsEndIsEndedByTheFrame) {
    gx::Scene* scene = gx::Scene::create();
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
    director->setClearColor(gx::Color4F(0.2f, 0.2f, 0.2f, 1));
    director->runWithScene(scene);
    const RefPtr<RenderTexture> open(RenderTexture::create(16, 16));
    ASSERT_TRUE(open);
    LayerColor* red = LayerColor::create(Color4B(255, 0, 0, 255), 16, 16);
    open->beginWithClear(0, 0, 0, 1);
    red->visit();
    director->mainLoop(1.0f / 60);
    EXPECT_TRUE(at(readPixels(), 480, 320, 0, 0, 255)) << "frame 1";
    director->mainLoop(1.0f / 60);
    EXPECT_TRUE(at(readPixels(), 480, 320, 0, 0, 255)) << "the scene went to the texture's queue";
    RefPtr<Image> image = RefPtr<Image>::adopt(open->newImage());
    ASSERT_TRUE(image);
    EXPECT_TRUE(imagePixelIs(*image, 8, 8, 255, 0, 0, 255));

    const RefPtr<RenderTexture> saved(RenderTexture::create(16, 16));
    ASSERT_TRUE(saved);
    SaveRecord record;
    ASSERT_TRUE(saved->saveToFile("late.png", true, recordInto(record)));
    director->mainLoop(1.0f / 60);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(saved->getReferenceCount(), 1u) << "the save's hold was never let go";
    open->end(); // its begin is gone: refused with a log line

    gx::CustomCommand late;
    late.init(0);
    late.func = [&open] { open->begin(); };
    renderer->addCommand(&late);
    director->mainLoop(1.0f / 60);
    director->mainLoop(1.0f / 60);
    EXPECT_TRUE(at(readPixels(), 480, 320, 0, 0, 255)) << "the scene went to the texture's queue";

    // Begun after the scene's visit, its begin is drawn and binds its frame buffer; with no
    // end drawn, the frames after would go on drawing into it.
    gx::EventListenerCustom* afterVisit = director->getEventDispatcher()->addCustomEventListener(
        gx::Director::EVENT_AFTER_VISIT, [&open](gx::EventCustom*) { open->begin(); });
    director->mainLoop(1.0f / 60);
    director->getEventDispatcher()->removeEventListener(afterVisit);
    director->mainLoop(1.0f / 60);
    EXPECT_TRUE(at(readPixels(), 480, 320, 0, 0, 255)) << "the frame drew into the texture";
}

// The texture-copy path of drivers that name "GL_QCOM" (never Mesa), forced: each bind of
// the frame buffer attaches and clears the copy, then the texture again, and what is
// drawn still lands in the texture.
TEST_F(RenderTextureTest, TheTextureCopyPathClearsTheCopyAndDrawsIntoTheTexture) {
    RenderTexture::setTextureCopyForced(true);
    RenderTexture* texture = halfGreen();
    RenderTexture::setTextureCopyForced(false);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->getTextureCopy(), nullptr);
    EXPECT_NE(texture->getTextureCopy()->getName(), texture->getSprite()->getTexture()->getName());
    testsupport::GLCallCounter::reset();
    renderer->render();
    EXPECT_EQ(testsupport::GLCallCounter::count("glFramebufferTexture2D"), 2);
    EXPECT_EQ(testsupport::GLCallCounter::count("glClear"), 2) << "the copy's clear, then the pass's own";
    RefPtr<Image> image = RefPtr<Image>::adopt(texture->newImage());
    ASSERT_TRUE(image);
    EXPECT_TRUE(imagePixelIs(*image, 8, 4, 0, 255, 0, 255));
    EXPECT_TRUE(imagePixelIs(*image, 8, 28, 0, 0, 0, 0));

    RenderTexture* plain = RenderTexture::create(8, 8);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTextureCopy(), nullptr) << "Mesa names no such extension";
}

// Saving: the ending picks the type; both saves of one frame land with their own callback.
TEST_F(RenderTextureTest, SavesPngAndJpegInOneFrame) {
    RenderTexture* texture = halfGreen();
    ASSERT_NE(texture, nullptr);
    SaveRecord png;
    SaveRecord jpeg;
    ASSERT_TRUE(texture->saveToFile("shot.png", true, recordInto(png)));
    ASSERT_TRUE(texture->saveToFile("shot.JPEG", true, recordInto(jpeg)));
    EXPECT_EQ(png.calls, 0) << "saved before the frame rendered";
    renderer->render();

    ASSERT_EQ(png.calls, 1);
    ASSERT_EQ(jpeg.calls, 1);
    EXPECT_TRUE(png.succeeded);
    EXPECT_TRUE(jpeg.succeeded);
    EXPECT_EQ(png.path, folder / "shot.png");
    EXPECT_EQ(jpeg.path, folder / "shot.JPEG");

    RefPtr<Image> pngImage = RefPtr<Image>::adopt(new Image());
    ASSERT_TRUE(pngImage->initWithImageFile(png.path));
    EXPECT_EQ(pngImage->getFileType(), Image::Format::PNG);
    ASSERT_EQ(pngImage->getWidth(), 64);
    ASSERT_EQ(pngImage->getHeight(), 32);
    ASSERT_TRUE(pngImage->hasAlpha());
    // Top row first: the green half is on top, the transparent half keeps its alpha.
    EXPECT_TRUE(imagePixelIs(*pngImage, 10, 4, 0, 255, 0, 255));
    EXPECT_TRUE(imagePixelIs(*pngImage, 10, 28, 0, 0, 0, 0));

    RefPtr<Image> jpegImage = RefPtr<Image>::adopt(new Image());
    ASSERT_TRUE(jpegImage->initWithImageFile(jpeg.path));
    EXPECT_EQ(jpegImage->getFileType(), Image::Format::JPG);
    EXPECT_FALSE(jpegImage->hasAlpha());
    EXPECT_TRUE(imagePixelIs(*jpegImage, 10, 4, 0, 255, 0, 255, 12));
    EXPECT_TRUE(imagePixelIs(*jpegImage, 10, 28, 0, 0, 0, 255, 12));

    // Without isRGBA a PNG drops the alpha.
    SaveRecord opaque;
    ASSERT_TRUE(texture->saveToFile("opaque.png", false, recordInto(opaque)));
    renderer->render();
    RefPtr<Image> opaqueImage = RefPtr<Image>::adopt(new Image());
    ASSERT_TRUE(opaqueImage->initWithImageFile(folder / "opaque.png"));
    EXPECT_FALSE(opaqueImage->hasAlpha());
}

// A name that leaves the writable folder or names no known type queues nothing.
TEST_F(RenderTextureTest, RefusesBadNames) {
    RenderTexture* texture = halfGreen();
    ASSERT_NE(texture, nullptr);
    SaveRecord record;
    const char* const refused[] = {"",   "/tmp/shot.png", "../shot.png", "a/../../shot.png",
                                   "..", "shot.gif",      "shot",        "shot.png.bak"};
    for (const char* name : refused)
        EXPECT_FALSE(texture->saveToFile(name, true, recordInto(record))) << name;
    renderer->render();
    EXPECT_EQ(record.calls, 0);

    // Dots inside a name are fine; a missing folder fails through the callback.
    EXPECT_TRUE(texture->saveToFile("a..b.png", true, recordInto(record)));
    renderer->render();
    EXPECT_EQ(record.calls, 1);
    EXPECT_TRUE(record.succeeded);
    EXPECT_TRUE(texture->saveToFile("missing/shot.png", true, recordInto(record)));
    renderer->render();
    EXPECT_EQ(record.calls, 2);
    EXPECT_FALSE(record.succeeded);
    EXPECT_EQ(record.path, folder / "missing/shot.png");
}

// The save writes the name it was asked about: a link planted at the name the image writer
// once used for its temporary file, or one put in place of a folder after the save was
// asked for and before the frame wrote it, is not followed; nothing lands outside.
TEST_F(RenderTextureTest, SavesFollowNoLinkPlantedBeforeOrAfterTheCheck) {
    namespace fs = std::filesystem;
    RenderTexture* texture = halfGreen();
    ASSERT_NE(texture, nullptr);
    testsupport::TempFolder outside("gx-rt-outside");
    const std::string victim = outside / "victim";
    { std::ofstream(victim) << "kept"; }
    fs::create_symlink(victim, folder / "shot.png.tmp");
    fs::create_directories(folder / "shots");

    SaveRecord beside;
    SaveRecord swapped;
    ASSERT_TRUE(texture->saveToFile("shot.png", true, recordInto(beside)));
    ASSERT_TRUE(texture->saveToFile("shots/late.png", true, recordInto(swapped)));
    fs::rename(folder / "shots", folder / "shots-moved");
    fs::create_symlink(outside.path(), folder / "shots");
    ::testing::internal::CaptureStdout();
    renderer->render();
    const std::string logged = ::testing::internal::GetCapturedStdout();

    ASSERT_EQ(beside.calls, 1);
    EXPECT_TRUE(beside.succeeded) << "the file itself lands where it was asked";
    EXPECT_TRUE(fs::is_regular_file(folder / "shot.png"));
    ASSERT_EQ(swapped.calls, 1);
    EXPECT_FALSE(swapped.succeeded);
    EXPECT_NE(logged.find("is a link or not a folder"), std::string::npos) << logged;
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    EXPECT_FALSE(fs::exists(outside / "late.png"));
}

// A depth-stencil buffer is accepted; a frame buffer GL cannot complete fails the create.
TEST_F(RenderTextureTest, DepthStencilAndIncompleteFrameBuffers) {
    EXPECT_NE(RenderTexture::create(32, 32, gx::Texture2D::PixelFormat::RGBA8888, GL_DEPTH24_STENCIL8_OES),
              nullptr);
    EXPECT_NE(RenderTexture::create(32, 32, gx::Texture2D::PixelFormat::RGBA8888, GL_DEPTH_COMPONENT16),
              nullptr);
    EXPECT_EQ(RenderTexture::create(32, 32, gx::Texture2D::PixelFormat::RGBA8888, GL_RGBA), nullptr);
    glGetError(); // the refused storage format
    EXPECT_EQ(RenderTexture::create(0, 32), nullptr);
}

class RenderTextureLuaTest : public RenderTextureTest {
protected:
    void TearDown() override {
        delete gx::LuaEngine::getInstance();
        RenderTextureTest::TearDown();
    }
};

// A script draws into a render texture, ends it with endToLua and saves it with a function
// that hears the render texture, the full path and the result; a name outside the writable
// folder is refused.
TEST_F(RenderTextureLuaTest, ScriptDrawsAndSaves) {
    lua_State* L = gx::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    const char* script = R"(
        local rt = gx.RenderTexture:create(32, 16)
        assert(tolua.type(rt) == "gx.RenderTexture", tolua.type(rt))
        local layer = gx.LayerColor:create({r = 0, g = 0, b = 255, a = 255}, 32, 16)
        rt:beginWithClear(0, 0, 0, 0)
        layer:visit()
        rt:endToLua()
        assert(rt:getSprite() ~= nil)
        assert(rt:saveToFile("../out.png", true, function() end) == false)
        -- A writable path moved out of the data folders widens nothing.
        local files = gx.FileUtils:getInstance()
        local kept = files:getWritablePath()
        files:setWritablePath("/usr/")
        assert(rt:saveToFile("moved.png", true, function() end) == false)
        files:setWritablePath(kept)
        saved = nil
        assert(rt:saveToFile("lua.png", true, function(texture, path, ok)
            saved = {texture == rt, path, ok}
        end))
    )";
    ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
    renderer->render();
    ASSERT_EQ(luaL_dostring(L, "return saved[1], saved[2], saved[3]"), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(lua_toboolean(L, -3));
    EXPECT_EQ(std::string(lua_tostring(L, -2)), folder / "lua.png");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_settop(L, 0);

    RefPtr<Image> image = RefPtr<Image>::adopt(new Image());
    ASSERT_TRUE(image->initWithImageFile(folder / "lua.png"));
    EXPECT_TRUE(imagePixelIs(*image, 16, 8, 0, 0, 255, 255));
}
