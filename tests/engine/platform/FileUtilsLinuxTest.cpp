/*
 * Runs the Linux file layer through the `_fu` pointer of the shared fixture, against bundle files
 * that are read and files written below `_temp`. The cases cover path lookup, the Value kinds a
 * property list yields, writing lists and reading them back, and creating, removing and walking
 * directories. Failure is checked through return values: false, an empty string or an empty
 * container. The cases that write files build their own input first, so none of them relies on
 * another having run.
 */
#include <algorithm>

#include "engine/io/FileUtilsTestSupport.h"
#include "platform/FileUtilsLinux.h"

using gx::FileUtils;
using gx::Value;
using gx::ValueMap;
using gx::ValueVector;
using gxtest::bundleDir;
using gxtest::readFile;
using gxtest::writeFile;

namespace {

// Adds nothing to the base fixture, which supplies `_fu` and `_temp`; the derived name gives these
// cases a suite of their own.
class FileUtilsLinuxTest : public gxtest::FileUtilsTest {};

TEST_F(FileUtilsLinuxTest, TheInstanceIsThePlatformLayer) {
    // The cast yields null if the instance is of another class, so this pins down which
    // implementation the other cases run on.
    EXPECT_NE(dynamic_cast<gx::FileUtilsLinux*>(_fu), nullptr);
    EXPECT_EQ(_fu->getResExInfo(), "com.vostel.files-test");
    EXPECT_GT(_fu->getAvailableSize(), 0u);
}

TEST_F(FileUtilsLinuxTest, WritablePath) {
    EXPECT_EQ(_fu->getWritablePath(), _temp + "data/Documents/");
    // The path comes back exactly as it was set: no slash is added, although the default one ends
    // with a slash. A caller that appends file names has to supply it.
    _fu->setWritablePath(_temp + "elsewhere");
    EXPECT_EQ(_fu->getWritablePath(), _temp + "elsewhere");
}

TEST_F(FileUtilsLinuxTest, RelativeNamesAreLookedUpInTheBundleOnly) {
    EXPECT_TRUE(_fu->isFileExistInternal("res/a.txt"));
    EXPECT_TRUE(_fu->isFileExistInternal("Info.plist"));
    EXPECT_TRUE(_fu->isFileExistInternal(bundleDir() + "res"));
    EXPECT_FALSE(_fu->isFileExistInternal(""));
    // The same file is asked for twice, by bare name and by full path. The bare name fails because
    // the writable directory is not searched for relative names.
    writeFile(_fu->getWritablePath() + "saved.txt", "s");
    EXPECT_FALSE(_fu->isFileExistInternal("saved.txt"));
    EXPECT_TRUE(_fu->isFileExistInternal(_fu->getWritablePath() + "saved.txt"));

    EXPECT_EQ(_fu->getFullPathForDirectoryAndFilename("res", "a.txt"), bundleDir() + "res/a.txt");
    EXPECT_EQ(_fu->getFullPathForDirectoryAndFilename("", "Info.plist"), bundleDir() + "Info.plist");
    // An absolute directory is used as it stands, and its closing slash is not doubled. "res"
    // above had no slash and got one. When the file does not exist the result is an empty string,
    // not the path that was tried.
    EXPECT_EQ(_fu->getFullPathForDirectoryAndFilename(bundleDir() + "res/", "a.txt"),
              bundleDir() + "res/a.txt");
    EXPECT_EQ(_fu->getFullPathForDirectoryAndFilename("res/", "none"), "");
}

TEST_F(FileUtilsLinuxTest, PropertyListNumberKinds) {
    ValueMap xml = _fu->getValueMapFromFile("values.plist");
    EXPECT_EQ(xml["count"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(xml["count"].asInt(), 42);
    EXPECT_EQ(xml["ratio"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(xml["ratio"].asDouble(), 0.5);
    EXPECT_EQ(xml["on"].getType(), Value::Type::BOOLEAN);
    EXPECT_TRUE(xml["on"].asBool());
    EXPECT_EQ(xml["off"].getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(xml["off"].asBool());
    EXPECT_EQ(xml["name"].getType(), Value::Type::STRING);
    EXPECT_EQ(xml["blob"].getType(), Value::Type::NONE);
    // ASSERT rather than EXPECT, because the next line indexes into the vector and must not run if
    // the kind is wrong.
    ASSERT_EQ(xml["list"].getType(), Value::Type::VECTOR);
    EXPECT_EQ(xml["list"].asValueVector()[1].asString(), "two");
    ASSERT_EQ(xml["nested"].getType(), Value::Type::MAP);
    EXPECT_EQ(xml["nested"].asValueMap().at("depth").getType(), Value::Type::INTEGER);

    // Only a binary list can hold a 32-bit real.
    ValueMap binary = _fu->getValueMapFromFile("values.bplist");
    EXPECT_EQ(binary["f"].getType(), Value::Type::FLOAT);
    EXPECT_EQ(binary["f"].asFloat(), 1.5f);
    EXPECT_EQ(binary["d"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(binary["i"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(binary["b"].getType(), Value::Type::BOOLEAN);

    ValueVector list = _fu->getValueVectorFromFile("list.plist");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].getType(), Value::Type::INTEGER);
    EXPECT_EQ(list[1].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(list[2].asString(), "three");
    EXPECT_TRUE(_fu->getValueVectorFromFile("values.plist").empty()); // root is a dictionary
    EXPECT_TRUE(_fu->getValueMapFromFile("list.plist").empty());      // root is an array
    EXPECT_TRUE(_fu->getValueMapFromFile("missing.plist").empty());
    // 10 is the length of the text. Bytes that do not parse give an empty map, the same answer as
    // for a missing file or a wrong root, so a caller cannot tell these apart by the result.
    EXPECT_TRUE(_fu->getValueMapFromData("not a list", 10).empty());
}

// Writes a map holding NONE values at three places (top level, inner map, inner vector), then
// checks both the caller's map and the file read back.
TEST_F(FileUtilsLinuxTest, WritingPropertyLists) {
    ValueMap inner;
    inner["gone"] = Value();
    inner["kept"] = Value(7);
    ValueVector items;
    items.push_back(Value());
    items.push_back(Value(1.5f));
    ValueMap map;
    map["none"] = Value();
    map["inner"] = Value(inner);
    map["items"] = Value(items);
    map["flag"] = Value(true);
    map["count"] = Value(3);
    // Above the largest 32-bit signed int, 2147483647, so the value survives only if it is written
    // and read back without being squeezed into an int.
    map["big"] = Value(4000000000u);
    map["ratio"] = Value(0.25);

    const std::string path = _temp + "map.plist";
    ASSERT_TRUE(_fu->writeValueMapToFile(map, path));
    // The caller's map lost its NONE values at every depth.
    EXPECT_EQ(map.count("none"), 0u);
    EXPECT_EQ(map["inner"].asValueMap().count("gone"), 0u);
    EXPECT_EQ(map["items"].asValueVector().size(), 1u);

    ValueMap back = _fu->getValueMapFromFile(path);
    // Seven keys were set and "none" was dropped, which leaves six.
    EXPECT_EQ(back.size(), 6u);
    EXPECT_EQ(back["inner"].asValueMap().at("kept").asInt(), 7);
    EXPECT_EQ(back["flag"].getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(back["count"].getType(), Value::Type::INTEGER);
    EXPECT_EQ(back["ratio"].asDouble(), 0.25);
    // 1.5 was at index 1; removing the NONE before it moved it to index 0. Code that relies on
    // positions in a vector must expect this shift.
    EXPECT_EQ(back["items"].asValueVector().at(0).asFloat(), 1.5f);
    EXPECT_EQ(back["big"].asUnsignedInt(), 4000000000u);

    // A vector is not compacted: a NONE element fails the write, which writes nothing.
    const std::string listPath = _temp + "list.plist";
    // `items` still has its NONE element, because the map was given its own copy and only that
    // copy was compacted.
    EXPECT_FALSE(_fu->writeValueVectorToFile(items, listPath));
    EXPECT_FALSE(_fu->isFileExist(listPath));
    ValueVector plain;
    plain.push_back(Value("a"));
    plain.push_back(Value(2));
    ASSERT_TRUE(_fu->writeValueVectorToFile(plain, listPath));
    EXPECT_EQ(_fu->getValueVectorFromFile(listPath).size(), 2u);

    // Property list dictionaries have string keys, so a map keyed by integers has no form in the
    // file and the write reports false, even when it is nested under a string key.
    ValueMap intKeyHolder;
    intKeyHolder["k"] = Value(gx::ValueMapIntKey{{1, Value(1)}});
    EXPECT_FALSE(_fu->writeToFile(intKeyHolder, _temp + "intkey.plist"));
}

TEST_F(FileUtilsLinuxTest, CreateAndRemoveDirectories) {
    // Neither x nor x/y exists yet, so one call has to make the whole chain.
    EXPECT_TRUE(_fu->createDirectory(_temp + "x/y/z"));
    EXPECT_TRUE(_fu->isDirectoryExist(_temp + "x/y/z"));
    // A file inside the tree makes the removal recursive: x can go only after its contents.
    // Removing it a second time returns false, as does an empty path.
    writeFile(_temp + "x/y/file", "f");
    EXPECT_TRUE(_fu->removeDirectory(_temp + "x"));
    EXPECT_FALSE(_fu->isDirectoryExist(_temp + "x"));
    EXPECT_FALSE(_fu->removeDirectory(_temp + "x"));
    EXPECT_FALSE(_fu->removeDirectory(""));
}

TEST_F(FileUtilsLinuxTest, WalkNumbersEntriesInWalkOrder) {
    writeFile(_temp + "walk/file.txt", "f");
    writeFile(_temp + "walk/sub/inner.txt", "i");

    std::vector<int> numbers;
    std::vector<bool> dirs;
    std::vector<std::string> paths;
    // The counter is both input and output. Each entry takes the current number and then raises
    // it, so three entries starting from 1 get 1, 2, 3 and leave 4, the number for the next entry.
    int counter = 1;
    _fu->walkDirectory(_temp + "walk", numbers, dirs, paths, true, &counter);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(counter, 4);
    ASSERT_EQ(paths.size(), 3u);
    // A folder comes right before its contents, whatever order the system lists.
    const auto sub = std::find(paths.begin(), paths.end(), _temp + "walk/sub");
    ASSERT_NE(sub, paths.end());
    const size_t at = size_t(sub - paths.begin());
    EXPECT_TRUE(dirs[at]);
    // Guards the access below: if the folder were listed last, `at + 1` would lie past the end.
    ASSERT_LT(at + 1, paths.size());
    EXPECT_EQ(paths[at + 1], _temp + "walk/sub/inner.txt");

    numbers.clear();
    dirs.clear();
    paths.clear();
    counter = 1;
    // Without recursion the folder itself is still listed but inner.txt is not: two entries, and
    // the counter goes from 1 to 3. The path ends with a slash this time, which does not change
    // what is found.
    _fu->walkDirectory(_temp + "walk/", numbers, dirs, paths, false, &counter);
    EXPECT_EQ(paths.size(), 2u);
    EXPECT_EQ(counter, 3);

    // The checks inside the callback would pass unnoticed if it never ran, hence the flag. Reading
    // it right after the call also requires the callback to run before visitDirectory returns.
    bool called = false;
    _fu->visitDirectory(
        [&](const std::vector<int>& n, const std::vector<bool>& d, const std::vector<std::string>& p) {
            called = true;
            EXPECT_EQ(n.size(), 3u);
            EXPECT_EQ(d.size(), 3u);
            EXPECT_EQ(p.size(), 3u);
        },
        _temp + "walk", true);
    EXPECT_TRUE(called);
}

} // namespace
