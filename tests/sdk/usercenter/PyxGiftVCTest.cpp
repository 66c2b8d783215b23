// The gift page against the fake account server: the type sent as "lx", claiming a pack,
// copying a claimed pack's code, and replies that are not a list.

#include "sdk/usercenter/WelfareTabFixture.h"

#include "sdk/core/NetWorkManager.h"
#include "sdk/usercenter/PyxGiftCell.h"
#include "sdk/usercenter/PyxGiftVC.h"

#include "host/device/Pasteboard.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "support/GoldenImage.h"

namespace {

using sdk::JsonValue;
using sdk::PyxGiftCell;
using sdk::PyxGiftVC;

// Each test opens the page with openGifts() and then works through cell() or chooseType(). A
// request is checked by taking the size of the server's log before an action and passing it to
// settle() or count(), so that what opening the page sent is not mistaken for the result of a tap.
class PyxGiftVCTest : public WelfareTabFixture {
protected:
    void SetUp() override {
        WelfareTabFixture::SetUp();
        JsonValue gifts{JsonValue::Object()};
        // The keys are the "lx" texts the page sends. Tests pick these rows by index: 0 can be
        // claimed, 1 is claimed already and carries its code, and 2 looks claimable but the server
        // refuses it with the "refuse" text.
        gifts.set("1", rows({
                           {{"id", 5},
                            {"name", "新手礼包"},
                            {"status", 0},
                            {"end_time", "2027-01-31"},
                            {"excerpt", "元宝x100，强化石x10"}},
                           {{"id", 6},
                            {"name", "每日礼包"},
                            {"status", 1},
                            {"code", "DAY6X2"},
                            {"card_context", "请在游戏内兑换"}},
                           {{"id", 7},
                            {"name", "限量礼包"},
                            {"status", 0},
                            {"end_time", "2027-02-28"},
                            {"excerpt", "坐骑碎片x5"},
                            {"refuse", "礼包已领完"}},
                       }));
        gifts.set("2", rows({{{"id", 8}, {"name", "VIP礼包"}, {"status", 0}, {"end_time", "2027-03-01"}}}));
        // An empty list is still a list, so it must clear the table, unlike the replies in
        // OnlyAListReplacesTheRows.
        gifts.set("3", JsonValue::Array());
        welfare(JsonValue::Object{{"gifts", gifts}});
    }

    // The welfare tab on its gift segment, with the first list shown.
    PyxGiftVC* openGifts() {
        if (!openWelfare())
            return nullptr;
        showSegment(2, PyxGiftVC::kListPath);
        return page<PyxGiftVC>(2);
    }

    // Lays out first so that the row has a cell to return. The result is null if there is none or
    // it is of another class. Ask again after an answer instead of keeping the pointer, because a
    // reload may put another cell in the row.
    PyxGiftCell* cell(PyxGiftVC& page, std::size_t row) {
        layOut();
        return dynamic_cast<PyxGiftCell*>(page.tableView().cellForRow(row));
    }

    // Taps the type button of `tag`; the list request it sends, if any.
    JsonValue chooseType(PyxGiftVC& page, int tag, bool expectRequest = true) {
        // Taken before the tap, so that settle() cannot return an earlier list request.
        const std::size_t before = server.log().size();
        layOut();
        driver->tap(*page.btnsView().viewWithTag(tag));
        // With no request to wait for, time passes and the session drains before returning.
        // Without that a late request would be missed by the caller's count, and a check for zero
        // would pass too early.
        if (!expectRequest) {
            driver->advance(1.0);
            sdk::HttpSession::shared().waitForIdle(10);
            return {};
        }
        return settle(PyxGiftVC::kListPath, before);
    }
};

TEST_F(PyxGiftVCTest, TheTypeButtonSendsItsTagLessTenAndTheTableTakesItsRowsHeight) {
    PyxGiftVC* page = openGifts();
    ASSERT_NE(page, nullptr);
    const auto log = server.log();
    JsonValue first;
    // The loop ends with the last list request in the log. No type button has been tapped yet, so
    // that is one sent by opening the page.
    for (const auto& entry : log)
        if (entry["path"].text() == PyxGiftVC::kListPath)
            first = entry["request"];
    EXPECT_EQ(first["lx"].text(), "1");
    EXPECT_EQ(first["username"].text(), kPlayer);
    EXPECT_EQ(first["gid"].text(), "77");
    EXPECT_EQ(page->nowBtn(), &page->oneBtn());
    EXPECT_EQ(page->dataSource().size(), 3u);
    // Each row adds 120 points: three rows make 360, the single row of type 2 makes 120, and the
    // empty type 3 makes 0.
    EXPECT_EQ(page->tableViewH().constant(), 360);

    // Tag 12 less 10 gives "2", whose list has one row.
    EXPECT_EQ(chooseType(*page, 12)["lx"].text(), "2");
    EXPECT_EQ(page->dataSource().size(), 1u);
    EXPECT_EQ(page->tableViewH().constant(), 120);
    EXPECT_FALSE(page->oneBtn().isSelected());
    const std::size_t before = server.log().size();
    chooseType(*page, 12, false);
    EXPECT_EQ(count(PyxGiftVC::kListPath, before), 0u) << "the selected type sends nothing";

    EXPECT_EQ(chooseType(*page, 13)["lx"].text(), "3");
    EXPECT_TRUE(page->dataSource().empty());
    EXPECT_EQ(page->tableViewH().constant(), 0) << "an empty list";
}

TEST_F(PyxGiftVCTest, AClaimToastsAndReloadsOnlyWhenAccepted) {
    PyxGiftVC* page = openGifts();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(cell(*page, 0), nullptr);
    EXPECT_EQ(cell(*page, 0)->btn()->currentTitle(), "领取");
    EXPECT_EQ(cell(*page, 0)->timeL()->text(), "有效期至：2027-01-31");
    EXPECT_EQ(cell(*page, 0)->showL()->text(), "元宝x100，强化石x10");

    // Refused: the message, and the list is not asked for again.
    std::size_t before = server.log().size();
    // Row 2 holds the pack with id 7, which the server is set up to refuse.
    driver->tap(*cell(*page, 2)->btn());
    EXPECT_EQ(settle(PyxGiftCell::kClaimPath, before)["cardid"].textForm(), "7");
    // Gives the toast time to appear, and a wrongly sent reload time to reach the log before it is
    // counted.
    driver->advance(0.5);
    EXPECT_TRUE(toasted("礼包已领完"));
    EXPECT_EQ(count(PyxGiftVC::kListPath, before), 0u);
    clearToasts();

    // One marker serves both waits below: the claim and the reload it causes are both logged after
    // this point.
    before = server.log().size();
    driver->tap(*cell(*page, 0)->btn());
    const JsonValue claim = settle(PyxGiftCell::kClaimPath, before);
    EXPECT_EQ(claim["cardid"].textForm(), "5");
    EXPECT_EQ(claim["username"].text(), kPlayer);
    EXPECT_TRUE(toasted("领取成功"));
    EXPECT_EQ(settle(PyxGiftVC::kListPath, before)["lx"].text(), "1") << "the same type again";
    driver->advance(0.5);
    // The reload may have changed the row's cell, so it is fetched again.
    ASSERT_NE(cell(*page, 0), nullptr);
    EXPECT_EQ(cell(*page, 0)->btn()->currentTitle(), "复制");
    // Row 0 was set up without a code, so this text depends on what the server answered after the
    // claim.
    EXPECT_EQ(cell(*page, 0)->showL()->text(), "礼包码：GIFT5");
    EXPECT_EQ(cell(*page, 0)->timeL()->text(), "请在游戏内兑换");
}

// Two taps on a claim before its answer send one claim; the button is back with the answer.
TEST_F(PyxGiftVCTest, ADoubleTapClaimsOnce) {
    PyxGiftVC* page = openGifts();
    ASSERT_NE(page, nullptr);
    // The delay holds the answer back for a second, so the second tap lands while the first claim
    // is still open. A refused pack is used because its row stays claimable, which lets the test
    // see the button come back.
    ASSERT_TRUE(server.control("next", JsonValue::Object{{"path", PyxGiftCell::kClaimPath}, {"delay", 1.0}}));
    PyxGiftCell* refused = cell(*page, 2);
    ASSERT_NE(refused, nullptr);
    std::size_t before = server.log().size();
    driver->tap(*refused->btn());
    // No time has been advanced since the tap, so the button must go off within the tap itself and
    // not with the request's progress.
    EXPECT_FALSE(refused->btn()->isEnabled()) << "off from the tap";
    driver->tap(*refused->btn());
    settle(PyxGiftCell::kClaimPath, before);
    // A second claim sent by mistake would have time to show up in the log before the count.
    driver->advance(0.5);
    EXPECT_EQ(count(PyxGiftCell::kClaimPath, before), 1u);
    EXPECT_TRUE(toasted("礼包已领完"));
    ASSERT_NE(cell(*page, 2), nullptr);
    EXPECT_TRUE(cell(*page, 2)->btn()->isEnabled()) << "refused: the pack can be claimed again";
    clearToasts();
    before = server.log().size();
    // A button that looks enabled but stays blocked inside would fail here: this tap must send a
    // claim of its own.
    driver->tap(*cell(*page, 2)->btn());
    settle(PyxGiftCell::kClaimPath, before);
    EXPECT_EQ(count(PyxGiftCell::kClaimPath, before), 1u);
}

TEST_F(PyxGiftVCTest, AClaimedRowCopiesItsCodeAndSaysSoAfterATenthOfASecond) {
    PyxGiftVC* page = openGifts();
    ASSERT_NE(page, nullptr);
    // The pasteboard is shared, so it is emptied first; the code found below must then come from
    // this tap.
    host::Pasteboard::general().setString("");
    clearToasts();
    const std::size_t before = server.log().size();
    driver->tap(*cell(*page, 1)->btn());
    // Read before any time passes: the copy happens at once and only the toast is delayed.
    EXPECT_EQ(host::Pasteboard::general().string(), "DAY6X2");
    // The two steps stand on either side of the delay: 0.05 s is too early for the toast, and 0.15
    // s in total is past it.
    driver->advance(0.05);
    EXPECT_FALSE(toasted("复制成功"));
    driver->advance(0.1);
    EXPECT_TRUE(toasted("复制成功"));
    // Drains the session before the log is compared, so a request still under way would be
    // counted.
    sdk::HttpSession::shared().waitForIdle(10);
    EXPECT_EQ(server.log().size(), before) << "a copy sends nothing";
}

TEST_F(PyxGiftVCTest, OnlyAListReplacesTheRows) {
    PyxGiftVC* page = openGifts();
    ASSERT_NE(page, nullptr);
    clearToasts();
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // The first case is a reply that arrives but is a dictionary, the second a connection that is
    // cut. Both must end in the same toast with the old rows kept.
    const Case cases[] = {
        {"a refusal dictionary",
         [this] {
             script(PyxGiftVC::kListPath, JsonValue::Object{{"a", 0}, {"b", "x"}});
         }},
        {"transport failure", [this] { scriptCut(PyxGiftVC::kListPath); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reply has to be scripted before loadData() sends the request it is meant for.
        c.arrange();
        const std::size_t before = server.log().size();
        page->loadData();
        settle(PyxGiftVC::kListPath, before);
        driver->advance(0.5);
        EXPECT_TRUE(toasted("服务器错误"));
        // The three rows and their 360 points survive each failure, so the second case starts from
        // the same table as the first.
        EXPECT_EQ(page->dataSource().size(), 3u);
        EXPECT_EQ(page->tableViewH().constant(), 360);
        // Both cases expect the same text, so a toast left over from the first would satisfy the
        // second.
        clearToasts();
    }
}

TEST_F(PyxGiftVCTest, TheGiftPageWithRows) {
    ASSERT_NE(openGifts(), nullptr);
    driver->advance(1.0);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-gifts", {8, 80}));
}

} // namespace
