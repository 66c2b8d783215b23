// Keyed archives written by Python's plistlib (tests/support/keyed_archive_writer.py): what
// the reader makes of them, and how it refuses the broken ones.

#include "host/storage/KeyedArchive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "TestPaths.h"

using host::KeyedArchive;
using host::PropertyListValue;
using Kind = PropertyListValue::Kind;

namespace {

// SetUp runs before each test on a new fixture object, so every test reads archives written for it
// into its own temporary folder.
class KeyedArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/keyed_archive_writer.py " + folder.path();
        // A zero status means the script ran and exited cleanly. A fatal failure in SetUp keeps
        // gtest from running the test body, so no test goes on without its archives.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // A file that cannot be opened yields no bytes and is passed on with size zero, so a mistyped
    // name shows up as a decoding failure rather than a file error.
    bool read(const std::string& name, PropertyListValue& out, std::string* reason = nullptr) {
        std::ifstream file(folder.path() + "/" + name, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        return KeyedArchive::decode(bytes.data(), bytes.size(), out, reason);
    }

    testsupport::TempFolder folder{"archive"};
};

TEST_F(KeyedArchiveTest, ADictionaryComesBackWithEveryKindOfValue) {
    PropertyListValue config;
    ASSERT_TRUE(read("config.archive", config));
    ASSERT_EQ(config.kind(), Kind::Dictionary);
    EXPECT_EQ(config.find("channel_type")->string(), "12");
    EXPECT_EQ(config.find("name")->string(), "vostel");
    EXPECT_TRUE(config.find("flag")->toBool());
    EXPECT_EQ(config.find("blob")->data(), (PropertyListValue::Bytes{0, 1}));
    const PropertyListValue::Array& ids = config.find("ids")->array();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0].toInt64(), 1);
    EXPECT_EQ(ids[1].toDouble(), 2.5);
    EXPECT_TRUE(config.find("nested")->find("k")->isNull()) << "$null";

    // Mutable texts and data, and one object referred to three times.
    PropertyListValue list;
    ASSERT_TRUE(read("mutable.archive", list));
    // Fatal, because the lines below index elements 0 to 2.
    ASSERT_EQ(list.array().size(), 3u);
    EXPECT_EQ(list.array()[0].string(), "shared");
    EXPECT_EQ(list.array()[2].string(), "shared");
    // The third reference lies one level down, inside a dictionary, so sharing has to work across
    // nesting levels as well as between neighbours.
    EXPECT_EQ(list.array()[1].find("shared")->data(), (PropertyListValue::Bytes{'x', 'y', 'z'}));
}

TEST_F(KeyedArchiveTest, BrokenArchivesAreRefusedWithTheirReason) {
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {
        {"cycle.archive", "contains itself"},
        {"badref.archive", "outside the object table"},
        {"oddcount.archive", "2 keys and 1 values"},
        {"unknown.archive", "class NSURL"},
        {"deep.archive", "deeper than"},
        {"intkey.archive", "key is not a text"},
        {"config.des.cfg", "property list"},
    };
    for (const auto& c : cases) {
        PropertyListValue out;
        std::string reason;
        EXPECT_FALSE(read(c.file, out, &reason)) << c.file;
        // Only a fragment of the message is compared, so its wording may change around these
        // words.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.file << ": " << reason;
    }

    // A property list that is not an archive.
    PropertyListValue notArchive(PropertyListValue::Dictionary{{"$top", PropertyListValue::Dictionary{}}});
    PropertyListValue out;
    std::string reason;
    // This overload takes a value that is already parsed, so the list can be built in memory. It
    // has a "$top" entry but nothing for that to refer to.
    EXPECT_FALSE(KeyedArchive::decode(notArchive, out, &reason));
    EXPECT_NE(reason.find("no object table"), std::string::npos) << reason;
}

} // namespace
