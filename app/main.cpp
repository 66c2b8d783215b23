#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/AppController.h"
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/InputInjector.h"
#include "app/RunStats.h"
#include "base/Log.h"
#include "director/Director.h"
#include "network/DebugAccess.h"
#include "host/app/Application.h"
#include "host/storage/Paths.h"
#include "host/device/Screen.h"
#include "host/surface/Surface.h"
#include "game/services/UserSystemImpl.h"
#include "host/stubs/ChannelSdk.h"
#include "sdk/core/ChannelAdapter.h"
#include "sdk/kits/HttpSession.h"
#include "ui/WidgetClock.h"

// The one application object, built before main runs and destroyed at process exit.
static AppDelegate s_sharedApplication;

namespace {

// Longer than an account transfer can last: its connect and silence limits of 10 s each.
const double kAccountTransferBound = 30.0;

bool runIsOver(const host::Application& application, const CommandLine& options,
               std::chrono::steady_clock::time_point start) {
    if (application.quitRequested())
        return true;
    if (options.frames >= 0)
        return application.ticks() >= static_cast<std::uint64_t>(options.frames);
    if (options.seconds > 0.0)
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
               options.seconds;
    return false;
}

bool writeScreenshot(host::Application& application, const std::string& path) {
    std::string error = "no surface";
    std::string::size_type slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 &&
        !host::Paths::createDirectories(path.substr(0, slash), 0755, &error)) {
        std::fprintf(stderr, "vostel: cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    host::Surface* surface = application.surface();
    if (!surface || !surface->writePng(path, &error)) {
        std::fprintf(stderr, "vostel: cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::printf("vostel: last frame written to %s\n", host::Paths::absolute(path).c_str());
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // A script's print reaches a pipe line by line, so a run that is killed keeps what it said.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    AppController::keepFreedHeap();
    CommandLine options;
    std::string error;
    if (!CommandLine::parse(argc, argv, options, error)) {
        std::fprintf(stderr, "vostel: %s\n%s", error.c_str(), CommandLine::usage());
        return 2;
    }
    if (options.help) {
        std::printf("%s", CommandLine::usage());
        return 0;
    }
    if (options.version) {
        std::printf("vostel %s\n", VOSTEL_VERSION);
        return 0;
    }
    if (!CommandLine::readEnvironment(options, error)) {
        std::fprintf(stderr, "vostel: %s\n", error.c_str());
        return 2;
    }
    // Before anything can open a debug door: only these start options move one off loopback.
    using gx::network::DebugAccess;
    DebugAccess::allowAddress(DebugAccess::Door::Console, options.debugConsoleAddress);
    DebugAccess::allowAddress(DebugAccess::Door::WebServer, options.debugServerAddress);
    DebugAccess::setConsoleToken(options.debugConsoleToken);
    // The program's own temporary folder, the only one of the system's it changes: made now,
    // removed when the program exits.
    std::string temporaryReason;
    if (host::Paths::temporaryDirectory(&temporaryReason).empty())
        std::fprintf(stderr, "vostel: %s\n", temporaryReason.c_str());

    RunStats stats(options.stats, options.statsEvery);
    if (!options.stats.empty() && !stats.open(error)) {
        std::fprintf(stderr, "vostel: %s\n", error.c_str());
        return 1;
    }

    host::ApplicationConfig config;
    config.headless = options.headless;
    config.frames = options.frames;
    config.dt = options.dt;
    config.simulate = options.simulate;
    // Tests run headless and must not start a browser.
    config.launchURLs = !options.headless;
    // A desktop screen: one pixel per point, so the window is 960 by 640 pixels.
    host::Screen::main().setScale(1.0);
    host::Application application(config);
    UserSystemImpl::registerClass();
    // A headless run answers the channel SDK's calls from the environment's script when it
    // gives one; otherwise the SDK's channel plug-in answers them with its own windows.
    if (!host::ChannelSdk::defaultInstance().loadAnswersFromEnvironment(&error)) {
        std::fprintf(stderr, "vostel: %s: %s\n", host::ChannelSdk::kAnswersVariable, error.c_str());
        return 2;
    }
    if (std::getenv(host::ChannelSdk::kAnswersVariable) == nullptr)
        sdk::ChannelAdapter::registerClass();

    // Runs that count frames repeat themselves, particles included (1 is the C library's own
    // start, so frames drawn before this seeding stay as they were); others differ each time.
    std::srand(options.frames >= 0 ? 1u : static_cast<unsigned>(std::time(nullptr)));
    // So do drags: the widgets' clock is the frame clock.
    if (options.frames >= 0) {
        const double dt = options.dt;
        gx::ui::WidgetClock::setSource([&application, dt] {
            return static_cast<std::int64_t>(
                std::llround(static_cast<double>(application.ticks()) * dt * 1000.0));
        });
    }
    AppController controller(options.trace);
    controller.setRequestedSamples(options.samples);
    if (!application.launch(controller))
        return 1;
    InputInjector injector(options.inject);
    const auto start = std::chrono::steady_clock::now();
    while (!runIsOver(application, options, start)) {
        const std::size_t memoryWarnings = injector.memoryWarnings();
        injector.beforeTick(application);
        // The account SDK's replies arrive at the same frame in every run that counts
        // frames: its transfers in flight end before the tick, one that outlasts the bound
        // cancelled (a peer sending a byte now and then meets no time-out).
        if (options.frames >= 0)
            sdk::HttpSession::settleShared(kAccountTransferBound);
        application.step(1);
        // Game time: fixed steps when the run counts frames, else the clock.
        const double gameSeconds =
            options.frames >= 0
                ? static_cast<double>(application.ticks()) * options.dt
                : std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (injector.memoryWarnings() != memoryWarnings)
            stats.afterMemoryWarning(gameSeconds);
        stats.afterFrame(gameSeconds);
    }

    injector.atEnd(application);
    if (options.trace)
        gx::log("run ended: %u frames drawn", gx::Director::getInstance()->getTotalFrames());
    if (!options.screenshot.empty() && !writeScreenshot(application, options.screenshot))
        return 1;
    application.terminate();

    // The game ends the way it ends itself: the Director's end, served by the next
    // main-loop pass, ends the process with status 0.
    gx::Director* director = gx::Director::getInstance();
    director->end();
    director->mainLoop();
    return 0;
}
