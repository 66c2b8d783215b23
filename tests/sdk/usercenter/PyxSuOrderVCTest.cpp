// The booking pages against the fake account server: the perk tags and the discount badge
// of a row (also on a reused cell), a tap that only opens the box address, a fresh bookings
// page each time, and the table's top by device (golden of the list).

#include "sdk/usercenter/UserCentreFixture.h"

#include "sdk/usercenter/PyxSuMyOrderVC.h"
#include "sdk/usercenter/PyxSuOrderCell.h"
#include "sdk/usercenter/PyxSuOrderModel.h"
#include "sdk/usercenter/PyxSuOrderVC.h"

#include "host/app/UrlOpener.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/NavigationBar.h"
#include "host/ui/TableView.h"
#include "support/GoldenImage.h"

namespace {

using sdk::JsonValue;
using sdk::PyxSuOrderVC;

// The figures follow from the id: game 1 gets "301M" and 1000 downloads, which the row's text is
// checked against.
JsonValue game(int id, const std::string& name, std::vector<std::string> tags, const char* discount) {
    JsonValue entry{JsonValue::Object()};
    entry.set("id", id);
    entry.set("pic1", "");
    entry.set("welfare", "送VIP8");
    entry.set("booking", "1");
    // A null leaves the key out, while an empty text is sent as it is. The tests use both, since
    // neither may produce a badge.
    if (discount)
        entry.set("box_discount", discount);
    entry.set("downloadnum", 1000 * id);
    entry.set("gamesize", std::to_string(300 + id) + "M");
    entry.set("gamename", name);
    JsonValue list{JsonValue::Array()};
    for (const auto& tag : tags)
        list.append(JsonValue(tag));
    entry.set("fuli", list);
    return entry;
}

// The two lists are ordered separately by path and must be in place before the page that loads
// them is opened.
class PyxSuOrderVCTest : public UserCentreFixture {
protected:
    void games(const std::string& path, std::vector<JsonValue> entries) {
        JsonValue order{JsonValue::Object()};
        order.set("name", kPlayer);
        order.set("path", path);
        order.set("games", JsonValue(JsonValue::Array(entries.begin(), entries.end())));
        ASSERT_TRUE(server.control("bookings", order));
    }

    PyxSuOrderVC* openBookings() {
        loggedIn();
        if (!openCentre() || !profile())
            return nullptr;
        const std::size_t before = server.log().size();
        profile()->goToOtherVC(13);
        driver->advance(1.0);
        settle(PyxSuOrderVC::kListPath, before);
        driver->advance(0.5);
        // Null if a different page is on top; the callers check for it.
        return dynamic_cast<PyxSuOrderVC*>(profileNav()->viewControllers().back().get());
    }

    // Looks at the cell's three labels in order and skips the hidden ones, so the result shows
    // both which tags appear and how many.
    static std::vector<std::string> shownTags(sdk::PyxSuOrderCell& cell) {
        std::vector<std::string> shown;
        for (int i = 0; i < 3; ++i)
            if (!cell.perkLabel(i)->isHidden())
                shown.push_back(cell.perkLabel(i)->text());
        return shown;
    }
};

TEST_F(PyxSuOrderVCTest, ARowShowsThreeTagsAtMostAndABadgeOnlyWithADiscount) {
    // The three games cover five tags with a discount, one tag with no discount key, and no tags
    // with an empty discount.
    games(PyxSuOrderVC::kListPath, {game(1, "星海远征", {"首充", "返利", "VIP", "礼包", "月卡"}, "5折"),
                                    game(2, "云端牧场", {"首充"}, nullptr), game(3, "风之旅人", {}, "")});
    PyxSuOrderVC* page = openBookings();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->navTitleL().text(), "游戏预约");
    EXPECT_EQ(page->tableView().frame().y, 64);
    // The 64 above is measured inside the page's view; this is the same edge in the window, right
    // under the navigation bar.
    EXPECT_EQ(inWindow(page->tableView()).y, host::NavigationBar::kHeight);
    ASSERT_EQ(page->dataSource().size(), 3u);
    page->tableView().layoutIfNeeded();
    auto* first = dynamic_cast<sdk::PyxSuOrderCell*>(page->tableView().cellForRow(0));
    ASSERT_NE(first, nullptr);
    // The first three of the five tags, each with a space on either side.
    EXPECT_EQ(shownTags(*first), (std::vector<std::string>{" 首充 ", " 返利 ", " VIP "}));
    EXPECT_EQ(first->showL()->text(), "送VIP8 301M 1000人在玩");
    EXPECT_FALSE(first->tagL()->isHidden());
    EXPECT_EQ(first->tagL()->text(), "  5折  ");
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-bookings", {8, 80}));

    // The same cell filled with the next games: it keeps no tag or badge of the first.
    for (std::size_t row : {1u, 2u}) {
        // Filling the cell directly imitates a table that hands it on to another row, without
        // having to scroll one.
        first->setModel(std::static_pointer_cast<sdk::PyxSuOrderModel>(page->dataSource()[row]));
        EXPECT_EQ(shownTags(*first),
                  row == 1 ? std::vector<std::string>{" 首充 "} : std::vector<std::string>{});
        // The unused label must lose its text as well as be hidden, so that nothing of the first
        // game is left in it.
        EXPECT_EQ(first->perkLabel(2)->text(), "");
        EXPECT_TRUE(first->tagL()->isHidden()) << row;
        EXPECT_EQ(first->tagL()->text(), "") << row;
    }
}

TEST_F(PyxSuOrderVCTest, ARowOpensTheBoxAndMyBookingsIsAFreshPageEachTime) {
    const std::string box = "https://box.example/wap";
    // The cell's tap opens this address, so it has to be set before the tap. It sits in a shared
    // instance and not in the page.
    sdk::ShareVale::sharedInstance().iosWapBoxUrl = box;
    games(PyxSuOrderVC::kListPath, {game(1, "星海远征", {"首充"}, "5折")});
    games(sdk::PyxSuMyOrderVC::kListPath,
          {game(2, "云端牧场", {}, nullptr), game(3, "风之旅人", {}, nullptr)});
    PyxSuOrderVC* page = openBookings();
    ASSERT_NE(page, nullptr);
    page->tableView().layoutIfNeeded();
    // The opener is shared too and may already hold requests, so the test expects one more than
    // before and not exactly one.
    const std::size_t opened = host::UrlOpener::shared().requests().size();
    const std::size_t before = server.log().size();
    driver->tap(*page->tableView().cellForRow(0));
    driver->advance(1.0);
    // Gives a request that should not exist the time to reach the log.
    sdk::HttpSession::shared().waitForIdle(5);
    ASSERT_EQ(host::UrlOpener::shared().requests().size(), opened + 1);
    EXPECT_EQ(host::UrlOpener::shared().requests().back(), box);
    EXPECT_EQ(server.log().size(), before) << "a tap sends no request";

    for (int visit = 0; visit < 2; ++visit) {
        // Taken anew for each visit; otherwise the second visit could be satisfied by the load of
        // the first.
        const std::size_t sent = server.log().size();
        // The bar places its items when it is next laid out.
        page->navBtn().window()->layoutIfNeeded();
        driver->tap(page->navBtn());
        driver->advance(1.0);
        EXPECT_EQ(settle(sdk::PyxSuMyOrderVC::kListPath, sent)["pagecode"].text(), "1");
        auto* mine = dynamic_cast<sdk::PyxSuMyOrderVC*>(profileNav()->viewControllers().back().get());
        ASSERT_NE(mine, nullptr);
        EXPECT_EQ(mine->navTitleL().text(), "我的预约");
        EXPECT_EQ(mine->dataSource().size(), 2u);
        EXPECT_FALSE(mine->navigationItem().rightBarButtonItem()) << "no way further";
        // Back to the bookings page, whose button starts the next visit.
        profileNav()->pop(false);
        driver->advance(0.5);
    }
    // Counted over the whole log: a page that was kept and shown again would have loaded just
    // once.
    EXPECT_EQ(count(sdk::PyxSuMyOrderVC::kListPath), 2u) << "each visit is a new page with its own load";
}

TEST_F(PyxSuOrderVCTest, TheListStartsBelowTheTallerBarBesideAHomeIndicator) {
    // Must come before the page is opened, so that the page is laid out for this device.
    useDevice({{375, 812}, 1.0, 34.0, "12.0"});
    PyxSuOrderVC* page = openBookings();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->tableView().frame().y, 88);
    EXPECT_EQ(page->tableView().frame().height, page->view().bounds().height - 88);
    // On the screen the list starts right under the navigation bar and ends at the bottom.
    driver->render();
    const host::Rect shown = inWindow(page->tableView());
    EXPECT_EQ(shown.y, host::NavigationBar::kHeight);
    // 812 is the device's full height. Unlike the coupon table, this list keeps no margin for the
    // 34 at the bottom.
    EXPECT_EQ(shown.maxY(), 812);
}

} // namespace
