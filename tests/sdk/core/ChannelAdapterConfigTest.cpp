// The channel configuration file in the bundle: a plain property list, a DES-encrypted keyed
// archive (made with Python's plistlib and the openssl command), and the files that give
// nothing; plus the pair parser.

#include "sdk/SdkTestSupport.h"

#include "sdk/core/ChannelAdapter.h"
#include "sdk/core/SdkKeys.h"

#include "host/storage/Settings.h"
#include "host/stubs/ChannelCooperation.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>
#include <string>

using sdk::ChannelAdapter;

namespace {

class ChannelAdapterConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        target = sdktest::sandbox() + "/bundle/" + ChannelAdapter::kConfigResource;
        const std::string command =
            "/usr/bin/python3 " VOSTEL_SOURCE_DIR "/tests/support/keyed_archive_writer.py " + folder.path();
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    void TearDown() override {
        std::remove(target.c_str());
        host::Settings::standard().remove(sdk::SdkKeys::kChannelConfigKeySetting);
    }

    // Installs one of the written files as the bundle's configuration and reads it, with the log.
    host::PropertyListValue::Dictionary readAs(const std::string& file, std::string* log = nullptr) {
        std::filesystem::copy_file(folder.path() + "/" + file, target,
                                   std::filesystem::copy_options::overwrite_existing);
        testing::internal::CaptureStderr();
        auto config = ChannelAdapter::findConfigDict();
        const std::string written = testing::internal::GetCapturedStderr();
        if (log)
            *log = written;
        return config;
    }

    testsupport::TempFolder folder{"channel-config"};
    std::string target;
};

TEST_F(ChannelAdapterConfigTest, PlainAndEncryptedFilesGiveTheirEntries) {
    for (const char* file : {"config.plist.cfg", "config.des.cfg"}) {
        const auto config = readAs(file);
        ASSERT_EQ(config.count("channel_type"), 1u) << file;
        EXPECT_EQ(config.at("channel_type").string(), "12") << file;
        EXPECT_EQ(config.at("ids").array().size(), 2u) << file;
    }
    // An encrypted file without the key gives its other entries and no log line.
    std::string log;
    const auto nokey = readAs("nokey.des.cfg", &log);
    EXPECT_EQ(nokey.count("channel_type"), 0u);
    EXPECT_EQ(nokey.at("name").string(), "vostel");
    EXPECT_EQ(log.find("参数配置文件读取失败"), std::string::npos);
}

TEST_F(ChannelAdapterConfigTest, AFileThatDoesNotDecryptGivesNothingAndSaysSo) {
    std::string log;
    EXPECT_TRUE(readAs("otherkey.des.cfg", &log).empty());
    EXPECT_NE(log.find("参数配置文件读取失败"), std::string::npos) << log;

    // The key is a setting: the same file reads under its own key.
    host::Settings::standard().setString(sdk::SdkKeys::kChannelConfigKeySetting, "otherkey");
    EXPECT_EQ(readAs("otherkey.des.cfg").at("channel_type").string(), "12");
    EXPECT_TRUE(readAs("config.des.cfg").empty());
    // A setting that is not printable ASCII leaves the built-in key, kept with the SDK's keys.
    host::Settings::standard().setString(sdk::SdkKeys::kChannelConfigKeySetting, "钥匙");
    EXPECT_EQ(sdk::SdkKeys::channelConfigKey(), PYX_CHANNEL_CONFIG_KEY);
    EXPECT_EQ(readAs("config.des.cfg").at("channel_type").string(), "12");

    // No file at all: empty, silently.
    std::remove(target.c_str());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ChannelAdapter::findConfigDict().empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(ChannelAdapterConfigTest, TheChannelCodeComesFromTheAggregatorElseTheFileElse977) {
    ChannelAdapter& adapter = ChannelAdapter::defaultChannel();
    host::PropertyListValue::Dictionary& given = host::ChannelCooperation::shared().channelConfig;
    given.clear();
    const std::pair<const char*, std::optional<std::string>> files[] = {{"config.plist.cfg", "12"},
                                                                        {"config.des.cfg", "12"},
                                                                        {"nokey.des.cfg", std::nullopt},
                                                                        {"otherkey.des.cfg", "977"}};
    for (const auto& [file, code] : files) {
        readAs(file);
        testing::internal::CaptureStderr();
        EXPECT_EQ(adapter.channelCode(), code) << file;
        testing::internal::GetCapturedStderr();
    }
    std::remove(target.c_str());
    EXPECT_EQ(adapter.channelCode(), std::optional<std::string>("977")) << "no file";

    readAs("config.plist.cfg");
    given = {{"other", host::PropertyListValue(1)}};
    EXPECT_EQ(adapter.channelCode(), std::optional<std::string>("12")) << "without the key, the file's";
    given = {{"channel_type", host::PropertyListValue("711")}};
    EXPECT_EQ(adapter.channelCode(), std::optional<std::string>("711")) << "the aggregator's wins";
    given.clear();
}

TEST_F(ChannelAdapterConfigTest, DesUsesTheFirstEightBytesOfTheKey) {
    std::ifstream file(folder.path() + "/config.des.cfg", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto nine = ChannelAdapter::DES128DecryptData(bytes, "malvosteq");
    const auto eight = ChannelAdapter::DES128DecryptData(bytes, "malvoste");
    ASSERT_TRUE(nine && eight);
    EXPECT_EQ(*nine, *eight);
    EXPECT_EQ(std::string(nine->begin(), nine->begin() + 8), "bplist00");
    // Bad padding, or a length that is not a whole block, answers none.
    EXPECT_FALSE(ChannelAdapter::DES128DecryptData(bytes, "wrongkey"));
    EXPECT_FALSE(ChannelAdapter::DES128DecryptData({1, 2, 3}, "malvoste"));
}

TEST(ChannelAdapterPairs, EachPartStoresItsLastPieceUnderItsFirst) {
    const auto pairs = ChannelAdapter::praramsDicFromAtEqualStr("a=1&b=2=3&c&d=");
    EXPECT_EQ(pairs.at("a").string(), "1");
    EXPECT_EQ(pairs.at("b").string(), "3");
    EXPECT_EQ(pairs.at("c").string(), "c");
    EXPECT_EQ(pairs.at("d").string(), "");
    EXPECT_EQ(pairs.size(), 4u);
}

} // namespace
