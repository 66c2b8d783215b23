// The store: bundle configuration, write-through session values, sealed secrets.

#include "support/TempFolder.h"

#include "sdk/core/DeveicePlatform.h"
#include "sdk/core/ShareVale.h"

#include "host/storage/Settings.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using sdk::ShareVale;

namespace {

// The unnamed stream is destroyed at the end of the statement, so the file is complete on return.
// The folder has to exist already, because a stream creates none and a failed open goes
// unreported.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives empty text, so a check that something is not in it would pass
// by itself.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Leaves out the app key on purpose of the checks below, where appKey() must be absent. The agent
// is the channel used when the folder names none.
const char kPlist[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                      "<key>QUORIN_APPID</key><string>a1</string><key>QUORIN_GAMEID</key><string>g2</string>"
                      "<key>QUORIN_AGENT</key><string>agent</string></dict></plist>\n";

class ShareValeTest : public ::testing::Test {
protected:
    // Has to stay the first member: the two paths below are built from it, and members are
    // initialised in the order they are declared.
    testsupport::TempFolder folder{"vostel-sharevale"};
    std::string bundle = folder.path() + "/bundle";
    // SetUp makes only the bundle folder, so saving the settings has to create data/ itself.
    std::string settingsFile = folder.path() + "/data/Preferences.plist";

    void SetUp() override {
        std::filesystem::create_directories(bundle);
        writeFile(bundle + "/Pyx.plist", kPlist);
    }
};

} // namespace

TEST_F(ShareValeTest, ChannelComesFromTheFolderElseFromTheAgent) {
    // The channel is the name of a file, and the content is never filled. A trailing space and
    // newline are cut from "1234 \n", but the tab in "a7\t" stays. "b9" is written first, yet "a7"
    // wins by sorting.
    const struct {
        const char* name;
        std::vector<std::string> files; // empty name: the folder exists but is empty
        bool makeFolder;
        std::string channel;
    } cases[] = {
        {"one file", {"1234 \n"}, true, "1234"},
        {"sorted first", {"b9", "a7\t"}, true, "a7\t"},
        {"empty folder", {}, true, "agent"},
        {"no folder", {}, false, "agent"},
    };
    for (const auto& c : cases) {
        // The cases share one bundle, so a file left by the case before would be picked up as the
        // channel of this one.
        std::filesystem::remove_all(bundle + "/PyxAppInfo");
        if (c.makeFolder)
            std::filesystem::create_directories(bundle + "/PyxAppInfo/Channel");
        for (const std::string& file : c.files)
            writeFile(bundle + "/PyxAppInfo/Channel/" + file, "");
        host::Settings settings(settingsFile);
        ShareVale store(settings, bundle);
        EXPECT_EQ(store.chanelid(), c.channel) << c.name;
        EXPECT_EQ(store.appID(), "a1");
        EXPECT_EQ(store.gameID(), "g2");
        EXPECT_EQ(store.appKey(), std::nullopt);
        EXPECT_EQ(store.phoneType(), "3");
        EXPECT_FALSE(store.version().value_or("").empty());
    }
}

TEST_F(ShareValeTest, ValuesOutliveTheProcessAndSecretsStaySealed) {
    {
        host::Settings settings(settingsFile);
        ShareVale store(settings, bundle);
        // On a settings file that does not exist yet, each getter gives its default: 0, false or
        // absent.
        EXPECT_EQ(store.loginStyle(), 0);
        EXPECT_FALSE(store.isNotAutoLogin());
        EXPECT_EQ(store.userName(), std::nullopt);
        store.setLoginStyle(2);
        store.setUserName(std::string("player-one"));
        store.setPassWord(std::string("pw-Secret-91"));
        store.setLoginToken(std::string("tok-Secret-77"));
        store.setSid(std::string("sid-Secret-55"));
        store.setIsNotAutoLogin(true);
        store.setSuGiftCount(-3);
        store.setIsRz(std::string("1"));
        store.setIsRz(std::nullopt); // an absent value removes its key
        // Asks the settings directly, because the getter alone could not tell a removed key from a
        // stored value that reads as absent.
        EXPECT_FALSE(settings.contains("Pyx_isRz"));
    }
    // Written through at once: the file holds everything before the store goes.
    const std::string onDisk = readFile(settingsFile);
    for (const char* secret : {"pw-Secret-91", "tok-Secret-77", "sid-Secret-55"})
        EXPECT_EQ(onDisk.find(secret), std::string::npos) << secret;
    // The user name is stored openly. Finding it also proves that the file was really read,
    // without which the three searches above would mean nothing.
    EXPECT_NE(onDisk.find("player-one"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(settingsFile.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The sealing key lies in a file of its own beside the settings, under the same permissions.
    ASSERT_EQ(::stat((folder.path() + "/data/AccountSeal.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A new Settings object on the same path can know only what reached the disk, which stands in
    // for a restart of the app.
    host::Settings next(settingsFile);
    ShareVale store(next, bundle);
    EXPECT_EQ(store.loginStyle(), 2);
    EXPECT_EQ(store.userName(), "player-one");
    EXPECT_EQ(store.passWord(), "pw-Secret-91");
    EXPECT_EQ(store.loginToken(), "tok-Secret-77");
    EXPECT_EQ(store.sid(), "sid-Secret-55");
    EXPECT_TRUE(store.isNotAutoLogin());
    EXPECT_EQ(store.suGiftCount(), -3);
    EXPECT_EQ(store.isRz(), std::nullopt);
    store.setUserName(std::nullopt);
    EXPECT_EQ(store.userName(), std::nullopt);

    // A changed sealed value, or one sealed under another key, reads as absent.
    next.setString("Pyx_pwd", "sealed:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    // The value was put in through Settings, past the store's own sealing. The prefix is right but
    // the rest does not open, and the caller gets no password instead of damaged text.
    EXPECT_EQ(store.passWord(), std::nullopt);
}

TEST(DeveicePlatform, NamesKnownModelsAndPassesOthersThrough) {
    const std::pair<const char*, const char*> cases[] = {
        {"iPhone3,1", "iPhone 4"},  {"iPhone4,1", "iPhone 4S"}, {"iPhone5,2", "iPhone 5"},
        {"iPhone5,4", "iPhone 5C"}, {"iPhone6,2", "iPhone 5S"}, {"iPhone7,1", "iPhone 6 Plus"},
        {"iPhone7,2", "iPhone 6"},  {"x86_64", "Simulator"},    {"iPhone8,1", "iPhone8,1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sdk::DeveicePlatform::platformFor(c.first), c.second) << c.first;
    // The answer depends on the machine that runs the test, so only its presence can be checked.
    EXPECT_FALSE(sdk::DeveicePlatform::platform().empty());
}
