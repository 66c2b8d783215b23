// The saved-photos album stand-in: private files, and the refused path.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "host/app/MainQueue.h"
#include "host/device/PhotoAlbum.h"
#include "host/storage/Settings.h"
#include "host/surface/PngImage.h"
#include "../storage/StorageTestSupport.h"
#include "support/TempFolder.h"

namespace {

// Five of the six pixels keep alpha 0, so reading the file back also checks that transparent
// pixels survive.
host::Pixels picture() {
    host::Pixels pixels;
    pixels.width = 3;
    pixels.height = 2;
    pixels.rgba.assign(3 * 2 * 4, 0);
    pixels.rgba[0] = 255; // a red first pixel
    pixels.rgba[3] = 255;
    return pixels;
}

// Masks off the file type and returns just the permission bits. If stat fails, the test is marked
// as failed and the zeroed struct gives 0, which matches none of the expected modes.
mode_t modeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

TEST(PhotoAlbumTest, SavesPrivatePicturesThatNeverReplaceEachOther) {
    testsupport::TempFolder folder;
    // Puts the data root in the temporary folder while the test runs. It has to be in place before
    // the first write, as the album folder is expected below that root.
    hosttest::ScopedEnv root("VOSTEL_DATA_ROOT", folder.path().c_str());
    host::Settings settings(folder.path() + "/settings.plist");
    std::string first;
    std::string second;
    std::string error;
    ASSERT_TRUE(host::PhotoAlbum::write(picture(), settings, first, error)) << error;
    // The same picture is saved again, so a file name made from the content alone would collide
    // here.
    ASSERT_TRUE(host::PhotoAlbum::write(picture(), settings, second, error)) << error;
    EXPECT_NE(first, second);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // check.
    EXPECT_EQ(first.rfind(folder.path() + "/SavedPhotos/", 0), 0u) << first;
    EXPECT_EQ(modeOf(folder.path() + "/SavedPhotos"), 0700u);
    for (const std::string& path : {first, second}) {
        EXPECT_EQ(modeOf(path), 0600u) << path;
        host::Pixels back;
        ASSERT_TRUE(host::PngImage::read(path, back, &error)) << error;
        EXPECT_EQ(back.width, 3);
        EXPECT_EQ(back.rgba, picture().rgba);
    }
}

TEST(PhotoAlbumTest, RefusedAccessWritesNothingAndAnswersOnTheMainQueue) {
    testsupport::TempFolder folder;
    hosttest::ScopedEnv root("VOSTEL_DATA_ROOT", folder.path().c_str());
    host::Settings settings(folder.path() + "/settings.plist");
    // The refusal comes from a setting, so it has to be stored before saveImage() is called.
    settings.setBool(host::PhotoAlbum::kAccessDeniedKey, true);
    bool answered = false;
    std::string error;
    host::PhotoAlbum::saveImage(picture(), settings,
                                [&](const std::string& failure, const std::string& path) {
                                    answered = true;
                                    error = failure;
                                    EXPECT_TRUE(path.empty());
                                });
    // The answer must not arrive inside saveImage() itself; it waits for the next drain, so the
    // caller's own code finishes first.
    EXPECT_FALSE(answered);
    host::MainQueue::main().drain();
    EXPECT_TRUE(answered);
    EXPECT_EQ(error, host::PhotoAlbum::kAccessDenied);
    struct stat info {};
    // A failing stat shows that not even the album folder was created.
    EXPECT_NE(::stat((folder.path() + "/SavedPhotos").c_str(), &info), 0);
}

} // namespace
