/*
 * Drives the movie player frame by frame against clips made on the spot and checks its state,
 * clock, picture, sound and notifications. The fixture opens a player on a private notification
 * center; advance() moves it on, and draining the main queue delivers what it posted into a list
 * that take() hands over. The main queue runs on a virtual clock, except in the test that watches
 * play() return before the movie is open. A small local HTTP server supplies a playlist, and an
 * OpenAL loopback device lets the sound be measured without hardware.
 */
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/app/MainQueue.h"
#include "host/app/NotificationCenter.h"
#include "host/ui/Image.h"
#include "host/video/MovieDecoder.h"
#include "host/video/MoviePlayerController.h"
#include "support/MovieClips.h"
#include "support/TempFolder.h"
#include "support/LoopbackListener.h"

namespace {

using host::MoviePlaybackState;
using host::MoviePlayerController;
using host::MovieSourceType;

// The time one call of advance() is given in most tests: 30 frames to the second.
constexpr double kFrame = 1.0 / 30;

// What an observer of the player hears: "state N" and "finish N", N the player's state
// when the notification arrives.
class MoviePlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No sound server is asked for: the loopback device needs none.
        setenv("ALSOFT_DRIVERS", "null", 1);
        // Must come before a player plays: time then moves only as the test says, and results do
        // not hang on how fast the decode thread runs.
        host::MainQueue::main().useVirtualClock();
        ASSERT_FALSE(folder.path().empty());
        // Both observers read the player when the notification is delivered, not when it is
        // posted, so a player must exist whenever the queue is drained.
        center.addObserver(
            host::kMoviePlayerPlaybackStateDidChangeNotification, [this](const host::Notification& n) {
                heard.push_back("state " + std::to_string(static_cast<int>(player->playbackState())));
                EXPECT_EQ(std::get<long long>(n.object), player->identifier());
            });
        center.addObserver(
            host::kMoviePlayerPlaybackDidFinishNotification, [this](const host::Notification&) {
                heard.push_back("finish " + std::to_string(static_cast<int>(player->playbackState())));
            });
    }
    void TearDown() override {
        // The player goes first and the queue is cleared, not drained: a notification still
        // waiting would reach an observer that reads the missing player.
        player.reset();
        host::MainQueue::main().clear();
        // Puts the main queue back on the monotonic clock for whatever test runs next in this
        // process.
        host::MainQueue::main().setTimeSource(nullptr);
    }

    std::string clip(const std::string& name, const testsupport::MovieClip& options = {}) {
        const std::string path = folder / name;
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
        // void. A failed clip still yields its path.
        EXPECT_TRUE(testsupport::makeMovieClip(path, options));
        return path;
    }
    // Replaces any earlier player, so one test can open several movies in turn. The center and
    // source type are set before the address, so both are in place when the content arrives.
    void open(const std::string& url, MovieSourceType type = MovieSourceType::File) {
        player = std::make_unique<MoviePlayerController>();
        player->setNotificationCenter(&center);
        player->setMovieSourceType(type);
        player->setContentURL(url);
    }
    // Runs the frames, delivering what was posted after each.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            player->advance(kFrame);
            host::MainQueue::main().drain();
        }
    }
    // Drains first, so notifications just posted are included, and leaves the list empty: each
    // expectation sees only what happened since the last call.
    std::vector<std::string> take() {
        host::MainQueue::main().drain();
        std::vector<std::string> seen;
        seen.swap(heard);
        return seen;
    }

    testsupport::TempFolder folder;
    // Declared before the player, which is given a bare pointer to it, so that it is destroyed
    // after the player.
    host::NotificationCenter center;
    std::unique_ptr<MoviePlayerController> player;
    std::vector<std::string> heard;
};

TEST_F(MoviePlayerTest, PlayPauseStopAndPlayingToTheEnd) {
    open(clip("clip.mp4"));
    player->play();
    EXPECT_EQ(take(), (std::vector<std::string>{"state 1"}));
    frames(3);
    ASSERT_NE(player->picture(), nullptr);
    EXPECT_EQ(player->picture()->pixelWidth(), 320);
    EXPECT_EQ(player->picture()->pixelHeight(), 240);
    // The first frame shows the first picture; the clock moves from the second on.
    EXPECT_NEAR(player->currentPlaybackTime(), 2 * kFrame, 1e-9);

    // Five frames pass while paused and the clock must stay at the two frames it had reached.
    player->pause();
    EXPECT_EQ(take(), (std::vector<std::string>{"state 2"}));
    frames(5);
    EXPECT_NEAR(player->currentPlaybackTime(), 2 * kFrame, 1e-9);
    player->play();
    EXPECT_EQ(take(), (std::vector<std::string>{"state 1"}));
    player->stop();
    EXPECT_EQ(take(), (std::vector<std::string>{"state 0"}));
    EXPECT_EQ(player->picture(), nullptr);

    // From the start again, to the end: the finish is heard while playing, then it rests.
    player->play();
    EXPECT_EQ(take(), (std::vector<std::string>{"state 1"}));
    // The first of the 70 frames does not move the clock, so it can run 69 / 30 = 2.3 s, which has
    // to cover the default clip.
    frames(70);
    // A movie that ends by itself is told by the finish alone; no "state 0" follows, though the
    // player is stopped afterwards.
    EXPECT_EQ(take(), (std::vector<std::string>{"finish 1"}));
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
}

TEST_F(MoviePlayerTest, SeekShowsThePictureAtTheNewTime) {
    const std::string path = clip("clip.mp4");
    // The reference is the clip's own picture at 1 s, extracted separately from the player under
    // test.
    ASSERT_TRUE(testsupport::extractMoviePicture(path, 1.0, folder / "at1.png"));
    auto reference = host::Image::fromFile(folder / "at1.png");
    ASSERT_NE(reference, nullptr);

    open(path);
    player->play();
    frames(2);
    player->setCurrentPlaybackTime(1.0);
    // One frame after the seek has to be enough to replace the picture shown before it.
    frames(1);
    ASSERT_NE(player->picture(), nullptr);
    const host::Pixels shown = player->picture()->pixels();
    const host::Pixels expected = reference->pixels();
    // Equal sizes are required first, because the loop indexes both buffers by the length of one.
    ASSERT_EQ(shown.width, expected.width);
    ASSERT_EQ(shown.height, expected.height);
    // The two conversions to RGB round differently; the picture is the same.
    double difference = 0;
    for (std::size_t i = 0; i < shown.rgba.size(); ++i)
        difference += std::abs(int(shown.rgba[i]) - int(expected.rgba[i]));
    // The mean difference per channel byte, out of 255.
    EXPECT_LT(difference / shown.rgba.size(), 6.0);
    // And it is not the picture at 0.5 s, whose printed time differs.
    ASSERT_TRUE(testsupport::extractMoviePicture(path, 0.5, folder / "at05.png"));
    const host::Pixels other = host::Image::fromFile(folder / "at05.png")->pixels();
    double otherDifference = 0;
    for (std::size_t i = 0; i < shown.rgba.size(); ++i)
        otherDifference += std::abs(int(shown.rgba[i]) - int(other.rgba[i]));
    // Guards the limit above: if pictures half a second apart differed as little, a small
    // difference would prove nothing about the seek.
    EXPECT_GT(otherDifference, difference * 2);
}

// A slideshow (a picture every 30 s, sound between) in a deterministic run: while no picture
// lies ahead, the sound is decoded on to the next one, so each frame finds the picture due at
// once (every frame used to wait out the decoder's 10 s, which had stopped at a second of
// sound). The first picture shows until the clock reaches 30 s, the next from then on.
TEST_F(MoviePlayerTest, ASlideshowShowsEachPictureAtItsTime) {
    const std::string path = folder / "slides.mp4";
    // One picture every 30 s for 61 s puts them at 0, 30 and 60 s, with sound running throughout.
    ASSERT_EQ(
        system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=1/30:duration=61 "
                "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=61 -threads 1 -fflags +bitexact "
                "-flags +bitexact -c:v mpeg4 -c:a aac -shortest '" +
                path + "'")
                   .c_str()),
        0);
    open(path);
    player->play();
    std::shared_ptr<host::Image> first;
    // The first pass advances by nothing to bring up the first picture; 64 steps of 0.5 s then
    // take the clock to 32 s, past the one change at 30 s.
    for (int half = 0; half <= 64; ++half) {
        player->advance(half == 0 ? 0.0 : 0.5);
        host::MainQueue::main().drain();
        const double clock = player->currentPlaybackTime();
        SCOPED_TRACE(clock);
        // Holding the first picture also keeps its address from being used again, so comparing
        // pointers tells whether the player has moved on.
        if (half == 0)
            first = player->picture();
        ASSERT_NE(first, nullptr);
        // The moment of the change itself, from 29.9 to 30.1 s, is left unchecked.
        if (clock < 29.9) {
            EXPECT_EQ(player->picture(), first);
        } else if (clock > 30.1 && clock < 59.9) {
            EXPECT_NE(player->picture(), first);
        }
    }
}

// Answers every request with one playlist until it goes.
class PlaylistServer {
public:
    // If the socket cannot listen no thread is started, and the request count stays at 0.
    explicit PlaylistServer(std::string playlist) : _playlist(std::move(playlist)) {
        _socket = testsupport::listenOnLoopback(&_port, 4);
        if (_socket < 0)
            return;
        _thread = std::thread([this] { serve(); });
    }
    ~PlaylistServer() {
        _quit = true;
        // Wakes a thread blocked in accept(), which then fails and ends serve(). The flag is set
        // before this so that a thread busy with a reply also stops, and the join comes before the
        // members it uses are destroyed.
        shutdown(_socket, SHUT_RDWR);
        close(_socket);
        if (_thread.joinable())
            _thread.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_port) + path;
    }
    int requests() const { return _requests; }

private:
    // Takes one connection at a time and answers it whole, then closes it.
    void serve() {
        while (!_quit) {
            const int client = accept(_socket, nullptr, nullptr);
            if (client < 0)
                return;
            // One read takes in the request, and its content is not looked at: whatever the path,
            // the reply is the same.
            char request[4096];
            (void)!read(client, request, sizeof request);
            // Counted before the reply is written, so a client that has the playlist is already in
            // the count.
            ++_requests;
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\n"
                                      "Connection: close\r\nContent-Length: " +
                                      std::to_string(_playlist.size()) + "\r\n\r\n" + _playlist;
            (void)!write(client, reply.data(), reply.size());
            close(client);
        }
    }

    std::string _playlist;
    int _socket = -1;
    int _port = 0;
    // These two are shared between the serving thread and the test's thread, hence atomic; the
    // playlist is not changed once the thread runs.
    std::atomic<bool> _quit{false};
    std::atomic<int> _requests{0};
    std::thread _thread;
};

TEST_F(MoviePlayerTest, WhatCannotOpenFinishesStoppedWithoutAStateChange) {
    const std::string local = clip("local.mp4");
    {
        // The block closes the file, and so flushes it, before a player opens it.
        std::ofstream junk(folder / "junk.mp4", std::ios::binary);
        junk << std::string(3000, 'x');
    }
    // A valid movie that is refused for its width alone. Two rows of raw grey pixels at one
    // picture a second keep the file tiny: 4100 x 2 is 8200 bytes of picture.
    testsupport::MovieClip huge;
    huge.width = 4100;
    huge.height = 2;
    huge.rate = 1;
    huge.seconds = 1;
    huge.sound = false;
    huge.extension = ".nut";
    huge.videoCodec = "-c:v rawvideo -pix_fmt gray";
    const std::string tooLarge = clip("huge.nut", huge);
    // Sound with no picture, which does not count as a movie here.
    ASSERT_EQ(system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=1 '" +
                      folder / "tone.wav" + "'")
                         .c_str()),
              0);
    PlaylistServer server("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nfile://" + local + "\n#EXTINF:2,\n" +
                          local + "\n#EXT-X-ENDLIST\n");

    struct Case {
        std::string url;
        MovieSourceType type;
    } cases[] = {
        {folder / "missing.mp4", MovieSourceType::File},
        {folder / "junk.mp4", MovieSourceType::File},
        {tooLarge, MovieSourceType::File},
        {folder / "tone.wav", MovieSourceType::File},
        {"file://" + local, MovieSourceType::Streaming},
        {local, MovieSourceType::Streaming},
        {server.url("/list.m3u8"), MovieSourceType::Streaming},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        open(c.url, c.type);
        player->play();
        frames(2);
        // Exactly one entry: the finish arrives with the player already stopped, and no "state 1"
        // was announced before it.
        EXPECT_EQ(take(), (std::vector<std::string>{"finish 0"}));
        EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
        EXPECT_EQ(player->picture(), nullptr);
    }
    // The playlist was fetched, so it was the local entries that were refused.
    EXPECT_GE(server.requests(), 1);
}

// On the monotonic clock play() does not wait for the decode thread to open the movie.
TEST_F(MoviePlayerTest, APauseWhileOpeningNeverPlaysWhatCannotOpen) {
    {
        std::ofstream junk(folder / "junk.mp4", std::ios::binary);
        junk << std::string(3000, 'x');
    }
    open(folder / "junk.mp4");
    // Has to come before play(): on the virtual clock the opening would be waited for, and the
    // pause would come too late to fall within it.
    host::MainQueue::main().setTimeSource(nullptr);
    player->play();
    player->pause();
    player->play();
    std::vector<std::string> seen;
    // Real time has to pass for the decode thread, so this polls up to 500 times at 10 ms, about 5
    // s, and stops at the first thing heard.
    for (int i = 0; i < 500 && seen.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        frames(1);
        seen = take();
    }
    ASSERT_FALSE(seen.empty());
    // Neither a "state 1" nor a "state 2" may appear, although play and pause were both asked for.
    for (const std::string& entry : seen)
        EXPECT_EQ(entry, "finish 0");
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
}

TEST_F(MoviePlayerTest, OperationsWithoutContentDoNothing) {
    // With an empty address the calls are ignored, and not even a finish is posted.
    open("");
    player->play();
    player->pause();
    player->setCurrentPlaybackTime(1.0);
    frames(2);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(player->playbackState(), MoviePlaybackState::Stopped);
}

// The sound goes to the current OpenAL context: here a loopback device whose mix the
// test renders itself.
TEST_F(MoviePlayerTest, SoundPlaysOnTheCurrentContextAndStopsWhilePaused) {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Without the extension the device stays null and the assertion below fails the test.
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        device = openLoopback(nullptr);
    }
    ASSERT_NE(device, nullptr);
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(device, "alcRenderSamplesSOFT"));
    // Pairs of name and value, closed by a 0; they fix the format the render calls write: 16-bit
    // stereo at 44100 Hz.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 44100,
                                 0};
    context = alcCreateContext(device, attributes);
    ASSERT_NE(context, nullptr);
    // Done before the player starts, since it plays into whichever context is current.
    alcMakeContextCurrent(context);
    // Renders the given number of sample frames and returns the loudest value. Each frame is two
    // shorts, one per channel. A call also moves the mixer on by that much, so successive calls
    // hear successive stretches of sound.
    auto loudest = [&](int samples) {
        std::vector<short> mix(static_cast<std::size_t>(samples) * 2);
        render(device, mix.data(), samples);
        int peak = 0;
        for (short s : mix)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        return peak;
    };

    open(clip("tone.mp4"));
    player->play();
    frames(3);
    // 4410 frames at 44100 Hz are a tenth of a second.
    EXPECT_GT(loudest(4410), 1000);
    player->pause();
    frames(1);
    loudest(1024);               // the mixer's short fade out
    EXPECT_LT(loudest(4410), 8); // silence, give or take the mixer's rounding
    // The player is destroyed while its context still exists; then the context is made non-current
    // and destroyed, and the device is closed last.
    player.reset();

    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

TEST(MovieDecoderTest, OnlyHttpAndHttpsPlayAsStreams) {
    // The scheme is matched without regard to case.
    for (const char* url : {"http://127.0.0.1/a.m3u8", "HTTPS://example.test/v.mp4"})
        EXPECT_TRUE(host::MovieDecoder::isStreamingUrlAllowed(url)) << url;
    // A scheme that merely begins with http, a single slash after the colon, a bare path and an
    // empty string are refused, as are other protocols.
    for (const char* url :
         {"file:///etc/passwd", "/etc/passwd", "ftp://x/y", "httpx://a", "http:/a", "", "concat:a|b"})
        EXPECT_FALSE(host::MovieDecoder::isStreamingUrlAllowed(url)) << url;
}

} // namespace
