/*
 * Runs view controllers on a test driver whose clock is moved by hand and checks the life-cycle
 * calls, stacks, frames and focus that navigation, tabs, presentation and alerts leave behind.
 * Pages append their calls to one shared list; a test changes the controllers, advances the driver
 * and compares the list. An animated change is finished by that advance, so it has to come before
 * the check of the end state. Later tests look up registered layouts, compare drawn pictures, and
 * cover system alerts and the activity indicator.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/app/Alerts.h"
#include "host/app/MainQueue.h"
#include "host/input/TouchInput.h"
#include "host/ui/ActivityIndicatorView.h"
#include "host/ui/AlertController.h"
#include "host/ui/BarButtonItem.h"
#include "host/ui/Button.h"
#include "host/ui/Image.h"
#include "host/ui/Label.h"
#include "host/ui/LayoutRegistry.h"
#include "host/ui/NavigationBar.h"
#include "host/ui/NavigationController.h"
#include "host/ui/TabBar.h"
#include "host/ui/TabBarController.h"
#include "host/ui/TextField.h"
#include "host/ui/Window.h"
#include "support/GoldenImage.h"
#include "support/ViewKitDriver.h"

namespace {

using namespace host;

using Calls = std::vector<std::string>;

// A page that writes down its life-cycle calls as "name: call".
class Page : public ViewController {
public:
    // The title is set from the member, because the parameter has already been moved from. The
    // list is held by reference, so pages sharing it show the order of calls between them, such as
    // root leaving before second appears.
    Page(std::string name, Calls& calls) : _name(std::move(name)), _calls(calls) { setTitle(_name); }

protected:
    void viewDidLoad() override { note("did load"); }
    void viewWillAppear(bool) override { note("will appear"); }
    void viewWillLayoutSubviews() override { note("will lay out"); }
    void viewDidLayoutSubviews() override { note("did lay out"); }
    void viewDidAppear(bool) override { note("did appear"); }
    void viewWillDisappear(bool) override { note("will disappear"); }
    void viewDidDisappear(bool) override { note("did disappear"); }

private:
    void note(const char* call) { _calls.push_back(_name + ": " + call); }
    std::string _name;
    Calls& _calls;
};

// Turns a frame into its four numbers, so that one expectation compares them exactly and a failure
// prints them.
std::vector<double> edges(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

struct Screen {
    testsupport::ViewKitDriver driver;
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect(0, 0, 960, 640));
    Calls calls;

    Screen() { window->makeKeyAndVisible(); }
    std::shared_ptr<Page> page(const std::string& name) { return std::make_shared<Page>(name, calls); }
    // Swapping empties the list but leaves the object in place, which matters because the pages
    // hold a reference to it. A check then sees just the calls since the previous take.
    Calls take() {
        Calls taken;
        taken.swap(calls);
        return taken;
    }
};

TEST(ViewControllers, PushPopAndAnAlertWithTypedTextRunInThePhonesOrder) {
    Screen screen;
    auto root = screen.page("root");
    auto nav = std::make_shared<NavigationController>(root);
    // The first page runs through to did appear inside this call; no advance is needed before the
    // check.
    screen.window->setRootViewController(nav);
    EXPECT_EQ(screen.take(), (Calls{"root: did load", "root: will appear", "root: will lay out",
                                    "root: did lay out", "root: did appear"}));

    auto second = screen.page("second");
    nav->push(second, true);
    EXPECT_TRUE(nav->isTransitioning());
    // Ends the first slide before the next push starts, so the calls of the two pushes do not mix
    // in the list.
    screen.driver.advance(0.5);
    auto third = screen.page("third");
    nav->push(third, true);
    screen.driver.advance(0.5);
    // In both pushes the new page is loaded before the old one hears that it will disappear, and
    // the leaving page hears did disappear before the arriving one hears did appear.
    EXPECT_EQ(screen.take(), (Calls{"second: did load", "root: will disappear", "second: will appear",
                                    "second: will lay out", "second: did lay out", "root: did disappear",
                                    "second: did appear", "third: did load", "second: will disappear",
                                    "third: will appear", "third: will lay out", "third: did lay out",
                                    "second: did disappear", "third: did appear"}));
    EXPECT_EQ(third->navigationController(), nav.get());

    EXPECT_EQ(nav->pop(true), third);
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "the stack changes at once";
    screen.driver.advance(0.5);
    // The page coming back is not loaded or laid out again; its view still exists from the push.
    EXPECT_EQ(screen.take(), (Calls{"third: will disappear", "second: will appear", "third: did disappear",
                                    "second: did appear"}));
    EXPECT_EQ(third->navigationController(), nullptr);

    std::string confirmed;
    bool goneBeforeHandler = false;
    auto alert = std::make_shared<AlertController>("添加新小号", "");
    alert->addTextField([](TextField& field) { field.setPlaceholder("名称不能超过8个字符"); });
    alert->addTextField(); // refused: one field at most
    alert->addAction("取消", AlertAction::Style::Destructive);
    // The lambda takes alert by reference; a copy of the pointer stored in the alert's own action
    // would make the alert own itself. Whether the alert is gone is worked out inside the handler,
    // since checking it afterwards would say nothing about the order.
    alert->addAction("确认", AlertAction::Style::Default, [&](AlertAction&) {
        confirmed = alert->textFields().front()->text();
        goneBeforeHandler = second->presentedViewController() == nullptr && !alert->view().window();
    });
    ASSERT_EQ(alert->textFields().size(), 1u);
    second->present(alert, true);
    EXPECT_EQ(nav->presentedViewController(), alert.get()) << "the controller at the root presents";
    screen.driver.advance(0.5);
    EXPECT_TRUE(alert->textFields().front()->isFirstResponder());
    // Typed one character at a time, as from a keyboard: four ideographs and four letters make the
    // eight that the placeholder allows.
    for (char32_t c : std::u32string(U"小号名称abcd"))
        screen.driver.textInput().typeCharacter(c);
    View* confirm = screen.driver.findByText("确认");
    ASSERT_NE(confirm, nullptr);
    screen.driver.tap(*confirm);
    EXPECT_TRUE(confirmed.empty()) << "the handler waits until the alert is gone";
    screen.driver.advance(0.5);
    EXPECT_EQ(confirmed, "小号名称abcd");
    EXPECT_TRUE(goneBeforeHandler);
    EXPECT_EQ(screen.take(), (Calls{})) << "an alert leaves the pages under it where they are";
}

TEST(ViewControllers, FullScreenPresentationCoversTheGameAndDismissesWithItsCompletion) {
    // Adds up fingers over all phases: a tap is one finger going down and coming up, so an
    // unhindered tap counts 2.
    struct GameSink : TouchSink {
        void handleTouches(TouchPhase, const TouchPoint*, std::size_t count) override { touches += count; }
        std::size_t touches = 0;
    } game;
    testsupport::ViewKitDriver driver({960, 640}, 1.0, &game);
    Calls calls;
    auto root = std::make_shared<Page>("game", calls);
    root->view().setBackgroundColor(Color::clear());
    driver.kit().gameWindow().setPassesTouchesThrough(true);
    driver.kit().gameWindow().setRootViewController(root);
    // The root view takes no touches itself and its window passes them through, so a tap with
    // nothing presented goes on to the sink.
    root->view().setUserInteractionEnabled(false);

    driver.tapAt({100, 100});
    EXPECT_EQ(game.touches, 2u) << "with nothing up, the game gets the finger";

    struct Case {
        ModalTransitionStyle transition;
        Calls expected;
    };
    // Both transitions must give the same life-cycle list; list and counter are emptied per round
    // so the second is not measured on top of the first.
    for (const Case& c :
         {Case{ModalTransitionStyle::CoverVertical, {}}, Case{ModalTransitionStyle::CrossDissolve, {}}}) {
        calls.clear();
        game.touches = 0;
        auto page = std::make_shared<Page>("page", calls);
        page->setModalTransitionStyle(c.transition);
        bool presented = false, dismissed = false;
        root->present(page, true, [&] { presented = true; });
        EXPECT_FALSE(presented);
        EXPECT_TRUE(driver.runUntil([&] { return presented; }));
        EXPECT_TRUE(root->view().isHidden());
        driver.tapAt({100, 100});
        EXPECT_EQ(game.touches, 0u) << "a full-screen page keeps every finger";

        // Sent to the presenting controller, the dismissal closes what it presents.
        root->dismiss(true, [&] { dismissed = true; });
        EXPECT_TRUE(driver.runUntil([&] { return dismissed; }));
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(page->presentingViewController(), nullptr);
        EXPECT_FALSE(root->view().isHidden());
        // The covered page gets its disappear and appear calls but is neither loaded nor laid out
        // again on its return.
        EXPECT_EQ(calls, (Calls{"page: did load", "game: will disappear", "page: will appear",
                                "page: will lay out", "page: did lay out", "game: did disappear",
                                "page: did appear", "page: will disappear", "game: will appear",
                                "page: did disappear", "game: did appear"}));
    }
}

// A dismissal sent up from a page inside a presented container reaches the container, which
// may keep itself up; with something presented over it, it closes that.
TEST(ViewControllers, DismissGoesUpTheTreeAndClosesWhatIsPresentedFirst) {
    class Holder : public TabBarController {
    public:
        void dismiss(bool animated, std::function<void()> completion) override {
            ++asked;
            // Without the second condition, a dismissal aimed at something presented over the
            // holder would be refused as long as allow is off. The request is counted either way.
            if (allow || presentedViewController())
                TabBarController::dismiss(animated, std::move(completion));
        }
        int asked = 0;
        bool allow = false;
    };
    Screen screen;
    auto root = screen.page("root");
    screen.window->setRootViewController(root);
    auto tabs = std::make_shared<Holder>();
    auto inner = screen.page("inner");
    auto nav = std::make_shared<NavigationController>(inner);
    // Builds the path a dismissal climbs: the page, the navigation controller around it, then the
    // holder, which is the one root presents.
    tabs->setViewControllers({nav});
    root->present(tabs, false);
    screen.driver.advance(0.1);

    inner->dismiss(false);
    screen.driver.advance(0.1);
    EXPECT_EQ(tabs->asked, 1);
    EXPECT_EQ(root->presentedViewController(), tabs.get()) << "the holder kept itself up";

    auto alert = std::make_shared<AlertController>("t", "m");
    alert->addAction("OK", AlertAction::Style::Default);
    // Presenting climbs the same way, so the alert belongs to the holder and not to the page that
    // asked.
    inner->present(alert, false);
    screen.driver.advance(0.1);
    EXPECT_EQ(tabs->presentedViewController(), alert.get());
    alert->runAction(*alert->actions().front());
    screen.driver.advance(0.5);
    EXPECT_EQ(tabs->presentedViewController(), nullptr);
    EXPECT_EQ(root->presentedViewController(), tabs.get());

    tabs->allow = true;
    inner->dismiss(false);
    screen.driver.advance(0.1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST(ViewControllers, TabsShowTheSelectedPageAndHideTheBarForPushedPages) {
    testsupport::DeviceProfile profile = testsupport::DeviceProfile::landscapePhoneWithHomeIndicator();
    testsupport::ViewKitDriver driver(profile);
    auto window = std::make_shared<Window>(Rect(0, 0, profile.screen.width, profile.screen.height));
    window->makeKeyAndVisible();
    Calls calls;
    auto tabs = std::make_shared<TabBarController>();
    std::vector<std::shared_ptr<ViewController>> navs;
    std::vector<std::shared_ptr<Page>> pages;
    for (const char* name : {"我的", "福利", "任务", "攻略", "客服"}) {
        pages.push_back(std::make_shared<Page>(name, calls));
        auto nav = std::make_shared<NavigationController>(pages.back());
        nav->tabBarItem().setTitle(name);
        navs.push_back(nav);
    }
    tabs->setViewControllers(navs);
    window->setRootViewController(tabs);
    EXPECT_DOUBLE_EQ(tabs->tabBar().frame().height, 49 + 21);
    EXPECT_DOUBLE_EQ(tabs->tabBar().frame().maxY(), profile.screen.height);

    // Drops the calls of the first tab coming up, so the list below belongs to the tap.
    calls.clear();
    // Slots count from 0, so slot 2 is the third page. The tap is aimed 20 points below the bar's
    // top, inside the upper 49 of its 70 points.
    driver.tapAt({tabs->tabBar().slotRect(2).midX(), tabs->tabBar().frame().y + 20});
    EXPECT_EQ(tabs->selectedIndex(), 2);
    // The chosen page is loaded only now, on its first selection; setting up the five tabs did not
    // load it.
    EXPECT_EQ(calls,
              (Calls{"我的: will disappear", "任务: did load", "任务: will appear", "任务: will lay out",
                     "任务: did lay out", "我的: did disappear", "任务: did appear"}));

    auto pushed = std::make_shared<Page>("detail", calls);
    pushed->setHidesBottomBarWhenPushed(true);
    // The cast holds because navs was filled with navigation controllers alone. Without animation
    // the bar's state can be checked right after the push and the pop.
    static_cast<NavigationController*>(navs[2].get())->push(pushed, false);
    EXPECT_TRUE(tabs->isTabBarHidden());
    static_cast<NavigationController*>(navs[2].get())->pop(false);
    EXPECT_FALSE(tabs->isTabBarHidden());
}

TEST(ViewControllers, PagesLaidOutUnderTheBarsReachUnderThemAndOtherPagesSitBetween) {
    struct Phone {
        testsupport::DeviceProfile profile;
        double statusBar;
    };
    // Two phones with different status bars, 20 and 44 points, show that the offset follows the
    // bar. On the first, a page under the bars starts at -20 and is 667 + 20 = 687 high; on the
    // second it starts at -44 and is 812 + 44 = 856 high.
    for (const Phone& phone :
         {Phone{{{375, 667}, 1.0, 0.0, "12.0"}, 20}, Phone{{{375, 812}, 1.0, 34.0, "12.0"}, 44}}) {
        const Size screen = phone.profile.screen;
        SCOPED_TRACE(screen.height);
        testsupport::ViewKitDriver driver(phone.profile);
        auto window = std::make_shared<Window>(Rect(0, 0, screen.width, screen.height));
        window->makeKeyAndVisible();
        Calls calls;
        auto under = std::make_shared<Page>("under", calls);
        under->setExtendsUnderBars(true);
        auto between = std::make_shared<Page>("between", calls);
        auto underNav = std::make_shared<NavigationController>(under);
        auto betweenNav = std::make_shared<NavigationController>(between);
        auto tabs = std::make_shared<TabBarController>();
        tabs->setViewControllers({underNav, betweenNav});
        window->setRootViewController(tabs);
        // Frames are set by layout, so it is run before reading them here and again after the
        // push, the pop and the tab change below.
        window->layoutIfNeeded();
        const double tabBar = tabs->tabBar().frame().height;
        // Laid out as on the phone, from a screen top the status bar's height above the kit's.
        EXPECT_EQ(edges(under->view().frame()),
                  edges(Rect(0, -phone.statusBar, screen.width, screen.height + phone.statusBar)));
        // Passing nullptr converts to window coordinates. On the first phone the page's top is at
        // -20, so 20 + kHeight inside the page is kHeight in the window, the lower edge of the
        // navigation bar.
        EXPECT_EQ(under->view().convertTo({0, phone.statusBar + NavigationBar::kHeight}, nullptr).y,
                  NavigationBar::kHeight);
        // The same check at the other end: 687 minus the tab bar, less the 20 above the screen, is
        // 667 minus the tab bar, which is the bar's top.
        EXPECT_EQ(under->view().convertTo({0, under->view().bounds().height - tabBar}, nullptr).y,
                  tabs->tabBar().frame().y);

        auto pushed = std::make_shared<Page>("pushed", calls);
        underNav->push(pushed, false);
        window->layoutIfNeeded();
        const Rect room(0, NavigationBar::kHeight, screen.width,
                        screen.height - tabBar - NavigationBar::kHeight);
        EXPECT_EQ(edges(pushed->view().frame()), edges(room))
            << "a page pushed without hiding the tab bar sits between the bars";
        underNav->pop(false);
        window->layoutIfNeeded();
        EXPECT_EQ(edges(under->view().frame()),
                  edges(Rect(0, -phone.statusBar, screen.width, screen.height + phone.statusBar)));

        tabs->setSelectedIndex(1);
        window->layoutIfNeeded();
        EXPECT_EQ(edges(between->view().frame()), edges(room));
    }
}

// A centre closed mid-slide: the slide's end finds its controller gone and leaves the pages as
// the closing left them. No page appears, disappears or is laid out again, and the page that
// was sliding away is not put back in its place.
TEST(ViewControllers, ASlideOutlivingItsNavigationControllerEndsQuietly) {
    Screen screen;
    auto root = screen.page("root");
    auto nav = std::make_shared<NavigationController>(root);
    screen.window->setRootViewController(nav);
    nav->push(screen.page("second"), true);
    // Shows below that clearing the root and the local pointer really destroyed the controller; if
    // the running slide kept it alive, the test would check another case.
    std::weak_ptr<NavigationController> gone = nav;
    screen.window->setRootViewController(nullptr);
    nav.reset();
    ASSERT_TRUE(gone.expired());
    const Calls closing = screen.take();
    // The page sliding out was told it would disappear as the push began: it is told it did.
    EXPECT_EQ(std::count(closing.begin(), closing.end(), "root: did disappear"), 1)
        << ::testing::PrintToString(closing);
    const std::vector<double> slidAway = edges(root->view().frame());
    screen.driver.advance(1.0);
    EXPECT_EQ(screen.take(), Calls{}) << "after what the closing said: " << ::testing::PrintToString(closing);
    EXPECT_EQ(edges(root->view().frame()), slidAway);
}

TEST(ViewControllers, BackSwipeFromTheEdgePopsUnlessOnTheRoot) {
    Screen screen;
    auto nav = std::make_shared<NavigationController>(screen.page("root"));
    screen.window->setRootViewController(nav);
    nav->push(screen.page("second"), false);

    screen.driver.drag({{300, 300}, {340, 300}, {500, 300}, {700, 300}});
    screen.driver.advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "away from the edge nothing happens";

    // From x 5 to 420 is 415 points, less than half of the 960 wide window, and still enough to
    // pop.
    screen.driver.drag({{5, 300}, {40, 300}, {200, 300}, {420, 300}});
    screen.driver.advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // From here the drag that did nothing above pops the page pushed next; repeated on the root it
    // must leave the count at 1.
    nav->enableFullScreenBackSwipe();
    nav->push(screen.page("third"), false);
    screen.driver.drag({{300, 300}, {340, 300}, {500, 300}, {700, 300}});
    screen.driver.advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    screen.driver.drag({{300, 300}, {340, 300}, {500, 300}, {700, 300}});
    screen.driver.advance(0.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "never from the root page";
}

TEST(ViewControllers, RegistryBuildsByNameAndAnswersNullForUnknownNames) {
    LayoutRegistry& registry = LayoutRegistry::shared();
    Calls calls;
    registry.registerController("Board", "LoginPage", [&] { return std::make_shared<Page>("login", calls); });
    // Two objects, of which the loader must hand out the last: the view 5 points wide and not the
    // label.
    registry.registerNib("SmallView", [] {
        return std::vector<std::shared_ptr<View>>{std::make_shared<Label>(),
                                                  std::make_shared<View>(Rect(0, 0, 5, 5))};
    });
    EXPECT_NE(registry.instantiateController("Board", "LoginPage"), nullptr);
    // The board and the name together make the key: neither a wrong name in the right board nor
    // the right name in another board finds the page.
    EXPECT_EQ(registry.instantiateController("Board", "Missing"), nullptr);
    EXPECT_EQ(registry.instantiateController("Other", "LoginPage"), nullptr);
    ASSERT_NE(registry.loadNibView("SmallView"), nullptr);
    EXPECT_DOUBLE_EQ(registry.loadNibView("SmallView")->frame().width, 5) << "the view is the last object";
    EXPECT_EQ(registry.loadNibView("Missing"), nullptr);
    EXPECT_EQ(registry.loadCell("Missing", "Missing"), nullptr);
}

TEST(ViewControllers, NavigationBarWithBackItemAndTitleViewAsTheGoldenShows) {
    testsupport::ViewKitDriver driver({375, 160}, 1.0);
    auto window = std::make_shared<Window>(Rect(0, 0, 375, 160));
    window->makeKeyAndVisible();
    Calls calls;
    auto first = std::make_shared<Page>("账号", calls);
    auto nav = std::make_shared<NavigationController>(first);
    nav->navigationBar().setBarTintColor(Color::white());
    nav->navigationBar().setShadowImage(Image::filled(Color::rgb(0xf0, 0xf0, 0xf0)));
    nav->navigationBar().setTitleTextAttributes({std::nullopt, Color::black()});
    window->setRootViewController(nav);
    auto second = std::make_shared<Page>("second", calls);
    second->view().setBackgroundColor(Color::rgb(240, 244, 250));
    auto title = std::make_shared<View>(Rect(0, 0, 120, 30));
    // The tag lets the test find the title view inside the bar after the push, which proves it was
    // put in place before the picture is compared.
    title->setTag(10001);
    auto icon = std::make_shared<View>(Rect(0, 5, 20, 20));
    icon->setBackgroundColor(Color::rgb(73, 136, 253));
    icon->layer().setCornerRadius(10);
    title->addSubview(icon);
    auto text = std::make_shared<Label>(Rect(25, 0, 95, 30));
    text->setText("用户中心");
    text->setFont(Font::boldSystem(20));
    text->setTextAlignment(TextAlign::Center);
    title->addSubview(text);
    second->navigationItem().setTitleView(title);
    second->navigationItem().setRightBarButtonItem(std::make_shared<BarButtonItem>("完成", [] {}));
    nav->push(second, false);
    ASSERT_NE(nav->navigationBar().viewWithTag(10001), nullptr);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(), "ui/navigation_bar", {8, 40}));
}

TEST(ViewControllers, TabBarWithFiveItemsAsTheGoldenShows) {
    testsupport::ViewKitDriver driver({375, 120}, 1.0);
    auto window = std::make_shared<Window>(Rect(0, 0, 375, 120));
    window->makeKeyAndVisible();
    auto tabs = std::make_shared<TabBarController>();
    std::vector<std::shared_ptr<ViewController>> pages;
    // One colour for each name below; i walks both lists together, so they must be equally long.
    const Color colours[] = {Color::rgb(230, 80, 60), Color::rgb(250, 170, 30), Color::rgb(60, 180, 90),
                             Color::rgb(60, 130, 230), Color::rgb(150, 90, 210)};
    int i = 0;
    for (const char* name : {"我的", "福利", "任务", "攻略", "客服"}) {
        auto page = std::make_shared<ViewController>();
        page->tabBarItem().setTitle(name);
        // The faded picture marks the unselected state and the full colour the selected one, so a
        // mix-up of the two shows in the golden.
        page->tabBarItem().setImage(Image::filled(colours[i].withAlpha(0.35), {25, 25}));
        page->tabBarItem().setSelectedImage(Image::filled(colours[i], {25, 25}));
        pages.push_back(page);
        ++i;
    }
    tabs->setViewControllers(pages);
    tabs->setSelectedIndex(1);
    tabs->tabBar().setBackgroundImage(Image::filled(Color::white()));
    tabs->tabBar().setShadowImage(Image::filled(Color::rgb(250, 250, 250)));
    tabs->tabBar().setTintColor(Color::rgb(0x49, 0x88, 0xFD));
    window->setRootViewController(tabs);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(), "ui/tab_bar", {8, 40}));
}

TEST(ViewControllers, AlertWithATextFieldAsTheGoldenShows) {
    testsupport::ViewKitDriver driver({375, 300}, 1.0);
    auto window = std::make_shared<Window>(Rect(0, 0, 375, 300));
    window->makeKeyAndVisible();
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    auto alert = std::make_shared<AlertController>("修改小号昵称", "");
    alert->addTextField([](TextField& f) { f.setPlaceholder("名称不能超过8个字符"); });
    alert->addAction("取消", AlertAction::Style::Destructive);
    alert->addAction("确认", AlertAction::Style::Default);
    root->present(alert, false);
    driver.advance(0.1);
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(), "ui/alert_text_field", {8, 40}));
}

TEST(ViewControllers, SystemAlertsShowInTheKitAndAreStillRecorded) {
    testsupport::ViewKitDriver driver;
    // The record is shared between tests, so it is emptied before and after; the count of 1 below
    // would otherwise include alerts shown earlier.
    Alerts::shared().clear();
    // The alert comes up in a window of its own, so the count rises by one and must fall back when
    // the button closes it.
    const std::size_t windows = driver.kit().windows().size();
    Alerts::shared().show("提示", "网络连接失败", "确定");
    driver.advance(0.5);
    ASSERT_NE(driver.findByText("网络连接失败"), nullptr) << driver.dump();
    EXPECT_EQ(driver.kit().windows().size(), windows + 1);
    driver.tap(*driver.findByText("确定"));
    driver.advance(0.5);
    EXPECT_EQ(driver.findByText("网络连接失败"), nullptr);
    EXPECT_EQ(driver.kit().windows().size(), windows);
    ASSERT_EQ(Alerts::shared().shown().size(), 1u);
    EXPECT_EQ(Alerts::shared().shown().front().message, "网络连接失败");
    Alerts::shared().clear();
}

TEST(ViewControllers, ActivityIndicatorTurnsOnTheClock) {
    testsupport::ViewKitDriver driver;
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorView::Style::Large);
    driver.kit().gameWindow().addSubview(spinner);
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    const int before = spinner->phase();
    driver.advance(0.25);
    // A quarter of a second moves three of twelve steps, which makes one turn a second. The
    // remainder handles the wrap: starting from 10, three steps on is 13 % 12 = 1.
    EXPECT_EQ(spinner->phase(), (before + 3) % 12);
    spinner->stopAnimating();
    driver.advance(0.5);
    // Once stopped, the phase stands still although the clock runs on, and the view hides itself.
    EXPECT_EQ(spinner->phase(), (before + 3) % 12);
    EXPECT_TRUE(spinner->isHidden());
}

} // namespace
