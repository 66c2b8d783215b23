/*
 * Tests the table of listed resources and how it meets the file layer: which stored name a logical
 * name resolves to, which sizes it reports, and what survives when either singleton is destroyed.
 * Each test builds list files in a temporary folder, has the manager load them, then reads results
 * back both from the manager and from the file layer's lookup dictionary. Well-formed lists come
 * from the reslist tool, malformed ones are packed by hand. Loaded tables and the missing-resource
 * hook belong to the class, not the object, so a test must load its own list before it relies on
 * the tables.
 */
#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/Data.h"
#include "engine/io/ZipTestSupport.h"
#include "io/FileUtils.h"
#include "io/Keys.h"
#include "io/MD5Digest.h"
#include "io/ResourceManager.h"

using gx::ResourceManager;

namespace {

// Gives the stored name a game file gets when its list row names none: the hash of the logical
// name's bytes, without a terminator.
std::string md5(const std::string& text) {
    gx::Data data;
    data.copy(reinterpret_cast<const unsigned char*>(text.data()), static_cast<ssize_t>(text.size()));
    return gx::utils::getDataMD5Hash(data);
}

// Turns a size into a pair so that EXPECT_EQ can compare and print it. The comparison is exact,
// which suits the values used here, such as 128.5 and 2.5, because a float holds them without
// rounding.
std::pair<float, float> wh(const gx::Size& size) {
    return {size.width, size.height};
}

// 32 characters of the name alphabet, distinct per seed character.
std::string storedName(char c) {
    // 31 repeated characters plus the 9 make 32, the fixed width that lets a list run its stored
    // names together without separators.
    return std::string(31, c) + "9";
}

// A fresh file layer searching one folder of lists, and a fresh resource manager object
// (the class-wide tables carry over from earlier tests, as they do across soft restarts).
class ResourceManagerTest : public ::testing::Test {
protected:
    // Both singletons are destroyed after the folders and variables are in place, so the next
    // getInstance call builds them against this test's own folder. The file layer gets its search
    // path before the manager is made.
    void SetUp() override {
        _res = _dir.slashed() + "res/";
        std::filesystem::create_directories(_res);
        std::filesystem::create_directories(_dir.slashed() + "bundle");
        setenv("VOSTEL_BUNDLE_DIR", (_dir.slashed() + "bundle").c_str(), 1);
        setenv("VOSTEL_DATA_ROOT", (_dir.slashed() + "data").c_str(), 1);
        ResourceManager::destroyInstance();
        gx::FileUtils::destroyInstance();
        files()->setSearchPaths({_res});
        _rm = ResourceManager::getInstance();
        ASSERT_NE(_rm, nullptr);
    }

    // The hook is static and may hold a lambda that refers to a local of the test that set it. It
    // has to go before the next test runs, or a later call would reach a dead object.
    void TearDown() override {
        ResourceManager::setMissingResourceHook(nullptr);
        ResourceManager::destroyInstance();
        gx::FileUtils::destroyInstance();
    }

    // Asks for the instance on each call instead of keeping a pointer, because tests destroy the
    // file layer halfway through and a kept pointer would dangle.
    static gx::FileUtils* files() { return gx::FileUtils::getInstance(); }

    // A list made by the reslist tool from its input text.
    void makeList(const std::string& kind, const std::string& input, const std::string& name) {
        // The input text goes beside the res folder, not into it, so only the finished list can be
        // found through the search path. A failing ASSERT leaves just this helper; the test body
        // carries on with the failure recorded.
        ziptest::writeFile(_dir.slashed() + name + ".in", input);
        ASSERT_TRUE(ziptest::runTool("reslist", {kind, _dir.slashed() + name + ".in", _res + name}));
    }

    // A list of any text, packed and enciphered here (the tool refuses malformed input).
    void makeRawList(const std::string& key, const std::string& text, const std::string& name) {
        const std::string zip = ziptest::zipBytes({{"list.txt", text}});
        ASSERT_FALSE(zip.empty());
        // An empty key leaves the zip as it is, which matches reading it back with an empty key in
        // readListFile.
        const std::string cipher = key.empty() ? zip : ziptest::pythonEncipher(key, zip);
        ASSERT_FALSE(cipher.empty());
        ziptest::writeFile(_res + name, cipher);
    }

    // A name the dictionary does not hold comes back unchanged, so comparing the result with the
    // name itself is how the tests show that no mapping exists.
    std::string mapped(const std::string& name) { return files()->getNewFilename(name); }

    testsupport::TempFolder _dir;
    std::string _res;
    ResourceManager* _rm = nullptr;
};

// Each row is logical name, width, height and an optional stored name of 32 characters. The first
// two rows leave it out and get the hash of their logical name; the third sets it, with mixed case
// to show that case is kept.
const char* kGameFiles = "ui/button.png,64,32\n"
                         "ui/icon.png,128.5,256\n"
                         "bg/map.jpg,1024,768,0123456789abcdefABCDEF0123456789\n";

} // namespace

TEST_F(ResourceManagerTest, GameFileListResolvesStoredNamesAndSizes) {
    makeList("gamefiles", kGameFiles, "game.list");
    const std::string button = md5("ui/button.png");
    // The stored file lies three folders deep, one for each of the first three characters of its
    // name: a stored name starting 012 is found at 0/1/2/012 and so on. The list does not mention
    // the folders.
    ziptest::writeFile(_res + button.substr(0, 1) + "/" + button.substr(1, 1) + "/" + button.substr(2, 1) +
                           "/" + button,
                       "png bytes");

    _rm->updateGameFileList("game.list");
    EXPECT_TRUE(_rm->isLoadedGameFileList());
    for (const char* name : {"ui/button.png", "ui/icon.png", "bg/map.jpg"}) {
        EXPECT_TRUE(_rm->isFileExistGame(name)) << name;
    }
    EXPECT_FALSE(_rm->isFileExistGame("ui/other.png"));
    EXPECT_EQ(wh(_rm->getImageSize("ui/icon.png")), wh(gx::Size(128.5f, 256.0f)));
    EXPECT_EQ(wh(_rm->getImageSize("bg/map.jpg")), wh(gx::Size(1024.0f, 768.0f)));
    EXPECT_EQ(wh(_rm->getImageSize("ui/other.png")), wh(gx::Size(0.0f, 0.0f)));

    // 5 by 6 matches no listed size, so it shows that a failed check leaves the caller's value
    // alone. getImageSize instead answers an unlisted name with 0 by 0, which cannot be told from
    // a listed file of that size.
    gx::Size out(5.0f, 6.0f);
    EXPECT_FALSE(_rm->getImageSizeCheck("ui/other.png", out));
    EXPECT_EQ(wh(out), wh(gx::Size(5.0f, 6.0f)));
    EXPECT_TRUE(_rm->getImageSizeCheck("ui/button.png", out));
    EXPECT_EQ(wh(out), wh(gx::Size(64.0f, 32.0f)));

    // The dictionary holds the bare stored name. The three folders come in only when the file
    // layer looks for the full path, as the next check shows.
    EXPECT_EQ(mapped("bg/map.jpg"), "0123456789abcdefABCDEF0123456789");
    EXPECT_EQ(files()->fullPathForFilename("ui/button.png"), _res + button.substr(0, 1) + "/" +
                                                                 button.substr(1, 1) + "/" +
                                                                 button.substr(2, 1) + "/" + button);
}

TEST_F(ResourceManagerTest, RemapListAndGameFileListEachReplaceTheDictionary) {
    // A row is cut at its first equals sign, so split=x=y maps split to x=y. The list must be
    // called remap.list, since the update call takes no name and looks for that one.
    makeList("remap", "alias.png=real.png\nsplit=x=y\n", "remap.list");
    ziptest::writeFile(_res + "real.png", "png");
    _rm->updateFilenameLookupDictionary();
    EXPECT_EQ(files()->fullPathForFilename("alias.png"), _res + "real.png");
    EXPECT_EQ(mapped("split"), "x=y");

    // Known limitation kept from the design: the last list read is the one in force.
    makeList("gamefiles", kGameFiles, "game.list");
    // Loading the game list swaps the whole dictionary instead of merging into it, so alias.png,
    // which resolved a moment ago, now comes back unchanged.
    _rm->updateGameFileList("game.list");
    EXPECT_EQ(mapped("alias.png"), "alias.png");
    EXPECT_EQ(mapped("bg/map.jpg"), "0123456789abcdefABCDEF0123456789");
}

TEST_F(ResourceManagerTest, MalformedRemapLinesAreSkipped) {
    // One bad row of each kind stands among good ones: targets that climb with .. at the start or
    // in the middle, an absolute target, no equals sign, an empty row, an empty target, and a last
    // row with no line feed. A bad row must cost only itself, so the good rows on both sides are
    // checked too.
    makeRawList(gx::keys::kRemapListKey,
                "a=b\n"
                "up=../secret\n"
                "deep=x/../../secret\n"
                "abs=/etc/passwd\n"
                "noequals\n"
                "\n"
                "empty=\n"
                "cr=v\r\n"
                "a=second\n"
                "last=unterminated",
                "remap.list");
    _rm->updateFilenameLookupDictionary();
    EXPECT_EQ(mapped("a"), "second") << "a later line replaces an earlier one";
    EXPECT_EQ(mapped("cr"), "v\r") << "nothing is trimmed";
    // Each of these rows was dropped, so the name maps to itself.
    for (const char* name : {"up", "deep", "abs", "noequals", "empty", "last"}) {
        EXPECT_EQ(mapped(name), name);
    }
}

TEST_F(ResourceManagerTest, MalformedGameFileListsStayWithinTheirStoredNames) {
    // The list text starts with one line of stored names run together, 32 characters each, and the
    // rows after it take those names in order. The cases below break that pairing in different
    // ways.
    const std::string s1 = storedName('a');
    const std::string s2 = storedName('b');
    // Right length but ending in a slash, which is outside the name alphabet and would otherwise
    // add a folder to the path.
    const std::string bad = std::string(31, 'c') + "/";
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::pair<std::string, std::string>> listed; // logical -> stored
        std::vector<std::string> unlisted;
    };
    // Whether a dropped row uses up its stored name decides what the later rows get. In the
    // alphabet case, bad takes the first slot and is refused, so good still gets the second, s1. A
    // row without a comma takes no slot, so after nocomma a gets s1 and b gets s2. With one stored
    // name and two rows, b finds no slot and is dropped, and a row not closed by a line feed is
    // dropped as well.
    const Case cases[] = {
        {"partial stored name, no line feed", s1 + s2.substr(0, 10), {}, {}},
        {"more entries than stored names", s1 + "\na,1,2\nb,3,4\n", {{"a", s1}}, {"b"}},
        {"stored name outside the alphabet", bad + s1 + "\nbad,1,1\ngood,2,3\n", {{"good", s1}}, {"bad"}},
        {"line without a comma is dropped",
         s1 + s2 + "\nnocomma\na,1,2\nb,3,4\n",
         {{"a", s1}, {"b", s2}},
         {"nocomma", "nocomma\na"}},
        {"starts with a line feed", "\na,1,2\n", {}, {"a"}},
        {"last line without a line feed", s1 + s2 + "\na,1,2\nb,3,4", {{"a", s1}}, {"b"}},
        {"empty text", "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same list file and loads it into the same manager, so an entry
        // left over from the case before would show up in the checks below.
        makeRawList(gx::keys::kGameFileListKey, c.text, "game.list");
        _rm->updateGameFileList("game.list");
        // A list that could be opened counts as loaded even when it yields no entries, as with the
        // empty text.
        EXPECT_TRUE(_rm->isLoadedGameFileList());
        for (const auto& entry : c.listed) {
            EXPECT_TRUE(_rm->isFileExistGame(entry.first)) << entry.first;
            EXPECT_EQ(mapped(entry.first), entry.second);
        }
        for (const std::string& name : c.unlisted) {
            EXPECT_FALSE(_rm->isFileExistGame(name)) << name;
            EXPECT_EQ(mapped(name), name);
        }
        // The table outlives the manager object, so this name could still be there from an earlier
        // test if loading merged entries instead of replacing them.
        EXPECT_FALSE(_rm->isFileExistGame("ui/button.png")) << "the table is replaced";
    }
}

TEST_F(ResourceManagerTest, EntrySizesReadLikeTwoFloats) {
    const std::string names = storedName('a') + storedName('b') + storedName('c') + storedName('d');
    // The rows cover a missing height, which reads as 0, text that is no number, which reads as 0
    // by 0 while the name stays listed, a leading space and plus sign, and an exponent, where 1e2
    // gives 100. A further field after the height does not disturb the size.
    makeRawList(gx::keys::kGameFileListKey, names + "\none,7\ntwo,x,y\nthree, 2.5,+4\nfour,1e2,3,extra\n",
                "game.list");
    _rm->updateGameFileList("game.list");
    EXPECT_EQ(wh(_rm->getImageSize("one")), wh(gx::Size(7.0f, 0.0f)));
    EXPECT_TRUE(_rm->isFileExistGame("two"));
    EXPECT_EQ(wh(_rm->getImageSize("two")), wh(gx::Size(0.0f, 0.0f)));
    EXPECT_EQ(wh(_rm->getImageSize("three")), wh(gx::Size(2.5f, 4.0f)));
    EXPECT_EQ(wh(_rm->getImageSize("four")), wh(gx::Size(100.0f, 3.0f)));
}

TEST_F(ResourceManagerTest, UnresolvableOrUnreadableGameFileLists) {
    makeList("gamefiles", kGameFiles, "game.list");
    _rm->updateGameFileList("game.list");
    // A list that cannot be found clears the loaded flag but leaves the table in place, so the two
    // answers can disagree: not loaded, yet ui/icon.png still exists.
    _rm->updateGameFileList("missing.list");
    EXPECT_FALSE(_rm->isLoadedGameFileList());
    EXPECT_TRUE(_rm->isFileExistGame("ui/icon.png")) << "the previous table stays";

    // Enciphered under another list's key: read as an empty text.
    makeList("pack", "ui/icon.png\n", "wrongkey.list");
    // Here the file is found, so the flag goes back to true, while the text read from it is empty.
    // The table and the lookup dictionary are both replaced by empty ones, unlike the case of a
    // missing list.
    _rm->updateGameFileList("wrongkey.list");
    EXPECT_TRUE(_rm->isLoadedGameFileList());
    EXPECT_FALSE(_rm->isFileExistGame("ui/icon.png"));
    EXPECT_EQ(mapped("bg/map.jpg"), "bg/map.jpg");
}

TEST_F(ResourceManagerTest, ReadListFileLeavesOutUnchangedOnFailure) {
    makeRawList("", "plain zip text\n", "plain.zip");
    // The word before is a marker: it must be overwritten by a good read and survive each kind of
    // failure below, namely a key for a file that was never enciphered, a missing file and a file
    // that is no zip.
    std::string out = "before";
    _rm->readListFile("plain.zip", out, "");
    EXPECT_EQ(out, "plain zip text\n");

    out = "before";
    _rm->readListFile("plain.zip", out, "some key");
    EXPECT_EQ(out, "before");
    _rm->readListFile("missing.list", out, "");
    EXPECT_EQ(out, "before");
    ziptest::writeFile(_res + "junk.list", "not a zip");
    _rm->readListFile("junk.list", out, "");
    EXPECT_EQ(out, "before");
}

// The pack list is read once per process, so one test covers it.
TEST_F(ResourceManagerTest, PackListIsReadOncePerProcess) {
    ziptest::writeFile(_res + "broken.list", "garbage");
    // A failed read must not use up the single read, or the good list further down would be
    // ignored.
    _rm->updatePack1List("broken.list");
    EXPECT_TRUE(_rm->getPack1List().empty()) << "an unreadable list is read again next time";

    makeList("pack", "first\n\nsecond\nthird", "pack.list");
    makeList("pack", "other\n", "other.list");
    _rm->updatePack1List("pack.list");
    // Blank lines count as entries and the last line needs no line feed in the tool's input, so
    // three names and one blank line give four entries.
    EXPECT_EQ(_rm->getPack1List(), (std::vector<std::string>{"first", "", "second", "third"}));
    EXPECT_TRUE(_rm->isFileExistPack1("second"));
    EXPECT_FALSE(_rm->isFileExistPack1("other"));

    // Once a list has been read, later calls change nothing, whether on the same object or on a
    // new one. The size stays 4, from pack.list, and other never appears.
    _rm->updatePack1List("other.list");
    ResourceManager::destroyInstance();
    _rm = ResourceManager::getInstance();
    _rm->updatePack1List("other.list");
    EXPECT_EQ(_rm->getPack1List().size(), 4u);
    EXPECT_FALSE(_rm->isFileExistPack1("other"));
}

TEST_F(ResourceManagerTest, DownloadHandlerSeesEachListedNameOncePerRun) {
    std::vector<std::string> calls;
    auto record = [&calls](const std::string& name) { calls.push_back(name); };

    // early.list holds only ui/later.png and game.list does not hold it. Loading game.list first
    // makes that name unlisted, and switching to early.list later makes the same name listed.
    makeList("gamefiles", "ui/later.png,1,1\n", "early.list");
    _rm->addDownloadResEventHandler(record);
    makeList("gamefiles", kGameFiles, "game.list");
    _rm->updateGameFileList("game.list");
    // Of these four requests just one reaches the handler: the unlisted and the empty name are
    // ignored, and the second request for ui/icon.png finds the mark left by the first.
    _rm->toDownloadRes("ui/later.png"); // unlisted: not marked
    _rm->toDownloadRes("");
    _rm->toDownloadRes("ui/icon.png");
    _rm->toDownloadRes("ui/icon.png");
    EXPECT_EQ(calls, (std::vector<std::string>{"ui/icon.png"}));

    _rm->updateGameFileList("early.list");
    _rm->toDownloadRes("ui/later.png");
    EXPECT_EQ(calls.back(), "ui/later.png") << "an unlisted request left no mark";

    // A new run forgets the handler and the requests.
    ResourceManager::destroyInstance();
    _rm = ResourceManager::getInstance();
    calls.clear();
    _rm->toDownloadRes("ui/later.png"); // no handler: marked all the same
    _rm->addDownloadResEventHandler(record);
    _rm->toDownloadRes("ui/later.png");
    EXPECT_TRUE(calls.empty()) << "known limitation: a request made without a handler is not repeated";

    // A handler may replace itself while it runs.
    _rm->updateGameFileList("game.list");
    int replaced = 0;
    // The new handler is installed while the old one is still running, and the old one then uses
    // its captured calls. This works only if the manager keeps the running function alive through
    // the replacement, so the push_back comes after the swap on purpose.
    _rm->addDownloadResEventHandler([&](const std::string& name) {
        _rm->addDownloadResEventHandler([&replaced](const std::string&) { ++replaced; });
        calls.push_back(name);
    });
    _rm->toDownloadRes("ui/button.png");
    // This second name goes to the replacement, so replaced becomes 1 and calls keeps its single
    // entry.
    _rm->toDownloadRes("bg/map.jpg");
    EXPECT_EQ(calls, (std::vector<std::string>{"ui/button.png"}));
    EXPECT_EQ(replaced, 1);
}

TEST_F(ResourceManagerTest, FinishMissingResAnnouncesThePathThroughTheHook) {
    std::vector<std::string> arrived;
    _rm->finishMissingRes("update/ui/icon.png"); // no hook yet: nothing, one log line

    ResourceManager::setMissingResourceHook([&arrived](const std::string& name) { arrived.push_back(name); });
    makeList("gamefiles", kGameFiles, "game.list");
    _rm->updateGameFileList("game.list");
    int requests = 0;
    _rm->addDownloadResEventHandler([&requests](const std::string&) { ++requests; });
    // Request, arrival and request again: the arrival does not clear the mark, so the counter
    // stays at 1.
    _rm->toDownloadRes("ui/icon.png");
    _rm->finishMissingRes("ui/icon.png");
    _rm->toDownloadRes("ui/icon.png");
    EXPECT_EQ(requests, 1) << "an arrived resource is not requested again in this run";

    // 255 characters is the longest name the hook is given and 256 is refused, while an empty name
    // is passed on. Four calls with a hook set and one to refuse therefore leave three entries.
    const std::string longest(255, 'n');
    _rm->finishMissingRes(longest);
    _rm->finishMissingRes(std::string(256, 'n')); // refused with a log line
    _rm->finishMissingRes("");
    EXPECT_EQ(arrived, (std::vector<std::string>{"ui/icon.png", longest, ""}));
}

TEST_F(ResourceManagerTest, SoftRestartKeepsTablesAndStoredNamesResolving) {
    makeList("gamefiles", kGameFiles, "game.list");
    _rm->updateGameFileList("game.list");
    const std::string stored = "0123456789abcdefABCDEF0123456789";
    ziptest::writeFile(_res + "0/1/2/" + stored, "jpg");

    // The Director's reset replaces the file layer; the run controller destroys the object.
    gx::FileUtils::destroyInstance();
    ResourceManager::destroyInstance();
    _rm = ResourceManager::getInstance();
    // The new file layer knows nothing of the old search path, so it is set again. The lookup
    // dictionary needs no such step, as the checks below show.
    files()->setSearchPaths({_res});
    EXPECT_TRUE(_rm->isLoadedGameFileList());
    EXPECT_TRUE(_rm->isFileExistGame("bg/map.jpg"));
    EXPECT_EQ(files()->fullPathForFilename("bg/map.jpg"), _res + "0/1/2/" + stored);

    // A dictionary someone sets on the file layer stays: neither the object nor a new
    // one of it puts the lists' dictionary back over it.
    files()->setFilenameLookupDictionary(gx::ValueMap{{"bg/map.jpg", gx::Value("mine.jpg")}});
    // Asking for an object that already exists must not reinstall the lists' dictionary; the
    // destroy and create after it checks the same for a new object.
    ResourceManager::getInstance();
    EXPECT_EQ(files()->getNewFilename("bg/map.jpg"), "mine.jpg");
    ResourceManager::destroyInstance();
    _rm = ResourceManager::getInstance();
    EXPECT_EQ(files()->getNewFilename("bg/map.jpg"), "mine.jpg");

    // The hook a new file layer calls as it is made.
    gx::FileUtils::destroyInstance();
    // The new file layer has the mapping at once, without any call on the manager in between.
    gx::FileUtils* fresh = files();
    EXPECT_EQ(fresh->getNewFilename("bg/map.jpg"), stored);
    // Emptying the dictionary first proves that the mapping seen afterwards comes from the
    // explicit install call and not from construction.
    fresh->setFilenameLookupDictionary(gx::ValueMap());
    ResourceManager::installLookupDictionary(fresh);
    EXPECT_EQ(fresh->getNewFilename("bg/map.jpg"), stored);
}

TEST_F(ResourceManagerTest, DefaultNamesServeOneUseEach) {
    // Reading a default uses up the value that was set: the first get returns it, the next falls
    // back to the built-in one, which is a sprite path here and an empty string for the loading
    // image.
    EXPECT_EQ(_rm->getDefaultSPXSprite(), "Model/Public/dan.sprite");
    _rm->setDefaultSPXSprite("Model/Other/egg.sprite");
    EXPECT_EQ(_rm->getDefaultSPXSprite(), "Model/Other/egg.sprite");
    EXPECT_EQ(_rm->getDefaultSPXSprite(), "Model/Public/dan.sprite");

    EXPECT_EQ(_rm->getDefaultLoadingImage(), "");
    _rm->setDefaultLoadingImage("ui/loading.png");
    EXPECT_EQ(_rm->getDefaultLoadingImage(), "ui/loading.png");
    EXPECT_EQ(_rm->getDefaultLoadingImage(), "");

    // Both values are set and left unread, so the new object would show them if they were kept
    // outside the object.
    _rm->setDefaultLoadingImage("ui/loading.png");
    _rm->setDefaultSPXSprite("Model/Other/egg.sprite");
    ResourceManager::destroyInstance();
    _rm = ResourceManager::getInstance();
    EXPECT_EQ(_rm->getDefaultLoadingImage(), "");
    EXPECT_EQ(_rm->getDefaultSPXSprite(), "Model/Public/dan.sprite");
}

TEST_F(ResourceManagerTest, WordListAndMemoryProbe) {
    const std::vector<std::string>& words = _rm->getCodeRenameWords();
    ASSERT_EQ(words.size(), 50u);
    // 47 distinct words out of 50 means the list holds repeats. Both numbers are pinned, so
    // dropping a repeat fails the test just as adding a word does.
    EXPECT_EQ(std::set<std::string>(words.begin(), words.end()).size(), 47u);
    for (const std::string& word : words) {
        EXPECT_TRUE(word.size() >= 2 && word.size() <= 11) << word;
        EXPECT_TRUE(word[0] >= 'A' && word[0] <= 'Z') << word;
        for (char c : word) {
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << word;
        }
    }
    // Equal addresses show that the call hands out one kept list and does not build a new one each
    // time.
    EXPECT_EQ(&_rm->getCodeRenameWords(), &words);

    const int memory = _rm->getCurrentMemory();
    EXPECT_GT(memory, 0);
    EXPECT_LT(memory, INT_MAX);
}

TEST_F(ResourceManagerTest, SizeQueriesFromWorkersDuringUpdates) {
    makeList("gamefiles", kGameFiles, "game.list");
    _rm->updateGameFileList("game.list");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 2; ++i) {
        // Each worker queries in a tight loop while the main thread reloads the same list. A query
        // that finds nothing is not counted, but one that reports success with any size other than
        // 128.5 by 256 is, which would catch a half-written entry.
        workers.emplace_back([&] {
            while (!stop.load()) {
                ResourceManager* rm = ResourceManager::getInstance();
                gx::Size size;
                if (rm->getImageSizeCheck("ui/icon.png", size) && wh(size) != wh(gx::Size(128.5f, 256.0f))) {
                    ++wrong;
                }
                rm->isFileExistGame("ui/button.png");
            }
        });
    }
    for (int i = 0; i < 10; ++i) {
        _rm->updateGameFileList("game.list");
    }
    // The flag must be set before joining, since the workers loop until they see it. Joining also
    // ends their use of the manager before TearDown destroys it.
    stop.store(true);
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ResourceManagerTest, FileMD5HashReadsThroughTheFileLayer) {
    ziptest::writeFile(_res + "abc.txt", "abc");
    ziptest::writeFile(_res + "empty.txt", "");
    // This is the well-known MD5 value of the three bytes abc. The bare name is found through the
    // search path, the full path directly, and both must agree.
    EXPECT_EQ(gx::utils::getFileMD5Hash("abc.txt"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(gx::utils::getFileMD5Hash(_res + "abc.txt"), "900150983cd24fb0d6963f7d28e17f72");
    // An empty file gives an empty string, not the MD5 of zero bytes, so a caller cannot tell it
    // from a missing file.
    EXPECT_EQ(gx::utils::getFileMD5Hash("empty.txt"), "");
    EXPECT_EQ(gx::utils::getFileMD5Hash("missing.txt"), "");
}
