// The pay centre opened through its entry point against the fake account server: the amount
// check, the method rows, the amounts under discount, coins and coupons, and closing.

#include "sdk/pay/PayFixture.h"

#include "sdk/kits/ProgressOverlay.h"
#include "sdk/pay/PyxCouponsModel.h"

#include "host/ui/Button.h"
#include "host/ui/NavigationController.h"
#include "support/GoldenImage.h"

using sdk::JsonValue;
using sdk::PyxNewPayVC;

namespace {

// The numbers that name a method row on the page, in ascending order. shownRows walks this array,
// so the rows it reports come in this order and not in the order of the server's list.
const unsigned kAllStyles[] = {1, 2, 3, 4, 5, 6, 10};

// Builds the server's method list as numbers. Codes without a row of their own, such as 31 or 99,
// may be passed too.
JsonValue::Array codes(std::initializer_list<int> list) {
    JsonValue::Array methods;
    for (int code : list)
        methods.push_back(JsonValue(code));
    return methods;
}

// The fields are JsonValue and not plain numbers so that a test can send the same figure as a
// number or as text, 5 or "5", and can send text that is no figure at all.
JsonValue coupon(const JsonValue& cid, const JsonValue& payMoney, const JsonValue& couponMoney) {
    JsonValue value{JsonValue::Object()};
    value.set("cid", cid);
    value.set("pay_money", payMoney);
    value.set("coupon_money", couponMoney);
    return value;
}

// Drives the rows of the page. PayFixture supplies the server, the driver and the opening and
// closing of the page; the helpers here add a tap on a row by its style number and a reading of
// which rows are still visible.
class PyxNewPayVCTest : public PayFixture {
protected:
    // An ASSERT in a helper leaves only the helper, so the test itself goes on after a missing
    // button. The short advance gives the page time to handle the tap before the caller reads its
    // labels.
    void tapMethod(const std::shared_ptr<PyxNewPayVC>& page, unsigned style) {
        host::Button* button = page->buttonForStyle(style);
        ASSERT_TRUE(button);
        driver->tap(*button);
        driver->advance(0.1);
    }

    // A row counts as shown while its height constraint is above 0. The page takes a row away by
    // collapsing that height, so the button of a removed row can still be looked up.
    std::vector<unsigned> shownRows(const std::shared_ptr<PyxNewPayVC>& page) {
        std::vector<unsigned> shown;
        for (unsigned style : kAllStyles)
            if (page->rowHeightForStyle(style)->constant() > 0)
                shown.push_back(style);
        return shown;
    }
};

} // namespace

// Each order is opened once and then switched from method to method. Web Alipay (2) shows the
// discounted money and platform coins (3) the discounted amount in coins, while 4 and 10 go back
// to the full order without a discount label.
TEST_F(PyxNewPayVCTest, AmountsFollowTheDiscountAndTheMethod) {
    struct Row {
        const char* amount;
        JsonValue discount;
        const char* real;
        const char* label;
        const char* coins;
    };
    // One yuan is ten coins. For 9.99 at 0.95 the product is 9.4905, shown as 9.49元, and in coins
    // that is just under 95, shown as 95. The discount comes as text or as a number, and both 0
    // and an absent value mean no discount: 12.5 stays 12.5元 and the label reads 10.0折.
    const Row rows[] = {
        {"100", JsonValue("0.9"), "90元", "（9.0折）", "900平台币"},
        {"6", JsonValue(0.95), "5.7元", "（9.5折）", "57平台币"},
        {"9.99", JsonValue("0.95"), "9.49元", "（9.5折）", "95平台币"},
        {"12.5", JsonValue(0), "12.5元", "（10.0折）", "125平台币"},
        {"30", JsonValue(), "30元", "（10.0折）", "300平台币"},
    };
    for (const Row& row : rows) {
        // The server must know the method list before the page opens, because the page asks for it
        // while opening.
        offer(codes({2, 3, 4, 10}), row.discount);
        auto page = open(row.amount);
        ASSERT_TRUE(page) << row.amount;
        const std::string order = std::string(row.amount) + "元";
        ASSERT_TRUE(page->moneyL()->attributedText()) << row.amount;
        EXPECT_EQ(page->moneyL()->attributedText()->text(), order);
        // With a single run, the strikethrough checked next covers the whole amount and not just a
        // part of it.
        ASSERT_EQ(page->moneyL()->attributedText()->runs().size(), 1u);
        EXPECT_TRUE(page->moneyL()->attributedText()->runs()[0].strikethrough);
        EXPECT_EQ(text(page->productNameL()), "钻石礼包");
        // The first listed method, web Alipay, is selected.
        EXPECT_EQ(page->payStyle(), 2u);
        EXPECT_EQ(text(page->realMoneyL()), row.real) << row.amount;
        EXPECT_EQ(text(page->discountL()), row.label) << row.amount;
        tapMethod(page, 3);
        EXPECT_EQ(text(page->realMoneyL()), row.coins) << row.amount;
        EXPECT_EQ(text(page->discountL()), row.label) << row.amount;
        // These two methods take no discount. The order of 100 at 0.9, shown as 90元 for web
        // Alipay, must read 100元 again here, and the label must be emptied rather than keep the
        // 9.0折 of the method before.
        for (unsigned style : {4u, 10u}) {
            tapMethod(page, style);
            EXPECT_EQ(text(page->realMoneyL()), order) << row.amount << " " << style;
            EXPECT_EQ(text(page->discountL()), "") << row.amount << " " << style;
        }
        // The coin balance is shown without decimals, the other two with exactly two.
        EXPECT_EQ(text(page->remainPtbL()), "（余额:1234平台币）");
        EXPECT_EQ(text(page->remainDjqL()), "（余额:56.50元）");
        EXPECT_EQ(text(page->remainXinL()), "（余额:7.00元）");
        // Only one page can be open at a time, so a page left open here would make the next row's
        // request fail.
        closePage();
    }
}

// Follows the method list from the server to the page: which rows keep their height, where they
// stand, which one is selected first, and whether the second route of Alipay or WeChat is used.
TEST_F(PyxNewPayVCTest, RowsAndSelectionFollowTheList) {
    struct Row {
        const char* name;
        JsonValue::Array methods;
        std::vector<unsigned> shown;
        unsigned selected;
        bool alipayTwo;
        bool wxpayTwo;
    };
    // Code 31 shows row 5 and sets the second Alipay route; 32 does the same for row 6 and WeChat.
    // Codes 7 and 99 have no row and are passed over. In {5, 31, 5} the flag is set by 31 and
    // taken back by the last 5. The first entry of the list becomes the selected method, so {31,
    // 2, 6} selects 5 although row 2 stands above it.
    const Row rows[] = {
        {"web WeChat and vouchers", codes({1, 4}), {1, 4}, 1, false, false},
        {"second Alipay route first", codes({31, 2, 6}), {2, 5, 6}, 5, true, false},
        {"second WeChat route first", codes({32, 3, 7, 99}), {3, 6}, 6, false, true},
        {"the last Alipay entry decides", codes({5, 31, 5}), {5}, 5, false, false},
        {"empty list", {}, {}, 0, false, false},
    };
    for (const Row& row : rows) {
        offer(row.methods);
        auto page = open("10");
        ASSERT_TRUE(page) << row.name;
        EXPECT_EQ(shownRows(page), row.shown) << row.name;
        // The rows left stand one under the other.
        page->view().layoutIfNeeded();
        // A negative value marks that no row has been seen yet; the first shown row has nothing
        // above it and only records its position.
        double top = -1;
        for (unsigned style : row.shown) {
            const host::View* shown = page->buttonForStyle(style)->superview();
            EXPECT_FALSE(shown->isHidden()) << row.name << style;
            if (top >= 0) {
                // Exactly one row height apart means the collapsed rows between leave no gap. With
                // {3, 6} shown, row 6 stands directly under row 3 although 4 and 5 lie between
                // them in the order of styles.
                EXPECT_EQ(shown->frame().y, top + PyxNewPayVC::kRowHeight) << row.name << style;
            }
            top = shown->frame().y;
        }
        EXPECT_EQ(page->payStyle(), row.selected) << row.name;
        EXPECT_EQ(page->firstSelected(), row.selected) << row.name;
        EXPECT_EQ(page->isAlipayTwo(), row.alipayTwo) << row.name;
        EXPECT_EQ(page->isWxpayTwo(), row.wxpayTwo) << row.name;
        host::Button* selected = page->selectedIconBtn();
        // An empty list leaves style 0, which belongs to no row, so there must be no selected
        // button either.
        EXPECT_EQ(selected, row.selected ? page->buttonForStyle(row.selected) : nullptr) << row.name;
        // Looks at each button and not just the chosen one, so that a second button left selected
        // would be noticed. For the empty list no style equals 0 and none may be selected.
        for (unsigned style : kAllStyles)
            EXPECT_EQ(page->buttonForStyle(style)->isSelected(), style == row.selected) << row.name << style;
        closePage();
    }
    // The two failures below do not collapse rows, so the expected result is the full set of
    // styles.
    const std::vector<unsigned> every(std::begin(kAllStyles), std::end(kAllStyles));

    // Refused: the server's message, no row hidden, nothing selected.
    script(PyxNewPayVC::kMethodsPath,
           JsonValue(JsonValue::Object{
               {"reply",
                JsonValue(JsonValue::Object{{"code", JsonValue(0)}, {"msg", JsonValue("支付暂未开放")}})}}));
    auto refused = open("10");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(toasted("支付暂未开放"));
    EXPECT_EQ(shownRows(refused), every);
    EXPECT_EQ(refused->payStyle(), 0u);
    EXPECT_FALSE(refused->selectedIconBtn());
    EXPECT_FALSE(driver->findByIdentifier(sdk::ProgressOverlay::kIdentifier));
    closePage();
    // Gives the refusal's message time to go before the next page is opened.
    driver->advance(3.0);

    // No answer: web Alipay, every row as laid out.
    script(PyxNewPayVC::kMethodsPath, JsonValue(JsonValue::Object{{"cut", JsonValue(true)}}));
    auto failed = open("10");
    ASSERT_TRUE(failed);
    EXPECT_EQ(shownRows(failed), every);
    // A lost answer differs from a refusal: the refused page selects nothing, while this one falls
    // back to web Alipay so that the user can still pay.
    EXPECT_EQ(failed->payStyle(), 2u);
    EXPECT_EQ(failed->selectedIconBtn(), failed->buttonForStyle(2));
    EXPECT_FALSE(driver->findByIdentifier(sdk::ProgressOverlay::kIdentifier));

    // Selecting the selected method again changes nothing.
    tapMethod(failed, 3);
    // Writing the amount again would replace this text. It survives the second tap on method 3, so
    // that tap did not run the selection again. The first tap is needed because method 2 was
    // selected until then.
    failed->realMoneyL()->setText("marker");
    tapMethod(failed, 3);
    EXPECT_EQ(text(failed->realMoneyL()), "marker");
    EXPECT_EQ(failed->payStyle(), 3u);
    EXPECT_TRUE(failed->buttonForStyle(3)->isSelected());

    // What the list request carried.
    const JsonValue sent = settle(PyxNewPayVC::kMethodsPath);
    EXPECT_EQ(sent["zz"].text(), kPayer);
    EXPECT_EQ(sent["os"].text(), "ios");
    sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
    // The "?" stands in for a value the session lacks, so that a missing one shows up as a
    // mismatch instead of an exception.
    EXPECT_EQ(sent["z"].text(), session.appID().value_or("?"));
    EXPECT_EQ(sent["b"].text(), session.gameID().value_or("?"));
    EXPECT_EQ(sent["bb"].text(), session.chanelid().value_or("?"));
}

// A refused request must leave no page behind and report its failure at once. The second half
// checks that an open page is not disturbed by another request, and that closing it reports the
// cancel and makes room for the next order.
TEST_F(PyxNewPayVCTest, BadAmountsAndASecondRequestHearAFailureAtOnce) {
    // The amount must be plain digits with at most two decimals, above zero and of limited length.
    // "1.234" has one decimal too many, "1e3" is an exponent, " 12" begins with a blank, and the
    // last entry has nineteen digits.
    for (const char* amount :
         {"abc", "", "1.2.3", ".", "0", "0.00", "1.234", "-5", "1e3", " 12", "1234567890123456789"}) {
        failures.clear();
        request(amount);
        EXPECT_FALSE(PyxNewPayVC::current()) << amount;
        EXPECT_FALSE(root->presentedViewController()) << amount;
        EXPECT_TRUE(toasted(PyxNewPayVC::kBadAmount)) << amount;
        ASSERT_EQ(failures.size(), 1u) << amount;
        // A failure is kept as its domain, its code and the amount as the game passed it, even
        // where that amount is empty.
        EXPECT_EQ(failures[0], (std::vector<std::string>{"金额格式异常", "1", amount}));
        driver->advance(3.0);
    }
    failures.clear();
    offer(codes({1, 2}));
    auto page = open("12.5");
    ASSERT_TRUE(page);
    EXPECT_EQ(root->presentedViewController(), page->navigationController());
    EXPECT_TRUE(sdk::DovHelperBtn::shared().isHidden());
    EXPECT_TRUE(failures.empty());

    // The open page keeps its order and its callbacks.
    request("50");
    // This failure has its own domain, 充值失败, because the amount 50 is valid; it is refused only
    // because a page is already open.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0], (std::vector<std::string>{"充值失败", "1", "50"}));
    EXPECT_EQ(PyxNewPayVC::current(), page);
    // The second request must not overwrite the pending order, or the open page would charge 50
    // under the label 12.5元.
    EXPECT_EQ(sdk::PendingOrder::shared().money, "12.5");
    EXPECT_EQ(text(page->realMoneyL()), "12.5元");

    // Closing shows the button again and empties the amounts; then a new order opens.
    closePage();
    EXPECT_FALSE(PyxNewPayVC::current());
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(sdk::DovHelperBtn::shared().isHidden());
    EXPECT_FALSE(sdk::PendingOrder::shared().realMoney);
    EXPECT_FALSE(sdk::PendingOrder::shared().couponMoney);
    // Closing empties the figures worked out from the order, but the ordered amount itself stays.
    EXPECT_EQ(sdk::PendingOrder::shared().money, "12.5");
    // With this flag set, closing a page must leave the floating button hidden instead of showing
    // it again as above.
    sdk::ShareVale::sharedInstance().isHideSuspend = true;
    ASSERT_TRUE(open("50"));
    closePage();
    EXPECT_TRUE(sdk::DovHelperBtn::shared().isHidden());
    // Each page closed untouched hears the cancel of its own order, once.
    EXPECT_EQ(failures, (std::vector<std::vector<std::string>>{
                            {"充值失败", "1", "50"}, {"取消充值", "1", "12.5"}, {"取消充值", "1", "50"}}));

    // A list that arrives after the page closed changes nothing.
    script(PyxNewPayVC::kMethodsPath, JsonValue(JsonValue::Object{{"delay", JsonValue(0.5)}}));
    // Marks the end of the log, so that settle below waits for the request of this page and not
    // for an earlier one to the same path.
    const std::size_t before = server.log().size();
    request("8");
    // Held weakly so that the test does not keep the page alive. Once it has expired, the late
    // answer is known not to have held or revived the page.
    std::weak_ptr<PyxNewPayVC> late = PyxNewPayVC::current();
    ASSERT_FALSE(late.expired());
    driver->advance(0.5);
    closePage();
    settle(PyxNewPayVC::kMethodsPath, before);
    driver->advance(1.0);
    EXPECT_TRUE(late.expired());
    EXPECT_FALSE(PyxNewPayVC::current());
    EXPECT_FALSE(root->presentedViewController());
}

// Coupons come off the order before the discount is applied, and each choice starts again from the
// order of 6, not from what the last coupon left. A refused coupon leaves the one chosen before in
// force.
TEST_F(PyxNewPayVCTest, ChosenCouponsLowerTheAmountFromTheOrderEachTime) {
    offer(codes({1, 3, 4}), JsonValue("0.9"));
    auto page = open("6");
    ASSERT_TRUE(page);
    // 5 is the amount from which the coupon is valid and 6 what it takes off, as its title 满5减6
    // shows. It takes off the whole price of 6, so the amount is 0, which is allowed. The numeric
    // cid 41 is kept as text.
    sdk::PyxCouponsModel six(coupon(JsonValue(41), JsonValue(5), JsonValue(6)));
    page->chooseCoupon(six);
    EXPECT_EQ(page->couponsBtn()->currentTitle(), "满5减6");
    EXPECT_EQ(sdk::PendingOrder::shared().couponMoney, "0");
    EXPECT_EQ(sdk::PendingOrder::shared().realMoney, "0");
    EXPECT_EQ(sdk::PendingOrder::shared().cid, "41");
    EXPECT_EQ(text(page->realMoneyL()), "0元");

    sdk::PyxCouponsModel two(coupon(JsonValue("42"), JsonValue("5"), JsonValue("2.5")));
    // 6 − 2.5 = 3.5, then 3.5 × 0.9 = 3.15. Had the coupon been taken from the 0 left by the last
    // one, the amount would have been negative.
    page->chooseCoupon(two);
    EXPECT_EQ(sdk::PendingOrder::shared().couponMoney, "3.5");
    EXPECT_EQ(sdk::PendingOrder::shared().realMoney, "3.15");
    EXPECT_EQ(text(page->realMoneyL()), "3.15元");
    tapMethod(page, 3);
    // 3.15元 is 31.5 coins, and the half is rounded up to 32, since coins are whole.
    EXPECT_EQ(text(page->realMoneyL()), "32平台币");
    tapMethod(page, 4);
    // Method 4 ignores the discount but not the coupon: 6 − 2.5 = 3.5.
    EXPECT_EQ(text(page->realMoneyL()), "3.5元");
    page->chooseCoupon(six);
    EXPECT_EQ(text(page->realMoneyL()), "0元");
    EXPECT_EQ(text(page->discountL()), "");

    // A coupon that is no figure, or takes off more than the price, is not taken.
    for (const JsonValue& off : {JsonValue("abc"), JsonValue(10), JsonValue("-50")}) {
        sdk::PyxCouponsModel refused(coupon(JsonValue("43"), JsonValue("5"), off));
        page->chooseCoupon(refused);
        EXPECT_EQ(sdk::PendingOrder::shared().cid, "41");
        EXPECT_EQ(page->couponsBtn()->currentTitle(), "满5减6");
        EXPECT_TRUE(toasted(PyxNewPayVC::kBadAmount));
        driver->advance(3.0);
    }

    closePage();
    // The coupon belongs to the order, so closing the page must drop it before another order is
    // opened.
    EXPECT_FALSE(sdk::PendingOrder::shared().cid);
}

TEST_F(PyxNewPayVCTest, ServerFiguresOutOfTheirRangeAreRefusedAndNothingIsSent) {
    // What the method list and a coupon say, against what the page shows (web Alipay selected)
    // and what the pay button sends by platform coins ("Ttbpaynew/ttbnew"): "b" the amount to
    // pay in coins, "cid" the coupon.
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, JsonValue>> list;
        JsonValue couponOff; // absent: no coupon chosen
        const char* real;    // shown; null: the list or the coupon is refused
        const char* sent;    // "b" sent, in coins; null: nothing is sent
        // Holds the balances sent by default; only the row that sends other balances gives its own
        // text.
        const char* balances = "（余额:1234平台币）（余额:56.50元）（余额:7.00元）";
    };
    // By coins, 60 × 0.9 = 54元 is sent as 540, and 60 − 10.5 = 49.5元 as 495. A coupon of exactly
    // 60 gives 0, which is still sent as an order. A coupon above the price is refused but the
    // order stands, so 600 is sent; a list with one bad figure is refused as a whole and nothing
    // can be sent.
    const Row rows[] = {
        {"discount 0.9", {{"discount", JsonValue("0.9")}}, JsonValue(), "54元", "540"},
        {"discount 0 is none", {{"discount", JsonValue(0)}}, JsonValue(), "60元", "600"},
        {"discount 1", {{"discount", JsonValue(1)}}, JsonValue(), "60元", "600"},
        {"negative discount", {{"discount", JsonValue("-0.5")}}, JsonValue(), nullptr, nullptr},
        {"discount above 1", {{"discount", JsonValue("1.5")}}, JsonValue(), nullptr, nullptr},
        {"discount as exponent", {{"discount", JsonValue("9e-1")}}, JsonValue(), nullptr, nullptr},
        {"discount not a figure", {{"discount", JsonValue("abc")}}, JsonValue(), nullptr, nullptr},
        {"balance past any figure", {{"djq", JsonValue("1e400")}}, JsonValue(), nullptr, nullptr},
        {"23-digit balance", {{"djq", JsonValue("12345678901234567890123")}}, JsonValue(), nullptr, nullptr},
        {"negative balance", {{"ttb", JsonValue("-12.5")}}, JsonValue(), nullptr, nullptr},
        {"coins in tenths", {{"ttb", JsonValue("12.5")}}, JsonValue(), nullptr, nullptr},
        {"balances as figures",
         {{"ttb", JsonValue(0)}, {"djq", JsonValue("30")}, {"xingbi", JsonValue(8.5)}},
         JsonValue(),
         "60元",
         "600",
         "（余额:0平台币）（余额:30.00元）（余额:8.50元）"},
        {"coupon of 10.5", {}, JsonValue("10.5"), "49.5元", "495"},
        {"coupon of the price", {}, JsonValue(60), "0元", "0"},
        {"coupon above the price", {}, JsonValue(70), nullptr, "600"},
        {"negative coupon", {}, JsonValue("-50"), nullptr, "600"},
        {"coupon past any figure", {}, JsonValue("1e400"), nullptr, "600"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Starts from an answer the page accepts. The row's own entries are set last and replace
        // these, so each row differs from a good list only in the figures it names.
        JsonValue order{JsonValue::Object()};
        order.set("name", kPayer);
        order.set("methods", codes({2, 3}));
        order.set("ttb", "1234");
        order.set("djq", "56.5");
        order.set("xingbi", 7);
        for (const auto& [key, value] : row.list)
            order.set(key, value);
        ASSERT_TRUE(server.control("pay", order));
        auto page = open("60");
        ASSERT_TRUE(page);
        // A row without a shown amount means one of two things: with a coupon the coupon is
        // refused, without one the whole list is.
        const bool listRefused = row.couponOff.isPresent() ? false : row.real == nullptr;
        EXPECT_EQ(toasted(PyxNewPayVC::kBadAmount), listRefused);
        if (!listRefused) {
            EXPECT_EQ(text(page->remainPtbL()) + text(page->remainDjqL()) + text(page->remainXinL()),
                      row.balances);
            EXPECT_EQ(page->payStyle(), 2u);
        } else {
            EXPECT_EQ(page->payStyle(), 0u);
            EXPECT_FALSE(page->payBtn()->isEnabled());
            // "1e400" is beyond the range of a double and would become infinity, so the labels are
            // searched for the text such a value prints as.
            for (host::Label* label : {page->remainPtbL(), page->remainDjqL(), page->remainXinL()})
                EXPECT_EQ(label->text().find("inf"), std::string::npos);
        }
        if (row.couponOff.isPresent()) {
            // Lets time pass before the coupon is chosen, so that a message found afterwards is
            // the coupon's.
            driver->advance(3.0);
            sdk::PyxCouponsModel chosen(coupon(JsonValue(51), JsonValue(0), row.couponOff));
            page->chooseCoupon(chosen);
            EXPECT_EQ(toasted(PyxNewPayVC::kBadAmount), row.real == nullptr);
            // A refused coupon must leave the undiscounted 60元 in place.
            EXPECT_EQ(text(page->realMoneyL()), row.real ? row.real : "60元");
        } else if (row.real) {
            EXPECT_EQ(text(page->realMoneyL()), row.real);
        }
        tapMethod(page, 3);
        const std::size_t before = server.log().size();
        // Called directly and not by a tap, since the button is disabled after a refused list and
        // would stop the payment by itself. This way doPay has to refuse on its own.
        page->doPay();
        driver->advance(0.5);
        EXPECT_TRUE(sdktest::settleTransfers());
        std::vector<JsonValue> sent;
        const auto log = server.log();
        // Collects the coin orders logged since the payment began, so that both a missing and a
        // doubled order would be noticed.
        for (std::size_t i = before; i < log.size(); ++i)
            if (log[i]["path"].text() == "Ttbpaynew/ttbnew")
                sent.push_back(log[i]["request"]);
        if (!row.sent) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0]["b"].text(), row.sent);
            // "p" is the price of the order in coins, 60 × 10, and stays 600 whatever discount or
            // coupon lowers "b".
            EXPECT_EQ(sent[0]["p"].text(), "600");
            // A refused coupon must not travel with the order, even though the order itself is
            // sent.
            EXPECT_EQ(sent[0]["cid"].isPresent(), row.couponOff.isPresent() && row.real != nullptr);
        }
        closePage();
        driver->advance(3.0);
    }
}

TEST_F(PyxNewPayVCTest, MarginsWidenOnlyBesideAHomeIndicatorInLandscape) {
    struct Row {
        testsupport::DeviceProfile profile;
        double margin;
    };
    // The two middle rows have the same 812 by 375 landscape screen and differ in their last two
    // values, 21.0 with "10.3" against 0.0 with "12.0". Both must keep the narrow margin of 15, so
    // a wide screen alone does not widen it.
    const Row rows[] = {
        {testsupport::DeviceProfile::landscapePhoneWithHomeIndicator(), 30},
        {{{812, 375}, 3.0, 21.0, "10.3"}, 15},
        {{{812, 375}, 3.0, 0.0, "12.0"}, 15},
        {testsupport::DeviceProfile::portraitPhone(), 15},
    };
    for (const Row& row : rows) {
        // The device has to be in place before the page opens, because the margins are read right
        // after opening.
        useDevice(row.profile);
        offer(codes({1}));
        auto page = open("10");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->infoLeft().constant(), row.margin) << row.profile.screen.width;
        EXPECT_EQ(page->typeLeft().constant(), row.margin) << row.profile.screen.width;
        EXPECT_FALSE(page->shouldAutorotate());
        closePage();
    }
}

// Compares the drawn page with stored pictures in four states: the full set of rows, coins
// selected, a coupon chosen, and a list of only two rows.
TEST_F(PyxNewPayVCTest, PagesMatchTheirGoldens) {
    const host::Color backdrop = host::Color::rgb(60, 90, 60);
    // Web Alipay comes first in the list and not in the order of the rows, so the first picture
    // has the second style selected.
    offer(codes({2, 1, 3, 4, 5, 6, 10}), JsonValue("0.9"));
    auto page = open("100");
    ASSERT_TRUE(page);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(&backdrop), "sdk/pay-centre-every-row", {8, 60}));
    tapMethod(page, 3);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(&backdrop), "sdk/pay-centre-coins", {8, 60}));
    tapMethod(page, 1);
    // 100 − 20 = 80, and at 0.9 the picture shows 72元. Method 1 is tapped before, because the coin
    // amount would be shown otherwise.
    page->chooseCoupon(sdk::PyxCouponsModel(coupon(JsonValue("9"), JsonValue("50"), JsonValue("20"))));
    driver->advance(0.1);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(&backdrop), "sdk/pay-centre-coupon", {8, 60}));
    closePage();

    offer(codes({1, 4}), JsonValue("0.95"));
    ASSERT_TRUE(open("6"));
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(&backdrop), "sdk/pay-centre-two-rows", {8, 60}));
}
