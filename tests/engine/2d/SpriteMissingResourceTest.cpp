/*
 * Covers sprites whose image is in the game file list but absent from disk. Creating such a sprite
 * gives it a placeholder and sends a request for the name; a later finishMissingRes call for that
 * name ends the wait, with the real image if the file is there by then. A test therefore calls
 * arrive before the announcement when it wants the image to load, and leaves it out to see the
 * wait end empty-handed.
 */
#include "2d/Sprite.h"
#include "director/Director.h"
#include "engine/2d/SpriteTestSupport.h"
#include "engine/io/ZipTestSupport.h"
#include "event/EventDispatcher.h"
#include "io/ResourceManager.h"
#include "renderer/Texture2D.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

#include <filesystem>

using gx::Sprite;

// Images listed in the game file list but not on the device: the sprites show the
// placeholder at the listed size and take the file when it is announced.
class SpriteMissingResourceTest : public SpriteGLTest {
protected:
    void SetUp() override {
        SpriteGLTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        // The temporary folder comes first and receives the late files; sheet.png is found in the
        // test data behind it.
        gx::FileUtils::getInstance()->setSearchPaths({folder.slashed(), VOSTEL_TEST_DATA "/sprites/"});
        // A line holds name, width and height. The tool turns these lines into the list file that
        // the manager loads.
        ziptest::writeFile(folder / "list.in", "late.png,64,32\nother.png,8,8\n");
        ASSERT_TRUE(ziptest::runTool("reslist", {"gamefiles", folder / "list.in", folder / "game.list"}));
        resources = gx::ResourceManager::getInstance();
        resources->updateGameFileList(folder / "game.list");
        // The handler captures the fixture, so the manager must be destroyed while the fixture
        // still exists, as TearDown does.
        resources->addDownloadResEventHandler([this](const std::string& name) { requested.push_back(name); });
        director->getEventDispatcher()->setEnabled(true);
    }
    void TearDown() override {
        // The list state outlives the manager: no list for the tests that follow.
        gx::ResourceManager::getInstance()->updateGameFileList("");
        gx::ResourceManager::destroyInstance();
        SpriteGLTest::TearDown();
    }
    // The file lands where the list stores it.
    void arrive(const std::string& name) {
        const std::string stored = gx::FileUtils::getInstance()->getNewFilename(name);
        std::filesystem::copy_file(VOSTEL_TEST_DATA "/sprites/sheet.png", folder / stored);
        // Lookups made before the copy may be cached, so they are dropped to let the new file be
        // found.
        gx::FileUtils::getInstance()->purgeCachedEntries();
    }

    testsupport::TempFolder folder;
    gx::ResourceManager* resources = nullptr;
    std::vector<std::string> requested;
};

TEST_F(SpriteMissingResourceTest, WaitingSpritesTakeTheImageWhenItArrives) {
    Sprite* first = Sprite::create("late.png");
    Sprite* second = Sprite::create("late.png");
    Sprite* other = Sprite::create("other.png");
    ASSERT_TRUE(first && second && other);
    EXPECT_TRUE(first->getTexture()->isDefaultTexture());
    EXPECT_TRUE(first->getContentSize().equals(gx::Size(64, 32))) << "the listed size, not the placeholder's";
    EXPECT_EQ(requested, (std::vector<std::string>{"late.png", "other.png"})) << "one request per name";
    int updates = 0;
    // Only the first sprite carries the handle, so one announcement raises the count by one
    // although two sprites take the image.
    first->registerUpdateEndHandle([&] { ++updates; });

    resources->finishMissingRes("LATE.png"); // names match byte for byte
    EXPECT_TRUE(first->isWaitingForResource());

    arrive("late.png");
    resources->finishMissingRes("late.png");
    for (Sprite* sprite : {first, second}) {
        EXPECT_FALSE(sprite->getTexture()->isDefaultTexture());
        EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 64);
        EXPECT_FALSE(sprite->isWaitingForResource());
        // The file that arrives is the 64 x 64 sheet, yet the rect keeps the listed 64 x 32.
        EXPECT_TRUE(sprite->getTextureRect().size.equals(gx::Size(64, 32)));
    }
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(other->getTexture()->isDefaultTexture());
    EXPECT_TRUE(other->isWaitingForResource());

    // A second announcement finds nobody waiting.
    resources->finishMissingRes("late.png");
    EXPECT_EQ(updates, 1);
}

TEST_F(SpriteMissingResourceTest, AStillMissingFileEndsTheWaitAndADestroyedSpriteHearsNothing) {
    Sprite* stillMissing = Sprite::create("other.png");
    int updates = 0;
    stillMissing->registerUpdateEndHandle([&] { ++updates; });
    // No file was put in place, so this announcement ends the wait without an image: the
    // placeholder stays and the update handle is not called.
    resources->finishMissingRes("other.png");
    EXPECT_TRUE(stillMissing->getTexture()->isDefaultTexture());
    EXPECT_FALSE(stillMissing->isWaitingForResource());
    EXPECT_EQ(updates, 0);

    auto* gone = new Sprite();
    ASSERT_TRUE(gone->initWithFile("late.png"));
    Sprite* kept = Sprite::create("late.png");
    // Created with new, the sprite has a single reference, so this destroys it while it is still
    // waiting. The announcement below must skip it and still reach the other sprite.
    gone->release();
    arrive("late.png");
    resources->finishMissingRes("late.png");
    EXPECT_FALSE(kept->getTexture()->isDefaultTexture());

    // Re-initialising with a file that exists ends a wait.
    Sprite* reused = Sprite::create("other.png");
    ASSERT_TRUE(reused->initWithFile("sheet.png"));
    EXPECT_FALSE(reused->isWaitingForResource());
}
