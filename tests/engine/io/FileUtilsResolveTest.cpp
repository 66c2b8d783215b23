/*
 * Checks how the file layer turns a name into a full path. The lookup dictionary may first replace
 * the name, then search paths and resolution directories are tried in order, and a path that was
 * found is kept in a cache. The base fixture destroys and rebuilds the singleton around a test, so
 * search paths, dictionary and cache do not carry over. Inside a test the state builds up, so the
 * order of the statements matters. Where several files could answer, the test reads the content,
 * because the fixture files say where they lie.
 */
#include "engine/io/FileUtilsTestSupport.h"

using gx::FileUtils;
using gx::Value;
using gx::ValueMap;
using gxtest::bundleDir;
using gxtest::readFile;
using gxtest::updateDir;

namespace {

// The folder form puts a stored name under its first three characters: this one lies at 5/d/4/
// followed by the whole name.
const char* const kS1 = "5d41402abc4b2a76b9719d911017c592"; // a/b/c folder and direct, in the bundle
const char* const kS2 = "7d793037a0760186574b0282f2f435e7"; // direct only
const char* const kS3 = "c4ca4238a0b923820dcc509a6f75849b"; // second name in the folders only
const char* const kS4 = "eccbc87e4b5ce2fe28308fd9f2a7baf3"; // second name directly only

// Gives four plain names four different stored names, so that one dictionary reaches four
// different probes.
ValueMap storedNames() {
    ValueMap lookup;
    lookup["logo.png"] = Value(kS1);
    lookup["icon.png"] = Value(kS2);
    lookup["banner.png"] = Value(kS3);
    lookup["tile.png"] = Value(kS4);
    return lookup;
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class FileUtilsResolveTest : public gxtest::FileUtilsTest {};

TEST_F(FileUtilsResolveTest, UpdateFolderShadowsTheBundle) {
    _fu->addSearchPath(updateDir(), true);
    // Passing true puts the folder in front. The empty entry stands for the default root, which is
    // the bundle here, and it stays last as the fallback.
    EXPECT_EQ(_fu->getSearchPaths(), (std::vector<std::string>{updateDir(), ""}));
    EXPECT_EQ(_fu->fullPathForFilename("res/a.txt"), updateDir() + "res/a.txt");
    EXPECT_EQ(_fu->getStringFromFile("res/a.txt"), "update a");
    EXPECT_EQ(_fu->fullPathForFilename("res/only-bundle.txt"), bundleDir() + "res/only-bundle.txt");
    // A name found in neither folder gives an empty string, which callers have to test for.
    EXPECT_EQ(_fu->fullPathForFilename("res/none.txt"), "");
}

TEST_F(FileUtilsResolveTest, StoredNameProbesInOrder) {
    // The second names in the fixture were made by tools/storedname under the fixture
    // bundle's identifier: the transform must still give them.
    EXPECT_EQ(_fu->getResExInfo(), "com.vostel.files-test");
    EXPECT_EQ(FileUtils::transformStoredName(kS4), "tgnEc7PcG3wYeghcTbbH8h4FO0VFbbhBGngDcV8BN8KSe5");
    EXPECT_EQ(FileUtils::transformStoredName(kS3), "bynI4gjdWi8Z2j7oUZnY5xpjV4WT8vpZKfgw45TrD23m2T");
    // Input the transform cannot take gives an empty string, not a partial name.
    EXPECT_EQ(FileUtils::transformStoredName("short"), "");

    _fu->setFilenameLookupDictionary(storedNames());
    // S1 has two files in the bundle, so this line fixes an order: the folder form wins over the
    // direct one. The other three names show that the later probes are reached when the earlier
    // ones find nothing.
    EXPECT_EQ(readFile(_fu->fullPathForFilename("logo.png")), "folder S1");
    EXPECT_EQ(readFile(_fu->fullPathForFilename("icon.png")), "direct S2");
    EXPECT_EQ(readFile(_fu->fullPathForFilename("banner.png")), "second folder S3");
    EXPECT_EQ(readFile(_fu->fullPathForFilename("tile.png")), "second direct S4");

    // Search paths are the outer loop: the update folder's direct file beats the
    // bundle's folder form.
    _fu->setSearchPaths({updateDir()});
    // logo.png was already resolved above, so this also shows that setSearchPaths drops cached
    // paths; a kept one would still read "folder S1".
    EXPECT_EQ(readFile(_fu->fullPathForFilename("logo.png")), "update direct S1");
}

TEST_F(FileUtilsResolveTest, LookupEntriesMapNames) {
    ValueMap lookup;
    lookup["alias.txt"] = Value("res/only-bundle.txt");
    lookup["x"] = Value("res/a.txt");
    lookup["short.txt"] = Value("ab"); // too short for the probes: plain search only
    _fu->setFilenameLookupDictionary(lookup);
    const std::string path = _fu->fullPathForFilename("alias.txt");
    EXPECT_EQ(path, bundleDir() + "res/only-bundle.txt");
    // getNewFilename gives the mapped name without a search path in front, and a name with no
    // entry comes back as it is.
    EXPECT_EQ(_fu->getNewFilename("alias.txt"), "res/only-bundle.txt");
    EXPECT_EQ(_fu->getNewFilename("other.txt"), "other.txt");
    EXPECT_EQ(_fu->fullPathForFilename("short.txt"), "");
    // The mapped name replaces the file part of the second argument: "/some/dir/" plus
    // "res/a.txt". The result is not checked against the disk. With no directory in "file.lua",
    // the name stands alone.
    EXPECT_EQ(_fu->fullPathFromRelativeFile("x", "/some/dir/file.lua"), "/some/dir/res/a.txt");
    EXPECT_EQ(_fu->fullPathFromRelativeFile("y", "file.lua"), "y");
}

TEST_F(FileUtilsResolveTest, LookupValuesThatLeaveTheSearchPathsAreIgnored) {
    ValueMap lookup;
    lookup["abs"] = Value(bundleDir() + "res/a.txt");
    // From the bundle this leads to a file that exists in the update folder, so the empty result
    // below comes from refusing the value and not from a missing file.
    lookup["up"] = Value("../update/res/a.txt");
    // Goes one folder down and two up, so a check of the first step alone would accept it.
    lookup["deep"] = Value("res/../../update/res/a.txt");
    lookup["dots"] = Value("res/..hidden");
    _fu->setFilenameLookupDictionary(lookup);
    EXPECT_EQ(_fu->getNewFilename("abs"), "abs");
    EXPECT_EQ(_fu->getNewFilename("up"), "up");
    EXPECT_EQ(_fu->getNewFilename("deep"), "deep");
    EXPECT_EQ(_fu->getNewFilename("dots"), "res/..hidden"); // a name, not a parent step
    // With its entry ignored, the name is searched for as it stands, and no such file exists.
    EXPECT_EQ(_fu->fullPathForFilename("abs"), "");
    EXPECT_EQ(_fu->fullPathForFilename("up"), "");
}

TEST_F(FileUtilsResolveTest, LookupDictionaryFromFileNeedsVersionOne) {
    // The dictionary is still empty here, so alias.txt mapping to itself shows that nothing was
    // taken from this file.
    _fu->loadFilenameLookupDictionaryFromFile("lookup-v2.plist");
    EXPECT_EQ(_fu->getNewFilename("alias.txt"), "alias.txt");
    _fu->loadFilenameLookupDictionaryFromFile("lookup-v1.plist");
    EXPECT_EQ(_fu->getNewFilename("alias.txt"), "res/only-bundle.txt");
    // A load that fails must leave the earlier dictionary in place, so the version 1 mapping still
    // answers.
    _fu->loadFilenameLookupDictionaryFromFile("missing.plist");
    EXPECT_EQ(_fu->getNewFilename("alias.txt"), "res/only-bundle.txt");
}

TEST_F(FileUtilsResolveTest, ResolutionOrder) {
    struct Case {
        std::vector<std::string> given;
        std::vector<std::string> expected;
    };
    // Entries gain a closing slash, and an empty entry is appended unless the list already has
    // one: {"hd"} becomes {"hd/", ""}, while {"", "hd"} keeps its own order.
    const Case cases[] = {
        {{"hd"}, {"hd/", ""}},
        {{"", "hd"}, {"", "hd/"}},
        {{"hd/", "sd"}, {"hd/", "sd/", ""}},
        {{}, {""}},
    };
    for (const auto& c : cases) {
        _fu->setSearchResolutionsOrder(c.given);
        EXPECT_EQ(_fu->getSearchResolutionsOrder(), c.expected);
    }
    // A resolution directory sits between the name's folders and its file name.
    _fu->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(_fu->fullPathForFilename("res/pic.txt"), bundleDir() + "res/hd/pic.txt");
    _fu->setSearchResolutionsOrder({"", "hd"});
    // The empty entry now comes first, so the plain file wins. The same name was resolved just
    // before, so setting the order must also drop the cached path.
    EXPECT_EQ(_fu->fullPathForFilename("res/pic.txt"), bundleDir() + "res/pic.txt");
    _fu->addSearchResolutionsOrder("hd", true);
    // Adding does not look for duplicates: "hd/" now stands at both ends.
    EXPECT_EQ(_fu->getSearchResolutionsOrder(), (std::vector<std::string>{"hd/", "", "hd/"}));
}

TEST_F(FileUtilsResolveTest, SearchPathLists) {
    _fu->setSearchPaths({});
    EXPECT_EQ(_fu->getSearchPaths(), std::vector<std::string>{""});
    _fu->setSearchPaths({"res", updateDir() + "res"});
    EXPECT_EQ(_fu->getSearchPaths(), (std::vector<std::string>{"res/", updateDir() + "res/", ""}));
    // The original list keeps the entries as they were given, without the added slash or the empty
    // entry.
    EXPECT_EQ(_fu->getOriginalSearchPaths(), (std::vector<std::string>{"res", updateDir() + "res"}));
    // Both folders hold an a.txt; the relative "res" comes first and is looked up in the bundle.
    EXPECT_EQ(_fu->fullPathForFilename("a.txt"), bundleDir() + "res/a.txt");

    // A root path prefixes every relative entry.
    _fu->setDefaultResourceRootPath(_temp + "root");
    EXPECT_EQ(_fu->getDefaultResourceRootPath(), _temp + "root/");
    // The change of root reaches paths set earlier: "res" and the empty entry move under the new
    // root, while the absolute entry stays as it was.
    EXPECT_EQ(_fu->getSearchPaths(),
              (std::vector<std::string>{_temp + "root/res/", updateDir() + "res/", _temp + "root/"}));
}

TEST_F(FileUtilsResolveTest, AbsoluteNamesAreReturnedUnchanged) {
    // The file does not exist, yet the name comes back: an absolute name is not checked on disk.
    EXPECT_EQ(_fu->fullPathForFilename("/no/such/file.png"), "/no/such/file.png");
    EXPECT_EQ(_fu->fullPathForFilename(""), "");
    EXPECT_TRUE(_fu->isAbsolutePath("/x"));
    EXPECT_FALSE(_fu->isAbsolutePath(""));
    EXPECT_FALSE(_fu->isAbsolutePath("x/y"));
}

TEST_F(FileUtilsResolveTest, CacheIsKeptByAddSearchPathUntilPurged) {
    EXPECT_EQ(_fu->fullPathForFilename("res/a.txt"), bundleDir() + "res/a.txt");
    _fu->addSearchPath(updateDir(), true);
    // The update folder is now in front, but the path cached by the first lookup still answers.
    EXPECT_EQ(_fu->fullPathForFilename("res/a.txt"), bundleDir() + "res/a.txt");
    _fu->purgeCachedEntries();
    EXPECT_EQ(_fu->fullPathForFilename("res/a.txt"), updateDir() + "res/a.txt");

    _fu->addSearchPath(bundleDir(), true);
    // Dropping this one name is enough for a new search. The bundle was just put in front, so the
    // answer changes back from the update folder.
    _fu->removeFullPathCache("res/a.txt");
    EXPECT_EQ(_fu->fullPathForFilename("res/a.txt"), bundleDir() + "res/a.txt");
}

TEST_F(FileUtilsResolveTest, MissesAreNotCached) {
    _fu->addSearchPath(_temp, true);
    EXPECT_EQ(_fu->fullPathForFilename("later.txt"), "");
    // The file appears between two lookups of the same name; a remembered miss would make the
    // second one fail.
    gxtest::writeFile(_temp + "later.txt", "now");
    EXPECT_EQ(_fu->fullPathForFilename("later.txt"), _temp + "later.txt");
    EXPECT_TRUE(_fu->isFileExist("later.txt"));
}

TEST_F(FileUtilsResolveTest, DestroyInstanceStartsAfresh) {
    _fu->addSearchPath(updateDir(), true);
    _fu->setLanguage("en");
    _fu->setPopupNotify(false);
    FileUtils::destroyInstance();
    // The old object is gone, so the fixture's pointer has to be fetched again before its next
    // use.
    _fu = FileUtils::getInstance();
    EXPECT_EQ(_fu->getSearchPaths(), std::vector<std::string>{""});
    EXPECT_EQ(_fu->getLanguage(), "");
    EXPECT_FALSE(_fu->isPopupNotify()); // process-wide, outlives the object
    // Later tests in the same process would otherwise find the flag still false.
    _fu->setPopupNotify(true);
}

} // namespace
