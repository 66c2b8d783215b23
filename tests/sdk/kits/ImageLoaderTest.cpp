/*
 * Runs the image loader against a local fake server and a temporary cache folder, and checks which
 * picture a view ends up with and where it came from. A test queues answers by picture name,
 * starts loads whose completions fill Outcome records, and lets runUntil poll until those records
 * are done. Widths differ from picture to picture, so the size alone tells which one is on show.
 * The last test goes through the view extension instead, with a placeholder written into the SDK
 * bundle for its duration.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sdk/SdkTestSupport.h"
#include "sdk/core/DecodeGzipBase64.h"
#include "sdk/core/LoginResult.h"
#include "sdk/core/PyxLoginAPI.h"
#include "sdk/kits/ImageLoader.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/ui/ImageViewPyxExtension.h"
#include "support/TempFolder.h"
#include "support/TricklingPeer.h"

#include "host/storage/Bundle.h"
#include "host/storage/Paths.h"
#include "host/surface/PngImage.h"
#include "host/ui/Image.h"
#include "host/ui/ImageView.h"

namespace {

using sdk::ImageLoader;

// The bytes of a w x h PNG of one colour.
std::string pngBytes(int w, int h, std::uint8_t red) {
    // The PNG writer works on a path, so the picture takes a detour through a temporary file and
    // is read back as bytes.
    testsupport::TempFolder folder("vostel-png");
    host::Pixels p;
    p.width = w;
    p.height = h;
    // Every byte starts at 255 and then every fourth is overwritten, so a pixel is (red, 255, 255,
    // 255), opaque.
    p.rgba.assign(std::size_t(w * h * 4), 255);
    for (std::size_t i = 0; i < p.rgba.size(); i += 4)
        p.rgba[i] = red;
    const std::string path = folder.path() + "/p.png";
    // An ASSERT would not compile here, since it returns without a value and this function returns
    // a string.
    EXPECT_TRUE(host::PngImage::write(path, p));
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct ImageServer {
    sdktest::FakeAccountServer server;
    // The server has to be running before the SDK is pointed at it.
    ImageServer() {
        sdktest::sandbox();
        EXPECT_TRUE(server.start());
        server.useFromSdk(sdktest::certificates().caFile);
    }
    std::string url(const std::string& name) const { return server.baseURL() + "pictures/" + name; }
    // Queues an answer for the picture's path, so call it before the load that should receive it.
    void serve(const std::string& name, const std::string& bytes, int status = 200, double delay = 0.0) {
        sdk::JsonValue order;
        if (delay > 0)
            order.set("delay", sdk::JsonValue(delay));
        order.set("path", sdk::JsonValue("pictures/" + name));
        // The order travels as JSON, which cannot carry arbitrary PNG bytes, hence the base64
        // text.
        order.set("raw", sdk::JsonValue(sdk::DecodeGzipBase64::base64Lines(bytes)));
        order.set("status", sdk::JsonValue(status));
        order.set("contentType", sdk::JsonValue("image/png"));
        ASSERT_TRUE(server.control("next", order));
    }
    // Counts the log entries for this picture, which shows whether a load reached the server or
    // was met by a cache.
    int requestsFor(const std::string& name) const {
        int count = 0;
        for (const sdk::JsonValue& entry : server.log())
            count += entry["path"].text() == "pictures/" + name;
        return count;
    }
};

struct Outcome {
    bool done = false;
    std::shared_ptr<host::Image> image;
    ImageLoader::Source source = ImageLoader::Source::None;
    // The callback keeps a pointer to this Outcome, so the object must neither move nor die before
    // the load completes.
    ImageLoader::Completion completion() {
        return [this](const std::shared_ptr<host::Image>& i, ImageLoader::Source s) {
            done = true;
            image = i;
            source = s;
        };
    }
};

TEST(ImageLoader, ShowsPicturesFromTheServerThenFromTheCaches) {
    ImageServer images;
    testsupport::TempFolder cache("vostel-image-cache");
    const std::string folder = cache.path() + "/ImageCache";
    auto placeholder = host::Image::filled(host::Color::black(), {4, 4});
    {
        ImageLoader loader(folder);
        images.serve("a.png", pngBytes(6, 5, 200));
        auto view = std::make_shared<host::ImageView>(host::Rect(0, 0, 40, 40));
        Outcome first;
        loader.setImageWithURL(view, images.url("a.png"), placeholder, first.completion());
        // The answer has not been handled yet at this point, so the view must already show the
        // placeholder.
        EXPECT_EQ(view->image(), placeholder);
        ASSERT_TRUE(sdktest::runUntil([&] { return first.done; }));
        ASSERT_TRUE(view->image());
        EXPECT_EQ(view->image()->size().width, 6);
        EXPECT_EQ(first.source, ImageLoader::Source::Network);
        struct stat info {};
        ASSERT_EQ(::stat(loader.diskPath(images.url("a.png")).c_str(), &info), 0);
        // The cached file is readable and writable by its owner alone.
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        Outcome second;
        loader.loadImage(images.url("a.png"), second.completion());
        // Checked with no wait in between: a picture in memory completes inside the call itself.
        // The disk load further down is held to the same.
        EXPECT_TRUE(second.done);
        EXPECT_EQ(second.source, ImageLoader::Source::Memory);
        EXPECT_EQ(second.image, first.image);
    }
    // A new process: the memory is empty, the disk cache answers.
    ImageLoader restarted(folder);
    Outcome third;
    restarted.loadImage(images.url("a.png"), third.completion());
    EXPECT_TRUE(third.done);
    EXPECT_EQ(third.source, ImageLoader::Source::Disk);
    ASSERT_TRUE(third.image);
    EXPECT_EQ(third.image->pixels().rgba[0], 200);
    // Three loads, one request: the second and third never reached the server.
    EXPECT_EQ(images.requestsFor("a.png"), 1);
}

// A 404, a broken picture, a refused address and a lost server keep the placeholder.
TEST(ImageLoader, FailuresKeepThePlaceholder) {
    ImageServer images;
    testsupport::TempFolder cache("vostel-image-cache");
    ImageLoader loader(cache.path() + "/ImageCache");
    images.serve("missing.png", "<html>not found</html>", 404);
    // This one arrives with status 200 and an image type, but 40 bytes hold only the 8-byte
    // signature, the 25-byte header chunk and the start of the next chunk, so decoding has to
    // fail.
    images.serve("broken.png", pngBytes(4, 4, 10).substr(0, 40));
    const std::string cases[] = {images.url("missing.png"), images.url("broken.png"), "ftp://127.0.0.1/a.png",
                                 "file:///etc/passwd", "https://127.0.0.1:1/none.png"};
    auto placeholder = host::Image::filled(host::Color::white(), {4, 4});
    for (const std::string& url : cases) {
        auto view = std::make_shared<host::ImageView>(host::Rect(0, 0, 40, 40));
        Outcome outcome;
        loader.setImageWithURL(view, url, placeholder, outcome.completion());
        ASSERT_TRUE(sdktest::runUntil([&] { return outcome.done; })) << url;
        EXPECT_EQ(view->image(), placeholder) << url;
        EXPECT_FALSE(outcome.image) << url;
        struct stat info {};
        // A failed load must leave no file behind, or a later load would find it in the disk
        // cache.
        EXPECT_NE(::stat(loader.diskPath(url).c_str(), &info), 0) << url;
    }
}

// Six pictures from a peer that sends a byte every 100 ms (no silence limit ends them) beside
// a login: the login is answered while they trickle, since pictures have workers of their own
// (two at once), and each picture ends at its time limit, the placeholder kept.
TEST(ImageLoader, TricklingPicturesHoldNoLoginAndEndAtTheirTimeLimit) {
    // No picture is queued here; the fake account server inside is needed to answer the login.
    ImageServer images;
    testsupport::TricklingPeer peer(std::chrono::milliseconds(100));
    testsupport::TempFolder cache("vostel-image-cache");
    ImageLoader loader(cache.path() + "/ImageCache");
    // Six pictures at two a time take three rounds of this limit, so a short one keeps the test
    // quick.
    loader.setTimeLimit(2);
    // Sized once and never grown, because the completions point at the elements.
    std::vector<Outcome> pictures(6);
    for (std::size_t i = 0; i < pictures.size(); ++i)
        loader.loadImage(peer.url("/slow" + std::to_string(i) + ".png"), pictures[i].completion());
    // Waits up to ten seconds (1000 times 10 ms) until both picture workers are busy, so that the
    // login really starts beside them.
    for (int waited = 0; peer.slowOpen() < 2 && waited < 1000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(peer.slowOpen(), 2) << "two pictures at once";

    // Both login callbacks count, since only the time of the answer matters and not whether the
    // password was right.
    int answers = 0;
    sdk::PyxLoginAPI::LonginWithUsername(
        std::string("alice"), std::string("wrong"), [&](std::shared_ptr<sdk::LoginResult>) { ++answers; },
        [&](const sdk::JsonValue&, const sdk::JsonValue&) { ++answers; });
    // The highest number of open slow requests seen, sampled each time a wait below polls its
    // condition.
    int mostOpen = 0;
    auto picturesDone = [&] {
        return std::count_if(pictures.begin(), pictures.end(), [](const Outcome& o) { return o.done; });
    };
    ASSERT_TRUE(sdktest::runUntil([&] {
        mostOpen = std::max(mostOpen, peer.slowOpen());
        return answers > 0;
    }));
    EXPECT_LT(picturesDone(), 6) << "the login was answered only after the pictures";
    ASSERT_TRUE(sdktest::runUntil(
        [&] {
            mostOpen = std::max(mostOpen, peer.slowOpen());
            return picturesDone() == 6;
        },
        60.0));
    EXPECT_EQ(answers, 1);
    EXPECT_LE(mostOpen, 2);
    // One request for each picture: a load that ran out of time is not tried again.
    EXPECT_EQ(peer.slowRequests(), 6);
    for (const Outcome& picture : pictures)
        EXPECT_FALSE(picture.image);
}

// A view asked for a slow picture and then a quick one shows the quick one.
TEST(ImageLoader, TheLaterRequestOfAViewWins) {
    ImageServer images;
    testsupport::TempFolder cache("vostel-image-cache");
    ImageLoader loader(cache.path() + "/ImageCache");
    // The answer to the first request is held back half a second, so it comes in after the second
    // one.
    images.serve("slow.png", pngBytes(9, 9, 1), 200, 0.5);
    images.serve("quick.png", pngBytes(5, 5, 2));
    auto view = std::make_shared<host::ImageView>(host::Rect(0, 0, 40, 40));
    Outcome slow, quick;
    loader.setImageWithURL(view, images.url("slow.png"), nullptr, slow.completion());
    loader.setImageWithURL(view, images.url("quick.png"), nullptr, quick.completion());
    // Waiting for both matters: the late slow picture is the one that could replace the quick one.
    ASSERT_TRUE(sdktest::runUntil([&] { return slow.done && quick.done; }));
    // The slow load still succeeds and hands its picture to the completion; only the view passes
    // it over.
    ASSERT_TRUE(slow.image);
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size().width, 5);
}

// No URL: the placeholder at once, or nothing without a name; a URL with no placeholder
// name leaves the view as it is until the picture comes.
TEST(ImageViewPyxExtension, ThreeCases) {
    ImageServer images;
    const std::string bundle = host::Bundle::mainPath() + "/PyxSDK.bundle";
    ASSERT_TRUE(host::Paths::createDirectories(bundle, 0755));
    host::Pixels place;
    place.width = place.height = 3;
    place.rgba.assign(3 * 3 * 4, 90);
    ASSERT_TRUE(host::PngImage::write(bundle + "/test_place.png", place));
    // Cleared once the file is in place and again after it is removed, so no cached picture
    // carries over from one test to another.
    sdk::ImagePyxColor::clearImageCache();

    auto view = std::make_shared<host::ImageView>(host::Rect(0, 0, 40, 40));
    sdk::ImageViewPyxExtension::setGameIconWithUrlStr(view, "", "test_place");
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size().width, 3);

    auto kept = host::Image::filled(host::Color::white(), {2, 2});
    view->setImage(kept);
    // This text is no usable URL and there is no placeholder name, so the view keeps the very same
    // image object.
    sdk::ImageViewPyxExtension::setGameIconWithUrlStr(view, "no address", "");
    EXPECT_EQ(view->image(), kept);

    images.serve("icon.png", pngBytes(7, 7, 30));
    sdk::ImageViewPyxExtension::setGameIconWithUrlStr(view, images.url("icon.png"), "");
    EXPECT_EQ(view->image(), kept);
    // This call takes no completion, so the change of the view's image is the only sign that the
    // picture has come.
    ASSERT_TRUE(sdktest::runUntil([&] { return view->image() != kept; }));
    EXPECT_EQ(view->image()->size().width, 7);

    // The placeholder replaces the icon within the call, before any answer about the new address
    // is handled.
    sdk::ImageViewPyxExtension::setGameIconWithUrlStr(view, images.url("gone.png"), "test_place");
    EXPECT_EQ(view->image()->size().width, 3);
    std::remove((bundle + "/test_place.png").c_str());
    sdk::ImagePyxColor::clearImageCache();
}

} // namespace
