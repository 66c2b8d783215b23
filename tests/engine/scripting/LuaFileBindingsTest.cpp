/*
 * Runs short Lua scripts against the file and settings bindings and compares what the scripts
 * record with one expected line of text. SetUp defines the script helpers, each test creates its
 * files under the test's folder, and the handlers called by the bindings report through record. On
 * the C++ side calls() joins those reports with '|' and hands over only what came in since it was
 * last asked, so a test can check several steps in turn. Error cases go through errorOf, which
 * gives the message of a failing script or "no error".
 */
#include "ScriptingTestSupport.h"

#include <unistd.h>

namespace gxtest {
namespace {

// The script global "calls" collects what handlers report.
class LuaFileBindingsTest : public ScriptingTest {
protected:
    // The base fixture has to come first: the helpers need its Lua state, and the "dir" global
    // needs its folder.
    void SetUp() override {
        ScriptingTest::SetUp();
        // record counts its arguments with select('#'), so a nil is written as "nil" instead of
        // ending the line early. isKept searches the registry's function table by value, which
        // tells whether a handler is still held. listing sorts both of its results, since pairs
        // visits a table in no fixed order.
        run("calls = {}\n"
            "function record(...)\n"
            "  local parts = {}\n"
            "  for i = 1, select('#', ...) do parts[#parts + 1] = tostring((select(i, ...))) end\n"
            "  calls[#calls + 1] = table.concat(parts, ' ')\n"
            "end\n"
            "files = gx.FileUtils:getInstance()\n"
            "kept = debug.getregistry()['toluafix_refid_function_mapping']\n"
            "function isKept(f) for _, g in pairs(kept) do if g == f then return true end end return false "
            "end\n"
            // The keys with their types, and the entries relative to the folder given.
            "function listing(t, base)\n"
            "  local keys, entries = {}, {}\n"
            "  for k, v in pairs(t) do\n"
            "    keys[#keys + 1] = type(k) .. ':' .. k\n"
            "    entries[#entries + 1] = v.path:sub(#base + 1) .. (v.isdir and '/' or '')\n"
            "  end\n"
            "  table.sort(keys); table.sort(entries)\n"
            "  return table.concat(keys, ','), table.concat(entries, ',')\n"
            "end");
        // The closing slash lets scripts append a name directly, and listing(t, dir) cuts exactly
        // this prefix, so 'tree/a.txt' remains.
        lua_pushstring(_luaState, (_dir + "/").c_str());
        lua_setglobal(_luaState, "dir");
    }
};

} // namespace

TEST_F(LuaFileBindingsTest, TextStopsAtTheFirstZeroByteWhileDataKeepsEveryByte) {
    // The length is given because the literal alone would end at its zero byte and leave just "A".
    writeFile("nul.bin", std::string("A\0B", 3));
    writeFile("empty.txt", "");
    run("local data = files:getDataFromFile(dir .. 'nul.bin')\n"
        "record(#data, data:byte(1, -1))\n"
        "record(files:getStringFromFile(dir .. 'nul.bin'))\n"
        "record(files:getDataFromFile(dir .. 'missing.bin'), '[' .. files:getStringFromFile(dir .. "
        "'missing.bin') .. ']')\n"
        // An empty file can be read: it is no missing file.
        "record('[' .. files:getDataFromFile(dir .. 'empty.txt') .. ']')\n"
        // nil reads as an empty name, a number as its text.
        "record(files:getDataFromFile(nil), files:getStringFromFile(5) == '')");
    // The first record is the length 3 followed by the bytes 65, 0 and 66. For a missing file the
    // data call gives nil, but the text call gives an empty string, so only the data call tells
    // missing from empty.
    EXPECT_EQ(calls(), "3 65 0 66|A|nil []|[]|nil true");
}

TEST_F(LuaFileBindingsTest, AListingIsOneTableUnderStringKeysAndItsFunctionIsReleased) {
    writeFile("tree/a.txt", "a");
    writeFile("tree/b.txt", "b");
    writeFile("tree/sub/c.txt", "c");
    run("visitor = function(t) record('tree', listing(t, dir)) end\n"
        "files:visitDirectory(visitor, dir .. 'tree')\n"
        "record('kept', isKept(visitor))\n"
        "files:visitDirectory(function(t) record('deep', listing(t, dir)) end, dir .. 'tree', true)\n"
        "files:visitDirectory(function(t) record('flat', listing(t, dir)) end, dir .. 'tree', nil)\n"
        "files:visitDirectory(function(t) record('none', next(t)) end, dir .. 'nowhere')");
    // The keys are the strings "1", "2" and so on, not integers, so scripts can't walk the table
    // with ipairs. A nil flag lists one level, just like leaving it out. For a missing folder the
    // handler still runs, with an empty table, hence "none nil".
    EXPECT_EQ(calls(),
              "tree string:1,string:2,string:3 tree/a.txt,tree/b.txt,tree/sub/|kept false|"
              "deep string:1,string:2,string:3,string:4 tree/a.txt,tree/b.txt,tree/sub/,tree/sub/c.txt|"
              "flat string:1,string:2,string:3 tree/a.txt,tree/b.txt,tree/sub/|none nil");

    // A folder's number comes right before its entries'.
    run("files:visitDirectory(function(t)\n"
        "  local sub\n"
        "  for k, v in pairs(t) do if v.isdir then sub = tonumber(k) end end\n"
        "  record(t[tostring(sub + 1)].path == dir .. 'tree/sub/c.txt')\n"
        "end, dir .. 'tree', true)");
    EXPECT_EQ(calls(), "true");

    // Other counts and arguments of the wrong kind do nothing, without an error.
    for (const char* code : {"files:visitDirectory(function() record('four') end, dir .. 'tree', true, 1)",
                             "files:visitDirectory(function() record('one') end)",
                             "files:visitDirectory('no function', dir .. 'tree')",
                             "files:visitDirectory(function() record('folder') end, {})",
                             "files:visitDirectory(function() record('flag') end, dir .. 'tree', 1)"}) {
        // The code is printed on failure, as the loop would otherwise not show which of the calls
        // raised an error.
        EXPECT_EQ(errorOf(code), "no error") << code;
    }
    // Each handler above would have recorded a word, so an empty result means that none of them
    // was called.
    EXPECT_EQ(calls(), "");
}

TEST_F(LuaFileBindingsTest, LinkedFoldersAreListedButNotEntered) {
    writeFile("loop/x.txt", "x");
    writeFile("target/y.txt", "y");
    // The target is relative to the folder holding the link, so loop/back leads to loop itself. A
    // recursive visit that entered it would meet the same link again and again.
    ASSERT_EQ(symlink("../loop", (_dir + "/loop/back").c_str()), 0);
    ASSERT_EQ(symlink("../target/y.txt", (_dir + "/loop/file").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (_dir + "/loop/dangling").c_str()), 0);
    run("files:visitDirectory(function(t) record(listing(t, dir)) end, dir .. 'loop', true)");
    // Only back carries the slash of a folder, and nothing from inside it appears. The dangling
    // link is listed like a file although its target doesn't exist.
    EXPECT_EQ(calls(), "string:1,string:2,string:3,string:4 loop/back/,loop/dangling,loop/file,loop/x.txt");
}

TEST_F(LuaFileBindingsTest, WrongObjectsAndCountsRaiseTheBindingsTexts) {
    // Each pair is a script and its full error text. A wrong kind of argument shares the message
    // for a wrong count, so getStringFromFile({}) reports 1 argument while expecting 1. Lua
    // shortens a long chunk name with dots, which is why one script is quoted only in part.
    const std::pair<const char*, const char*> cases[] = {
        {"gx.FileUtils.getStringFromFile(nil, 'a')",
         "invalid 'self' in function 'tolua_gx_FileUtils_getStringFromFile'\ngx.FileUtils:getStringFromFile "
         "called on nil, not a gx.FileUtils (call it with ':') ([string "
         "\"gx.FileUtils.getStringFromFile(nil, 'a')\"]:1)"},
        {"gx.FileUtils.getDataFromFile(gx.UserDefault:getInstance(), 'a')",
         "invalid 'self' in function 'tolua_gx_FileUtils_getDataFromFile'\ngx.FileUtils:getDataFromFile "
         "called on gx.UserDefault, not a gx.FileUtils ([string "
         "\"gx.FileUtils.getDataFromFile(gx.UserDefault:g...\"]:1)"},
        {"gx.FileUtils.visitDirectory(5, print, 'a')",
         "invalid 'self' in function 'tolua_gx_FileUtils_visitDirectory'\ngx.FileUtils:visitDirectory called "
         "on number, not a gx.FileUtils (call it with ':') ([string \"gx.FileUtils.visitDirectory(5, print, "
         "'a')\"]:1)"},
        {"files:getStringFromFile()",
         "gx.FileUtils:getStringFromFile has wrong number of arguments: 0, was expecting 1\n"},
        {"files:getStringFromFile({})",
         "gx.FileUtils:getStringFromFile has wrong number of arguments: 1, was expecting 1\n"},
        {"files:getDataFromFile('a', 'b')",
         "gx.FileUtils:getDataFromFile has wrong number of arguments: 2, was expecting 1\n"},
        {"files:getDataFromFile(true)",
         "gx.FileUtils:getDataFromFile has wrong number of arguments: 1, was expecting 1\n"},
        {"gx.UserDefault:getInstance(1)",
         "gx.UserDefault:getInstance has wrong number of arguments: 1, was expecting 0\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.first), c.second) << c.first;
}

TEST_F(LuaFileBindingsTest, TheSettingsStoreIsOne) {
    // The value is written through one call's result and read through another's, so the 42 shows
    // shared contents as well as equal objects.
    run("local a, b = gx.UserDefault:getInstance(), gx.UserDefault:getInstance()\n"
        "record(a == b, tolua.type(a))\n"
        "a:setIntegerForKey('answer', 42)\n"
        "record(gx.UserDefault:getInstance():getIntegerForKey('answer'))");
    EXPECT_EQ(calls(), "true gx.UserDefault|42");
    // Written now, while the test's data folder is there, rather than at the process's end.
    gx::UserDefault::getInstance()->flush();
}

} // namespace gxtest
