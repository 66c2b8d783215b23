/*
 * Follows a photo from the Lua call to the JPEG on disk. openAlbum and openCamera present the
 * host's picker and ask for an orientation change, choose() or cancel() answers it, and after a
 * delay the scheduler runs the save and the captured handler hears the result. A test therefore
 * answers the picker and runs waitForSave() before it reads the outcome. The pad test calls
 * TamImagePicker directly to look at the popover, and the last test checks the scaling arithmetic
 * by itself.
 */
#include "ServicesTestSupport.h"
#include "engine/ui/WidgetTestSupport.h"

#include <cstdio>
#include <string>
#include <vector>

#include "io/FileUtils.h"
#include "game/services/TamCameraManager.h"
#include "game/services/TamImagePicker.h"
#include "host/app/NotificationCenter.h"
#include "host/device/PhotoPicker.h"
#include "host/surface/PngImage.h"

#include <jpeglib.h>

namespace gametest {
namespace {

// Width and height of a JPEG file as libjpeg reads them; 0 x 0 when it is not one.
std::pair<int, int> jpegSize(const std::string& path) {
    const std::string bytes = readBytes(path);
    // A JPEG begins with the bytes FF D8. This is checked first because libjpeg's standard error
    // handler ends the whole program on a fatal error.
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8)
        return {0, 0};
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    // The error manager has to be in place before jpeg_create_decompress, which may already report
    // through it.
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    // libjpeg reads straight from this buffer, so bytes has to live until decoding is over.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    std::vector<unsigned char> row(info.output_width * info.output_components);
    // The pixels are not used, but jpeg_finish_decompress treats it as an error when rows are
    // still unread.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    const std::pair<int, int> size{static_cast<int>(info.output_width), static_cast<int>(info.output_height)};
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return size;
}

// The scripts' captured handler appends "cap <capOK> <fullpath>" to "calls"; the platform's
// orientation requests are recorded.
class PhotoPickerTest : public ScriptServicesTest {
protected:
    void SetUp() override {
        ScriptServicesTest::SetUp();
        host::PhotoPicker::shared().reset();
        TamImagePicker::destroyInstance();
        TamCameraManager::destroyInstance();
        writable = gx::FileUtils::getInstance()->getWritablePath();
        // The callback captures this, so TearDown has to remove the observer before the fixture is
        // destroyed.
        observer = host::NotificationCenter::defaultCenter().addObserver(
            TamImagePicker::kChangeSupportOrientation, [this](const host::Notification& notification) {
                // Each request adds one letter, so a picker that opens and closes leaves "TF"; a
                // notification that carries no bool shows as "?".
                const bool* flag = std::get_if<bool>(&notification.object);
                orientations += flag == nullptr ? "?" : (*flag ? "T" : "F");
            });
        // camera is a Lua global, since a local would be gone when the later run() calls load
        // their own chunks.
        run("camera = TamCameraManager:getInstance()\n"
            "camera:registerCapturedHandler(function(result)\n"
            "  calls[#calls + 1] = 'cap ' .. tostring(result.capOK) .. ' ' .. result.fullpath\n"
            "end)");
    }

    void TearDown() override {
        host::NotificationCenter::defaultCenter().removeObserver(observer);
        TamImagePicker::destroyInstance();
        TamCameraManager::destroyInstance();
        host::PhotoPicker::shared().reset();
        ScriptServicesTest::TearDown();
    }

    // A picture of the size with a colour gradient, as a PNG file below the test root.
    std::string picture(int width, int height) {
        host::Pixels pixels;
        pixels.width = width;
        pixels.height = height;
        pixels.rgba.resize(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* p = &pixels.rgba[(static_cast<size_t>(y) * width + x) * 4];
                // The result stays below 255: at a width of 300 the last column gets 299 * 255 /
                // 300 = 254.
                p[0] = static_cast<std::uint8_t>(x * 255 / width);
                p[1] = static_cast<std::uint8_t>(y * 255 / height);
                p[2] = 128;
                p[3] = 255;
            }
        // The size in the name keeps different pictures apart; asking for the same size again
        // rewrites the file.
        const std::string path =
            root() + "/picked-" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        EXPECT_TRUE(host::PngImage::write(path, pixels));
        return path;
    }

    // Half a second of frames, in which the delayed save runs.
    static void waitForSave() {
        // Six steps of 0.1 make 0.6 seconds, so rounding in the sum of floats cannot leave the
        // timer just short of the half second.
        for (int i = 0; i < 6; ++i)
            gx::Director::getInstance()->getScheduler()->update(0.1f);
    }

    std::string writable;
    std::string orientations;
    host::NotificationCenter::ObserverId observer = 0;
};

TEST_F(PhotoPickerTest, AlbumFitsAndCameraCropsIntoJpegFiles) {
    const std::string fitted = writable + "photos/fit/album.jpg";
    // With 2 as the last argument the picker does not edit and the photo is fitted inside the box;
    // the camera call below passes 1, for a picker that edits.
    run("camera:openAlbum('" + fitted + "', 200, 100, 2)");
    EXPECT_EQ(orientations, "T");
    std::vector<host::PhotoPicker::Presentation> shown = host::PhotoPicker::shared().presentations();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].source, host::PhotoPicker::Source::PhotoLibrary);
    EXPECT_FALSE(shown[0].allowsEditing);

    ASSERT_TRUE(host::PhotoPicker::shared().choose(picture(1000, 1000), false));
    // The orientations are given back as soon as the picker is answered, before the save has run.
    EXPECT_EQ(orientations, "TF");
    EXPECT_FALSE(host::PhotoPicker::shared().isPresented());
    EXPECT_EQ(host::PhotoPicker::shared().dismissals(), 1);
    EXPECT_EQ(calls(), ""); // not before half a second
    waitForSave();
    EXPECT_EQ(calls(), "cap true " + fitted);
    // The smaller of the ratios 200 / 1000 and 100 / 1000 scales both sides, so the square photo
    // becomes 100 x 100.
    EXPECT_EQ(jpegSize(fitted), std::make_pair(100, 100));

    const std::string cropped = writable + "photos/crop.jpg";
    run("camera:openCamera('" + cropped + "', 128, 128, 1)");
    shown = host::PhotoPicker::shared().presentations();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].source, host::PhotoPicker::Source::Camera);
    EXPECT_EQ(shown[1].cameraDevice, host::PhotoPicker::CameraDevice::Front);
    EXPECT_TRUE(shown[1].allowsEditing);
    ASSERT_TRUE(host::PhotoPicker::shared().choose(picture(300, 200), true));
    waitForSave();
    // The album's line does not appear again, so reading calls() also empties the list.
    EXPECT_EQ(calls(), "cap true " + cropped);
    // Fitting 300 x 200 would have given 128 x 85; with editing the file has exactly the size
    // asked for.
    EXPECT_EQ(jpegSize(cropped), std::make_pair(128, 128));
    EXPECT_EQ(orientations, "TFTF");
}

// The picked photo is scaled to the sides a script asks for: a billion pixels a side were
// allocated as asked. Past the cap the call is an error and no picker opens.
TEST_F(PhotoPickerTest, PhotoSidesHaveACap) {
    const std::string path = writable + "photos/huge.jpg";
    // pcall turns the error into a message, and gsub strips the chunk name and line number in
    // front of it so that the text can be compared. gsub also returns a count, which the
    // assignment to a single place drops.
    run("ok, message = pcall(function() camera:openAlbum('" + path +
        "', 1e9, 1e9, 2) end)\n"
        "calls[#calls + 1] = message:gsub('^[^\\n]-:%d+: ', '', 1)\n"
        "ok, message = pcall(function() camera:openCamera('" +
        path +
        "', 64, 1e9, 1) end)\n"
        "calls[#calls + 1] = message:gsub('^[^\\n]-:%d+: ', '', 1)");
    EXPECT_EQ(calls(),
              "TamCameraManager:openAlbum: argument 2 ('width') is 1000000000, past the cap of 8192|"
              "TamCameraManager:openCamera: argument 3 ('height') is 1000000000, past the cap of 8192");
    // choose() returns false when no picker is open, which shows that the refused calls presented
    // none.
    EXPECT_FALSE(host::PhotoPicker::shared().choose(picture(10, 10), false));
    waitForSave();
    EXPECT_EQ(calls(), "");
}

// The picker still opens and takes the photo for these paths. The failure comes with the save, and
// the handler gets the path just as the script wrote it, ".." included.
TEST_F(PhotoPickerTest, PathsThatCannotHoldAPhotoReportFailureWithThePath) {
    // A plain file in the place of a folder makes creating blocker/inner fail whatever rights the
    // user running the tests has.
    writeBytes(writable + "blocker", "a file where a folder should be");
    const std::string source = picture(40, 30);
    const std::string cases[] = {
        writable + "blocker/inner/photo.jpg", // the folder cannot be created
        root() + "/elsewhere/photo.jpg",      // outside the data folders
        writable + "../../escape.jpg",
        "photo.jpg",
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        run("camera:openAlbum('" + path + "', 64, 64, 2)");
        ASSERT_TRUE(host::PhotoPicker::shared().choose(source, false));
        waitForSave();
        EXPECT_EQ(calls(), "cap false " + path);
        EXPECT_FALSE(fs::exists(path));
    }
    // The folder has to be missing as well: a refused path must leave no directories behind.
    EXPECT_FALSE(fs::exists(root() + "/elsewhere"));
}

TEST_F(PhotoPickerTest, NothingIsReportedWithoutAPathAnImageOrAHandler) {
    // No path: nothing is shown.
    run("camera:openCamera('', 64, 64, 1)\ncamera:openAlbum('', 64, 64, 1)");
    EXPECT_TRUE(host::PhotoPicker::shared().presentations().empty());
    // The orientation request goes with showing a picker, so a call that shows none sends none.
    EXPECT_EQ(orientations, "");

    // No source: nothing is shown.
    host::PhotoPicker::shared().setSourceAvailable(host::PhotoPicker::Source::Camera, false);
    run("camera:openCamera('" + writable + "none.jpg', 64, 64, 1)");
    EXPECT_TRUE(host::PhotoPicker::shared().presentations().empty());

    // A cancel restores the orientations and reports nothing.
    const std::string path = writable + "cancelled.jpg";
    run("camera:openAlbum('" + path + "', 64, 64, 1)");
    ASSERT_TRUE(host::PhotoPicker::shared().cancel());
    // One T and one F: the camera call without a source asked for no orientation change either.
    EXPECT_EQ(orientations, "TF");
    waitForSave();
    EXPECT_EQ(calls(), "");
    EXPECT_FALSE(host::PhotoPicker::shared().cancel()); // the picker is gone

    // A picker that edits, answered without an edited image: nothing to save.
    run("camera:openAlbum('" + path + "', 64, 64, 1)");
    ASSERT_TRUE(host::PhotoPicker::shared().choose(picture(10, 10), false));
    waitForSave();
    EXPECT_EQ(calls(), "");
    EXPECT_FALSE(fs::exists(path));

    // After unregisterHandler the photo is saved and nobody hears of it.
    run("camera:unregisterHandler(function() end)\ncalls[#calls + 1] = tostring(camera:getCaptureHandler())");
    EXPECT_EQ(calls(), "0");
    run("camera:openAlbum('" + path + "', 64, 64, 2)");
    ASSERT_TRUE(host::PhotoPicker::shared().choose(picture(10, 10), false));
    waitForSave();
    EXPECT_EQ(calls(), "");
    // Fitting enlarges too: 10 x 10 grows by 6.4 to 64 x 64.
    EXPECT_EQ(jpegSize(path), std::make_pair(64, 64));
}

// On a pad the album shows in a popover over a hosted scene whose window is 1024 points wide.
class PadPhotoPickerTest : public uitest::HostedSceneTest {
protected:
    void SetUp() override {
        HostedSceneTest::SetUp();
        view->setDesignResolutionSize(1024, 768, gx::ResolutionPolicy::SHOW_ALL);
        // Set before the picker is made anew below, so that the new one finds a pad from the
        // start.
        host::Screen::main().setUserInterfaceIdiom(host::kIdiomPad);
        host::PhotoPicker::shared().reset();
        TamImagePicker::destroyInstance();
    }
    void TearDown() override {
        TamImagePicker::destroyInstance();
        host::PhotoPicker::shared().reset();
        HostedSceneTest::TearDown();
    }
};

TEST_F(PadPhotoPickerTest, TheAlbumPopoverPointsAtTheTopAcrossTheWindow) {
    TamImagePicker* picker = TamImagePicker::getInstance();
    // Odd sides show how the popover size is halved: 201 and 101 become 100 and 50 in whole
    // numbers.
    picker->setPhotoPath("photos/album.jpg", 201, 101, 1);
    picker->openFromAlbum();
    const std::vector<host::PhotoPicker::Presentation> shown = host::PhotoPicker::shared().presentations();
    ASSERT_EQ(shown.size(), 1u);
    // The last argument is 1 here, yet the album on a pad does not edit.
    EXPECT_FALSE(shown[0].allowsEditing);
    EXPECT_EQ(shown[0].popoverWidth, 100);
    EXPECT_EQ(shown[0].popoverHeight, 50);
    EXPECT_EQ(shown[0].anchorX, 0.0);
    EXPECT_EQ(shown[0].anchorY, 0.0);
    // The anchor is a strip without height along the top edge, as wide as the window.
    EXPECT_EQ(shown[0].anchorWidth, 1024.0);
    EXPECT_EQ(shown[0].anchorHeight, 0.0);
    EXPECT_TRUE(shown[0].anyArrowDirection);
    // The size shown is not the 100 x 50 asked for above; its width is half of the window's 1024.
    const host::PhotoPicker::ContentSize album = host::PhotoPicker::shared().shownContentSize();
    EXPECT_EQ(album.width, 512.0);
    EXPECT_EQ(album.height, 654.0);

    // The camera is no popover.
    picker->openFromCamera();
    // The album was neither answered nor cancelled, and the camera is still presented, as a second
    // entry.
    ASSERT_EQ(host::PhotoPicker::shared().presentations().size(), 2u);
    EXPECT_FALSE(host::PhotoPicker::shared().presentations()[1].anyArrowDirection);
    EXPECT_EQ(host::PhotoPicker::shared().presentations()[1].anchorWidth, 0.0);
}

TEST(PhotoScaling, AreaFilterAveragesWhatEachPixelCovers) {
    host::Pixels stripes;
    stripes.width = 4;
    stripes.height = 2;
    // Columns black, white, black, white.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c)
                stripes.rgba.push_back(c == 3 ? 255 : (x % 2 ? 255 : 0));
    const host::Pixels half = TamImagePicker::resizeImage(stripes, 2, 1);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    // Each new pixel covers as much black as white: 127.5, rounded up to 128.
    EXPECT_EQ(half.at(0, 0)[0], 128);
    EXPECT_EQ(half.at(1, 0)[0], 128);
    // Three columns from four: each covers a third more than one column.
    const host::Pixels three = TamImagePicker::resizeImage(stripes, 3, 2);
    // A new column covers 4/3 old ones. The first takes all of a black column and a third of a
    // white one, so it is a quarter white: 63.75, rounded to 64. The middle one takes two thirds
    // of each colour, 127.5 and so 128. The last is three quarters white: 191.25, rounded to 191.
    EXPECT_EQ(three.at(0, 1)[0], 64);
    EXPECT_EQ(three.at(1, 1)[0], 128);
    EXPECT_EQ(three.at(2, 1)[0], 191);
    EXPECT_EQ(TamImagePicker::scaleImage(stripes, 2.0f).width, 8);
    // A side of zero gives an image without pixels.
    EXPECT_TRUE(TamImagePicker::resizeImage(stripes, 0, 5).rgba.empty());
}

} // namespace
} // namespace gametest
