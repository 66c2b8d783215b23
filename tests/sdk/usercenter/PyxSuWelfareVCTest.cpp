// The welfare tab: its segment pager (pages load on their first visit only, a swipe moves
// the selection, the back button closes the centre) and the welfare page (the VIP table and
// the welfare text, folded and unfolded).

#include "sdk/usercenter/WelfareTabFixture.h"

#include <cmath>

#include "sdk/ui/PyxShowLabel.h"
#include "sdk/usercenter/PyxActivityVC.h"
#include "sdk/usercenter/PyxGiftVC.h"
#include "sdk/usercenter/PyxServerVC.h"

#include "host/ui/NavigationBar.h"
#include "host/ui/TabBar.h"
#include "host/ui/TabBarController.h"
#include "host/ui/TableView.h"
#include "host/ui/TextLayout.h"
#include "support/GoldenImage.h"

namespace {

using sdk::JsonValue;
using sdk::PyxWelfareVC;

// Drives the welfare tab with taps, drags and direct calls to its pages, and checks frames,
// selected buttons and the server's request log. A test sets the reply with welfare() before
// openWelfare(), because the page asks for its data while the tab opens. The page pointers belong
// to the centre that is open at that moment, so tests that loop over cases close it and look the
// page up again in the next round.
class PyxSuWelfareVCTest : public WelfareTabFixture {
protected:
    static JsonValue vipList(int entries) {
        // The list holds just the entries, numbered from 1. The page puts a header row in front,
        // so n entries become n + 1 rows in its data source.
        JsonValue list{JsonValue::Array()};
        for (int i = 1; i <= entries; ++i)
            list.append(JsonValue::Object{{"item1", "VIP" + std::to_string(i)},
                                          {"item2", std::to_string(i * 100) + "元"}});
        return list;
    }

    // One reply feeds three parts of the page: the rebate line, the VIP table and the folding
    // text.
    static JsonValue fuli(int vipEntries, const std::string& text) {
        return JsonValue::Object{{"fanli", "单日充值满100元返利10%，满500元返利15%"},
                                 {"vipList", vipList(vipEntries)},
                                 {"box_content", text}};
    }

    // Null when the tab is not open or child 0 is of another class, so callers assert on it first.
    PyxWelfareVC* welfarePage() const { return page<PyxWelfareVC>(0); }
};

TEST_F(PyxSuWelfareVCTest, SegmentsShowTheirPagesOnTheFirstVisitOnly) {
    sdk::PyxSuWelfareVC* tab = openWelfare();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(box(tab->topView().frame()), box(host::Rect(32, 85, 311, 36)));
    // Below the navigation bar and above the tab bar, whatever size the view takes.
    const double height = tab->view().bounds().height;
    // The pager's top follows from the segment bar: 85 + 36 + 21 = 142. The 49 taken off the
    // bottom is the tab bar.
    EXPECT_EQ(box(tab->scrollView().frame()), box(host::Rect(0, 142, 375, height - 142 - 49)));
    // On the screen: 21 points under the navigation bar, the pages down to the tab bar.
    EXPECT_EQ(inWindow(tab->topView()).y, host::NavigationBar::kHeight + 21);
    EXPECT_EQ(inWindow(tab->scrollView()).maxY(), centre()->tabBar().frame().y);
    EXPECT_EQ(tab->scrollView().contentSize().width, 4 * 375);
    EXPECT_EQ(tab->nowBtn(), tab->segmentButtons()[0].get());
    EXPECT_TRUE(tab->segmentButtons()[0]->isSelected());
    // The child controllers exist from the start; it is their views that must stay unloaded, since
    // a loaded page would send its request.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_FALSE(tab->children()[i]->isViewLoaded()) << "page " << i << " waits for its segment";
    EXPECT_EQ(count(PyxWelfareVC::kPath), 1u);

    showSegment(1, sdk::PyxActivityVC::kListPath);
    EXPECT_EQ(tab->nowBtn(), tab->segmentButtons()[1].get());
    EXPECT_FALSE(tab->segmentButtons()[0]->isSelected());
    EXPECT_EQ(tab->scrollView().contentOffset().x, 375);
    ASSERT_TRUE(tab->children()[1]->isViewLoaded());
    EXPECT_EQ(box(tab->children()[1]->view().frame()), box(host::Rect(375, 0, 375, height - 142 - 49)));
    // Going from page 1 to page 3 scrolls from 375 to 1125 and passes 750, the offset of page 2.
    showSegment(3, sdk::PyxServerVC::kListPath);
    EXPECT_FALSE(tab->children()[2]->isViewLoaded()) << "an animated scroll past a page does not show it";
    // A second tap on the selected segment and a return to a loaded page must not ask again. No
    // path is given, because showSegment() would then wait for a request that is not expected.
    showSegment(1);
    showSegment(1);
    showSegment(0);
    // Gives a stray request time to be sent and answered, so that the counts below would include
    // it.
    driver->advance(1.0);
    sdk::HttpSession::shared().waitForIdle(10);
    for (const char* path : {PyxWelfareVC::kPath, sdk::PyxActivityVC::kListPath, sdk::PyxServerVC::kListPath})
        EXPECT_EQ(count(path), 1u) << path;
    EXPECT_EQ(count(sdk::PyxGiftVC::kListPath), 0u);

    // A finger swipes from the activities to the gift packs.
    showSegment(1);
    layOut();
    // Taken before the drag, so that settle() accepts a gift list request caused by the swipe and
    // nothing older.
    const std::size_t before = server.log().size();
    const double y = inWindow(tab->scrollView()).y + 300;
    // The finger travels 240 points to the left, more than half of the 375-point page, and the
    // pager must come to rest on the next page.
    driver->drag({{300, y}, {220, y}, {140, y}, {60, y}});
    driver->advance(1.0);
    settle(sdk::PyxGiftVC::kListPath, before);
    EXPECT_EQ(tab->scrollView().contentOffset().x, 2 * 375);
    EXPECT_EQ(tab->nowBtn(), tab->segmentButtons()[2].get());
    EXPECT_EQ(tab->nowBtn()->currentTitle(), "礼包");
    EXPECT_FALSE(tab->segmentButtons()[1]->isSelected());
    EXPECT_TRUE(tab->children()[2]->isViewLoaded());
}

TEST_F(PyxSuWelfareVCTest, BesideAHomeIndicatorTheBarAndThePagerMoveIn) {
    // Replaces the driver and root made in SetUp(), so it has to come before the centre is opened.
    // Everything at the top sits 24 points lower than on the golden phone (85 becomes 109, 142
    // becomes 166), and the bottom inset grows by the indicator's 34, from 49 to 83.
    useDevice({{375, 812}, 1.0, 34.0, "12.0"});
    sdk::PyxSuWelfareVC* tab = openWelfare();
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->topView().frame().y, 109);
    EXPECT_EQ(box(tab->scrollView().frame()),
              box(host::Rect(0, 166, 375, tab->view().bounds().height - 166 - 83)));
}

TEST_F(PyxSuWelfareVCTest, TheBackButtonClosesTheCentreAndBringsBackTheFloatingButtonUnlessSwitchedOff) {
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "switched off" : "switched on");
        sdk::PyxSuWelfareVC* tab = openWelfare();
        ASSERT_NE(tab, nullptr);
        // Set once the centre is open, because openCentre() has to tap the floating button to get
        // there.
        sdk::ShareVale::sharedInstance().isHideSuspend = hidden;
        driver->tap(tab->backBtn());
        driver->advance(1.0);
        EXPECT_EQ(centre(), nullptr);
        EXPECT_EQ(sdk::DovHelperBtn::shared().isHidden(), hidden);
        // The session object is shared by the whole process, and the next round needs the floating
        // button again.
        sdk::ShareVale::sharedInstance().isHideSuspend = false;
    }
}

TEST_F(PyxSuWelfareVCTest, AVipTableOfFourRowsOrMoreStartsWholeAndFolds) {
    struct Case {
        int entries;
        double height;
        bool toggle;
    };
    // Each row is 44 points tall and the header counts as one: 2 entries give 3 × 44 = 132, 3 give
    // 176 and 6 give 7 × 44 = 308.
    const Case cases[] = {
        {2, 132, false}, // three rows with the header: no toggle, nothing below the table
        {3, 176, true},  // four rows: whole, which is as tall as folded
        {6, 308, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        welfare(JsonValue::Object{{"fuli", fuli(c.entries, "每日登录领取福利")}});
        ASSERT_NE(openWelfare(), nullptr);
        PyxWelfareVC* page = welfarePage();
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->dataSource().size(), std::size_t(c.entries + 1));
        EXPECT_EQ(page->dataSource()[0]["item1"].text(), "等级");
        EXPECT_EQ(page->tableViewH().constant(), c.height);
        EXPECT_EQ(page->vipBtn().isHidden(), !c.toggle);
        if (!c.toggle) {
            EXPECT_EQ(page->tableViewBottom().constant(), 0);
        } else {
            // Selected means unfolded. The first click folds to four rows and the second restores
            // the full height: 308, 176, 308 for six entries. With three entries both states are
            // 176, so that case proves just that the toggle appears.
            EXPECT_TRUE(page->vipBtn().isSelected());
            page->doVipBtnClick(page->vipBtn());
            EXPECT_EQ(page->tableViewH().constant(), 176);
            page->doVipBtnClick(page->vipBtn());
            EXPECT_EQ(page->tableViewH().constant(), c.height);
        }
        // The next round needs a new page that loads the new reply.
        closeCentre();
    }
}

TEST_F(PyxSuWelfareVCTest, AWelfareTextOfFourRowsStartsAtThreeLines) {
    struct Case {
        const char* text;
        int rows;
    };
    // The blank lines around the first text would raise its row count above three if they were not
    // trimmed, and the toggle would appear.
    const Case cases[] = {
        {"\n  一、每日登录领取元宝\n二、周末双倍经验\n三、首充赠送坐骑 \n\n", 3}, // trimmed: whole
        {"一、每日登录领取元宝\n二、周末双倍经验\n三、首充赠送坐骑\n四、月卡每日返还", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        welfare(JsonValue::Object{{"fuli", fuli(2, c.text)}});
        ASSERT_NE(openWelfare(), nullptr);
        PyxWelfareVC* page = welfarePage();
        ASSERT_NE(page, nullptr);
        sdk::PyxShowLabel& label = page->fuliL();
        EXPECT_EQ(label.rows(), c.rows);
        EXPECT_EQ(label.w(), 375 - 64);
        // Line heights can be fractional, so the folded height is rounded up to a whole point to
        // keep the third line from being clipped.
        const double threeLines = std::ceil(3 * host::TextLayout::lineHeight(label.font()));
        if (c.rows == 3) {
            // Compares one byte, the first of the character's encoding, which is enough to rule
            // out a leading newline or space.
            EXPECT_EQ(label.text().front(), "一"[0]) << "trimmed";
            EXPECT_EQ(page->fuliH().constant(), label.maxHeight());
            EXPECT_TRUE(page->fuliBtn().isHidden());
            EXPECT_EQ(page->fuliBottom().constant(), 16);
        } else {
            EXPECT_EQ(page->fuliH().constant(), threeLines);
            EXPECT_FALSE(page->fuliBtn().isHidden());
            // Unlike the VIP table, the text starts folded, so the first click below unfolds it
            // and the second folds it back.
            EXPECT_FALSE(page->fuliBtn().isSelected());
            page->showFuliOrClose(page->fuliBtn());
            EXPECT_EQ(page->fuliH().constant(), label.maxHeight());
            page->showFuliOrClose(page->fuliBtn());
            EXPECT_EQ(page->fuliH().constant(), threeLines);
        }
        closeCentre();
    }
}

// Five entries and the header make six rows, so folding the table changes the picture. The text
// has four lines and stays folded to three in both images; "expanded" and "collapsed" refer to the
// table alone.
TEST_F(PyxSuWelfareVCTest, TheWelfarePageFoldedAndUnfolded) {
    welfare(JsonValue::Object{
        {"fuli", fuli(5, "一、每日登录领取元宝\n二、周末双倍经验\n三、首充赠送坐骑\n四、月卡每日返还")}});
    ASSERT_NE(openWelfare(), nullptr);
    PyxWelfareVC* page = welfarePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->fanliL().text(), "单日充值满100元返利10%，满500元返利15%");
    driver->advance(1.0);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-welfare-expanded", {8, 80}));
    page->doVipBtnClick(page->vipBtn());
    driver->advance(1.0);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-welfare-collapsed", {8, 80}));
}

TEST_F(PyxSuWelfareVCTest, ARefusalToastsAndTheRebateButtonOpensTheServiceTab) {
    // A string in place of the object is a refusal: the page toasts it and leaves its table
    // without even the header row.
    welfare(JsonValue::Object{{"fuli", "活动未开启"}});
    ASSERT_NE(openWelfare(), nullptr);
    PyxWelfareVC* page = welfarePage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(toasted("活动未开启"));
    EXPECT_TRUE(page->dataSource().empty());
    EXPECT_EQ(page->fanliL().text(), "");
    // The tap is aimed by the button's frame, which has to be laid out first.
    layOut();
    driver->tap(page->fanliBtn());
    driver->advance(0.5);
    EXPECT_EQ(centre()->selectedIndex(), 4);
}

} // namespace
