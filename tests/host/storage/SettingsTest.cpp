#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

#include "StorageTestSupport.h"
#include "host/storage/Settings.h"
#include "support/TempFolder.h"

using host::PropertyListValue;
using host::Settings;
using Bytes = std::vector<uint8_t>;

TEST(SettingsTest, TypedValuesSurviveAReopen) {
    testsupport::TempFolder folder;
    const std::string file = folder / "prefs/Preferences.plist"; // the folder is made on flush
    {
        Settings settings(file);
        EXPECT_TRUE(settings.lastError().empty());
        settings.setBool("flag", true);
        settings.setInteger("count", -42);
        settings.setInteger("big", int64_t(1) << 40);
        settings.set("unsigned", PropertyListValue::unsignedInteger(18446744073709551615ull));
        settings.setFloat("ratio", 0.1f);
        settings.setDouble("precise", 0.1);
        settings.setString("name", "  spaced \xE4\xB8\xAD ");
        settings.setString("empty", "");
        settings.setData("blob", Bytes{0, 1, 2, 255});
        std::string error;
        ASSERT_TRUE(settings.flush(&error)) << error;
        settings.setString("unflushed", "written by the destructor");
    }
    Settings settings(file);
    EXPECT_TRUE(settings.lastError().empty()) << settings.lastError();
    EXPECT_TRUE(settings.getBool("flag"));
    EXPECT_EQ(settings.getInteger("count"), -42);
    EXPECT_EQ(settings.getInteger("big"), int64_t(1) << 40);
    PropertyListValue big;
    ASSERT_TRUE(settings.get("unsigned", big));
    EXPECT_EQ(big.toUInt64(), 18446744073709551615ull);
    EXPECT_EQ(settings.getFloat("ratio"), 0.1f);
    EXPECT_EQ(settings.getDouble("precise"), 0.1);
    EXPECT_EQ(settings.getString("name"), "  spaced \xE4\xB8\xAD ");
    EXPECT_TRUE(settings.contains("empty"));
    EXPECT_EQ(settings.getString("empty", "default"), "");
    EXPECT_EQ(settings.getData("blob"), (Bytes{0, 1, 2, 255}));
    EXPECT_EQ(settings.getString("unflushed"), "written by the destructor");
}

TEST(SettingsTest, FileIsPrivateWhateverTheUmask) {
    testsupport::TempFolder folder;
    const std::string file = folder / "Preferences.plist";
    const mode_t old = umask(0);
    {
        Settings settings(file);
        settings.setString("password", "not for other users");
        EXPECT_TRUE(settings.flush());
    }
    umask(old);
    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SettingsTest, ConversionsAndDefaults) {
    testsupport::TempFolder folder;
    Settings settings(folder / "Preferences.plist");
    settings.setString("yes", "YES");
    settings.setString("no", "no");
    settings.setString("digits", "  -12abc");
    settings.setString("real text", "2.5e1x");
    settings.setString("zeros then one", "001");
    settings.setDouble("real", 3.99);
    settings.setDouble("huge", 1e300);
    settings.setBool("true", true);
    settings.setInteger("int", 12);
    settings.setData("blob", Bytes{1});

    EXPECT_TRUE(settings.getBool("yes"));
    EXPECT_FALSE(settings.getBool("no", true));
    EXPECT_TRUE(settings.getBool("zeros then one"));
    EXPECT_TRUE(settings.getBool("real"));
    EXPECT_EQ(settings.getInteger("digits"), -12);
    EXPECT_EQ(settings.getInteger("real"), 3);
    EXPECT_EQ(settings.getInteger("huge"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(settings.getInteger("true"), 1);
    EXPECT_EQ(settings.getDouble("real text"), 25.0);
    EXPECT_EQ(settings.getFloat("huge"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(settings.getString("int"), "12");
    EXPECT_EQ(settings.getString("real"), "3.99");
    EXPECT_EQ(settings.getString("true"), "1");

    // Nothing stored, or an object that does not convert: the default.
    EXPECT_EQ(settings.getInteger("missing", 7), 7);
    EXPECT_EQ(settings.getString("missing", "fallback"), "fallback");
    EXPECT_EQ(settings.getString("missing"), "");
    EXPECT_EQ(settings.getInteger("blob", 5), 5);
    EXPECT_EQ(settings.getString("blob", "fallback"), "fallback");
    EXPECT_EQ(settings.getData("int", Bytes{9}), Bytes{9});

    settings.remove("int");
    EXPECT_FALSE(settings.contains("int"));
    settings.set("yes", PropertyListValue()); // storing nothing removes the key
    EXPECT_FALSE(settings.contains("yes"));
}

TEST(SettingsTest, RefusesValuesTheFileCannotHold) {
    testsupport::TempFolder folder;
    const std::string file = folder / "Preferences.plist";
    Settings settings(file);
    settings.setString("good", "kept");
    std::string error;
    EXPECT_FALSE(settings.setString("bad", "escape\x1B", &error));
    EXPECT_NE(error.find("control character"), std::string::npos) << error;
    EXPECT_FALSE(settings.set("\xC0", PropertyListValue(true), &error));
    EXPECT_FALSE(settings.contains("bad"));
    ASSERT_TRUE(settings.flush(&error)) << error;
    EXPECT_EQ(Settings(file).getString("good"), "kept");
}

TEST(SettingsTest, FailedFlushKeepsTheOldFileAndTheChanges) {
    testsupport::TempFolder folder;
    const std::string file = folder / "Preferences.plist";
    Settings settings(file);
    settings.setString("old", "value");
    ASSERT_TRUE(settings.flush());
    const std::string before = hosttest::readText(file);

    settings.setData("large", Bytes(100000, 1));
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool flushed = settings.flush(&error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(flushed);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(settings.lastError(), error);
    EXPECT_EQ(hosttest::readText(file), before);
    EXPECT_EQ(hosttest::hiddenFiles(folder.path()), 0);
    // The change is still pending, and goes out once writing works again.
    ASSERT_TRUE(settings.flush(&error)) << error;
    EXPECT_EQ(Settings(file).getData("large").size(), 100000u);
}

// A store whose data root was removed (a test's folder gone) never writes it back, whether
// the root or only the folder above it stood when the store opened; a first start still
// makes the folders it needs.
TEST(SettingsTest, AFlushNeverBringsBackARemovedDataRoot) {
    for (const bool rootStood : {true, false}) {
        testsupport::TempFolder outer;
        const std::string root = outer / "scratch";
        const std::string file = root + "/data/Preferences.plist";
        if (rootStood)
            std::filesystem::create_directories(root + "/data");
        else
            std::filesystem::create_directories(root);
        Settings settings(file);
        settings.setInteger("answer", 42);
        std::filesystem::remove_all(root);
        std::string error;
        EXPECT_FALSE(settings.flush(&error)) << rootStood;
        EXPECT_NE(error.find("was removed"), std::string::npos) << error;
        EXPECT_FALSE(std::filesystem::exists(root)) << rootStood;
    }
    testsupport::TempFolder outer;
    Settings fresh(outer / "a/b/Preferences.plist");
    fresh.setInteger("answer", 42);
    EXPECT_TRUE(fresh.flush());
    EXPECT_EQ(Settings(outer / "a/b/Preferences.plist").getInteger("answer"), 42);
}

// Reopened at another file, the store writes what was pending to the old one and then holds
// only what the new one has; reopened at its own file it keeps its values.
TEST(SettingsTest, AReopenWritesTheOldFileAndReadsTheNew) {
    testsupport::TempFolder folder;
    const std::string first = folder / "one/Preferences.plist";
    const std::string second = folder / "two/Preferences.plist";
    {
        Settings other(second);
        other.setString("where", "two");
    }
    Settings settings(first);
    settings.setString("where", "one");
    settings.setInteger("only", 1);
    settings.reopen(first);
    EXPECT_EQ(settings.getInteger("only"), 1);
    settings.reopen(second);
    EXPECT_EQ(settings.file(), second);
    EXPECT_EQ(settings.getString("where"), "two");
    EXPECT_FALSE(settings.contains("only"));
    EXPECT_EQ(Settings(first).getInteger("only"), 1);
    // Pending changes for a root that was removed go with it.
    settings.setInteger("late", 1);
    std::filesystem::remove_all(folder / "two");
    settings.reopen(first);
    EXPECT_FALSE(std::filesystem::exists(folder / "two"));
    EXPECT_FALSE(settings.contains("late"));
    EXPECT_EQ(settings.getString("where"), "one");
}

TEST(SettingsTest, BrokenFileStartsEmptyWithAReason) {
    testsupport::TempFolder folder;
    const std::string file = folder / "Preferences.plist";
    for (const char* contents : {"<plist><dict><key>a</key>", "<plist><array/></plist>", "bplist00"}) {
        hosttest::writeText(file, contents);
        Settings settings(file);
        EXPECT_FALSE(settings.lastError().empty()) << contents;
        EXPECT_FALSE(settings.contains("a"));
        settings.setInteger("fresh", 1);
        ASSERT_TRUE(settings.flush());
        EXPECT_EQ(Settings(file).getInteger("fresh"), 1);
    }
}

TEST(SettingsTest, LanguagesComeFromTheEnvironment) {
    struct Case {
        const char* language;
        const char* lang;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, "zh_CN.UTF-8", {"zh-Hans-CN"}},
        {nullptr, "zh_TW.UTF-8", {"zh-Hant-TW"}},
        {nullptr, "pt_BR", {"pt-BR"}},
        {nullptr, "en", {"en"}},
        {nullptr, "de_DE.UTF-8@euro", {"de-DE"}},
        {"zh_CN:en_US:en", "en_US.UTF-8", {"zh-Hans-CN", "en-US", "en"}},
        {"zh", nullptr, {"zh-Hans"}},
        {nullptr, "C", {"en"}},
        {nullptr, "POSIX", {"en"}},
        {nullptr, nullptr, {"en"}},
        {"", "C.UTF-8", {"en"}},
    };
    hosttest::ScopedEnv all("LC_ALL", nullptr);
    hosttest::ScopedEnv messages("LC_MESSAGES", nullptr);
    for (const Case& c : cases) {
        hosttest::ScopedEnv language("LANGUAGE", c.language);
        hosttest::ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(Settings::languagesFromEnvironment(), c.expected)
            << (c.language ? c.language : "-") << " / " << (c.lang ? c.lang : "-");
    }

    // The store answers "AppleLanguages" from the environment until the application stores
    // its own list, which then persists.
    hosttest::ScopedEnv language("LANGUAGE", nullptr);
    hosttest::ScopedEnv lang("LANG", "zh_CN.UTF-8");
    testsupport::TempFolder folder;
    const std::string file = folder / "Preferences.plist";
    {
        Settings settings(file);
        EXPECT_EQ(settings.languages(), std::vector<std::string>{"zh-Hans-CN"});
        PropertyListValue stored;
        ASSERT_TRUE(settings.get("AppleLanguages", stored));
        EXPECT_EQ(stored.array().size(), 1u);
        settings.set("AppleLanguages",
                     PropertyListValue::Array{PropertyListValue("fr"), PropertyListValue("en")});
    }
    EXPECT_EQ(Settings(file).languages(), (std::vector<std::string>{"fr", "en"}));
}
