/*
 * Checks how FileUtils turns a name into a full path through the lookup dictionary, the search
 * paths, the resolution directories and the path cache. A name is first replaced by its dictionary
 * value, if it has an acceptable one, and is then tried under each search path in turn. The bundle
 * and update fixture folders hold files of the same name with different contents, so the path or
 * text that comes back shows which place won. Cached results outlive some changes to the search
 * paths, so the order of calls matters in several tests.
 */
#include "engine/base/FileUtilsTestSupport.h"

using gx::FileUtils;
using gx::Value;
using gx::ValueMap;
using gxtest::bundleDir;
using gxtest::readFile;
using gxtest::updateDir;

namespace {

const char* const kS1 = "5d41402abc4b2a76b9719d911017c592"; // a/b/c folder and direct, in the bundle
const char* const kS2 = "7d793037a0760186574b0282f2f435e7"; // direct only
const char* const kS3 = "c4ca4238a0b923820dcc509a6f75849b"; // second name in the folders only
const char* const kS4 = "eccbc87e4b5ce2fe28308fd9f2a7baf3"; // second name directly only

// Gives each of the four stored names a readable alias, so that a test asks for "logo.png" and
// reaches the file kept under kS1.
ValueMap storedNames() {
    ValueMap lookup;
    lookup["logo.png"] = Value(kS1);
    lookup["icon.png"] = Value(kS2);
    lookup["banner.png"] = Value(kS3);
    lookup["tile.png"] = Value(kS4);
    return lookup;
}

class FileUtilsResolveTest : public gxtest::FileUtilsTest {};

TEST_F(FileUtilsResolveTest, UpdateFolderShadowsTheBundle) {
    fu_->addSearchPath(updateDir(), true);
    // Passing true puts the new path in front. The empty entry stands for the bundle and stays
    // last, which makes it the fallback for files the update lacks.
    EXPECT_EQ(fu_->getSearchPaths(), (std::vector<std::string>{updateDir(), ""}));
    EXPECT_EQ(fu_->fullPathForFilename("res/a.txt"), updateDir() + "res/a.txt");
    EXPECT_EQ(fu_->getStringFromFile("res/a.txt"), "update a");
    EXPECT_EQ(fu_->fullPathForFilename("res/only-bundle.txt"), bundleDir() + "res/only-bundle.txt");
    EXPECT_EQ(fu_->fullPathForFilename("res/none.txt"), "");
}

TEST_F(FileUtilsResolveTest, StoredNameProbesInOrder) {
    // The second names in the fixture were made by tools/storedname under the fixture
    // bundle's identifier: the transform must still give them.
    EXPECT_EQ(fu_->getResExInfo(), "com.vostel.files-test");
    EXPECT_EQ(FileUtils::transformStoredName(kS4), "tgnEc7PcG3wYeghcTbbH8h4FO0VFbbhBGngDcV8BN8KSe5");
    EXPECT_EQ(FileUtils::transformStoredName(kS3), "bynI4gjdWi8Z2j7oUZnY5xpjV4WT8vpZKfgw45TrD23m2T");
    // A name that is too short gives an empty text, so no second name exists to probe for.
    EXPECT_EQ(FileUtils::transformStoredName("short"), "");

    fu_->setFilenameLookupDictionary(storedNames());
    // kS1 exists both in its folder form and directly, and the folder form wins. The other three
    // exist in one form each, so each reaches a different probe.
    EXPECT_EQ(readFile(fu_->fullPathForFilename("logo.png")), "folder S1");
    EXPECT_EQ(readFile(fu_->fullPathForFilename("icon.png")), "direct S2");
    EXPECT_EQ(readFile(fu_->fullPathForFilename("banner.png")), "second folder S3");
    EXPECT_EQ(readFile(fu_->fullPathForFilename("tile.png")), "second direct S4");

    // Search paths are the outer loop: the update folder's direct file beats the
    // bundle's folder form.
    fu_->setSearchPaths({updateDir()});
    EXPECT_EQ(readFile(fu_->fullPathForFilename("logo.png")), "update direct S1");
}

TEST_F(FileUtilsResolveTest, LookupEntriesMapNames) {
    ValueMap lookup;
    lookup["alias.txt"] = Value("res/only-bundle.txt");
    lookup["x"] = Value("res/a.txt");
    lookup["short.txt"] = Value("ab"); // too short for the probes: plain search only
    fu_->setFilenameLookupDictionary(lookup);
    const std::string path = fu_->fullPathForFilename("alias.txt");
    EXPECT_EQ(path, bundleDir() + "res/only-bundle.txt");
    // A name with an entry gives the mapped value; a name without one comes back as it was.
    EXPECT_EQ(fu_->getNewFilename("alias.txt"), "res/only-bundle.txt");
    EXPECT_EQ(fu_->getNewFilename("other.txt"), "other.txt");
    EXPECT_EQ(fu_->fullPathForFilename("short.txt"), "");
    // The name is mapped first and then joined to the folder of the second path: "x" becomes
    // "res/a.txt" and lands under "/some/dir/". Without a folder there, as in the next case,
    // nothing is put in front.
    EXPECT_EQ(fu_->fullPathFromRelativeFile("x", "/some/dir/file.lua"), "/some/dir/res/a.txt");
    EXPECT_EQ(fu_->fullPathFromRelativeFile("y", "file.lua"), "y");
}

TEST_F(FileUtilsResolveTest, LookupValuesThatLeaveTheSearchPathsAreIgnored) {
    ValueMap lookup;
    lookup["abs"] = Value(bundleDir() + "res/a.txt");
    lookup["up"] = Value("../update/res/a.txt");
    // Starts inside the search path but climbs out: the first ".." returns from res to the root
    // and the second leaves it.
    lookup["deep"] = Value("res/../../update/res/a.txt");
    lookup["dots"] = Value("res/..hidden");
    fu_->setFilenameLookupDictionary(lookup);
    // A refused entry acts as if it were absent, so the name maps to itself and no file called
    // "abs" is found below.
    EXPECT_EQ(fu_->getNewFilename("abs"), "abs");
    EXPECT_EQ(fu_->getNewFilename("up"), "up");
    EXPECT_EQ(fu_->getNewFilename("deep"), "deep");
    EXPECT_EQ(fu_->getNewFilename("dots"), "res/..hidden"); // a name, not a parent step
    EXPECT_EQ(fu_->fullPathForFilename("abs"), "");
    EXPECT_EQ(fu_->fullPathForFilename("up"), "");
}

TEST_F(FileUtilsResolveTest, LookupDictionaryFromFileNeedsVersionOne) {
    // Loaded while the dictionary is still empty, so an unchanged alias proves that version 2 was
    // refused.
    fu_->loadFilenameLookupDictionaryFromFile("lookup-v2.plist");
    EXPECT_EQ(fu_->getNewFilename("alias.txt"), "alias.txt");
    fu_->loadFilenameLookupDictionaryFromFile("lookup-v1.plist");
    EXPECT_EQ(fu_->getNewFilename("alias.txt"), "res/only-bundle.txt");
    // A file that cannot be found leaves the dictionary loaded before it in force.
    fu_->loadFilenameLookupDictionaryFromFile("missing.plist");
    EXPECT_EQ(fu_->getNewFilename("alias.txt"), "res/only-bundle.txt");
}

TEST_F(FileUtilsResolveTest, ResolutionOrder) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    // Each entry gains a trailing slash, and an empty entry is added at the end unless one was
    // given, in which case it keeps its place. So {"hd"} becomes {"hd/", ""}, while {"", "hd"}
    // gains nothing.
    const Case cases[] = {
        {{"hd"}, {"hd/", ""}},
        {{"", "hd"}, {"", "hd/"}},
        {{"hd/", "sd"}, {"hd/", "sd/", ""}},
        {{}, {""}},
    };
    for (const auto& c : cases) {
        fu_->setSearchResolutionsOrder(c.given);
        EXPECT_EQ(fu_->getSearchResolutionsOrder(), c.expected);
    }
    // A resolution directory sits between the name's folders and its file name.
    fu_->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(fu_->fullPathForFilename("res/pic.txt"), bundleDir() + "res/hd/pic.txt");
    // With the empty entry first, the plain file is found before the one in hd.
    fu_->setSearchResolutionsOrder({"", "hd"});
    EXPECT_EQ(fu_->fullPathForFilename("res/pic.txt"), bundleDir() + "res/pic.txt");
    fu_->addSearchResolutionsOrder("hd", true);
    // Adding does not look for duplicates: "hd/" now stands both first and last.
    EXPECT_EQ(fu_->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", "", "hd/"}));
}

TEST_F(FileUtilsResolveTest, SearchPathLists) {
    fu_->setSearchPaths({});
    EXPECT_EQ(fu_->getSearchPaths(), std::vector<std::string>{""});
    fu_->setSearchPaths({"res", updateDir() + "res"});
    EXPECT_EQ(fu_->getSearchPaths(), (std::vector<std::string>{"res/", updateDir() + "res/", ""}));
    // The original list keeps the entries as given, without the added slashes or the final empty
    // entry.
    EXPECT_EQ(fu_->getOriginalSearchPaths(), (std::vector<std::string>{"res", updateDir() + "res"}));
    EXPECT_EQ(fu_->fullPathForFilename("a.txt"), bundleDir() + "res/a.txt");

    // A root path prefixes every relative entry.
    fu_->setDefaultResourceRootPath(temp_ + "root");
    EXPECT_EQ(fu_->getDefaultResourceRootPath(), temp_ + "root/");
    // "res" moves under the new root and the empty entry becomes the root itself, while the
    // absolute update path stays as it is.
    EXPECT_EQ(fu_->getSearchPaths(),
              (std::vector<std::string>{temp_ + "root/res/", updateDir() + "res/", temp_ + "root/"}));
}

TEST_F(FileUtilsResolveTest, AbsoluteNamesAreReturnedUnchanged) {
    EXPECT_EQ(fu_->fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
    EXPECT_EQ(fu_->fullPathForFilename(""), "");
    EXPECT_TRUE(fu_->isAbsolutePath("/x"));
    EXPECT_FALSE(fu_->isAbsolutePath(""));
    EXPECT_FALSE(fu_->isAbsolutePath("x/y"));
}

TEST_F(FileUtilsResolveTest, CacheIsKeptByAddSearchPathUntilPurged) {
    // This first lookup fills the cache, which is why the same path returns below although the
    // update folder is now searched first.
    EXPECT_EQ(fu_->fullPathForFilename("res/a.txt"), bundleDir() + "res/a.txt");
    fu_->addSearchPath(updateDir(), true);
    EXPECT_EQ(fu_->fullPathForFilename("res/a.txt"), bundleDir() + "res/a.txt");
    fu_->purgeCachedEntries();
    EXPECT_EQ(fu_->fullPathForFilename("res/a.txt"), updateDir() + "res/a.txt");

    fu_->addSearchPath(bundleDir(), true);
    // Drops the cached path of this one name, enough for the next lookup to search again and find
    // the bundle in front.
    fu_->removeFullPathCache("res/a.txt");
    EXPECT_EQ(fu_->fullPathForFilename("res/a.txt"), bundleDir() + "res/a.txt");
}

TEST_F(FileUtilsResolveTest, MissesAreNotCached) {
    fu_->addSearchPath(temp_, true);
    EXPECT_EQ(fu_->fullPathForFilename("later.txt"), "");
    gxtest::writeFile(temp_ + "later.txt", "now");
    // The same name is found with no purge in between, which would fail if the earlier miss had
    // been remembered.
    EXPECT_EQ(fu_->fullPathForFilename("later.txt"), temp_ + "later.txt");
    EXPECT_TRUE(fu_->isFileExist("later.txt"));
}

TEST_F(FileUtilsResolveTest, DestroyInstanceStartsAfresh) {
    fu_->addSearchPath(updateDir(), true);
    fu_->setLanguage("en");
    fu_->setPopupNotify(false);
    FileUtils::destroyInstance();
    // The old pointer is dead after destroyInstance, so it must be fetched again before use.
    fu_ = FileUtils::getInstance();
    EXPECT_EQ(fu_->getSearchPaths(), std::vector<std::string>{""});
    EXPECT_EQ(fu_->getLanguage(), "");
    EXPECT_FALSE(fu_->isPopupNotify()); // process-wide, outlives the object
    // Restores the default for the tests that follow, since a new instance does not reset it.
    fu_->setPopupNotify(true);
}

} // namespace
