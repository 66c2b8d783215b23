// The guides tab against the fake account server: the segment container, the guide list
// and its placeholder, the comments with their sort menu, likes, badges and posting, and the
// replies page with its header.

#include "sdk/usercenter/UserCentreFixture.h"

#include "sdk/kits/DropDownMenu.h"
#include "sdk/kits/RefreshFooter.h"
#include "sdk/usercenter/PyxInputView.h"
#include "sdk/usercenter/PyxPingCell.h"
#include "sdk/usercenter/PyxPingModel.h"
#include "sdk/usercenter/PyxPingTwoHead.h"
#include "sdk/usercenter/PyxPingTwoVC.h"
#include "sdk/usercenter/PyxPingVC.h"
#include "sdk/usercenter/PyxStrategyCell.h"
#include "sdk/usercenter/PyxStrategyVC.h"
#include "sdk/usercenter/PyxSuStrategyVC.h"

#include "host/ui/Button.h"
#include "host/ui/ImageView.h"
#include "host/ui/NavigationBar.h"
#include "host/ui/Label.h"
#include "host/ui/ScrollView.h"
#include "host/ui/TableView.h"
#include "host/ui/TextLayout.h"
#include "host/ui/TextView.h"
#include "support/GoldenImage.h"

#include <cmath>

namespace {

using sdk::JsonValue;
using sdk::PyxPingVC;
using sdk::PyxStrategyVC;

// One record in the form in which the fake server is given comments. The order by popularity
// follows good, and the player's name is derived from the id, so id 5 is 玩家5.
JsonValue comment(int id, const std::string& text, int good, const std::string& time) {
    return JsonValue::Object{{"id", id},
                             {"full_name", "玩家" + std::to_string(id)},
                             {"content", text},
                             {"createtime", time},
                             {"good", good}};
}

// Channels run from 0 to 1 and are scaled to 255 first. Less than half a step either way is
// allowed, so 0x61 = 97 accepts 96.5 to 97.5 with both ends left out.
bool near(host::Color c, int r, int g, int b) {
    return std::abs(c.r * 255 - r) < 0.5 && std::abs(c.g * 255 - g) < 0.5 && std::abs(c.b * 255 - b) < 0.5;
}

// Server data comes first: guides() and comments() fill the fake server, then openGuides() logs in
// and opens the tab, showComments() switches segment and openReplies() goes one page deeper. The
// navigating helpers note the length of the request log before they act and wait for a request
// after that point, so an older request to the same path is not taken for the new one. They hand
// back plain pointers to pages owned elsewhere, or nullptr if the expected page is not there,
// which the tests check first.
class GuidesTabTest : public UserCentreFixture {
protected:
    // The first guide's picture, drawn by the fake server.
    static constexpr const char* kGuidePicture = "pic/guide1.png?w=343&h=163";

    void guides(int total, int size) {
        // Only the first guide has a picture, so one download can be expected of the whole list.
        // The dates stay at one digit through i % 9 + 1: guide 4 gets 2026-12-05 and guide 9 gets
        // 2026-12-01. A total of 0 sends an empty list.
        JsonValue list{JsonValue::Array()};
        for (int i = 1; i <= total; ++i)
            list.append(JsonValue::Object{{"post_title", "攻略" + std::to_string(i)},
                                          {"post_date", "2026-12-0" + std::to_string(i % 9 + 1)},
                                          {"pic1", i == 1 ? server.baseURL() + kGuidePicture : ""},
                                          {"openurl", server.baseURL() + "Agreement/page1"}});
        ASSERT_TRUE(server.control("guides",
                                   JsonValue::Object{{"gid", "77"}, {"records", list}, {"pageSize", size}}));
    }
    void comments(const JsonValue& records, int size = 10) {
        // A test that leaves size out gets pages of 10, enough to hold its comments on one page;
        // the paging tests pass 2 or 3.
        ASSERT_TRUE(server.control(
            "comments", JsonValue::Object{{"gid", "77"}, {"records", records}, {"pageSize", size}}));
    }

    // The centre on the guides tab, once the guide list's first page is in.
    sdk::PyxSuStrategyVC* openGuides() {
        loggedIn();
        if (!openCentre())
            return nullptr;
        const std::size_t before = server.log().size();
        centre()->setSelectedIndex(3);
        driver->advance(1.0);
        settle(PyxStrategyVC::kListPath, before);
        driver->advance(0.5);
        return tabRoot<sdk::PyxSuStrategyVC>(3);
    }

    template <class Page> Page* page(sdk::PyxSuStrategyVC& tab, std::size_t index) {
        // Gives nullptr both for an index past the children and for a child of another type, so
        // one check by the caller covers both.
        return index < tab.children().size() ? dynamic_cast<Page*>(tab.children()[index].get()) : nullptr;
    }

    // Taps "评论" and waits for the comments' first page.
    PyxPingVC* showComments(sdk::PyxSuStrategyVC& tab) {
        const std::size_t before = server.log().size();
        driver->tap(*tab.segmentButtons()[1]);
        driver->advance(1.0);
        settle(PyxPingVC::kListPath, before);
        driver->advance(0.5);
        driver->render(); // a frame lays the page out
        return page<PyxPingVC>(tab, 1);
    }

    sdk::PyxPingCell* row(PyxPingVC& comments, std::size_t index) {
        // Scrolls the row to the top and lays the table out before asking, so the cell exists even
        // for a row that began below the screen. The scroll position stays changed afterwards.
        comments.tableView().setContentOffset({0, comments.tableView().rectForRow(index).y});
        comments.tableView().layoutIfNeeded();
        return dynamic_cast<sdk::PyxPingCell*>(comments.tableView().cellForRow(index));
    }

    JsonValue pullUp(host::TableView& table, const std::string& path) {
        table.setContentOffset({0, 0});
        driver->advance(0.1);
        const std::size_t before = server.log().size();
        // Touches are given in window coordinates, so the table's corner is converted first. The
        // finger starts 20 above the table's lower edge and climbs 450 in three moves, which pulls
        // the content up past its end and calls for the next page.
        const host::Point origin = table.convertTo({0, 0}, nullptr);
        const double x = origin.x + table.frame().width / 2;
        const double bottom = origin.y + table.frame().height - 20;
        driver->drag({{x, bottom}, {x, bottom - 150}, {x, bottom - 300}, {x, bottom - 450}});
        const JsonValue sent = settle(path, before);
        driver->advance(1.0);
        return sent;
    }

    sdk::PyxPingTwoVC* openReplies(PyxPingVC& comments, std::size_t index) {
        const std::size_t before = server.log().size();
        // Calls the table's row handler directly instead of tapping, so the row need not be on the
        // screen.
        comments.didSelectRow(comments.tableView(), index);
        driver->advance(1.0);
        settle(sdk::PyxPingTwoVC::kListPath, before);
        driver->advance(0.5);
        host::NavigationController* nav = tabRoot<sdk::PyxSuStrategyVC>(3)->navigationController();
        return nav ? dynamic_cast<sdk::PyxPingTwoVC*>(nav->viewControllers().back().get()) : nullptr;
    }

    // Types into the bar and sends; the request the server got. The bar's own touches are
    // the bar's tests' business: here it is driven directly.
    JsonValue post(sdk::PyxInputView& bar, const std::string& text) {
        bar.textView().becomeFirstResponder();
        driver->advance(0.5);
        if (!text.empty())
            driver->textInput().insertText(text);
        const std::size_t before = server.log().size();
        bar.doSendBtnClick();
        // The same path serves comments and replies; what sets a reply apart is its pid.
        const JsonValue sent = settle(PyxPingVC::kCommitPath, before);
        driver->advance(0.5);
        return sent;
    }
};

TEST_F(GuidesTabTest, TheBarIs240WideWhateverTheScreenAndCommentsLoadWhenFirstShown) {
    for (const auto& device : {goldenPhone(), testsupport::DeviceProfile{{812, 375}, 1.0, 21.0, "12.0"}}) {
        SCOPED_TRACE(device.screen.width);
        useDevice(device);
        guides(3, 10);
        // The request log runs on through both passes, so counts are taken from this mark.
        const std::size_t start = server.log().size();
        sdk::PyxSuStrategyVC* tab = openGuides();
        ASSERT_NE(tab, nullptr);
        // The width is fixed while the centre follows the screen: on a width of 812 it is at 406.
        // Two segments of 120 fill the bar.
        EXPECT_EQ(tab->topView().frame().width, 240);
        EXPECT_EQ(tab->topView().center().x, device.screen.width / 2);
        for (const auto& button : tab->segmentButtons())
            EXPECT_EQ(button->frame().width, 120);
        EXPECT_EQ(count(PyxPingVC::kListPath, start), 0u) << "no comments before their segment shows";
        PyxPingVC* comments = showComments(*tab);
        ASSERT_NE(comments, nullptr);
        EXPECT_EQ(count(PyxPingVC::kListPath, start), 1u);
        const std::size_t before = server.log().size();
        driver->tap(*tab->segmentButtons()[1]);
        driver->advance(1.0);
        EXPECT_EQ(count(PyxPingVC::kListPath, before), 0u) << "tapping it again sends nothing";
        // A swipe back to the guides selects their segment.
        tab->scrollView().setContentOffset({0, 0});
        // Moving the offset in code is not a swipe, so the end of the scroll is reported by hand;
        // that handler is what changes the selected button.
        tab->didEndDecelerating(tab->scrollView());
        EXPECT_TRUE(tab->segmentButtons()[0]->isSelected());
        EXPECT_FALSE(tab->segmentButtons()[1]->isSelected());
        closeCentre();
    }
}

TEST_F(GuidesTabTest, GuidesListAndTheirEmptyPlaceholder) {
    guides(0, 10);
    sdk::PyxSuStrategyVC* tab = openGuides();
    ASSERT_NE(tab, nullptr);
    PyxStrategyVC* list = page<PyxStrategyVC>(*tab, 0);
    ASSERT_NE(list, nullptr);
    // With no guides the placeholder sits in the page's own view and is centred on the table; once
    // there are rows, below, it has no superview.
    EXPECT_EQ(list->tempView().superview(), &list->view());
    EXPECT_NE(driver->findByText(PyxStrategyVC::kEmptyText), nullptr);
    const host::Rect table = list->tableView().frame();
    EXPECT_EQ(list->tempView().center().x, table.x + table.width / 2);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-guides-empty", {8, 80}));
    closeCentre();

    // Four guides in pages of 3 give 3 rows at first and 1 more from page 2. With all four in, the
    // footer reports NoMoreData.
    guides(4, 3);
    tab = openGuides();
    ASSERT_NE(tab, nullptr);
    list = page<PyxStrategyVC>(*tab, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->tempView().superview(), nullptr);
    EXPECT_EQ(list->dataSource().size(), 3u);
    const std::size_t before = server.log().size();
    list->tableViewDidTriggerFooterRefresh();
    EXPECT_EQ(settle(PyxStrategyVC::kListPath, before)["pagecode"].text(), "2");
    driver->advance(0.5);
    EXPECT_EQ(list->dataSource().size(), 4u);
    ASSERT_NE(list->refreshFooter(), nullptr);
    EXPECT_EQ(list->refreshFooter()->state(), sdk::RefreshFooter::State::NoMoreData);
    list->tableView().setContentOffset({0, 0});
    driver->advance(1.0);
    list->tableView().layoutIfNeeded();
    auto* first = dynamic_cast<sdk::PyxStrategyCell*>(list->tableView().cellForRow(0));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(sdktest::runUntil([&] { return first->picView().image() != nullptr; }))
        << "the first guide's picture comes from the server";
    EXPECT_EQ(count("pic/guide1.png"), 1u);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-guides", {8, 80}));
}

TEST_F(GuidesTabTest, CommentsSortByTheMenuAndKeepTheOrderWhenPaging) {
    JsonValue list{JsonValue::Array()};
    for (int id = 1; id <= 4; ++id)
        list.append(comment(id, "评论" + std::to_string(id), id, "2026-12-0" + std::to_string(id)));
    // Two comments a page, so the four need a second page and the test can see whether the sort
    // goes with it.
    comments(list, 2);
    sdk::PyxSuStrategyVC* tab = openGuides();
    ASSERT_NE(tab, nullptr);
    PyxPingVC* page = showComments(*tab);
    ASSERT_NE(page, nullptr);
    const JsonValue first = settle(PyxPingVC::kListPath);
    // px carries the sort: 1, by popularity, to begin with and 0, by time, after the menu's first
    // option is tapped.
    EXPECT_EQ(first["px"].text(), "1");
    EXPECT_EQ(first["pagecode"].text(), "1");
    const std::size_t before = server.log().size();
    driver->tap(page->menu());
    driver->advance(0.5);
    host::View* byTime = driver->findByIdentifier("dropdown_option_0");
    ASSERT_NE(byTime, nullptr);
    driver->tap(*byTime);
    const JsonValue sorted = settle(PyxPingVC::kListPath, before);
    EXPECT_EQ(sorted["px"].text(), "0");
    EXPECT_EQ(sorted["pagecode"].text(), "1");
    driver->advance(0.5);
    EXPECT_EQ(page->flag(), 0);
    // The next page must keep px = 0, since mixing orders could repeat or skip comments. Page 2
    // adds the last two rows to make 4.
    const JsonValue next = pullUp(page->tableView(), PyxPingVC::kListPath);
    EXPECT_EQ(next["px"].text(), "0");
    EXPECT_EQ(next["pagecode"].text(), "2");
    EXPECT_EQ(page->dataSource().size(), 4u);
}

// A server that answers page 1 again for page 2: no row is shown twice, and the next pull-up
// asks for page 2 again, which adds its rows.
TEST_F(GuidesTabTest, APageNumberShownAlreadyAddsNoRows) {
    JsonValue list{JsonValue::Array()};
    // Likes of 10 - id fall from 9 to 3, so the order by popularity is the order of the ids and
    // the rows can be checked by number.
    for (int id = 1; id <= 7; ++id)
        list.append(comment(id, "评论" + std::to_string(id), 10 - id, "2026-12-0" + std::to_string(id)));
    comments(list, 3);
    sdk::PyxSuStrategyVC* tab = openGuides();
    ASSERT_NE(tab, nullptr);
    PyxPingVC* page = showComments(*tab);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->dataSource().size(), 3u);
    JsonValue again{JsonValue::Array()};
    for (int id = 1; id <= 3; ++id)
        again.append(comment(id, "评论" + std::to_string(id), 10 - id, "2026-12-0" + std::to_string(id)));
    // Takes the place of one answer: the request is for page 2, but now_page is 1 and lists holds
    // comments 1 to 3 again. The pull after it reaches the ordinary page 2 and brings the rows to
    // 6.
    script(PyxPingVC::kListPath,
           JsonValue::Object{{"a", 1},
                             {"b", "ok"},
                             {"c", JsonValue::Object{{"lists", again}, {"now_page", 1}, {"total_page", 3}}}});
    EXPECT_EQ(pullUp(page->tableView(), PyxPingVC::kListPath)["pagecode"].text(), "2");
    EXPECT_EQ(page->dataSource().size(), 3u);
    EXPECT_EQ(pullUp(page->tableView(), PyxPingVC::kListPath)["pagecode"].text(), "2");
    ASSERT_EQ(page->dataSource().size(), 6u);
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(std::static_pointer_cast<sdk::PyxPingModel>(page->dataSource()[row])->content,
                  "评论" + std::to_string(row + 1));
}

// Two taps on a like before its answer send one like; the replies page's header does the same.
TEST_F(GuidesTabTest, ADoubleTapOnALikeSendsOneLike) {
    comments(
        JsonValue::Array{comment(5, "点个赞", 7, "2026-12-02"), comment(6, "也点个赞", 2, "2026-12-01")});
    sdk::PyxSuStrategyVC* tab = openGuides();
    ASSERT_NE(tab, nullptr);
    PyxPingVC* page = showComments(*tab);
    ASSERT_NE(page, nullptr);
    // Holds back the answer to the next like for 1.0 s, so the second tap falls while the first is
    // still on its way. It covers one like, hence a fresh call before each half of the test.
    auto slowLike = [&] {
        ASSERT_TRUE(
            server.control("next", JsonValue::Object{{"path", sdk::PyxPingCell::kLikePath}, {"delay", 1.0}}));
    };
    // Popularity puts comment 5 with 7 likes first, so row 1 is comment 6 with 2. The record is
    // kept to show that a like on the replies page also raises it, from 2 to 3.
    auto record = std::static_pointer_cast<sdk::PyxPingModel>(page->dataSource().at(1));
    sdk::PyxPingTwoVC* replies = openReplies(*page, 1);
    ASSERT_NE(replies, nullptr);
    slowLike();
    std::size_t before = server.log().size();
    driver->tap(replies->headView().goodBtn());
    EXPECT_FALSE(replies->headView().goodBtn().isEnabled()) << "off from the tap";
    driver->tap(replies->headView().goodBtn());
    settle(sdk::PyxPingCell::kLikePath, before);
    driver->advance(0.5);
    EXPECT_EQ(count(sdk::PyxPingCell::kLikePath, before), 1u);
    EXPECT_EQ(replies->headView().goodL().text(), "3");
    EXPECT_EQ(record->good.intValue(), 3);
    replies->navigationController()->pop(false);
    driver->advance(0.5);

    sdk::PyxPingCell* cell = row(*page, 0);
    ASSERT_NE(cell, nullptr);
    slowLike();
    before = server.log().size();
    driver->tap(cell->goodBtn());
    driver->tap(cell->goodBtn());
    settle(sdk::PyxPingCell::kLikePath, before);
    driver->advance(0.5);
    EXPECT_EQ(count(sdk::PyxPingCell::kLikePath, before), 1u);
    EXPECT_EQ(std::static_pointer_cast<sdk::PyxPingModel>(page->dataSource().at(0))->good.intValue(), 8);
}

TEST_F(GuidesTabTest, RowsShowLevelsBadgesAndLikes) {
    JsonValue list{JsonValue::Array()};
    struct Row {
        int level;
        const char* vip;
        bool pay;
    };
    // Sorted by popularity, the rows come in the order of their likes.
    const Row rows[] = {{0, "", false}, {1, "", true}, {2, "https://127.0.0.1:1/vip.png", true}};
    // The first three get 30, 29 and 28 likes, which keeps them in the order of their ids ahead of
    // the two with 7; those two keep the order in which they were added.
    int good = 30;
    for (int id = 1; id <= 3; ++id) {
        JsonValue entry = comment(id, "第" + std::to_string(id) + "条", good--, "2026-12-01");
        entry.set("level", rows[id - 1].level);
        entry.set("goldcoin", 10 * id);
        entry.set("vippic", rows[id - 1].vip);
        // paypic is left out altogether without a pay badge, while vippic is present but empty
        // without a VIP one.
        if (rows[id - 1].pay)
            entry.set("paypic", JsonValue::Object{{"pic", "https://127.0.0.1:1/pay.png"}});
        list.append(entry);
    }
    JsonValue liked = comment(4, "已赞过", 7, "2026-12-02");
    JsonValue likeMe = comment(5, "点个赞", 7, "2026-12-02");
    list.append(liked);
    list.append(likeMe);
    comments(list);
    // Likes are set on the server per player and comment, so comment 4 arrives already liked for
    // this player and 5, with the same 7 likes, does not.
    ASSERT_TRUE(server.control(
        "likes",
        JsonValue::Object{{"liked", JsonValue::Array{JsonValue::Object{{"username", kPlayer}, {"id", 4}}}}}));
    sdk::PyxSuStrategyVC* tab = openGuides();
    ASSERT_NE(tab, nullptr);
    PyxPingVC* page = showComments(*tab);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->dataSource().size(), 5u);

    sdk::PyxPingCell* plain = row(*page, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->goldView().isHidden()) << "level 0 hides the ribbon";
    sdk::PyxPingCell* violet = row(*page, 1);
    ASSERT_NE(violet, nullptr);
    EXPECT_FALSE(violet->goldView().isHidden());
    EXPECT_EQ(violet->goldL().text(), "奖励20金币");
    EXPECT_TRUE(near(violet->goldL().textColor(), 0x61, 0x37, 0xE7));
    // The pay badge moves: it sits at 5 when alone and at 60 when the VIP badge shows as well.
    EXPECT_EQ(violet->payPicLeft(), 5) << "the pay badge alone";
    sdk::PyxPingCell* orange = row(*page, 2);
    ASSERT_NE(orange, nullptr);
    EXPECT_TRUE(near(orange->goldL().textColor(), 0xe6, 0xa0, 0x4d));
    EXPECT_EQ(orange->goldPicView().image(), sdk::ImagePyxColor::sdkImageNamed("pyx_tab_ping_gold2.png"));
    EXPECT_FALSE(orange->vipPic().isHidden());
    EXPECT_EQ(orange->payPicLeft(), 60) << "both badges";

    sdk::PyxPingCell* already = row(*page, 3);
    sdk::PyxPingCell* fresh = row(*page, 4);
    ASSERT_NE(already, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(already->goodBtn().isEnabled()) << "liked before comes disabled";
    EXPECT_TRUE(fresh->goodBtn().isEnabled());
    const std::size_t before = server.log().size();
    fresh->doGoodBtnClick();
    EXPECT_EQ(settle(sdk::PyxPingCell::kLikePath, before)["comments_id"].text(), "5");
    EXPECT_EQ(fresh->numberL().text(), "8");
    EXPECT_FALSE(fresh->goodBtn().isEnabled());
    EXPECT_EQ(fresh->goodIcon().image(), sdk::ImagePyxColor::sdkImageNamed("pyx_tab_ping_good1.png"));
    // row() left the list scrolled down, so it is put back at the top for the picture.
    page->tableView().setContentOffset({0, 0});
    driver->advance(1.0);
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-comments", {8, 120}));
}

TEST_F(GuidesTabTest, PostingShowsTheServersAnswerAndAFailure) {
    comments(JsonValue::Array{comment(1, "第一条", 1, "2026-12-01")});
    sdk::PyxSuStrategyVC* tab = openGuides();
    ASSERT_NE(tab, nullptr);
    PyxPingVC* page = showComments(*tab);
    ASSERT_NE(page, nullptr);
    const JsonValue empty = post(page->inputView(), "");
    // isText tells an empty string that was sent from a field that is missing. pid, by contrast,
    // has to be absent: this is a comment and not a reply.
    EXPECT_TRUE(empty["content"].isText()) << "an empty bar still posts";
    EXPECT_EQ(empty["content"].text(), "");
    EXPECT_FALSE(empty["pid"].isPresent());
    EXPECT_TRUE(toasted("评论内容不能为空"));
    // Cleared so that the next toast check cannot be met by this one.
    clearToasts();
    // Makes the next post fail. The text has been taken out of the bar by the end all the same, so
    // a failed comment is not kept there for another try.
    scriptCut(PyxPingVC::kCommitPath);
    const JsonValue cut = post(page->inputView(), "很好玩");
    EXPECT_EQ(cut["content"].text(), "很好玩");
    EXPECT_TRUE(toasted("服务器错误"));
    EXPECT_EQ(page->inputView().plainText(), "") << "the text is gone from the bar";
    EXPECT_FALSE(page->inputView().isFirstResponder());
}

TEST_F(GuidesTabTest, RepliesShowTheSharedCommentAndPostWithItsId) {
    comments(JsonValue::Array{comment(41, "第一行\n第二行\n第三行", 3, "2026-12-01")});
    ASSERT_TRUE(server.control(
        "replies", JsonValue::Object{{"comments_id", "41"},
                                     {"records", JsonValue::Array{comment(90, "同意", 0, "2026-12-02")}}}));
    sdk::PyxSuStrategyVC* tab = openGuides();
    ASSERT_NE(tab, nullptr);
    PyxPingVC* comments = showComments(*tab);
    ASSERT_NE(comments, nullptr);
    auto record = std::static_pointer_cast<sdk::PyxPingModel>(comments->dataSource().at(0));
    sdk::PyxPingTwoVC* replies = openReplies(*comments, 0);
    ASSERT_NE(replies, nullptr);
    const JsonValue first = settle(sdk::PyxPingTwoVC::kListPath);
    EXPECT_EQ(first["comments_id"].text(), "41");
    EXPECT_EQ(first["pagecode"].text(), "1");
    EXPECT_EQ(replies->headModel(), record) << "the very record of the list";
    EXPECT_EQ(replies->dataSource().size(), 1u);
    // The head grows with the comment: three lines of 13-point text, rounded up, plus about 147.5
    // for the rest. The tolerance of 1 leaves room for rounding.
    const double three = std::ceil(3 * host::TextLayout::lineHeight(host::Font::system(13)));
    EXPECT_NEAR(record->headH(), three + 147.5, 1.0);
    EXPECT_EQ(replies->headView().frame().height, record->headH());
    // On the screen: the table starts right under the navigation bar, the bar ends at the bottom.
    EXPECT_EQ(replies->tableView().frame().y, 64);
    EXPECT_EQ(inWindow(replies->tableView()).y, host::NavigationBar::kHeight);
    EXPECT_EQ(inWindow(replies->inputView()).maxY(), 667);
    EXPECT_EQ(replies->inputView().frame().height, 44);

    const std::size_t before = server.log().size();
    replies->headView().doGoodBtnClick();
    settle(sdk::PyxPingCell::kLikePath, before);
    EXPECT_EQ(replies->headView().goodL().text(), "4");
    EXPECT_FALSE(replies->headView().goodBtn().isEnabled());
    EXPECT_TRUE(testsupport::matchesGolden(driver->render(), "sdk/user-centre-replies", {8, 120}));

    const JsonValue reply = post(replies->inputView(), "回复一下");
    // 41 is the id of the comment being answered, not of the reply already listed under it, 90.
    EXPECT_EQ(reply["pid"].text(), "41");
    EXPECT_TRUE(toasted("评论成功"));

    replies->navigationController()->pop(false);
    driver->advance(0.5);
    // The cells are filled again from the records; since the replies page changed the shared
    // record, the row shows 4 and its button stays off.
    comments->tableView().reloadData();
    sdk::PyxPingCell* cell = row(*comments, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->numberL().text(), "4") << "the like shows on the list's row";
    EXPECT_FALSE(cell->goodBtn().isEnabled());
}

TEST_F(GuidesTabTest, RepliesBesideAHomeIndicator) {
    useDevice({{375, 812}, 1.0, 34.0, "12.0"});
    comments(JsonValue::Array{comment(7, "一条评论", 0, "2026-12-01")});
    sdk::PyxSuStrategyVC* tab = openGuides();
    ASSERT_NE(tab, nullptr);
    PyxPingVC* comments = showComments(*tab);
    ASSERT_NE(comments, nullptr);
    sdk::PyxPingTwoVC* replies = openReplies(*comments, 0);
    ASSERT_NE(replies, nullptr);
    // 34 is the strip kept for the home indicator: the bar ends at 812 - 34 = 778 instead of at
    // the screen's lower edge.
    EXPECT_EQ(inWindow(replies->inputView()).maxY(), 812 - 34);
    // The frame starts 24 lower than the 64 of the shorter phone, yet in the window the table
    // still begins at the navigation bar's height.
    EXPECT_EQ(replies->tableView().frame().y, 88);
    EXPECT_EQ(inWindow(replies->tableView()).y, host::NavigationBar::kHeight);
}

} // namespace
