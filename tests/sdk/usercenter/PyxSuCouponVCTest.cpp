// The coupon centre and my coupons against the fake account server: claimed rows of no
// height, claiming one and all (and a late claim-one reply after claim-all), refusals, the
// table frames by device, and my coupons' segments (goldens of both lists).

#include "sdk/usercenter/UserCentreFixture.h"

#include "sdk/usercenter/PyxSuCouponCell.h"
#include "sdk/usercenter/PyxSuCouponModel.h"
#include "sdk/usercenter/PyxSuCouponVC.h"
#include "sdk/usercenter/PyxSuMyCouponCell.h"
#include "sdk/usercenter/PyxSuMyCouponVC.h"

#include "host/ui/Button.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "support/GoldenImage.h"

namespace {

using sdk::JsonValue;
using sdk::PyxSuCouponVC;
using sdk::PyxSuMyCouponVC;

// The claimed flag travels as the text "1" or "0", and cid as a number. Game name and dates are
// the same for every coupon, and the tests spell them out in the texts they expect, so a change
// here must be made there too.
JsonValue coupon(int cid, const std::string& money, const std::string& pay, bool claimed) {
    JsonValue record{JsonValue::Object()};
    record.set("cid", cid);
    record.set("gamename", "星海远征");
    record.set("time", "2026-12-01至2026-12-31");
    record.set("coupon_money", money);
    record.set("pay_money", pay);
    record.set("is_get", claimed ? "1" : "0");
    record.set("end_time", "2026-12-31");
    return record;
}

// Each test orders its coupons from the server first and then opens a page, which loads them at
// once. Replies that the server would not give by itself, such as a refusal or a late answer, are
// ordered with answerNext before the tap they are meant for.
class PyxSuCouponVCTest : public UserCentreFixture {
protected:
    void coupons(std::vector<JsonValue> records) {
        JsonValue order{JsonValue::Object()};
        order.set("name", kPlayer);
        order.set("coupons", JsonValue(JsonValue::Array(records.begin(), records.end())));
        ASSERT_TRUE(server.control("coupons", order));
    }

    // Both lists are set in one order. The page asks for them one at a time: status "1" brings the
    // usable ones and "0" the others.
    void myCoupons(std::vector<JsonValue> usable, std::vector<JsonValue> unusable) {
        JsonValue order{JsonValue::Object()};
        order.set("name", kPlayer);
        order.set("usable", JsonValue(JsonValue::Array(usable.begin(), usable.end())));
        order.set("unusable", JsonValue(JsonValue::Array(unusable.begin(), unusable.end())));
        ASSERT_TRUE(server.control("mycoupons", order));
    }

    PyxSuCouponVC* openCentrePage() {
        loggedIn();
        if (!openCentre() || !profile())
            return nullptr;
        // Marks where this page's requests begin, so that settle waits for its own list request.
        const std::size_t before = server.log().size();
        profile()->goToCouponVc();
        driver->advance(1.0);
        settle(PyxSuCouponVC::kListPath, before);
        driver->advance(0.5);
        // Null if another page is on top, which the callers check. The pointer does not own the
        // page.
        return dynamic_cast<PyxSuCouponVC*>(profileNav()->viewControllers().back().get());
    }

    // The next reply of `path`: {"a": a, "b": b}, after `delay` seconds.
    void answerNext(const std::string& path, int a, const std::string& b, double delay = 0.0) {
        // An "a" of 1 accepts, and 0 refuses with "b" as the message the player sees. The delay
        // holds the reply back, which lets a test act while a request is still unanswered.
        JsonValue order{JsonValue::Object()};
        order.set("path", path);
        order.set("reply", JsonValue(JsonValue::Object{{"a", JsonValue(a)}, {"b", JsonValue(b)}}));
        order.set("delay", delay);
        ASSERT_TRUE(server.control("next", order));
    }

    // Heights of the rows as the table lays them out.
    static std::vector<double> heights(PyxSuCouponVC& page) {
        page.tableView().layoutIfNeeded();
        std::vector<double> found;
        // Counts the table's own rows and not the page's data, so a table that was not reloaded
        // after a change gives itself away. A claimed coupon is still counted, with height 0, so
        // row numbers keep matching the coupons.
        for (std::size_t row = 0; row < page.tableView().numberOfRows(); ++row)
            found.push_back(page.tableView().rectForRow(row).height);
        return found;
    }

    void tapRow(PyxSuCouponVC& page, std::size_t row) {
        page.tableView().layoutIfNeeded();
        host::TableViewCell* cell = page.tableView().cellForRow(row);
        // On failure this leaves only the helper; the test goes on without the tap.
        ASSERT_NE(cell, nullptr);
        driver->tap(*cell);
    }
};

TEST_F(PyxSuCouponVCTest, ClaimedCouponsTakeNoSpaceAndAClaimCollapsesItsRow) {
    coupons({coupon(1, "10", "100", false), coupon(2, "5", "50", true), coupon(3, "30", "300", false)});
    PyxSuCouponVC* page = openCentrePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->navTitleL().text(), "抵扣券领取");
    const host::Rect frame = page->tableView().frame();
    EXPECT_EQ(frame.y, 131);
    // The table starts 131 below the top of the page and stops 72 short of its bottom, whatever
    // the height of the page.
    EXPECT_EQ(frame.height, page->view().bounds().height - 131 - 72);
    // The middle coupon was already claimed when the list arrived.
    EXPECT_EQ(heights(*page), (std::vector<double>{110, 0, 110}));
    auto* first = dynamic_cast<sdk::PyxSuCouponCell*>(page->tableView().cellForRow(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->manL()->text(), "满100元可用");
    EXPECT_EQ(first->showL()->text(), "适用于《星海远征》");
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-coupons", {8, 80}));

    // Row 2 is the coupon with cid 3: the collapsed row before it still has its index.
    tapRow(*page, 2);
    const JsonValue sent = settle(PyxSuCouponVC::kClaimPath);
    // Accepts the id as text or as a number. A missing id turns into an empty text and fails the
    // comparison.
    EXPECT_EQ(sent["cid"].textOrNumber().value_or(""), "3");
    EXPECT_EQ(sent["username"].text(), kPlayer);
    EXPECT_TRUE(toasted("领取成功"));
    EXPECT_EQ(heights(*page), (std::vector<double>{110, 0, 0}));
    // Keeps the success message from being around when the refusal's message is looked for.
    clearToasts();

    // A refusal: its message, and the row stays to be tapped again.
    answerNext(PyxSuCouponVC::kClaimPath, 0, "活动已结束");
    // The log already holds the successful claim on the same path, so settle needs to start after
    // it.
    const std::size_t before = server.log().size();
    tapRow(*page, 0);
    settle(PyxSuCouponVC::kClaimPath, before);
    EXPECT_TRUE(toasted("活动已结束"));
    EXPECT_EQ(heights(*page), (std::vector<double>{110, 0, 0}));
}

TEST_F(PyxSuCouponVCTest, ClaimAllEmptiesTheListAndALateClaimOneChangesNothing) {
    coupons({coupon(1, "10", "100", false), coupon(2, "5", "50", false)});
    PyxSuCouponVC* page = openCentrePage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->dataSource().size(), 2u);
    // The claim of row 1 is answered "claimed" only after the claim-all emptied the list.
    answerNext(PyxSuCouponVC::kClaimPath, 1, "ok", 1.5);
    // The page is about to drop its rows. This shared pointer keeps the coupon alive, so that its
    // flag can still be read when the late reply comes in.
    auto held = std::static_pointer_cast<sdk::PyxSuCouponModel>(page->dataSource()[1]);
    tapRow(*page, 1);
    // Called while the claim of row 1 is still waiting for its delayed reply; that overlap is what
    // this test is about.
    page->getAllCoupons();
    ASSERT_TRUE(sdktest::runUntil([&] { return page->dataSource().empty(); }, 10));
    EXPECT_TRUE(heights(*page).empty());
    // Proves the order of events: the list is empty and the claim is still open. Had the reply
    // come first, the checks below would pass without testing a late one.
    EXPECT_FALSE(held->isGet()) << "the claim-one reply is not in yet";
    // Needs no starting point, because the claim is the only request on this path so far.
    settle(PyxSuCouponVC::kClaimPath);
    driver->advance(0.5);
    // The reply does reach the coupon it belongs to, which shows that it was handled and not just
    // dropped, while the table stays at no rows.
    EXPECT_TRUE(held->isGet());
    EXPECT_TRUE(heights(*page).empty());
    clearToasts();

    // Nothing left: the server refuses, and its message is shown.
    const std::size_t before = server.log().size();
    page->getAllCoupons();
    settle(PyxSuCouponVC::kClaimAllPath, before);
    EXPECT_TRUE(toasted("没有可领取的抵扣券"));
}

// Two taps before the answer send one claim, of a row and of all; after the answer a tap sends
// again.
TEST_F(PyxSuCouponVCTest, ADoubleTapClaimsOnce) {
    coupons({coupon(1, "10", "100", false), coupon(2, "5", "50", false)});
    PyxSuCouponVC* page = openCentrePage();
    ASSERT_NE(page, nullptr);
    // The one-second delay keeps the claim open during the second tap. The refusal leaves the
    // coupon unclaimed, so its row is still there to be tapped later.
    answerNext(PyxSuCouponVC::kClaimPath, 0, "稍后再试", 1.0);
    std::size_t before = server.log().size();
    tapRow(*page, 0);
    tapRow(*page, 0);
    settle(PyxSuCouponVC::kClaimPath, before);
    driver->advance(0.5);
    // Settling shows that a claim was sent; only the count shows that there was no second one.
    EXPECT_EQ(count(PyxSuCouponVC::kClaimPath, before), 1u);
    EXPECT_TRUE(toasted("稍后再试"));
    clearToasts();
    // A new starting point, so that the count covers just the tap after the answer. It also shows
    // that a refusal, and not only a success, makes the row ready again.
    before = server.log().size();
    tapRow(*page, 0);
    settle(PyxSuCouponVC::kClaimPath, before);
    EXPECT_EQ(count(PyxSuCouponVC::kClaimPath, before), 1u) << "answered: a tap claims again";
    clearToasts();

    // The real button is tapped here, where the test above calls getAllCoupons directly, because
    // the guard against the second tap can be seen in the button's enabled state.
    auto* all = dynamic_cast<host::Button*>(driver->findByText("一键领取"));
    ASSERT_NE(all, nullptr);
    answerNext(PyxSuCouponVC::kClaimAllPath, 0, "稍后再试", 1.0);
    before = server.log().size();
    driver->tap(*all);
    // Checked before any time passes: waiting for the reply to disable the button would be too
    // late for a quick second tap.
    EXPECT_FALSE(all->isEnabled()) << "off from the tap";
    driver->tap(*all);
    settle(PyxSuCouponVC::kClaimAllPath, before);
    driver->advance(0.5);
    EXPECT_EQ(count(PyxSuCouponVC::kClaimAllPath, before), 1u);
    // The refused claim-all hands the button back.
    EXPECT_TRUE(all->isEnabled());
}

TEST_F(PyxSuCouponVCTest, ARefusedListKeepsItsRowsAndTheTableMakesRoomForAHomeIndicator) {
    // Has to come before the page is opened, so that the page is built for this device.
    useDevice({{375, 812}, 1.0, 34.0, "12.0"});
    coupons({coupon(1, "10", "100", false)});
    PyxSuCouponVC* page = openCentrePage();
    ASSERT_NE(page, nullptr);
    const host::Rect frame = page->tableView().frame();
    EXPECT_EQ(frame.y, 155);
    // Compared with the first test, the top moves down by 24, from 131 to 155, and the margin at
    // the bottom grows from 72 to 106, which is the 34 given to useDevice.
    EXPECT_EQ(frame.height, page->view().bounds().height - 155 - 106);
    answerNext(PyxSuCouponVC::kListPath, 0, "请稍后再试");
    const std::size_t before = server.log().size();
    // Calls the table's refresh callback directly instead of dragging the list.
    page->tableViewDidTriggerHeaderRefresh();
    settle(PyxSuCouponVC::kListPath, before);
    EXPECT_TRUE(toasted("请稍后再试"));
    // The row from the first load is still there, so a reload must not clear the list before it
    // knows that the reply is good.
    EXPECT_EQ(page->dataSource().size(), 1u);
}

TEST_F(PyxSuCouponVCTest, CouponRowsShowTheirFiguresInYuanOrNone) {
    struct Row {
        // JSON values, so that texts, numbers and a null can all be tried as amounts.
        JsonValue off;
        JsonValue least;
        const char* money;   // the centre's amount
        const char* man;     // the centre's least order
        const char* myMoney; // my coupons' amount
        const char* myShow;  // my coupons' "满..减.."
    };
    // "30.00" is shown as 30 and the number 5.5 as it is. A value that is too large, negative, not
    // finite or missing gives no figure, and only the fixed words around it remain: a null least
    // order reads "满元可用". Each of the two amounts is judged alone, so "1e400" off with a least
    // order of 100 still shows the 100.
    const Row rows[] = {
        {JsonValue("10"), JsonValue("100"), "10", "满100元可用", "¥10", "满100减10"},
        {JsonValue(5.5), JsonValue("30.00"), "5.5", "满30元可用", "¥5.5", "满30减5.5"},
        {JsonValue("1e400"), JsonValue("100"), "", "满100元可用", "¥", "满100减"},
        {JsonValue("-50"), JsonValue("inf"), "", "满元可用", "¥", "满减"},
        {JsonValue("12345678901234567890123"), JsonValue(), "", "满元可用", "¥", "满减"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.off.toJson());
        JsonValue record{JsonValue::Object()};
        record.set("coupon_money", row.off);
        record.set("pay_money", row.least);
        auto model = std::make_shared<sdk::PyxSuCouponModel>(record);
        // The cells are made by hand, with no table to prepare them, so the test calls buildNib
        // itself, and does so before setModel fills the labels.
        auto centre = std::make_shared<sdk::PyxSuCouponCell>();
        centre->buildNib();
        centre->setModel(model);
        EXPECT_EQ(centre->moneyL()->text(), row.money);
        EXPECT_EQ(centre->manL()->text(), row.man);
        auto mine = std::make_shared<sdk::PyxSuMyCouponCell>();
        mine->buildNib();
        // The same model as above, so any difference between the two texts comes from the cells.
        mine->setModel(model);
        EXPECT_EQ(mine->moneyL()->text(), row.myMoney);
        EXPECT_EQ(mine->showL()->text(), row.myShow);
    }
}

TEST_F(PyxSuCouponVCTest, MyCouponsSwitchSegmentsOnceAndShowTheirBackgrounds) {
    myCoupons({coupon(1, "10", "100", true), coupon(2, "5", "50", true)}, {coupon(3, "30", "300", true)});
    PyxSuCouponVC* centrePage = openCentrePage();
    ASSERT_NE(centrePage, nullptr);
    std::size_t before = server.log().size();
    // The bar places its button during layout, so without this the tap could miss it.
    centrePage->navBtn().window()->layoutIfNeeded();
    driver->tap(centrePage->navBtn());
    driver->advance(1.0);
    JsonValue sent = settle(PyxSuMyCouponVC::kListPath, before);
    driver->advance(0.5);
    auto* page = dynamic_cast<PyxSuMyCouponVC*>(profileNav()->viewControllers().back().get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->navTitleL().text(), "我的抵扣券");
    // The page opens on the usable coupons.
    EXPECT_EQ(sent["status"].text(), "1");
    EXPECT_EQ(page->tableView().frame().y, 64 + 45);
    ASSERT_EQ(page->dataSource().size(), 2u);
    page->tableView().layoutIfNeeded();
    auto* usable = dynamic_cast<sdk::PyxSuMyCouponCell*>(page->tableView().cellForRow(0));
    ASSERT_NE(usable, nullptr);
    EXPECT_EQ(usable->bgPic()->image(), usable->image1()) << "usable rows: the second background";
    EXPECT_EQ(usable->moneyL()->text(), "¥10");
    EXPECT_EQ(usable->showL()->text(), "满100减10");
    // Built from "end_time" and not from the "time" range that the coupon also carries.
    EXPECT_EQ(usable->timeL()->text(), "2026-12-31到期");
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-my-coupons", {8, 80}));

    auto* unusableBtn = dynamic_cast<host::Button*>(driver->findByIdentifier("unusableBtn"));
    ASSERT_NE(unusableBtn, nullptr);
    // The first load used the same path with status "1", so the second request must be looked for
    // after it.
    before = server.log().size();
    driver->tap(*unusableBtn);
    sent = settle(PyxSuMyCouponVC::kListPath, before);
    driver->advance(0.5);
    EXPECT_EQ(sent["status"].text(), "0");
    // Changing segments starts again from the first page.
    EXPECT_EQ(sent["pagecode"].text(), "1");
    EXPECT_EQ(page->status(), "0");
    ASSERT_EQ(page->dataSource().size(), 1u) << "the rows are replaced";
    page->tableView().layoutIfNeeded();
    auto* other = dynamic_cast<sdk::PyxSuMyCouponCell*>(page->tableView().cellForRow(0));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->bgPic()->image(), other->image0());
    EXPECT_FALSE(unusableBtn->isEnabled());

    before = server.log().size();
    driver->tap(*unusableBtn);
    // The tap meets a disabled button, so it says nothing about the handler. Calling btnClick
    // directly checks that the handler also ignores the segment that is already selected.
    page->btnClick(*unusableBtn);
    driver->advance(1.0);
    // No reply is expected, so the session is left to go idle before the log is compared.
    sdk::HttpSession::shared().waitForIdle(5);
    EXPECT_EQ(server.log().size(), before) << "the selected segment sends nothing";
}

} // namespace
