#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "UserDefaultTestSupport.h"
#include "base/Data.h"
#include "host/storage/Settings.h"
#include "io/UserDefault.h"

namespace {

const char* const kFixtureKeys[] = {"music",   "sound", "level",       "speed",    "ratio",   "name", "blob",
                                    "badblob", "empty", "netInterval", "replaced", "deleted", "fresh"};

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        gxtest::UserDefaultRoot::path();
        _ud = gx::UserDefault::getInstance();
        ASSERT_NE(_ud, nullptr);
        _legacy = gx::UserDefault::getXMLFilePath();
        ASSERT_FALSE(_legacy.empty());
        for (const char* key : kFixtureKeys)
            host::Settings::standard().remove(key);
        host::Settings::standard().flush();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(_legacy, ignored);
        gx::UserDefault::destroyInstance();
    }

    bool inLegacyFile(const char* key) const {
        return gxtest::slurp(_legacy).find(std::string("<") + key + ">") != std::string::npos;
    }
    bool inStore(const char* key) const { return host::Settings::standard().contains(key); }

    gx::UserDefault* _ud = nullptr;
    std::string _legacy;
};

} // namespace

TEST_F(UserDefaultTest, LegacyPathIsInCaches) {
    const std::string tail = "/Caches/UserDefault.xml";
    ASSERT_GT(_legacy.size(), tail.size());
    EXPECT_EQ(_legacy.substr(_legacy.size() - tail.size()), tail);
    EXPECT_FALSE(gx::UserDefault::isXMLFileExist());
    gxtest::installLegacyFile(_legacy);
    EXPECT_TRUE(gx::UserDefault::isXMLFileExist());
    // The path is kept across a reset of the object.
    gx::UserDefault::destroyInstance();
    ASSERT_NE(gx::UserDefault::getInstance(), nullptr);
    EXPECT_EQ(gx::UserDefault::getXMLFilePath(), _legacy);
}

// Each key moves on its first read: value into the store, element out of the file, which
// shrinks with every key and is deleted by the first lookup that finds it empty.
TEST_F(UserDefaultTest, LegacyFileMigratesKeyByKey) {
    gxtest::installLegacyFile(_legacy);
    auto size = [&] { return std::filesystem::file_size(_legacy); };
    auto lastSize = size();
    auto tookOver = [&](const char* key) {
        EXPECT_FALSE(inLegacyFile(key)) << key;
        EXPECT_TRUE(inStore(key)) << key;
        EXPECT_LT(size(), lastSize) << key;
        lastSize = size();
    };

    EXPECT_EQ(_ud->getIntegerForKey("level", 0), 12);
    tookOver("level");
    EXPECT_EQ(host::Settings::standard().getInteger("level"), 12);
    EXPECT_EQ(_ud->getIntegerForKey("level", 0), 12); // now from the store

    EXPECT_TRUE(_ud->getBoolForKey("music"));
    tookOver("music");
    EXPECT_FALSE(_ud->getBoolForKey("sound", true)); // only "true" is true
    tookOver("sound");
    EXPECT_FLOAT_EQ(_ud->getFloatForKey("speed"), 1.5f);
    tookOver("speed");
    EXPECT_DOUBLE_EQ(_ud->getDoubleForKey("ratio"), 0.125);
    tookOver("ratio");
    // Digits past the seventh decimal survive the move.
    EXPECT_EQ(_ud->getDoubleForKey("precise"), 0.1234567890123);
    tookOver("precise");
    EXPECT_EQ(_ud->getFloatForKey("fine"), 0.00000012345f);
    tookOver("fine");
    EXPECT_EQ(_ud->getStringForKey("name"), "Hero & Co");
    tookOver("name");
    EXPECT_EQ(_ud->getIntegerForKey("netInterval", 0), 30);
    tookOver("netInterval");

    const gx::Data blob = _ud->getDataForKey("blob", gx::Data());
    ASSERT_EQ(blob.getSize(), 5);
    EXPECT_EQ(std::memcmp(blob.getBytes(), "hello", 5), 0);
    tookOver("blob");

    // Text that is not base64 stays in the file; the store answers.
    gx::Data fallback;
    fallback.copy(reinterpret_cast<const unsigned char*>("dflt"), 4);
    EXPECT_EQ(_ud->getDataForKey("badblob", fallback).getSize(), 4);
    EXPECT_TRUE(inLegacyFile("badblob"));
    EXPECT_FALSE(inStore("badblob"));

    // An element without text is dropped and the store answers.
    EXPECT_EQ(_ud->getStringForKey("empty", "dflt"), "dflt");
    EXPECT_FALSE(inLegacyFile("empty"));
    EXPECT_FALSE(inStore("empty"));

    // A write of a legacy key removes it, so the legacy value is never seen again.
    _ud->setStringForKey("replaced", "new");
    EXPECT_FALSE(inLegacyFile("replaced"));
    EXPECT_EQ(_ud->getStringForKey("replaced"), "new");

    // A delete removes it from the file too, so it does not come back.
    _ud->deleteValueForKey("deleted");
    EXPECT_FALSE(inLegacyFile("deleted"));
    EXPECT_EQ(_ud->getStringForKey("deleted", "gone"), "gone");

    // Only the unusable blob is left; once it is written over, the root is empty and the
    // next lookup of any key deletes the file.
    _ud->setDataForKey("badblob", gx::Data());
    EXPECT_TRUE(std::filesystem::exists(_legacy));
    EXPECT_EQ(_ud->getIntegerForKey("fresh", 7), 7);
    EXPECT_FALSE(std::filesystem::exists(_legacy));
    EXPECT_FALSE(gx::UserDefault::isXMLFileExist());

    // What was taken over is on disk.
    const std::string stored = gxtest::slurp(host::Settings::standard().file());
    EXPECT_NE(stored.find("netInterval"), std::string::npos);
}

TEST_F(UserDefaultTest, UnreadableLegacyFileIsLoggedAndLeftAlone) {
    struct Case {
        const char* content;
        const char* message;
    };
    const Case cases[] = {{"", "can not read xml file"}, {"<unclosed>", "read root node error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::ofstream(_legacy, std::ios::binary) << c.content;
        host::Settings::standard().setInteger("level", 3);
        testing::internal::CaptureStderr();
        EXPECT_EQ(_ud->getIntegerForKey("level", 0), 3);
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find(c.message), std::string::npos) << logged;
        EXPECT_EQ(gxtest::slurp(_legacy), c.content);
    }
}

TEST_F(UserDefaultTest, DefaultsAndRoundTrips) {
    EXPECT_EQ(_ud->getStringForKey("fresh", "dflt"), "dflt");
    EXPECT_EQ(_ud->getStringForKey("fresh"), "");
    EXPECT_FALSE(_ud->getBoolForKey("fresh"));
    EXPECT_TRUE(_ud->getBoolForKey("fresh", true));
    EXPECT_EQ(_ud->getIntegerForKey("fresh"), 0);
    EXPECT_EQ(_ud->getFloatForKey("fresh", 2.5f), 2.5f);
    EXPECT_EQ(_ud->getDoubleForKey("fresh"), 0.0);
    EXPECT_TRUE(_ud->getDataForKey("fresh", gx::Data()).isNull());

    _ud->setIntegerForKey("level", -42);
    EXPECT_EQ(_ud->getIntegerForKey("level"), -42);
    _ud->setBoolForKey("music", true);
    EXPECT_TRUE(_ud->getBoolForKey("music"));
    _ud->setFloatForKey("speed", 0.75f);
    EXPECT_EQ(_ud->getFloatForKey("speed"), 0.75f);
    _ud->setDoubleForKey("ratio", 1.0 / 3.0);
    EXPECT_EQ(_ud->getDoubleForKey("ratio"), 1.0 / 3.0);
    _ud->setStringForKey("name", "名前");
    EXPECT_EQ(_ud->getStringForKey("name", "x"), "名前");
    gx::Data bytes;
    const unsigned char raw[] = {0, 1, 2, 255};
    bytes.copy(raw, 4);
    _ud->setDataForKey("blob", bytes);
    const gx::Data back = _ud->getDataForKey("blob", gx::Data());
    ASSERT_EQ(back.getSize(), 4);
    EXPECT_EQ(std::memcmp(back.getBytes(), raw, 4), 0);
    // A string is not a data object.
    EXPECT_EQ(_ud->getDataForKey("name", bytes).getSize(), 4);

    _ud->deleteValueForKey("level");
    EXPECT_EQ(_ud->getIntegerForKey("level", 9), 9);

    // A null key reads defaults and writes nothing.
    EXPECT_EQ(_ud->getIntegerForKey(nullptr, 5), 5);
    _ud->setIntegerForKey(nullptr, 1);
    _ud->deleteValueForKey(nullptr);
}
