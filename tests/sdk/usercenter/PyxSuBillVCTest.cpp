// The bills page against the fake account server: the path and "screen" each tab and menu
// choice sends per currency, the menu's presence and options, the rows' signs, and the
// voucher page with its menu open (golden).

#include "sdk/usercenter/UserCentreFixture.h"

#include "sdk/kits/DropDownMenu.h"
#include "sdk/usercenter/PyxSuBillCell.h"
#include "sdk/usercenter/PyxSuBillVC.h"

#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "TestPaths.h"
#include "support/GoldenImage.h"

#include <fstream>
#include <sstream>

namespace {

using sdk::JsonValue;
using sdk::PyxSuBillVC;

// Money goes in as text here. A test that needs a number or a null in that place overwrites the
// "money" key of the returned object, as the sign test does.
JsonValue billRow(const std::string& time, const std::string& money, const std::string& remark) {
    return JsonValue(JsonValue::Object{
        {"time", JsonValue(time)}, {"money", JsonValue(money)}, {"remark", JsonValue(remark)}});
}

// Drives the page the way a player does, through the profile's entries, the tabs and the menu. The
// helpers share one pattern: note the length of the server's log, act, then look only at what was
// logged from that length on. Rows must be ordered with bills() before openBills(), because the
// page sends its first request as soon as it opens.
class PyxSuBillVCTest : public UserCentreFixture {
protected:
    // The rows of a log, for one "screen" value or (none given) for every one.
    void bills(const std::string& path, std::vector<JsonValue> rows, const char* screen = nullptr,
               int pageSize = 10) {
        JsonValue order{JsonValue::Object()};
        order.set("pageSize", pageSize);
        order.set("name", kPlayer);
        order.set("path", path);
        order.set("rows", JsonValue(JsonValue::Array(rows.begin(), rows.end())));
        // For rows that answer every value the key is left out altogether, not sent empty.
        if (screen)
            order.set("screen", screen);
        // ASSERT_TRUE leaves only this helper when it fails. The calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(server.control("bills", order));
    }

    // The profile's entry of the currency; the page once its first load is in.
    PyxSuBillVC* openBills(void (sdk::PyxSuUserVC::*entry)(), const std::string& firstPath) {
        loggedIn();
        if (!openCentre() || !profile())
            return nullptr;
        // Taken before the entry is called, so that settle starts from the requests of this page
        // and not from those of a page opened earlier in the same test.
        const std::size_t before = server.log().size();
        (profile()->*entry)();
        driver->advance(1.0);
        // The first load goes out before the caller has the page in hand, so its request is kept
        // in lastSent for the test to check later.
        lastSent = settle(firstPath, before);
        driver->advance(0.5);
        // The cast gives null if another kind of page is on top, and so does the early return
        // above; callers therefore check the result with ASSERT_NE. The raw pointer does not keep
        // the page alive, so it must not be used after the centre is closed.
        return dynamic_cast<PyxSuBillVC*>(profileNav()->viewControllers().back().get());
    }

    // The request a tap sends, once its reply is handled: {path, request}.
    std::pair<std::string, JsonValue> tapAndSettle(const std::function<void()>& tap) {
        // The path is what the tests want to find out, so it can't be given in advance. The
        // request is found by position instead: with 4 entries logged before the tap, the one at
        // index 4 is the first that the tap caused.
        const std::size_t before = server.log().size();
        tap();
        std::pair<std::string, JsonValue> sent;
        sdktest::runUntil([&] {
            // One copy per attempt, so the size check and the read below see the same log.
            const auto log = server.log();
            if (log.size() <= before)
                return false;
            sent = {log[before]["path"].text(), log[before]["request"]};
            return true;
        });
        // The log shows that the request arrived, not that the page has used its reply, so the
        // path just found is now settled before a test looks at the rows.
        settle(sent.first, before);
        driver->advance(0.5);
        return sent;
    }

    // The index counts from 0 down the open menu, while the "screen" sent counts from 1: option 2
    // of the vouchers' income menu goes out as "3". The menu must be closed on entry, since the
    // tap on its title is there to open it.
    void chooseOption(std::size_t index) {
        driver->tap(*driver->findByIdentifier("dropdown_title"));
        driver->advance(0.5);
        host::View* option = driver->findByIdentifier("dropdown_option_" + std::to_string(index));
        // A missing option ends this helper without a tap, so no request follows from it.
        ASSERT_NE(option, nullptr);
        driver->tap(*option);
    }

    static std::vector<std::string> numbers(PyxSuBillVC& page) {
        std::vector<std::string> found;
        // Cells are asked for by row below, so the table has to be laid out after its latest
        // change first.
        page.tableView().layoutIfNeeded();
        // A row with no bill cell is left out of the result, while an empty string means a cell
        // whose label is empty. Comparing the whole list with the expected one therefore catches
        // both a missing cell and a wrong figure.
        for (std::size_t row = 0; row < page.dataSource().size(); ++row)
            if (auto* cell = dynamic_cast<sdk::PyxSuBillCell*>(page.tableView().cellForRow(row)))
                found.push_back(cell->numL()->text());
        return found;
    }

    // Written only by openBills; tapAndSettle returns its request and leaves this one alone.
    JsonValue lastSent;
};

TEST_F(PyxSuBillVCTest, EachTabAndMenuChoiceSendsItsPathAndScreen) {
    // None means the page has no menu at all, so menu() is not to be called; Hidden means the menu
    // exists, keeps a title and is merely not shown.
    enum class Menu { None, Shown, Hidden };
    struct Step {
        const char* action; // "one", "two", or the option index to choose
        const char* path;
        // 0 belongs to the page's first load. Choosing an option sends its index plus one, and
        // switching tabs goes back to 1, whatever was chosen before.
        int screen;
        Menu menu;
        const char* title; // the menu's title when it has one
    };
    struct Case {
        const char* currency;
        void (sdk::PyxSuUserVC::*entry)();
        // Compared after the last step, so the steps of a currency that has options must end on
        // the income tab. An empty list skips the comparison.
        std::vector<std::string> incomeOptions;
        std::vector<Step> steps; // the first is the page's own first load
    };
    const std::vector<Case> cases = {
        // Platform coins: no menu in either tab; 0 until the first switch.
        {"ptb",
         &sdk::PyxSuUserVC::goToPtbVc,
         {},
         {{"", "Userexpand/getptblog", 0, Menu::None, ""},
          {"two", "Userexpand/payptblog", 1, Menu::None, ""},
          {"one", "Userexpand/getptblog", 1, Menu::None, ""}}},
        // Star coins: spending hides the menu, and the way back shows the income options.
        {"stars",
         &sdk::PyxSuUserVC::goToStarsVc,
         {"后台发放", "金币兑换"},
         {{"", "Sdkhome/getstarcoinlog", 0, Menu::Shown, "后台发放"},
          {"1", "Sdkhome/getstarcoinlog", 2, Menu::Shown, "金币兑换"},
          {"two", "Sdkhome/paystarcoinlog", 1, Menu::Hidden, "后台发放"},
          {"one", "Sdkhome/getstarcoinlog", 1, Menu::Shown, "后台发放"}}},
        // Vouchers: both tabs have a menu, each with its own options.
        {"vouchers",
         &sdk::PyxSuUserVC::goToBillVc,
         {"后台代充", "金币兑换", "渠道代充"},
         {{"", "Sdkhome/getdjqlog", 0, Menu::Shown, "后台代充"},
          {"2", "Sdkhome/getdjqlog", 3, Menu::Shown, "渠道代充"},
          {"two", "Sdkhome/paydjqlog", 1, Menu::Shown, "游戏充值"},
          {"1", "Sdkhome/paydjqlog", 2, Menu::Shown, "代理撤回"},
          {"one", "Sdkhome/getdjqlog", 1, Menu::Shown, "后台代充"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        PyxSuBillVC* page = openBills(c.entry, c.steps[0].path);
        ASSERT_NE(page, nullptr);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(i);
            // The first step has no action, so it uses the request openBills kept. Its path is
            // filled in from the table because openBills has already waited for exactly that path.
            std::pair<std::string, JsonValue> sent{step.path, lastSent};
            const std::string action = step.action;
            if (action == "one" || action == "two")
                sent = tapAndSettle([&] { driver->tap(action == "one" ? page->oneBtn() : page->twoBtn()); });
            else if (!action.empty())
                sent = tapAndSettle([&] { chooseOption(std::stoul(action)); });
            EXPECT_EQ(sent.first, step.path);
            EXPECT_EQ(sent.second["screen"].text(), std::to_string(step.screen));
            // A switch or a choice starts a new list, so each of these requests asks for the first
            // page.
            EXPECT_EQ(sent.second["pagecode"].text(), "1");
            EXPECT_EQ(sent.second["type"].text(), "ios");
            if (step.menu == Menu::None) {
                EXPECT_FALSE(page->hasMenu());
                EXPECT_EQ(driver->findByIdentifier("dropdown_title"), nullptr);
                // Skips the checks below, which need a menu to exist.
                continue;
            }
            ASSERT_TRUE(page->hasMenu());
            EXPECT_EQ(page->menu().isHidden(), step.menu == Menu::Hidden);
            // Checked for a hidden menu too: on the stars' spending tab the title is already back
            // at the first income option, although the second had been chosen.
            EXPECT_EQ(page->menu().title(), step.title);
        }
        if (!c.incomeOptions.empty()) {
            EXPECT_EQ(page->menuArr(), c.incomeOptions) << "back on income";
        }
        // The next currency opens the centre anew, and page is not used past this point.
        closeCentre();
    }
}

TEST_F(PyxSuBillVCTest, AChoiceReplacesTheRowsAndTheTabsSignThem) {
    bills("Sdkhome/getdjqlog", {billRow("2026-12-01 10:00", "10.00", "后台代充"),
                                billRow("2026-12-02 11:30", "5.50", "金币兑换")});
    // The order above has no "screen" and answers the first load; this one answers only the choice
    // that sends "3".
    bills("Sdkhome/getdjqlog", {billRow("2026-12-03 09:15", "30.00", "渠道代充")}, "3");
    bills("Sdkhome/paydjqlog", {billRow("2026-12-04 20:00", "12.00", "游戏充值")});
    PyxSuBillVC* page = openBills(&sdk::PyxSuUserVC::goToBillVc, "Sdkhome/getdjqlog");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->showL().text(), "代金券");
    EXPECT_EQ(page->navTitleL().text(), "代金券明细");
    EXPECT_EQ(numbers(*page), (std::vector<std::string>{"+10.00", "+5.50"}));
    auto* first = dynamic_cast<sdk::PyxSuBillCell*>(page->tableView().cellForRow(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->timeL()->text(), "2026-12-01 10:00");
    EXPECT_EQ(first->extL()->text(), "后台代充");

    // The third option sends "3", so the single 30.00 row comes back. Were it appended, the list
    // would show three figures.
    const auto sent = tapAndSettle([&] { chooseOption(2); });
    EXPECT_EQ(sent.second["screen"].text(), "3");
    EXPECT_EQ(sent.second["pagecode"].text(), "1");
    EXPECT_EQ(numbers(*page), std::vector<std::string>{"+30.00"}) << "the list is replaced";

    tapAndSettle([&] { driver->tap(page->twoBtn()); });
    // The server sent "12.00" without a sign; the minus comes from the spending tab.
    EXPECT_EQ(numbers(*page), std::vector<std::string>{"-12.00"});

    // The selected tab again: nothing is sent.
    const std::size_t before = server.log().size();
    driver->tap(page->twoBtn());
    driver->advance(1.0);
    // There is no reply to settle here. Moving the clock on and letting the session go idle gives
    // an unwanted request the time to reach the log before the lengths are compared.
    sdk::HttpSession::shared().waitForIdle(5);
    EXPECT_EQ(server.log().size(), before);
    EXPECT_EQ(page->flag(), 1);
}

TEST_F(PyxSuBillVCTest, EachRowShowsOneSignAndItsCurrencysDigits) {
    // The demo's own movements carry their signs; the extra rows carry none, a sign against
    // their tab, or no figure of the currency at all.
    std::ifstream file(VOSTEL_SOURCE_DIR "/demo/tools/account_seed.json");
    std::stringstream bytes;
    bytes << file.rdbuf();
    JsonValue seed;
    ASSERT_TRUE(JsonValue::parse(bytes.str(), seed));
    const JsonValue& demo = seed["bills"];
    struct Case {
        const char* currency;
        void (sdk::PyxSuUserVC::*entry)();
        const char* incomePath;
        const char* spendingPath;
        // JSON values and not strings, so that one list can mix texts, numbers and a null.
        std::vector<JsonValue> extraIncome;
        // The seed's rows come first, then one entry per extra row in order. An empty string
        // stands for a row that is there but shows no figure.
        std::vector<std::string> income;
        std::vector<std::string> spending;
    };
    // Platform coins are shown whole and the other two with two decimals. A figure that does not
    // fit is left blank, not rounded: "12.5" platform coins and "12.345" in vouchers both give "".
    // A missing sign is taken from the tab, so "60" becomes "+60", but a sign that is there wins,
    // so "-5" stays "-5" on the income tab.
    const std::vector<Case> cases = {
        {"ptb",
         &sdk::PyxSuUserVC::goToPtbVc,
         "Userexpand/getptblog",
         "Userexpand/payptblog",
         {JsonValue("60"), JsonValue(70), JsonValue("12.5"), JsonValue("-5")},
         {"+600", "+680", "+60", "+70", "", "-5"},
         {"-60"}},
        {"vouchers",
         &sdk::PyxSuUserVC::goToBillVc,
         "Sdkhome/getdjqlog",
         "Sdkhome/paydjqlog",
         {JsonValue("12"), JsonValue(7.5), JsonValue("1e400"), JsonValue("inf"), JsonValue("abc"),
          JsonValue("99999999999999999999999"), JsonValue("12.345"), JsonValue(""), JsonValue()},
         {"+30.00", "+12.00", "+7.50", "", "", "", "", "", "", ""},
         {"-10.00"}},
        {"stars",
         &sdk::PyxSuUserVC::goToStarsVc,
         "Sdkhome/getstarcoinlog",
         "Sdkhome/paystarcoinlog",
         {JsonValue("+0"), JsonValue("0.5")},
         {"+8.50", "+0.00", "+0.50"},
         {"-1.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        std::vector<JsonValue> income = demo[c.incomePath].array();
        // Guards the comparison below: without rows from the seed, only the extra ones would be
        // tested.
        ASSERT_FALSE(income.empty());
        for (const JsonValue& money : c.extraIncome) {
            JsonValue row = billRow("2026-12-16 10:00", "", "后台发放");
            // billRow takes text only, so the value is put in afterwards with its JSON type kept.
            row.set("money", money);
            income.push_back(row);
        }
        // The default page size is 10 and the voucher case has exactly ten income rows, one from
        // the seed and nine extra. An eleventh would fall on a second page, which this test does
        // not load.
        bills(c.incomePath, income);
        bills(c.spendingPath, demo[c.spendingPath].array());
        PyxSuBillVC* page = openBills(c.entry, c.incomePath);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(numbers(*page), c.income);
        tapAndSettle([&] { driver->tap(page->twoBtn()); });
        EXPECT_EQ(numbers(*page), c.spending);
        closeCentre();
    }
}

TEST_F(PyxSuBillVCTest, ARefusedNextPageAddsNothingAndIsAskedForAgain) {
    std::vector<JsonValue> rows;
    for (int i = 1; i <= 12; ++i)
        rows.push_back(
            billRow("2026-12-" + std::to_string(10 + i) + " 08:00", std::to_string(i) + ".00", "后台发放"));
    // Twelve rows at five a page make three pages of 5, 5 and 2, which is the totalPage expected
    // below.
    bills("Sdkhome/getstarcoinlog", rows, nullptr, 5);
    PyxSuBillVC* page = openBills(&sdk::PyxSuUserVC::goToStarsVc, "Sdkhome/getstarcoinlog");
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->dataSource().size(), 5u);
    EXPECT_EQ(page->totalPage(), 3);
    JsonValue refusal{JsonValue::Object()};
    refusal.set("path", "Sdkhome/getstarcoinlog");
    refusal.set("reply", JsonValue(JsonValue::Object{{"a", JsonValue(0)}, {"b", JsonValue("系统繁忙")}}));
    // The order covers one reply only: the first request for page 2 is refused and the second gets
    // its rows.
    ASSERT_TRUE(server.control("next", refusal));
    // Both rounds expect "2", because a refusal must not move the page on; otherwise the second
    // round would ask for "3" and rows 6 to 10 would be lost.
    for (const char* expected : {"2", "2"}) {
        // Read again in each round, since both requests have the same path and the second must not
        // be mistaken for the first.
        const std::size_t before = server.log().size();
        page->tableViewDidTriggerFooterRefresh();
        EXPECT_EQ(settle("Sdkhome/getstarcoinlog", before)["pagecode"].text(), expected);
        driver->advance(0.5);
    }
    // Five rows from the first load and five from the second attempt.
    EXPECT_EQ(page->dataSource().size(), 10u) << "the refused page added nothing";
    EXPECT_EQ(page->page(), 2);
}

TEST_F(PyxSuBillVCTest, TheVoucherPageWithItsMenuOpen) {
    bills("Sdkhome/getdjqlog",
          {billRow("2026-12-01 10:00", "10.00", "后台代充"), billRow("2026-12-02 11:30", "5.50", "金币兑换"),
           billRow("2026-12-03 09:15", "30.00", "渠道代充")});
    PyxSuBillVC* page = openBills(&sdk::PyxSuUserVC::goToBillVc, "Sdkhome/getdjqlog");
    ASSERT_NE(page, nullptr);
    driver->tap(*driver->findByIdentifier("dropdown_title"));
    driver->advance(1.0);
    // Checked before the picture, so that a menu that failed to open is reported as such and not
    // as a difference between images.
    ASSERT_TRUE(page->menu().isOpen());
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-bills-menu", {8, 80}));
}

} // namespace
