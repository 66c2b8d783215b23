#include "ServicesTestSupport.h"

#include <filesystem>
#include <functional>

#include "scripting/ScriptRefMaps.h"
#include "game/services/HttpReply.h"
#include "game/services/TamEngineUtil.h"

namespace gametest {
namespace {

class TamEngineUtilTest : public ScriptServicesTest {
protected:
    void TearDown() override {
        TamEngineUtil::destroyInstance();
        ScriptServicesTest::TearDown();
    }

    // Loads the word list text as the first entry of a zip under the bundle.
    bool load(const std::string& words, const std::string& tag = "t") {
        writeBytes(bundlePath() + "words.zip", zipArchive({{"words.txt", words}, {"other.txt", "abcde\n"}}));
        return util()->loadWordFilter("words.zip", tag);
    }
    static TamEngineUtil* util() { return TamEngineUtil::getInstance(); }
};

TEST_F(TamEngineUtilTest, MasksTheLongestWordOneStarPerUnit) {
    // Words ending in é, ÷ and ß.
    ASSERT_TRUE(load("abc\r\nab\n\nabcd\n\xE5\x9D\x8F\xE4\xBA\xBA\n\xF0\x9F\x98\x80x\n`bc\n"
                     "x\xC3\xA9\nx\xC3\xB7\nx\xC3\x9F\nlast"));
    const std::pair<const char*, const char*> cases[] = {
        {"xxaBCyy", "xx***yy"},
        {"ab", "**"},
        {"a", "a"},
        {"abcde", "****e"},
        {"Abc", "Abc"},      // the first unit is looked up as it stands
        {"x\xC3\x89", "**"}, // É folds to é like an ASCII capital
        {"X\xC3\xA9", "X\xC3\xA9"},
        {"x\xC3\x97", "x\xC3\x97"}, // × is no capital of ÷
        {"x\xC3\xBF", "x\xC3\xBF"}, // nor ÿ of ß
        {"@bc", "@bc"},
        {"{bc", "{bc"},
        {"`BC", "***"},
        {"x\xE5\x9D\x8F\xE4\xBA\xBAy", "x**y"},
        {"\xF0\x9F\x98\x80X!", "***!"},
        {"lAST.", "****."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(util()->filterText(c.first), c.second) << c.first;
    // "ab" alone is a word, so the text "ab" is masked; "abx" only by its first two.
    EXPECT_EQ(util()->filterText("abx"), "**x");
}

TEST_F(TamEngineUtilTest, TheWordListNeedsATagAFileAndContent) {
    EXPECT_FALSE(load("abc\n", ""));
    EXPECT_EQ(util()->filterText("abc"), "abc");
    EXPECT_FALSE(util()->loadWordFilter("missing.zip", "t"));
    EXPECT_FALSE(load(""));
    writeBytes(bundlePath() + "plain.txt", "abc\n");
    EXPECT_FALSE(util()->loadWordFilter("plain.txt", "t"));
    EXPECT_EQ(util()->filterText("abc"), "abc");
    // Loading again adds to the words already there.
    ASSERT_TRUE(load("abc\n"));
    ASSERT_TRUE(load("xy\n"));
    EXPECT_EQ(util()->filterText("abc xy"), "*** **");
}

TEST_F(TamEngineUtilTest, InvalidUtf8GivesEmptyTextAndALogLine) {
    ASSERT_TRUE(load("abc\n"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(util()->filterText("abc\xFF"), "");
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("无法过滤字符串abc"), std::string::npos) << logged;
}

TEST_F(TamEngineUtilTest, FileHelpersStayInsideTheDataFolders) {
    const std::string writable = writablePath();
    fs::create_directories(writable + "sub");
    const std::string outside = root() + "/outside";
    clearFolder(outside);
    writeBytes(outside + "/secret", "secret");
    fs::remove(writable + "link"); // the writable folder is the whole program's
    fs::create_symlink(outside, writable + "link");

    EXPECT_TRUE(util()->writeStringToWritableFile("sub/a.txt", "one"));
    EXPECT_TRUE(util()->appendToWritableFile("sub/a.txt", "two"));
    EXPECT_EQ(util()->readFileString("sub/a.txt"), "onetwo");
    EXPECT_TRUE(util()->writeFile(writable + "b.bin", std::string("x\0y", 3)));
    EXPECT_EQ(readBytes(writable + "b.bin"), std::string("x\0y", 3));
    writeBytes(writable + "c.txt", "old");
    EXPECT_TRUE(util()->moveFile(writable + "b.bin", writable + "c.txt"));
    EXPECT_EQ(readBytes(writable + "c.txt"), std::string("x\0y", 3));
    EXPECT_FALSE(fs::exists(writable + "b.bin"));
    // Not in the writable folder: the file layer's lookup finds it in the bundle.
    writeBytes(bundlePath() + "bundled.txt", "bundled");
    EXPECT_EQ(util()->readFileString("bundled.txt"), "bundled");

    for (const std::string& bad : {std::string("../x"), outside + "/secret", std::string("a/../../x"),
                                   std::string("link/secret"), std::string("link/new")}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(util()->readFileString(bad), "");
        EXPECT_FALSE(util()->writeStringToWritableFile(bad, "bad"));
        EXPECT_FALSE(util()->appendToWritableFile(bad, "bad"));
    }
    for (const std::string& bad :
         {writable + "../x", outside + "/secret", writable + "sub/../../x", writable + "link/secret",
          std::string("/etc/passwd"), std::string("rel")}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(util()->writeFile(bad, "bad"));
        EXPECT_FALSE(util()->moveFile(writable + "c.txt", bad));
        EXPECT_FALSE(util()->moveFile(bad, writable + "moved"));
    }
    EXPECT_EQ(readBytes(outside + "/secret"), "secret");
    EXPECT_FALSE(fs::exists(outside + "/new"));
    EXPECT_FALSE(fs::exists(root() + "/x"));
    EXPECT_TRUE(fs::exists(writable + "c.txt"));
    fs::remove(writable + "link");
    fs::remove_all(outside);
}

// A link planted at the very name a helper writes (by a script or a download) is not
// followed: the write is refused and the file it leads to keeps its bytes.
TEST_F(TamEngineUtilTest, FileWritersFollowNoLinkAtTheName) {
    const std::string writable = writablePath();
    const std::string outside = root() + "/outside";
    clearFolder(outside);
    writeBytes(outside + "/secret", "secret");
    fs::remove(writable + "leaf");
    fs::create_symlink(outside + "/secret", writable + "leaf");
    // A hard link is a second name of the file itself: no link check at the name sees it.
    fs::remove(writable + "hard");
    fs::create_hard_link(outside + "/secret", writable + "hard");
    struct Case {
        const char* what;
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"writeFile", [&] { return util()->writeFile(writable + "leaf", "bad"); }},
        {"appendToWritableFile", [&] { return util()->appendToWritableFile("leaf", "bad"); }},
        {"a download's reply appended",
         [&] {
             int total = 0;
             return HttpReply::appendToFile(writable + "leaf", {'b', 'a', 'd'}, total) == HttpReply::kOk;
         }},
        {"writeFile through a hard link", [&] { return util()->writeFile(writable + "hard", "bad"); }},
        {"appendToWritableFile through a hard link",
         [&] { return util()->appendToWritableFile("hard", "bad"); }},
        {"a download's reply appended through a hard link",
         [&] {
             int total = 0;
             return HttpReply::appendToFile(writable + "hard", {'b', 'a', 'd'}, total) == HttpReply::kOk;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.write());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(readBytes(outside + "/secret"), "secret");
    }
    fs::remove(writable + "leaf");
    fs::remove(writable + "hard");
    fs::remove_all(outside);
}

// A move onto another name of the same file (the same path spelled otherwise, a hard link)
// changes nothing: removing the target first would remove the file itself.
TEST_F(TamEngineUtilTest, AMoveOntoItselfKeepsTheFile) {
    const std::string writable = writablePath();
    fs::create_directories(writable + "sub");
    fs::remove(writable + "other.dat");
    const std::pair<std::string, std::string> rows[] = {
        {writable + "save.dat", writable + "./save.dat"},
        {writable + "save.dat", writable + "sub/../save.dat"},
        {writable + "save.dat", writable + "save.dat"},
        {writable + "save.dat", writable + "other.dat"},
    };
    for (const auto& [from, to] : rows) {
        SCOPED_TRACE(to);
        writeBytes(writable + "save.dat", "progress");
        if (to == writable + "other.dat")
            fs::create_hard_link(from, to);
        EXPECT_TRUE(util()->moveFile(from, to));
        EXPECT_EQ(readBytes(to), "progress");
        EXPECT_EQ(readBytes(from), "progress");
        fs::remove(writable + "other.dat");
    }
    fs::remove(writable + "save.dat");
}

TEST_F(TamEngineUtilTest, InvokeReportsReachTheHandlerWithTheirKeys) {
    util()->reportInvoke(1, 2); // no handler: nothing happens
    run("function report(t)\n"
        "  local keys = {}\n"
        "  for k, v in pairs(t) do keys[#keys + 1] = k .. '=' .. tostring(v) .. ':' .. type(v) end\n"
        "  table.sort(keys)\n"
        "  calls[#calls + 1] = table.concat(keys, ',')\n"
        "end");
    lua_getglobal(L, "report");
    util()->registerInvokeInfoHandler(gx::ScriptRefMaps::referenceFunction(L, -1));
    lua_settop(L, 0);
    util()->reportInvoke(7, 3000);
    util()->reportInvokeException(8, 42, "lost", 500);
    EXPECT_EQ(calls(), "isException=false:boolean,rmiIdentity=7:number,timeout=3000:number|"
                       "exceptionCode=42:number,exceptionString=lost:string,isException=true:boolean,"
                       "rmiIdentity=8:number,timeout=500:number");
    util()->unregisterInvokeInfoHandler();
    util()->reportInvoke(9, 1);
    EXPECT_EQ(calls(), "");
}

TEST_F(TamEngineUtilTest, ScriptsReachTheUtilityAndItsHandler) {
    ASSERT_TRUE(load("abc\n"));
    run("local util = TamEngineUtil:getInstance()\n"
        "assert(util:filterText('xabc') == 'x***')\n"
        "assert(util:writeStringToWritableFile('s.txt', 'saved') and util:readFileString('s.txt') == "
        "'saved')\n"
        "assert(not util:writeStringToWritableFile('../s.txt', 'no'))\n"
        "util:registerInvokeInfoHandler(function(t) calls[#calls + 1] = t.rmiIdentity end)\n"
        "util:reportInvoke(5, 100)\n"
        "util:registerInvokeInfoHandler(function(t) calls[#calls + 1] = 'new ' .. t.exceptionString end)\n"
        "util:reportInvokeException(6, 1, 'gone', 100)");
    EXPECT_EQ(calls(), "5|new gone");
}

} // namespace
} // namespace gametest
