/*
 * Checks how a bundle reads its Info.plist, finds resources and settles on the main folder.
 * Fixture bundles cover the XML and binary formats, and a temporary folder stands for a missing or
 * broken plist, where built-in defaults take over. The last test changes state shared by the whole
 * process, the environment variable and the main path, so its steps depend on their order.
 */
#include <gtest/gtest.h>

#include "StorageTestSupport.h"
#include "host/storage/Bundle.h"
#include "host/storage/Paths.h"
#include "support/TempFolder.h"
#include "TestPaths.h"

using host::Bundle;

TEST(BundleTest, InfoKeysFromAnXmlInfoPlist) {
    Bundle bundle(VOSTEL_TEST_DATA "/host/bundle");
    EXPECT_TRUE(bundle.infoError().empty()) << bundle.infoError();
    EXPECT_EQ(bundle.identifier(), "com.example.vostel.test");
    EXPECT_EQ(bundle.name(), "VostelTest");
    EXPECT_EQ(bundle.shortVersion(), "2.3.1");
    EXPECT_EQ(bundle.version(), "231");
    EXPECT_EQ(bundle.channelId(), "1234");
    EXPECT_TRUE(bundle.fileSharingEnabled());
    // An absent key reads as empty text through the string getter and as null through the object
    // getter.
    EXPECT_EQ(bundle.infoString("NoSuchKey"), "");
    EXPECT_EQ(bundle.objectForInfoKey("NoSuchKey"), nullptr);
}

TEST(BundleTest, InfoKeysFromABinaryInfoPlist) {
    Bundle bundle(VOSTEL_TEST_DATA "/host/bundle-binary");
    EXPECT_TRUE(bundle.infoError().empty()) << bundle.infoError();
    EXPECT_EQ(bundle.identifier(), "com.example.vostel.test");
    EXPECT_EQ(bundle.shortVersion(), "3.0");
    EXPECT_EQ(bundle.channelId(), "977"); // stored as a number
    EXPECT_FALSE(bundle.fileSharingEnabled());
    // A present Info.plist without a key gives empty text, not the built-in default.
    EXPECT_EQ(bundle.version(), "");
}

TEST(BundleTest, MissingOrBrokenInfoPlistGivesDefaults) {
    testsupport::TempFolder folder;
    Bundle missing(folder.path());
    // A folder without an Info.plist is no error, while a broken file sets infoError(); both give
    // the same default identifier and short version.
    EXPECT_TRUE(missing.infoError().empty());
    EXPECT_EQ(missing.identifier(), "com.vostel.client");
    EXPECT_EQ(missing.shortVersion(), "1.0");
    EXPECT_EQ(missing.version(), "1.0");
    EXPECT_FALSE(missing.fileSharingEnabled());
    EXPECT_EQ(missing.channelId(), "");

    // The first text never closes its dict, and the second is well formed but has a string where
    // the dict belongs.
    for (const char* contents :
         {"<plist><dict><key>x</key></plist>", "<plist><string>not a dict</string></plist>"}) {
        hosttest::writeText(folder / "Info.plist", contents);
        // Made anew on each pass, after the file has been overwritten, so that it reads the
        // current text.
        Bundle broken(folder.path());
        EXPECT_FALSE(broken.infoError().empty()) << contents;
        EXPECT_EQ(broken.identifier(), "com.vostel.client");
        EXPECT_EQ(broken.shortVersion(), "1.0");
    }
}

TEST(BundleTest, ResourcesAreFoundOnlyInsideTheBundle) {
    Bundle bundle(VOSTEL_TEST_DATA "/host/bundle");
    const std::string root = bundle.path();
    EXPECT_EQ(bundle.pathForResource("hello.txt", "images"), root + "/images/hello.txt");
    // The slash at the end of the folder name must not be doubled in the result.
    EXPECT_EQ(bundle.pathForResource("hello.txt", "images/"), root + "/images/hello.txt");
    EXPECT_EQ(bundle.pathForResource("images"), root + "/images"); // folders count
    EXPECT_EQ(bundle.pathForResource("Info.plist"), root + "/Info.plist");
    // The file lies in images, and a lookup without a folder does not search the subfolders.
    EXPECT_EQ(bundle.pathForResource("hello.txt"), "");
    EXPECT_EQ(bundle.pathForResource("missing.png", "images"), "");
    // An empty name finds nothing, although the images folder itself exists.
    EXPECT_EQ(bundle.pathForResource("", "images"), "");
}

TEST(BundleTest, MainBundleFolder) {
    // Null removes the variable for the length of the test; a value from outside would win over
    // both the default and setMainPath().
    hosttest::ScopedEnv unset("VOSTEL_BUNDLE_DIR", nullptr);
    EXPECT_EQ(Bundle::mainPath(), host::Paths::executableDirectory() + "/bundle");
    {
        hosttest::ScopedEnv env("VOSTEL_BUNDLE_DIR", VOSTEL_TEST_DATA "/host/bundle/");
        EXPECT_EQ(Bundle::mainPath(), VOSTEL_TEST_DATA "/host/bundle");
    }
    // This works only while the main bundle has not been made, so no earlier test in the same
    // process may call Bundle::main().
    ASSERT_TRUE(Bundle::setMainPath(VOSTEL_TEST_DATA "/host/bundle-binary"));
    EXPECT_EQ(Bundle::mainPath(), VOSTEL_TEST_DATA "/host/bundle-binary");
    {
        // The environment wins over what the run set.
        hosttest::ScopedEnv env("VOSTEL_BUNDLE_DIR", VOSTEL_TEST_DATA "/host/bundle");
        EXPECT_EQ(Bundle::mainPath(), VOSTEL_TEST_DATA "/host/bundle");
    }
    // Once made, the main bundle stays where it is.
    EXPECT_EQ(Bundle::main().shortVersion(), "3.0");
    // Bundle::main() was called just above, so from here on a new path is refused and the old one
    // stays.
    EXPECT_FALSE(Bundle::setMainPath("/elsewhere"));
    EXPECT_EQ(Bundle::mainPath(), VOSTEL_TEST_DATA "/host/bundle-binary");
}
