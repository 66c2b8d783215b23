// The comment pages' buttons and tappable pictures after their owner is gone. The kit keeps
// the view under a finger alive until the finger lifts, so a page or row closed under the
// finger (a logout, a pop) leaves its control to fire on its own: the handler must find its
// owner gone and do nothing. Each control is first lifted on while its owner is there, so
// that what it does (a like sent to the server, a page pushed, a comment sent, the keyboard
// raised) is seen to be what the test watches for.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/SdkTestSupport.h"

#include "sdk/kits/EnlargedButton.h"
#include "sdk/kits/HttpSession.h"
#include "sdk/ui/ImagePyxColor.h"
#include "sdk/usercenter/PyxInputView.h"
#include "sdk/usercenter/PyxPingCell.h"
#include "sdk/usercenter/PyxPingModel.h"
#include "sdk/usercenter/PyxPingTwoCell.h"
#include "sdk/usercenter/PyxPingTwoHead.h"
#include "sdk/usercenter/PyxPingVC.h"
#include "sdk/usercenter/UserCenterLayouts.h"

#include "host/ui/Button.h"
#include "host/ui/Control.h"
#include "host/ui/GestureRecognizer.h"
#include "host/ui/ImageView.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/NavigationController.h"
#include "host/ui/TableViewCell.h"
#include "host/ui/ViewController.h"
#include "host/ui/Window.h"
#include "support/ViewKitDriver.h"

namespace {

// What a lifted finger does to the view it came down on: a control's touch-up-inside, a
// tap for its recognisers.
void liftFingerOn(host::View& view) {
    if (auto* control = dynamic_cast<host::Control*>(&view))
        control->sendActions(host::kControlEventTouchUpInside);
    const std::vector<host::Touch> touch{host::Touch{1, {4, 4}, {4, 4}}};
    for (const auto& recognizer : view.gestureRecognizers()) {
        recognizer->touchesBegan(touch);
        recognizer->touchesEnded(touch);
    }
}

std::shared_ptr<host::TableViewCell> madeCell(const std::string& nib) {
    sdk::UserCenterLayouts::registerAll();
    return host::LayoutRegistry::shared().loadCell(nib, nib);
}

// Counts the comments sent from a bar.
class SendCounter : public sdk::PyxInputViewDelegate {
public:
    void inputViewDidClickSendButton(sdk::PyxInputView&) override { ++sent; }
    int sent = 0;
};

// A page that stays while the owners come and go (the comments list behind a closed row, the
// tab a comments page sat in), at the root of a navigation controller on the screen, and the
// fake server the likes go to.
struct CommentsScene {
    testsupport::ViewKitDriver driver{testsupport::DeviceProfile{{375, 667}, 1.0, 0.0, "12.0"}};
    sdktest::FakeAccountServer server;
    std::shared_ptr<host::Window> window = std::make_shared<host::Window>(host::Rect(0, 0, 375, 667));
    std::shared_ptr<host::ViewController> list = std::make_shared<host::ViewController>();
    std::shared_ptr<host::NavigationController> nav = std::make_shared<host::NavigationController>(list);
    SendCounter bar;

    // A comment the like and the rules page are for.
    static std::shared_ptr<sdk::PyxPingModel> comment() {
        return std::make_shared<sdk::PyxPingModel>(
            sdk::JsonValue(sdk::JsonValue::Object{{"id", sdk::JsonValue("4242")},
                                                  {"full_name", sdk::JsonValue("玩家")},
                                                  {"good", sdk::JsonValue(3)}}));
    }
};

// What the controls may do, as the test sees it.
using ControlEffects = std::map<std::string, long>;

ControlEffects effectsSeen(CommentsScene& scene) {
    long likes = 0;
    for (const sdk::JsonValue& entry : scene.server.log())
        likes += entry["path"].textForm() == sdk::PyxPingCell::kLikePath ? 1 : 0;
    return {{"likes sent", likes},
            {"pages on the stack", long(scene.nav->viewControllers().size())},
            {"comments sent", scene.bar.sent},
            {"keyboard up", scene.driver.textInput().isKeyboardShown() ? 1 : 0}};
}

// The requests a lift started have reached the server, and pushes have slid in.
void settleLifts(CommentsScene& scene) {
    sdk::HttpSession::shared().waitForIdle(10);
    sdktest::runUntil([] { return false; }, 0.2);
    scene.driver.advance(1.0);
}

struct Owner {
    const char* name;
    // Makes the owner in the scene, returns it (type-erased) and the views under test.
    std::function<std::shared_ptr<void>(CommentsScene&, std::vector<std::shared_ptr<host::View>>&)> make;
    // What lifting a finger on each of those views does while the owner is there.
    ControlEffects whileThere;
};

const Owner kOwners[] = {
    {"comments page banner",
     [](CommentsScene& scene, std::vector<std::shared_ptr<host::View>>& kept) {
         auto page = std::make_shared<sdk::PyxPingVC>();
         scene.list->addChild(page);
         kept.push_back(page->picView().shared_from_this());
         return std::shared_ptr<void>(page);
     },
     {{"pages on the stack", 1}}},
    {"comment row",
     [](CommentsScene& scene, std::vector<std::shared_ptr<host::View>>& kept) {
         auto cell = std::dynamic_pointer_cast<sdk::PyxPingCell>(madeCell("PyxPingCell"));
         if (cell) {
             cell->setModel(CommentsScene::comment());
             cell->myVC = scene.list;
             kept.push_back(cell->goodBtn().shared_from_this());
             kept.push_back(cell->payPic().shared_from_this());
         }
         return std::shared_ptr<void>(cell);
     },
     {{"likes sent", 1}, {"pages on the stack", 1}}},
    {"reply row",
     [](CommentsScene& scene, std::vector<std::shared_ptr<host::View>>& kept) {
         auto cell = std::dynamic_pointer_cast<sdk::PyxPingTwoCell>(madeCell("PyxPingTwoCell"));
         if (cell) {
             cell->setModel(CommentsScene::comment());
             cell->myVC = scene.list;
             kept.push_back(cell->payPic().shared_from_this());
         }
         return std::shared_ptr<void>(cell);
     },
     {{"pages on the stack", 1}}},
    {"replies header",
     [](CommentsScene& scene, std::vector<std::shared_ptr<host::View>>& kept) {
         auto head = std::make_shared<sdk::PyxPingTwoHead>();
         head->buildNib();
         head->awakeFromNib();
         head->setModel(CommentsScene::comment());
         head->myVC = scene.list;
         kept.push_back(head->goodBtn().shared_from_this());
         kept.push_back(head->payPic().shared_from_this());
         return std::shared_ptr<void>(head);
     },
     {{"likes sent", 1}, {"pages on the stack", 1}}},
    {"comment bar",
     [](CommentsScene& scene, std::vector<std::shared_ptr<host::View>>& kept) {
         auto bar = sdk::PyxInputView::create({0, 600, 375, 44});
         bar->setDelegate(&scene.bar);
         scene.list->view().addSubview(bar);
         kept.push_back(bar->emojiBtn().shared_from_this());
         kept.push_back(bar->sendBtn().shared_from_this());
         return std::shared_ptr<void>(bar);
     },
     {{"comments sent", 1}, {"keyboard up", 1}}},
};

// Where the owner goes: off the stack, out of the page it sat in, out of the view tree.
void takeOwnerAway(CommentsScene& scene) {
    scene.nav->popToRoot(false);
    const auto children = scene.list->children();
    for (const auto& child : children)
        child->removeFromParent();
    const auto views = scene.list->view().subviews();
    for (const auto& view : views)
        view->removeFromSuperview();
}

TEST(OwnerGoneTest, ControlsKeptPastTheirOwnerDoNothing) {
    sdktest::sandbox();
    ASSERT_TRUE(sdktest::installSdkArtwork());
    sdk::ImagePyxColor::clearImageCache();
    CommentsScene scene;
    ASSERT_TRUE(scene.server.start());
    scene.server.useFromSdk(sdktest::certificates().caFile);
    scene.window->makeKeyAndVisible();
    scene.window->setRootViewController(scene.nav);
    scene.driver.advance(0.5);
    for (const Owner& owner : kOwners) {
        SCOPED_TRACE(owner.name);
        std::vector<std::shared_ptr<host::View>> kept;
        std::shared_ptr<void> made = owner.make(scene, kept);
        ASSERT_NE(made, nullptr);
        ASSERT_FALSE(kept.empty());

        ControlEffects expected = effectsSeen(scene);
        for (const auto& effect : owner.whileThere)
            expected[effect.first] += effect.second;
        for (const auto& view : kept)
            liftFingerOn(*view);
        settleLifts(scene);
        ASSERT_EQ(effectsSeen(scene), expected) << "with the owner there, the controls act";

        takeOwnerAway(scene);
        std::weak_ptr<void> gone = made;
        made.reset();
        settleLifts(scene);
        ASSERT_TRUE(gone.expired()) << "nothing else holds the owner";
        const ControlEffects before = effectsSeen(scene);
        ASSERT_EQ(before.at("pages on the stack"), 1);
        ASSERT_EQ(before.at("keyboard up"), 0);
        for (const auto& view : kept)
            liftFingerOn(*view);
        settleLifts(scene);
        EXPECT_EQ(effectsSeen(scene), before) << "nothing is sent, pushed or raised once the owner is gone";
    }
    scene.window->setRootViewController(nullptr);
}

} // namespace
