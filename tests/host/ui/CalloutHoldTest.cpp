// Code of a view's or a screen's owner, called from inside the kit, drops what the kit goes on
// with: the kit holds it across the call.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/ui/Button.h"
#include "host/ui/TabBarController.h"
#include "host/ui/View.h"
#include "host/ui/WebView.h"
#include "host/ui/Window.h"
#include "support/ViewKitDriver.h"

namespace {

using namespace host;

// A screen whose appearance calls run what the case gives it.
class HookedPage : public ViewController {
public:
    // Both hooks may stay unset. Calling an empty std::function throws, hence the checks before
    // the calls.
    std::function<void()> willAppear;
    std::function<void()> willDisappear;

protected:
    void viewWillAppear(bool) override {
        if (willAppear)
            willAppear();
    }
    void viewWillDisappear(bool) override {
        if (willDisappear)
            willDisappear();
    }
};

class DroppingWebDelegate : public WebViewDelegate {
public:
    std::function<void()> drop;
    bool shouldStartLoad(WebView&, const URLRequest&, WebNavigationType) override {
        if (drop)
            drop();
        // Allowing the load makes the web view go on working after drop has released its owner,
        // which is the situation the case needs.
        return true;
    }
};

struct CalloutCase {
    // Becomes the last part of the test's name, so it must be unique and use only letters, digits
    // and underscores.
    const char* id;
    const char* name;
    // Builds the case in the window and runs it; the callout drops the last owner it names.
    std::function<void(Window& window)> run;
};

// The local static is built on the first call and shared by later ones, so the cases are ready
// whenever gtest asks for its parameters.
const std::vector<CalloutCase>& calloutCases() {
    static const std::vector<CalloutCase> cases = {
        {"ControlActionDropsControl",
         "a control's first action drops the control; the next one still reads it",
         [](Window& window) {
             std::shared_ptr<Button> owner = std::make_shared<Button>(Rect(0, 0, 100, 40));
             window.addSubview(owner);
             bool enabledSeen = false;
             // Leaving the window and resetting owner gives up both references the case knows of
             // while sendActions is still going through the targets. The second target then reads
             // isEnabled on the same control.
             owner->addTarget(kControlEventTouchUpInside, [&owner](Control& control) {
                 control.removeFromSuperview();
                 owner.reset();
             });
             owner->addTarget(kControlEventTouchUpInside,
                              [&enabledSeen](Control& control) { enabledSeen = control.isEnabled(); });
             // Called through a raw pointer on purpose: a copied shared_ptr would keep the button
             // alive and the case would prove nothing.
             Button* raw = owner.get();
             raw->sendActions(kControlEventTouchUpInside);
             EXPECT_TRUE(enabledSeen);
         }},
        {"AnimationChangesDropView", "the changes of an animation drop the view they changed",
         [](Window& window) {
             std::shared_ptr<View> owner = std::make_shared<View>(Rect(0, 0, 100, 40));
             window.addSubview(owner);
             View::animate(0.3, [&owner] {
                 // The view has to change before it is dropped, so that there is an animation that
                 // still concerns it.
                 owner->setAlpha(0.0);
                 owner->removeFromSuperview();
                 owner.reset();
             });
         }},
        {"WillAppearRemovesSibling", "a screen's will-appear removes its sibling, which was to appear next",
         [](Window&) {
             auto parent = std::make_shared<ViewController>();
             auto first = std::make_shared<HookedPage>();
             auto second = std::make_shared<HookedPage>();
             parent->addChild(first);
             parent->addChild(second);
             bool secondAppeared = false;
             // Runs while the parent is going through its children. It takes second out of the
             // parent and drops the local reference too, so second may only be reached again if
             // the parent holds it.
             first->willAppear = [&second] {
                 second->removeFromParent();
                 second.reset();
             };
             second->willAppear = [&secondAppeared] { secondAppeared = true; };
             parent->beginAppearanceTransition(true, false);
             EXPECT_FALSE(secondAppeared) << "a child that left is skipped";
         }},
        {"LeavingScreenReplacesTabs", "the screen leaving a tab bar replaces the tab bar's screens",
         [](Window& window) {
             auto tabs = std::make_shared<TabBarController>();
             auto first = std::make_shared<HookedPage>();
             auto replacement = std::make_shared<HookedPage>();
             tabs->setViewControllers({first, std::make_shared<HookedPage>()});
             window.setRootViewController(tabs);
             // Called in the middle of setSelectedIndex(1). The new list has one screen, so the
             // index being selected no longer exists when the hook returns.
             first->willDisappear = [&tabs, &replacement] { tabs->setViewControllers({replacement}); };
             // Leaves the tab bar's list as the holder of the first screen, so replacing that list
             // can destroy the screen whose hook is running.
             first.reset();
             tabs->setSelectedIndex(1);
             // The window outlives this lambda, so the root is taken out before the locals go.
             window.setRootViewController(nullptr);
         }},
        {"TabBarGoesBeforeItsScreen", "a tab bar goes while its screen lives on and changes its item",
         [](Window&) {
             auto page = std::make_shared<HookedPage>();
             {
                 // The inner scope ends the test's hold on the tab bar while page stays alive, so
                 // the title change below must not reach back into the bar.
                 auto tabs = std::make_shared<TabBarController>();
                 tabs->setViewControllers({page});
             }
             page->tabBarItem().setTitle("later");
         }},
        {"WebDelegateDropsView", "a web view's delegate drops the view when asked to load",
         [](Window& window) {
             // Declared before owner and therefore destroyed after it, since setDelegate is given
             // a plain address.
             DroppingWebDelegate delegate;
             std::shared_ptr<WebView> owner = std::make_shared<WebView>(Rect(0, 0, 300, 300));
             window.addSubview(owner);
             owner->setDelegate(&delegate);
             delegate.drop = [&owner] {
                 owner->removeFromSuperview();
                 owner.reset();
             };
             URLRequest request;
             request.url = "http://127.0.0.1:9/";
             // As with the button, a raw pointer avoids holding an extra reference across the call
             // that drops the view.
             WebView* raw = owner.get();
             raw->loadRequest(request);
         }},
    };
    return cases;
}

// gtest finds this by argument-dependent lookup and prints the readable name in place of the
// object's bytes.
void PrintTo(const CalloutCase& c, std::ostream* out) {
    *out << c.name;
}

class CalloutHoldTest : public ::testing::TestWithParam<CalloutCase> {};

TEST_P(CalloutHoldTest, TheKitGoesOnWithWhatItHolds) {
    const CalloutCase& c = GetParam();
    // Created before the window, so it is destroyed after it.
    testsupport::ViewKitDriver driver;
    auto window = std::make_shared<Window>(Rect(0, 0, 960, 640));
    window->makeKeyAndVisible();
    c.run(*window);
    // Lets work the case left behind run on. The 0.3 second animation, for example, ends within
    // this second, after its view was dropped.
    driver.advance(1.0);
}

INSTANTIATE_TEST_SUITE_P(EveryCase, CalloutHoldTest, ::testing::ValuesIn(calloutCases()),
                         [](const ::testing::TestParamInfo<CalloutCase>& info) {
                             return std::string(info.param.id);
                         });

} // namespace
