#include <memory>
#include <vector>

#include "AppTestSupport.h"
#include "game/Vostel.h"
#include "game/services/UserSystemManager.h"
#include "host/app/ClassRegistry.h"
#include "host/stubs/ChannelPlugin.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"
#include "sdk/core/ChannelAdapter.h"
#include "sdk/kits/HttpSession.h"

namespace {

// The shell over the channel SDK with the account SDK's own windows as its plug-in.
class ShellWithAccountWindows : public ShellFixture {
protected:
    ShellWithAccountWindows() : ShellFixture(UserSystemClass::Channel) {}
    void SetUp() override {
        sdk::ChannelAdapter::registerClass();
        ShellFixture::SetUp();
    }
    void TearDown() override {
        sdk::HttpSession::waitForSharedIdle(30.0);
        ShellFixture::TearDown();
        host::ClassRegistry::shared().remove(host::ChannelPlugin::kClassName);
    }

    // The kit's windows other than the game's.
    std::vector<std::weak_ptr<host::Window>> sdkWindows() {
        std::vector<std::weak_ptr<host::Window>> found;
        for (const std::shared_ptr<host::Window>& window : app->viewKit().windows())
            if (window.get() != &app->viewKit().gameWindow())
                found.push_back(window);
        return found;
    }
};

} // namespace

// The login window opened before soft restarts outlives them, and goes with the view kit:
// nothing of it (its controllers, its views) keeps itself alive in a cycle.
TEST_F(ShellWithAccountWindows, TheLoginWindowOutlivesSoftRestartsAndGoesWithTheKit) {
    std::vector<std::weak_ptr<host::Window>> opened;
    for (int round = 0; round < 3; ++round) {
        UserSystemManager::getInstance()->login();
        app->step(2);
        for (const std::weak_ptr<host::Window>& window : sdkWindows())
            opened.push_back(window);
        Vostel::getInstance()->purgeGame();
        app->step(2);
    }
    ASSERT_FALSE(opened.empty()) << "the login window opened";
    EXPECT_EQ(sdkWindows().size(), 1u) << "one login window, kept across the restarts";
    // The shell ends as the fixture ends it: the user system, the Director, then the host.
    sdk::HttpSession::waitForSharedIdle(30.0);
    UserSystemManager::destroyInstance();
    destroyDirector();
    app.reset();
    for (const std::weak_ptr<host::Window>& window : opened)
        EXPECT_TRUE(window.expired());
}
