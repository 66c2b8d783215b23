/*
 * Checks what the game's device services report against a source the test controls: the current GL
 * context, a simulated screen, a folder laid out like the kernel's power supplies, settings files,
 * or injected network states. The plain tests call static functions and compare the answers. The
 * fixture tests follow events instead: a network change waits in a queue until a scheduler update
 * delivers it, while orientation, lifecycle and memory events are heard within the call that
 * raises them. The network utility, the status listener, the monitor and the dispatcher are shared
 * objects, so setup and teardown must pair up or state leaks into the next test.
 */
#include "ServicesTestSupport.h"

#include <GLES2/gl2.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "event/EventDispatcher.h"
#include "game/services/KelDeviceStatusListener.h"
#include "game/services/KelDeviceUtil.h"
#include "game/services/KelNetworkUtil.h"
#include "game/services/KelPlatform.h"
#include "host/device/Battery.h"
#include "host/device/DeviceIdentifiers.h"
#include "host/device/ReachabilityMonitor.h"
#include "host/device/Screen.h"
#include "host/storage/Settings.h"
#include "support/GLContext.h"
#include "support/TempFolder.h"

namespace gametest {
namespace {

// glGetString returns null when it has no answer, for instance without a current context. Null
// becomes empty text, because building a std::string from a null pointer is undefined.
std::string glText(GLenum name) {
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// This is a plain substring match, so a name also matches inside a longer extension name that
// contains it.
bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The same GL strings are read directly and through the utility, so the test holds on whatever
// driver runs it. The context must be current on this thread before either side is asked.
TEST(KelDeviceUtilGraphics, AnswersWhatTheCurrentContextSays) {
    testsupport::GLContext& context = testsupport::GLContext::instance();
    ASSERT_NE(context.surface(), nullptr) << context.reason();
    ASSERT_TRUE(context.makeCurrent());
    const std::string extensions = glText(GL_EXTENSIONS);
    ASSERT_FALSE(extensions.empty());
    // Both halves of each pair are evaluated here, while the context is current; the loop below
    // only compares stored text.
    const std::pair<std::string, std::string> texts[] = {
        {KelDeviceUtil::getGPUModel(), glText(GL_RENDERER)},
        {KelDeviceUtil::getGPUManufacturer(), glText(GL_VENDOR)},
        {KelDeviceUtil::getGPUSupportedTextureCompression(), extensions},
    };
    for (const auto& text : texts) {
        EXPECT_FALSE(text.first.empty());
        EXPECT_EQ(text.first, text.second);
    }
    // DXT and ATITC each count as supported when either of two extension names is present, since
    // drivers announce them under different names.
    const std::pair<bool, bool> checks[] = {
        {KelDeviceUtil::isGPUSupportETC1(), contains(extensions, "GL_OES_compressed_ETC1_RGB8_texture")},
        {KelDeviceUtil::isGPUSupportDXT(), contains(extensions, "GL_EXT_texture_compression_dxt1") ||
                                               contains(extensions, "GL_EXT_texture_compression_s3tc")},
        {KelDeviceUtil::isGPUSupportPVRTC(), contains(extensions, "GL_IMG_texture_compression_pvrtc")},
        {KelDeviceUtil::isGPUSupportATITC(), contains(extensions, "GL_AMD_compressed_ATC_texture") ||
                                                 contains(extensions, "GL_ATI_texture_compression_atitc")},
    };
    // The index printed on a failure follows the table order: 0 is ETC1, 1 DXT, 2 PVRTC, 3 ATITC.
    for (size_t i = 0; i < sizeof(checks) / sizeof(checks[0]); ++i)
        EXPECT_EQ(checks[i].first, checks[i].second) << i;

    // No context is current on another thread: empty text and false, no driver call.
    std::string model = "unset";
    // Both variables start with values that differ from the expected answers, so a pass proves
    // that the thread really wrote them.
    bool etc1 = true;
    // A GL context is current per thread, so the new thread has none although this one does.
    // Joining at once keeps the captured references valid and makes the writes visible to the
    // checks that follow.
    std::thread([&] {
        model = KelDeviceUtil::getGPUModel();
        etc1 = KelDeviceUtil::isGPUSupportETC1();
    }).join();
    EXPECT_EQ(model, "");
    EXPECT_FALSE(etc1);
}

// The screen is changed step by step and each expectation builds on the state left by the previous
// step, so the order of the lines matters.
TEST(KelDeviceUtilAnswers, FixedAnswersScreenAndPasteboard) {
    host::Screen::main().reset(); // a phone at scale 2 held in landscape right
    EXPECT_EQ(KelDeviceUtil::getCPUType(), "arm");
    EXPECT_TRUE(KelDeviceUtil::isArm64Device());
    EXPECT_TRUE(KelDeviceUtil::checkExternalStorage());
    EXPECT_EQ(KelDeviceUtil::getProcessList(), "");
    EXPECT_FALSE(KelDeviceUtil::getDeviceModel().empty());
    EXPECT_FALSE(KelDeviceUtil::getDeviceVersion().empty());
    EXPECT_EQ(KelDeviceUtil::getScreenResolution(), "1920*1280") << "960 by 640 points at scale 2";
    // Another window: the main screen's bounds, in pixels.
    host::Screen::main().setBounds(568, 320);
    // The scale is still 2 here: 568 * 2 = 1136 and 320 * 2 = 640. The next step sets the scale to
    // 1, where points and pixels are equal.
    EXPECT_EQ(KelDeviceUtil::getScreenResolution(), "1136*640");
    host::Screen::main().setScale(1.0);
    host::Screen::main().setBounds(1024, 768);
    EXPECT_EQ(KelDeviceUtil::getScreenResolution(), "1024*768");
    // Resizing and rescaling leave the orientation alone: 3 is still the landscape right that the
    // reset set up.
    EXPECT_EQ(KelDeviceUtil::getDeviceOrientation(), 3);
    KelDeviceUtil::setScreenBrightness(0.25f);
    EXPECT_FLOAT_EQ(KelDeviceUtil::getScreenBrightness(), 0.25f);
    // A brightness above the range is stored as the upper limit, so 7.0 reads back as 1.0.
    KelDeviceUtil::setScreenBrightness(7.0f);
    EXPECT_FLOAT_EQ(KelDeviceUtil::getScreenBrightness(), 1.0f);
    EXPECT_TRUE(KelDeviceUtil::setClipboardStr("复制 text"));
    EXPECT_EQ(KelDeviceUtil::getClipboardStr(), "复制 text");
    // The main screen is shared, so the bounds and scale set above must not stay behind for other
    // tests.
    host::Screen::main().reset();
}

TEST(Battery, ReadsTheFirstBatteryOfThePowerSupplies) {
    testsupport::TempFolder folder("vostel-battery");
    // Writes one supply the way Linux lays it out: a folder per supply with small text files, each
    // ending in a newline. An empty capacity writes no file at all, which is how a battery without
    // a reading is staged. The streams are temporaries, so each file is closed before the next
    // statement runs.
    auto supply = [&](const std::string& name, const std::string& type, const std::string& capacity,
                      const std::string& status) {
        const std::string path = folder.path() + "/" + name;
        std::filesystem::create_directories(path);
        std::ofstream(path + "/type") << type << "\n";
        if (!capacity.empty())
            std::ofstream(path + "/capacity") << capacity << "\n";
        std::ofstream(path + "/status") << status << "\n";
    };
    // A folder that does not exist is no error: the level is -1 and the state Unknown, the same
    // answer as for a machine without a battery.
    host::Battery::Reading none = host::Battery::read(folder.path() + "/missing");
    EXPECT_EQ(none.level, -1.0f);
    EXPECT_EQ(none.state, host::Battery::Unknown);

    supply("AC", "Mains", "", "Charging");
    EXPECT_EQ(host::Battery::read(folder.path()).level, -1.0f) << "mains power is no battery";
    // The level is the percentage divided by 100, so 57 gives 0.57, and it is capped at 1, so 9999
    // gives 1.0. Without a capacity file it is -1. Both "Discharging" and "Not charging" count as
    // Unplugged.
    const struct {
        const char* capacity;
        const char* status;
        float level;
        host::Battery::State state;
    } cases[] = {
        {"57", "Charging", 0.57f, host::Battery::Charging},
        {"100", "Full", 1.0f, host::Battery::Full},
        {"8", "Discharging", 0.08f, host::Battery::Unplugged},
        {"", "Unknown", -1.0f, host::Battery::Unknown},
        {"9999", "Not charging", 1.0f, host::Battery::Unplugged},
    };
    // The mains supply stays in the folder through all the cases, so the reader has to pass over
    // it to find BAT0.
    for (const auto& c : cases) {
        // The old folder must go first, since an empty capacity does not delete an existing file:
        // the fourth case would otherwise still read the 8 of the third.
        std::filesystem::remove_all(folder.path() + "/BAT0");
        supply("BAT0", "Battery", c.capacity, c.status);
        const host::Battery::Reading reading = host::Battery::read(folder.path());
        EXPECT_FLOAT_EQ(reading.level, c.level) << c.capacity;
        EXPECT_EQ(reading.state, c.state) << c.status;
    }
}

// One settings file stands for one installation: the same path must give the same identifiers
// again, another path different ones.
TEST(DeviceIdentifiers, RandomPerInstallationAndKept) {
    testsupport::TempFolder folder("vostel-ids");
    std::string vendor;
    std::string advertising;
    {
        // The block destroys this Settings object before the same path is opened again, so the
        // values found later cannot come from its memory.
        host::Settings settings(folder.path() + "/a.plist");
        vendor = host::DeviceIdentifiers::vendor(settings);
        advertising = host::DeviceIdentifiers::advertising(settings);
    }
    for (const std::string& id : {vendor, advertising}) {
        EXPECT_TRUE(host::DeviceIdentifiers::isUuid(id)) << id;
        // A UUID is grouped 8-4-4-4-12, so the third group starts at index 8 + 1 + 4 + 1 = 14, and
        // its first digit is the version.
        EXPECT_EQ(id[14], '4') << "version 4: " << id;
        // The fourth group starts at index 14 + 4 + 1 = 19. The top two bits of its first digit
        // are binary 10, which leaves 8, 9, A or B; the letters are expected in upper case.
        EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos) << "the variant: " << id;
    }
    EXPECT_NE(vendor, advertising);

    host::Settings again(folder.path() + "/a.plist");
    EXPECT_EQ(host::DeviceIdentifiers::vendor(again), vendor);
    EXPECT_EQ(host::DeviceIdentifiers::advertising(again), advertising);

    host::Settings other(folder.path() + "/b.plist");
    EXPECT_NE(host::DeviceIdentifiers::vendor(other), vendor);
    EXPECT_NE(host::DeviceIdentifiers::advertising(other), advertising);

    // A stored value that is no identifier is replaced.
    other.setString(host::DeviceIdentifiers::kVendorKey, "not-an-id");
    // The stored text fails the UUID check, so the call has to produce a new identifier instead of
    // returning what it found.
    EXPECT_TRUE(host::DeviceIdentifiers::isUuid(host::DeviceIdentifiers::vendor(other)));
}

// All answers are text, the version code included, and a key that is not in the metadata gives
// empty text rather than an error.
TEST(KelPlatformInfo, ReadsTheBundlesInfoPlist) {
    root();
    EXPECT_EQ(KelPlatform::getBundleID(), "com.example.game");
    EXPECT_EQ(KelPlatform::getAppDisplayName(), "游戏");
    EXPECT_EQ(KelPlatform::getAppVersionName(), "2.0");
    EXPECT_EQ(KelPlatform::getAppVersionCode(), "1066");
    EXPECT_EQ(KelPlatform::getMetaDataByKey("ChannelId"), "ch-9");
    EXPECT_EQ(KelPlatform::getMetaDataByKey("ServerZone"), "17");
    EXPECT_EQ(KelPlatform::getMetaDataByKey("NoSuchKey"), "");
    EXPECT_TRUE(KelPlatform::isItunesSharingEnabled());
    EXPECT_EQ(KelPlatform::getCurrentPlatform(), 1);
}

TEST(ReachabilityStatus, DefaultRouteInterfacesGiveTheStatus) {
    using Monitor = host::ReachabilityMonitor;
    // An interface whose first flag is false does not count, so eth0 alone gives either Wi-Fi or
    // nothing. Wired Ethernet is reported as Wi-Fi. When both kinds are usable Wi-Fi wins over
    // WWAN, and once wlan0 drops out the status falls back to WWAN.
    const struct {
        std::vector<Monitor::Interface> interfaces;
        Monitor::Status status;
    } cases[] = {
        {{}, Monitor::NotReachable},
        {{{"eth0", true, false}}, Monitor::ReachableViaWiFi},
        {{{"eth0", false, false}}, Monitor::NotReachable},
        {{{"wwan0", true, true}}, Monitor::ReachableViaWWAN},
        {{{"wwan0", true, true}, {"wlan0", true, false}}, Monitor::ReachableViaWiFi},
        {{{"wwan0", true, true}, {"wlan0", false, false}}, Monitor::ReachableViaWWAN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Monitor::statusOf(c.interfaces), c.status) << c.interfaces.size();
    // What this machine says, through the kernel: any answer, but one that agrees with itself.
    EXPECT_EQ(Monitor::statusOf(Monitor::defaultRouteInterfaces()), Monitor::shared().status());
}

// The services on the Director's scheduler and event dispatcher.
class DeviceStatusTest : public ScriptServicesTest {
protected:
    // The base setup runs first, before the Director's dispatcher and the services are used.
    // Teardown undoes these steps and ends with the base class.
    void SetUp() override {
        ScriptServicesTest::SetUp();
        // Custom events flow once the Director has a view, which these tests do without.
        dispatcher()->setEnabled(true);
        network = KelNetworkUtil::getInstance();
        network->startMonitoring();
        listener = KelDeviceStatusListener::getInstance();
        listener->init();
    }

    // Listeners are dropped here as well as in the tests, because a test may end early on a failed
    // assertion, and the script test leaves its Lua functions registered.
    void TearDown() override {
        network->stopMonitoring();
        network->removeNetworkStatusEventListener();
        // A simulated status sits in the shared monitor and would otherwise be what the next test
        // sees as the current network.
        host::ReachabilityMonitor::shared().resetSimulation();
        KelDeviceStatusListener::destroyInstance();
        dispatcher()->setEnabled(false);
        ScriptServicesTest::TearDown();
    }

    static gx::EventDispatcher* dispatcher() { return gx::Director::getInstance()->getEventDispatcher(); }
    // One step of the main scheduler, about a sixtieth of a second. Network changes queued from
    // other threads are delivered in here.
    void frame() { gx::Scheduler::getMain()->update(0.016f); }
    // The event carries the address of the parameter, which is gone once this function returns, so
    // the receiver has to read the value during the dispatch.
    void dispatchLifecycle(int value) {
        dispatcher()->dispatchCustomEvent("DEVICE_LIFECYCLE_CHANGED", &value);
    }
    void dispatchMemoryWarning() { dispatcher()->dispatchCustomEvent("DEVICE_RECEIVE_MEMORY_WARNING"); }

    KelNetworkUtil* network = nullptr;
    // Both pointers are borrowed from singletons. This one must not be used after teardown, which
    // destroys the instance.
    KelDeviceStatusListener* listener = nullptr;
};

TEST_F(DeviceStatusTest, NetworkChangesReachTheListenerOncePerChangeOnTheMainThread) {
    std::vector<int> heard;
    std::vector<std::thread::id> threads;
    // The lambda holds references to the two local vectors, so it has to be removed before they go
    // out of scope.
    network->addNetworkStatusEventListener([&](int status) {
        heard.push_back(status);
        threads.push_back(std::this_thread::get_id());
    });
    using Monitor = host::ReachabilityMonitor;
    // Away from whatever this machine's network is, so that the steps below all change it.
    Monitor::shared().simulate(Monitor::ReachableViaWiFi);
    // Delivers the change to Wi-Fi, if there was one. Clearing the vectors afterwards makes the
    // first step start from a known status with nothing recorded.
    frame();
    heard.clear();
    threads.clear();
    // Each row gives the injected status, the number the game sees for it and what the listener
    // should hear in that frame. A repeated status is kept from the listener: the second Wi-Fi
    // gives an empty list.
    const struct {
        Monitor::Status injected;
        int status;
        std::vector<int> heard;
    } steps[] = {
        {Monitor::NotReachable, 0, {0}},    {Monitor::ReachableViaWiFi, 1, {1}},
        {Monitor::ReachableViaWiFi, 1, {}}, {Monitor::ReachableViaWWAN, 2, {2}},
        {Monitor::NotReachable, 0, {0}},    {Monitor::NotReachable, 0, {}},
    };
    for (const auto& step : steps) {
        heard.clear();
        // From another thread, as the monitor's watcher reports.
        std::thread([&] { Monitor::shared().simulate(step.injected); }).join();
        // The injecting thread has already finished here, so an empty list shows that the listener
        // was not called from it.
        EXPECT_TRUE(heard.empty()) << "only through the main thread's queue";
        frame();
        EXPECT_EQ(heard, step.heard) << step.status;
        EXPECT_EQ(network->getNetworkStatus(), step.status);
    }
    // The thread list is not cleared between steps, so this covers the four deliveries of the
    // whole table.
    for (const std::thread::id& thread : threads)
        EXPECT_EQ(thread, std::this_thread::get_id());

    // The last step left the network unreachable, so Wi-Fi is a real change, and the silence comes
    // from the removal.
    network->removeNetworkStatusEventListener();
    heard.clear();
    Monitor::shared().simulate(Monitor::ReachableViaWiFi);
    frame();
    EXPECT_TRUE(heard.empty());
}

TEST_F(DeviceStatusTest, OrientationLifecycleAndMemoryWarningListeners) {
    std::vector<std::string> heard;
    listener->addScreenOrientationEventListener(
        [&](int value) { heard.push_back("o" + std::to_string(value)); });
    listener->addLifecycleEventListener([&](int value) { heard.push_back("l" + std::to_string(value)); });
    listener->addReceiveMemoryWarningEventListener([&] { heard.push_back("m"); });

    // Setting the current orientation again must stay silent. Of the next three calls the repeated
    // 4 is silent too, which leaves "o4" and "o3".
    listener->setScreenOrientation(listener->getScreenOrientation());
    listener->setScreenOrientation(4);
    listener->setScreenOrientation(4);
    listener->setScreenOrientation(3);
    // No frame is run before the check: these two events reach their listeners inside the dispatch
    // call.
    dispatchLifecycle(4);
    dispatchMemoryWarning();
    EXPECT_EQ(heard, (std::vector<std::string>{"o4", "o3", "l4", "m"}));
    EXPECT_EQ(listener->getScreenOrientation(), 3);

    heard.clear();
    // Removing one listener and clearing the rest are tried in turn: the lifecycle event is silent
    // after its own removal, the memory warning after clear(). That also drops the lambdas before
    // the local vector they refer to ends.
    listener->removeLifecycleEventListener();
    dispatchLifecycle(2);
    listener->clear();
    dispatchMemoryWarning();
    EXPECT_TRUE(heard.empty());
}

TEST_F(DeviceStatusTest, ScriptsListenThroughTheBindings) {
    // The memory listener takes a variable argument list and records its length, so "mem 0" shows
    // that the script function is called without arguments.
    run("KelNetworkUtil:getInstance():addNetworkStatusEventListener(function(s) calls[#calls + 1] = 'net ' "
        ".. s end)\n"
        "local device = KelDeviceStatusListener:getInstance()\n"
        "device:addScreenOrientationEventListener(function(o) calls[#calls + 1] = 'turn ' .. o end)\n"
        "device:addLifecycleEventListener(function(l) calls[#calls + 1] = 'life ' .. l end)\n"
        "device:addReceiveMemoryWarningEventListener(function(...) calls[#calls + 1] = 'mem ' .. select('#', "
        "...) end)");
    // The network change needs the frame after it to arrive; the three events that follow do not,
    // so the calls are recorded in exactly this order.
    host::ReachabilityMonitor::shared().simulate(host::ReachabilityMonitor::ReachableViaWWAN);
    frame();
    listener->setScreenOrientation(4);
    dispatchLifecycle(1);
    dispatchMemoryWarning();
    EXPECT_EQ(calls(), "net 2|turn 4|life 1|mem 0");
    run("assert(KelNetworkUtil:getInstance():getNetworkStatus() == 2)\n"
        "assert(KelDeviceStatusListener:getInstance():getScreenOrientation() == 4)\n"
        "assert(KelDeviceUtil:getCPUType() == 'arm' and KelPlatform:getCurrentPlatform() == 1)");

    // Called directly because the chunk is meant to fail: the result is nonzero and the message
    // lies on top of the stack. The count in it is 0, so the object before the colon is not
    // counted.
    EXPECT_NE(luaL_dostring(L, "KelNetworkUtil:getInstance():addNetworkStatusEventListener()"), 0);
    // The text is searched for rather than compared whole, since Lua can put the position in the
    // chunk before it.
    EXPECT_NE(std::string(lua_tostring(L, -1))
                  .find("KelNetworkUtil:addNetworkStatusEventListener has wrong number of arguments: 0, was "
                        "expecting 1\n "),
              std::string::npos)
        << lua_tostring(L, -1);
    lua_settop(L, 0);
}

} // namespace
} // namespace gametest
