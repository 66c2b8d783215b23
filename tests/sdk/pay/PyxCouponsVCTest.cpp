// The checkout coupon picker over the pay centre against the fake account server.

#include "sdk/pay/PayFixture.h"

#include "sdk/pay/PyxCouponsCell.h"
#include "sdk/pay/PyxCouponsModel.h"
#include "sdk/pay/PyxCouponsVC.h"

#include "host/app/Application.h"
#include "host/app/NotificationCenter.h"
#include "host/ui/Button.h"
#include "host/ui/NavigationController.h"
#include "host/ui/TableView.h"
#include "support/GoldenImage.h"

using sdk::JsonValue;
using sdk::PyxCouponsVC;

namespace {

// Builds one coupon as the server lists it. The id, the two amounts and gid are taken as JSON
// values, because a test sends the same field once as a number and once as text, and both have to
// work. The game name and the date are the same for each coupon.
JsonValue couponRecord(const JsonValue& cid, const char* name, const JsonValue& payMoney,
                       const JsonValue& couponMoney, const char* av, const JsonValue& gid) {
    JsonValue value{JsonValue::Object()};
    value.set("gamename", "星海");
    value.set("cid", cid);
    value.set("coupon_name", name);
    value.set("pay_money", payMoney);
    value.set("coupon_money", couponMoney);
    value.set("av_time", "2027-01-31");
    value.set("av", av);
    value.set("gid", gid);
    return value;
}

// Each test opens a pay page and lets its coupon button present the picker, so the picker is
// reached as a player reaches it. openPicker keeps the page in `page`, because the picker is found
// through that page's navigation controller, and stores the list request in `lastRequest`.
// Afterwards the tests look at the rows, tap them, and check what the pay page and the shared
// pending order have taken over.
class PyxCouponsVCTest : public PayFixture {
protected:
    std::shared_ptr<sdk::PyxNewPayVC> page;

    // Opens the pay centre on the amount, then the picker, once its list is in.
    std::shared_ptr<PyxCouponsVC> openPicker(const std::string& amount, const JsonValue::Array& coupons) {
        // Two methods at a discount of 0.9; the amounts expected in the tests follow from this
        // rate.
        offer({JsonValue(1), JsonValue(3)}, JsonValue("0.9"), coupons);
        page = open(amount);
        if (!page)
            return nullptr;
        const std::size_t before = server.log().size();
        driver->tap(*page->couponsBtn());
        driver->advance(0.1);
        host::ViewController* presented = overPage();
        // A soft check followed by a return, as the fatal assertions cannot be used in a function
        // that returns a value. Callers must test the pointer they get.
        EXPECT_TRUE(presented);
        if (!presented)
            return nullptr;
        auto picker = std::dynamic_pointer_cast<PyxCouponsVC>(presented->shared_from_this());
        EXPECT_TRUE(picker);
        lastRequest = settle(PyxCouponsVC::kCouponsPath, before);
        // Waits until the picker has come to rest, then lays the table out so that its cells exist
        // when a test asks for them.
        driver->advance(1.0);
        if (picker)
            picker->tableView()->layoutIfNeeded();
        return picker;
    }

    // The answer is null when the table has no cell for the row, so a test scrolls the row into
    // sight and lays out the table first.
    sdk::PyxCouponsCell* cell(const std::shared_ptr<PyxCouponsVC>& picker, std::size_t row) {
        return dynamic_cast<sdk::PyxCouponsCell*>(picker->tableView()->cellForRow(row));
    }

    // What is presented over the pay centre (its navigation controller presents).
    host::ViewController* overPage() const {
        host::NavigationController* nav = page ? page->navigationController() : nullptr;
        return nav ? nav->presentedViewController() : nullptr;
    }

    JsonValue lastRequest;
};

} // namespace

// Sends ordinary and odd coupons in one list, checks how each is shown, then taps one that cannot
// be used and one that can.
TEST_F(PyxCouponsVCTest, RowsShowTheCouponsAndOnlyUsableOnesCanBeChosen) {
    auto picker = openPicker(
        "60",
        {couponRecord(JsonValue(7), "新手券", JsonValue(50), JsonValue(10), "1", JsonValue(0)),
         couponRecord(JsonValue("8"), "周末券", JsonValue("30"), JsonValue("5.5"), "0", JsonValue("12")),
         couponRecord(JsonValue("9"), "满减券", JsonValue("20"), JsonValue("3"), "1", JsonValue("")),
         couponRecord(JsonValue("10"), "回归券", JsonValue("10"), JsonValue("1"), "1", JsonValue("abc")),
         // Figures out of their range: more than the price, below 0, past any figure.
         couponRecord(JsonValue("11"), "超额券", JsonValue("10"), JsonValue("70"), "1", JsonValue(0)),
         couponRecord(JsonValue("12"), "负额券", JsonValue("10"), JsonValue("-50"), "1", JsonValue(0)),
         couponRecord(JsonValue("13"), "巨额券", JsonValue("1e400"), JsonValue("5"), "1", JsonValue(0))});
    ASSERT_TRUE(picker);
    EXPECT_EQ(overPage(), picker.get());
    EXPECT_EQ(picker->modalPresentationStyle(), host::ModalPresentationStyle::Custom);
    EXPECT_EQ(picker->modalTransitionStyle(), host::ModalTransitionStyle::CrossDissolve);
    EXPECT_FALSE(picker->shouldAutorotate());
    sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
    // The list is asked for with the full price of 60, not with the discounted one.
    EXPECT_EQ(lastRequest["mm"].text(), "60");
    EXPECT_EQ(lastRequest["z"].text(), kPayer);
    // The "?" stands in for an unset session value, so that it cannot match an empty field in the
    // request.
    EXPECT_EQ(lastRequest["b"].text(), session.appID().value_or("?"));
    EXPECT_EQ(lastRequest["e"].text(), session.gameID().value_or("?"));
    EXPECT_EQ(lastRequest["f"].text(), session.chanelid().value_or("?"));

    ASSERT_EQ(picker->dataSource().size(), 7u);
    // What each row should show. A gid of 0, an empty one and "abc" all count as a general coupon,
    // and only "12" makes a special one. A negative or overflowing figure leaves its place in the
    // text empty, and the button is off. The 70 is shown but cannot be used on a price of 60.
    struct Row {
        const char* name;
        const char* coupons;
        const char* money;
        const char* kind;
        bool enabled;
    };
    const Row rows[] = {
        {"新手券", "10元", "满50元可用", "通用券", true},  {"周末券", "5.5元", "满30元可用", "专用券", false},
        {"满减券", "3元", "满20元可用", "通用券", true},   {"回归券", "1元", "满10元可用", "通用券", true},
        {"超额券", "70元", "满10元可用", "通用券", false}, {"负额券", "", "满10元可用", "通用券", false},
        {"巨额券", "5元", "满元可用", "通用券", false},
    };
    for (std::size_t i = 0; i < 7; ++i) {
        // Row by row into sight (100 points each).
        picker->tableView()->setContentOffset({0, i < 3 ? 0.0 : 100.0 * double(i - 2)});
        // Row 6 is reached with an offset of 100 × (6 − 2) = 400, which puts it third from the
        // top. The new cells are there only after the layout.
        picker->tableView()->layoutIfNeeded();
        sdk::PyxCouponsCell* row = cell(picker, i);
        ASSERT_TRUE(row) << i;
        EXPECT_EQ(text(row->nameL()), rows[i].name);
        EXPECT_EQ(text(row->couponsL()), rows[i].coupons);
        EXPECT_EQ(text(row->moneyL()), rows[i].money);
        EXPECT_EQ(text(row->timeL()), "有效期:2027-01-31");
        EXPECT_EQ(text(row->showL()), rows[i].kind);
        EXPECT_EQ(row->btn()->isEnabled(), rows[i].enabled) << i;
    }

    // The rows to be tapped are the first two, so the table goes back to its top.
    picker->tableView()->setContentOffset({0, 0});
    picker->tableView()->layoutIfNeeded();
    // The grey button of a coupon not usable now does nothing.
    driver->tap(*cell(picker, 1)->btn());
    driver->advance(1.0);
    EXPECT_EQ(overPage(), picker.get());
    EXPECT_FALSE(sdk::PendingOrder::shared().cid);

    // A usable one is handed to the pay centre as its texts and closes the picker.
    driver->tap(*cell(picker, 0)->btn());
    driver->advance(1.0);
    EXPECT_FALSE(overPage());
    // The id was sent as the number 7 and arrives as text.
    EXPECT_EQ(sdk::PendingOrder::shared().cid, "7");
    EXPECT_EQ(page->couponsBtn()->currentTitle(), "满50减10");
    EXPECT_EQ(sdk::PendingOrder::shared().couponMoney, "50");
    // The coupon comes off before the discount: 60 − 10 = 50, and 50 × 0.9 = 45. The other order
    // would give 54 − 10 = 44.
    EXPECT_EQ(sdk::PendingOrder::shared().realMoney, "45");
    EXPECT_EQ(text(page->realMoneyL()), "45元");
}

// The picker is left without a choice in several ways, and none of them may touch the order.
TEST_F(PyxCouponsVCTest, ClosingChoosesNothingAndRefusedListsStayEmpty) {
    auto picker = openPicker(
        "6", {couponRecord(JsonValue("7"), "新手券", JsonValue(5), JsonValue(1), "1", JsonValue(0))});
    ASSERT_TRUE(picker);
    driver->tap(*driver->findByIdentifier("doCancel"));
    driver->advance(1.0);
    EXPECT_FALSE(overPage());
    EXPECT_FALSE(sdk::PendingOrder::shared().cid);
    EXPECT_EQ(page->couponsBtn()->currentTitle(), "选择优惠券");
    // Only the discount applies: 6 × 0.9 = 5.4.
    EXPECT_EQ(text(page->realMoneyL()), "5.4元");
    closePage();

    // The refused reply still carries a coupon named "x". The list must go by the code and leave
    // that coupon out.
    const std::pair<const char*, JsonValue> replies[] = {
        {"empty list",
         JsonValue(JsonValue::Object{{"code", JsonValue(1)}, {"data", JsonValue(JsonValue::Array{})}})},
        {"refused", JsonValue(JsonValue::Object{
                        {"code", JsonValue("0")},
                        {"data", JsonValue(JsonValue::Array{couponRecord(
                                     JsonValue(1), "x", JsonValue(1), JsonValue(1), "1", JsonValue(0))})}})},
    };
    for (const auto& [name, reply] : replies) {
        // Scripted before the picker opens, since the list is requested as soon as the button is
        // tapped.
        script(PyxCouponsVC::kCouponsPath, JsonValue(JsonValue::Object{{"reply", reply}}));
        auto empty = openPicker("6", {});
        ASSERT_TRUE(empty) << name;
        EXPECT_TRUE(empty->dataSource().empty()) << name;
        EXPECT_EQ(empty->tableView()->visibleCells().size(), 0u) << name;
        EXPECT_FALSE(driver->findByText("x")) << name;
        closePage();
    }

    // The box: the system browser gets the box address, and the picker goes.
    sdk::ShareVale::sharedInstance().iosWapBoxUrl = std::string("https://box.example/coupons");
    ASSERT_TRUE(openPicker("6", {}));
    host::NotificationCenter center;
    host::ApplicationConfig config;
    config.headless = true;
    auto application = std::make_unique<host::Application>(config, center);
    driver->tap(*driver->findByIdentifier("goToGameBox"));
    driver->advance(1.0);
    EXPECT_FALSE(overPage());
    // The whole list is compared, so the tap must open this address once and nothing else.
    EXPECT_EQ(application->openedURLs(), std::vector<std::string>{"https://box.example/coupons"});
    sdk::ShareVale::sharedInstance().iosWapBoxUrl.reset();
    closePage();
    // The application takes the kit with it when it goes.
    driver.reset();
}

// The panel's left margin is 40 on the landscape phone with a home indicator and 10 on the others.
// The two profiles in the middle have a landscape size as well, but neither system 12.0 with an
// inset of 0 nor an inset of 21 with system 10.0 brings the wide margin.
TEST_F(PyxCouponsVCTest, PanelMarginWidensOnlyBesideAHomeIndicatorInLandscape) {
    const std::pair<testsupport::DeviceProfile, double> rows[] = {
        {testsupport::DeviceProfile::landscapePhoneWithHomeIndicator(), 40},
        {{{812, 375}, 3.0, 0.0, "12.0"}, 10},
        {{{812, 375}, 3.0, 21.0, "10.0"}, 10},
        {testsupport::DeviceProfile::portraitPhone(), 10},
    };
    for (const auto& [profile, margin] : rows) {
        // The device is set before the page opens, so both the page and the picker are built for
        // it.
        useDevice(profile);
        auto picker = openPicker("6", {});
        ASSERT_TRUE(picker);
        EXPECT_EQ(picker->left().constant(), margin) << profile.screen.width << " " << profile.systemVersion;
        // The constraint's constant and the frame are both checked, so the margin must also have
        // come through the layout.
        EXPECT_EQ(picker->couponsView()->frame().x, margin);
        closePage();
    }
}

TEST_F(PyxCouponsVCTest, PickerMatchesItsGolden) {
    const host::Color backdrop = host::Color::rgb(60, 90, 60);
    // One usable coupon and one that is not, so the picture holds both states of the button.
    auto picker = openPicker(
        "60", {couponRecord(JsonValue(7), "新手券", JsonValue(50), JsonValue(10), "1", JsonValue(0)),
               couponRecord(JsonValue(8), "周末券", JsonValue(30), JsonValue(5), "0", JsonValue(12))});
    ASSERT_TRUE(picker);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(&backdrop), "sdk/pay-coupon-picker", {8, 60}));
}
