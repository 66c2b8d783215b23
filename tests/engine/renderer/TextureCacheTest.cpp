/*
 * Exercises the texture cache against real image files written to a temporary folder, with a GL
 * context behind it. The fixture makes that folder the search path, so a bare name and its full
 * path lead to the same cached entry. Synchronous loads are checked as soon as they return, while
 * asynchronous ones need stepUntil to drive the scheduler before their callbacks can run. The last
 * test swaps in a resource list and follows a missing file from placeholder to download request to
 * real image, which is why the teardown resets the resource manager.
 */
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "TextureTestSupport.h"
#include "event/EventCustom.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerCustom.h"
#include "io/FileUtils.h"
#include "io/ResourceManager.h"
#include "scheduler/Scheduler.h"
#include "engine/io/ZipTestSupport.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "support/TempFolder.h"

using gx::Texture2D;
using gx::TextureCache;

namespace {

// PNG files in a temporary folder, and the Director's cache to load them with.
class TextureCacheTest : public TextureGLTest {
protected:
    void SetUp() override {
        TextureGLTest::SetUp();
        // A fatal assertion in the base setup leaves only that function, so this check stops the
        // cache from being fetched through a director that was not set up.
        if (HasFatalFailure())
            return;
        cache = director->getTextureCache();
        ASSERT_NE(cache, nullptr);
        // With the temporary folder as the one search path, "a.png" resolves to the path that
        // png("a.png", ...) returns. The tests rely on this when they mix both spellings.
        gx::FileUtils::getInstance()->setSearchPaths({folder.slashed()});
    }

    void TearDown() override {
        // The list state outlives the manager: no list for the tests that follow.
        gx::ResourceManager::getInstance()->updateGameFileList("");
        // The missing file test registers a handler that captures a local vector by reference, so
        // the manager must not live on into the next test.
        gx::ResourceManager::destroyInstance();
        TextureGLTest::TearDown();
    }

    // Writes an opaque image of one colour and returns its full path. Calling it again with the
    // same name replaces the file, which the reload test uses to change an image behind the
    // cache's back.
    std::string png(const std::string& name, int w, int h) {
        const std::string path = folder / name;
        textest::writeFile(
            path, imgtest::encodePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, textest::solid(w, h, 9, 8, 7, 255)));
        return path;
    }

    // Runs frames until the pending asynchronous loads are handed back.
    void stepUntil(const std::function<bool()>& done) {
        // Gives up after 500 rounds of at least 2 ms, so about a second or more, and reports
        // nothing. Callers must therefore check the result themselves. The condition is tested
        // before each round, so one that already holds costs no frame.
        for (int i = 0; i < 500 && !done(); ++i) {
            director->getScheduler()->update(0.016f);
            // Emptying the autorelease pool stands in for the end of a frame. Without it,
            // references still waiting in the pool would inflate the counts the tests compare.
            gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    testsupport::TempFolder folder;
    TextureCache* cache = nullptr;
};

} // namespace

TEST_F(TextureCacheTest, AddImageCachesUnderTheFullPathAndRemovesWhatOnlyItHolds) {
    const std::string a = png("a.png", 4, 2);
    png("b.png", 2, 2);
    Texture2D* first = cache->addImage("a.png");
    // The relative and the full name must share one entry; a second texture here would mean the
    // key depends on the spelling.
    EXPECT_EQ(cache->addImage(a), first);
    EXPECT_EQ(cache->getTextureForKey("a.png"), first);
    EXPECT_EQ(cache->getTextureFilePath(first), a);
    EXPECT_FALSE(first->isDefaultTexture());
    Texture2D* second = cache->addImage("b.png");
    // Raises the count to 2, one for the cache and one for the test, so that the purge below has a
    // texture it must spare.
    second->retain();

    // Only the cache holds a.png, so it goes and the pointer first must not be used from here on;
    // b.png stays because of the extra reference.
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("a.png"), nullptr);
    EXPECT_EQ(cache->getTextureForKey("b.png"), second) << "a sprite still holds it";
    cache->removeTextureForKey("b.png");
    // Removal by key works even on a texture in use: the cache gives up its own reference and the
    // test's one remains, which the release below then drops.
    EXPECT_EQ(second->getReferenceCount(), 1u);
    second->release();
    EXPECT_EQ(cache->getDescription(), "<TextureCache | Number of textures = 0>");
}

TEST_F(TextureCacheTest, ReportListsEachTextureAndTheTotals) {
    EXPECT_EQ(cache->getCachedTextureInfo(), "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n");
    EXPECT_EQ(cache->getTotalTextureMemory(), 0.0f);
    const std::string path = png("big.png", 64, 32);
    Texture2D* texture = cache->addImage(path);
    // 64 x 32 pixels at 4 bytes each make 8192 bytes, or 8 KB. In megabytes that is about 0.0078,
    // which two decimals show as 0.01.
    const std::string expected = "\"" + path + "\" rc=1 id=" + std::to_string(texture->getName()) +
                                 " 64 x 32 @ 32 bpp => 8 KB\n"
                                 "TextureCache dumpDebugInfo: 1 textures, for 8 KB (0.01 MB)\n";
    EXPECT_EQ(cache->getCachedTextureInfo(), expected);
    EXPECT_FLOAT_EQ(cache->getTotalTextureMemory(), 8192.0f / 1048576.0f);
}

TEST_F(TextureCacheTest, ReloadRenameAndNinePatch) {
    EXPECT_FALSE(cache->reloadTexture("nowhere.png")) << "a relative name found nowhere";
    const std::string a = png("a.png", 4, 4);
    Texture2D* texture = cache->addImage(a);
    // Replaces the file on disk while the cached texture still has its 4 x 4 pixels, so a width of
    // 8 afterwards proves the file was read again.
    png("a.png", 8, 2);
    EXPECT_TRUE(cache->reloadTexture("a.png"));
    EXPECT_EQ(cache->getTextureForKey(a), texture) << "reloaded in place";
    EXPECT_EQ(texture->getPixelsWide(), 8);

    const std::string b = png("b.png", 2, 2);
    // The same texture object moves to the new key and also takes on the content of b.png: the
    // width falls from 8 to 2, and the old key finds nothing.
    cache->renameTextureWithKey("a.png", "b.png");
    EXPECT_EQ(cache->getTextureForKey(b), texture);
    EXPECT_EQ(cache->getTextureForKey(a), nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 2);

    // A 5 x 5 nine-patch with one stretchable middle pixel each way.
    imgtest::Bytes pixels = textest::solid(5, 5, 0, 0, 0, 0);
    for (int i : {2, 10}) // (2, 0) and (0, 2) opaque
        pixels[size_t(i) * 4 + 3] = 255;
    textest::writeFile(folder / "button.9.png",
                       imgtest::encodePng(5, 5, PNG_COLOR_TYPE_RGB_ALPHA, 8, pixels));
    Texture2D* patch = cache->addImage("button.9.png");
    EXPECT_TRUE(patch->isContain9PatchInfo());
    // The nine-patch mark belongs to the one texture and must not spread to others in the cache.
    EXPECT_FALSE(texture->isContain9PatchInfo());
}

TEST_F(TextureCacheTest, AsyncLoadsCompleteInRequestOrderOnTheMainThread) {
    png("one.png", 2, 2);
    png("two.png", 4, 4);
    png("three.png", 8, 8);
    std::vector<std::string> order;
    std::vector<Texture2D*> results;
    const std::thread::id mainThread = std::this_thread::get_id();
    auto record = [&](const std::string& name) {
        // The name is copied because the callback outlives the call to record; the vectors are
        // captured by reference and live until the test ends.
        return [&, name](Texture2D* texture) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            order.push_back(name);
            results.push_back(texture);
        };
    };
    cache->addImageAsync("one.png", record("one"));
    cache->addImageAsync("two.png", record("two"));
    cache->addImageAsync("one.png", record("one again"));
    // The last argument is the key by which unbindImageAsync finds the request. Its callback must
    // never run, so "three" is absent from the expected order.
    cache->addImageAsync("three.png", record("three"), "unbound");
    cache->unbindImageAsync("unbound");
    cache->addImageAsync("missing.png", record("missing"));
    // The missing file is requested last yet reported first, because its callback runs inside
    // addImageAsync with a null texture while the others still wait for a frame.
    EXPECT_EQ(order, std::vector<std::string>{"missing"}) << "a missing file answers at once";
    // The unbound request leaves no entry in order, so its arrival has to be watched through the
    // cache as well as the four recorded names.
    stepUntil([&] { return order.size() == 4 && cache->getTextureForKey("three.png"); });

    EXPECT_EQ(order, (std::vector<std::string>{"missing", "one", "two", "one again"}));
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0], nullptr);
    ASSERT_NE(results[1], nullptr);
    EXPECT_EQ(results[3], results[1]) << "one texture for both requests of a file";
    EXPECT_EQ(results[1]->getReferenceCount(), 1u) << "the cache's own reference once the frame ends";
    EXPECT_NE(cache->getTextureForKey("three.png"), nullptr) << "an unbound request still caches";

    // A cached file answers at once.
    cache->addImageAsync("two.png", record("cached"));
    EXPECT_EQ(order.back(), "cached");
}

// An ETC image with its alpha image appended: each texture takes the size of the image it
// is made from, loaded at once, in the background or again; the colour image's size used to
// be read from the alpha image's smaller bytes.
TEST_F(TextureCacheTest, AnAppendedAlphaImageUploadsAtItsOwnSize) {
    struct Pair {
        int colourW, colourH, alphaW, alphaH;
    };
    // Covers an alpha image that is smaller, of another shape, larger and equal. At 8 bytes per 4
    // x 4 block, the first pair holds 2048 bytes of colour blocks against 8 of alpha.
    const Pair pairs[] = {{64, 64, 4, 4}, {8, 32, 16, 4}, {4, 4, 64, 64}, {16, 16, 16, 16}};
    for (const Pair& p : pairs) {
        const std::string name = "pair" + std::to_string(p.colourW) + "x" + std::to_string(p.colourH) + "-" +
                                 std::to_string(p.alphaW) + "x" + std::to_string(p.alphaH);
        SCOPED_TRACE(name);
        imgtest::Bytes colour = textest::solidPkm(p.colourW, p.colourH, 15, 0, 0);
        imgtest::Bytes alpha = textest::solidPkm(p.alphaW, p.alphaH, 8, 8, 8);
        // The container splits its bytes in two halves.
        const std::size_t half = std::max(colour.size(), alpha.size());
        // Zero padding brings the shorter image to the length of the longer one, so the alpha
        // image begins exactly at the middle whichever of them is larger.
        colour.resize(half, 0);
        alpha.resize(half, 0);
        // One leading byte comes before the two halves, giving a file of 1 + 2 * half bytes.
        imgtest::Bytes file = {3};
        file.insert(file.end(), colour.begin(), colour.end());
        file.insert(file.end(), alpha.begin(), alpha.end());
        textest::writeFile(folder / (name + ".etc"), file);
        // A second copy under another name makes the asynchronous request a real load instead of a
        // hit on the texture cached just before.
        textest::writeFile(folder / (name + "-async.etc"), file);

        auto expectSizes = [&](Texture2D* texture) {
            // A failed assertion leaves only this lambda, so the remaining steps and pairs still
            // run.
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->getPixelsWide(), p.colourW);
            EXPECT_EQ(texture->getPixelsHigh(), p.colourH);
            ASSERT_NE(texture->getAlphaTexture(), nullptr);
            EXPECT_EQ(texture->getAlphaTexture()->getPixelsWide(), p.alphaW);
            EXPECT_EQ(texture->getAlphaTexture()->getPixelsHigh(), p.alphaH);
        };
        expectSizes(cache->addImage(name + ".etc"));
        EXPECT_TRUE(cache->reloadTexture(name + ".etc"));
        expectSizes(cache->getTextureForKey(name + ".etc"));
        Texture2D* loaded = nullptr;
        cache->addImageAsync(name + "-async.etc", [&](Texture2D* texture) { loaded = texture; });
        // If the load never arrives, the wait ends with loaded still null and the check below
        // reports it.
        stepUntil([&] { return loaded != nullptr; });
        expectSizes(loaded);
    }
}

TEST_F(TextureCacheTest, WaitForQuitWithoutALoaderReturns) {
    auto* own = new TextureCache();
    // No asynchronous load was requested from this cache, so there is no loader to wait for and
    // the call must return instead of blocking.
    own->waitForQuit();
    own->release();
}

// The road of a missing file: a download request once per name, a default texture at
// once, and the real image once the file arrives.
TEST_F(TextureCacheTest, MissingFilesAskForADownloadAndGetADefaultTexture) {
    // The line names the file and gives 16 and 8, the size of the image that arrives later; the
    // reslist tool turns it into the list the manager reads.
    ziptest::writeFile(folder / "list.in", "tcache/late.png,16,8\n");
    ASSERT_TRUE(ziptest::runTool("reslist", {"gamefiles", folder / "list.in", folder / "game.list"}));
    gx::ResourceManager* resources = gx::ResourceManager::getInstance();
    resources->updateGameFileList(folder / "game.list");
    std::vector<std::string> requested;
    resources->addDownloadResEventHandler([&](const std::string& name) { requested.push_back(name); });

    Texture2D* placeholder = cache->addImage("tcache/late.png");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isDefaultTexture());
    EXPECT_EQ(placeholder->getPixelsWide(), 2);
    EXPECT_EQ(cache->getTextureForKey(TextureCache::EMPTY_TEXTURE_KEY), placeholder);
    // The second miss gets the same shared placeholder and must not send a second request.
    EXPECT_EQ(cache->addImage("tcache/late.png"), placeholder);
    EXPECT_EQ(requested, std::vector<std::string>{"tcache/late.png"}) << "one request per name";

    // A loading image serves one miss, flagged as its own copy: the same file loaded by
    // name stays an ordinary texture.
    png("loading.png", 4, 4);
    resources->setDefaultLoadingImage("loading.png");
    Texture2D* loading = cache->addImage("other-missing.png");
    EXPECT_TRUE(loading->isDefaultTexture());
    EXPECT_EQ(loading->getPixelsWide(), 4);
    Texture2D* normal = cache->addImage("loading.png");
    // Both come from loading.png, yet they must be distinct objects: sharing one would mark an
    // image the game asked for by name as a default texture.
    EXPECT_NE(normal, loading);
    EXPECT_FALSE(normal->isDefaultTexture());
    EXPECT_EQ(cache->addImage("other-missing.png"), placeholder) << "the setting served one miss";

    // The file arrives where the list stores it; waiting users load it again.
    const std::string stored = gx::FileUtils::getInstance()->getNewFilename("tcache/late.png");
    textest::writeFile(folder / stored, imgtest::encodePng(16, 8, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                                           textest::solid(16, 8, 1, 2, 3, 255)));
    // The name was looked up while the file did not exist, so remembered lookups are dropped
    // before it is searched for again.
    gx::FileUtils::getInstance()->purgeCachedEntries();
    Texture2D* arrived = nullptr;
    auto* listener = gx::EventListenerCustom::create("missing_resource_get", [&](gx::EventCustom* event) {
        arrived = cache->addImage(static_cast<const char*>(event->getUserData()));
    });
    // The listener has to be reachable before finishMissingRes is called, since arrived is checked
    // straight after with no frame in between.
    director->getEventDispatcher()->setEnabled(true);
    director->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    resources->finishMissingRes("tcache/late.png");
    ASSERT_NE(arrived, nullptr);
    EXPECT_FALSE(arrived->isDefaultTexture());
    EXPECT_EQ(arrived->getPixelsWide(), 16);
    // Loading the arrived file asks for nothing more, and other-missing.png, which is not in the
    // list, was not requested either.
    EXPECT_EQ(requested.size(), 1u);
}
