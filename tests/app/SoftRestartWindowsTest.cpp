#include <memory>
#include <vector>

#include "AppTestSupport.h"
#include "director/Director.h"
#include "game/Vostel.h"
#include "platform/GLView.h"
#include "game/services/UserSystemManager.h"
#include "host/app/ClassRegistry.h"
#include "host/stubs/ChannelPlugin.h"
#include "host/ui/ViewKit.h"
#include "host/ui/Window.h"
#include "host/storage/Settings.h"
#include "sdk/core/AccountServer.h"
#include "sdk/core/ChannelAdapter.h"
#include "sdk/kits/HttpSession.h"
#include "sdk/pay/PyxNewPayVC.h"
#include "scripting/LuaEngine.h"

#include <lua.hpp>

#include <string>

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
    gx::GLView* view = gx::Director::getInstance()->getOpenGLView();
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
    // Each old Director's reference kept the view alive for the new one; a process keeps it
    // to its end, the test lets it go.
    for (int round = 0; round < 3; ++round)
        view->release();
    // The shell ends as the fixture ends it: the user system, the Director, then the host.
    sdk::HttpSession::waitForSharedIdle(30.0);
    UserSystemManager::destroyInstance();
    destroyDirector();
    app.reset();
    for (const std::weak_ptr<host::Window>& window : opened)
        EXPECT_TRUE(window.expired());
}

namespace {

// Runs a chunk in the script state of the run now going.
void runScript(const std::string& chunk) {
    ASSERT_EQ(gx::LuaEngine::getInstance()->executeString(chunk.c_str()), 0) << chunk;
}

// What the scripts' purchase handlers heard, "order result" a line.
std::string heard() {
    runScript("heard = heard or ''");
    gx::LuaStack* stack = gx::LuaEngine::getInstance()->getLuaStack();
    lua_State* L = stack->getLuaState();
    lua_getglobal(L, "heard");
    const std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    runScript("heard = ''");
    return text;
}

void buy(const std::string& order) {
    runScript("UserSystemManager:getInstance():purchase(cjson.encode({orderId = '" + order +
              "', payMoney = 6, productName = 'coins'}), function(text) heard = (heard or '') .. '" + order +
              " ' .. cjson.decode(text).result .. ';' end)");
}

} // namespace

// Through the whole road (script, user system, channel SDK, the SDK's pay centre): a second
// purchase refused while the first is open hears its own refusal, and the first, closed by a
// soft restart before anything was paid, is heard by the new game with its next purchase.
TEST_F(ShellWithAccountWindows, PurchasesHearTheirOwnResultsAcrossASoftRestart) {
    // The pay centre's method list goes to a port on this machine that answers nothing.
    host::Settings::standard().setString(sdk::AccountServer::kBaseURLSetting,
                                         "https://127.0.0.1:9/sdkapicoupon2/");
    host::Settings::standard().flush();
    UserSystemManager* manager = UserSystemManager::getInstance();
    buy("first");
    // On until its presentation has ended, as a player sees it.
    app->step(100);
    ASSERT_TRUE(sdk::PyxNewPayVC::current()) << "the pay centre opened";
    EXPECT_EQ(manager->purchasesUnderWay(), 1u);
    buy("second");
    EXPECT_EQ(heard(), "second -1;");
    EXPECT_EQ(manager->purchasesUnderWay(), 1u);
    EXPECT_TRUE(sdk::PyxNewPayVC::current()) << "the first order's page stays";

    Vostel::getInstance()->purgeGame();
    app->step(2);
    sdk::HttpSession::waitForSharedIdle(30.0);
    app->step(100);
    EXPECT_FALSE(sdk::PyxNewPayVC::current()) << "nothing was paid: the page closed";
    EXPECT_EQ(manager->purchasesUnderWay(), 0u);
    EXPECT_EQ(heard(), "") << "a new script state";
    buy("third");
    EXPECT_EQ(heard(), "third -1;") << "the first order's cancel, kept for the new game";
    app->step(100);
    EXPECT_TRUE(sdk::PyxNewPayVC::current()) << "the third order's page";
    sdk::PyxNewPayVC::closeForRestart();
    app->step(100);
    EXPECT_EQ(heard(), "third -1;");
    sdk::HttpSession::waitForSharedIdle(30.0);
    host::Settings::standard().remove(sdk::AccountServer::kBaseURLSetting);
    gx::Director::getInstance()->getOpenGLView()->release();
}
