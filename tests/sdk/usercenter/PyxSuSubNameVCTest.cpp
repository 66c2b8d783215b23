// The sub-account page against the fake account server: the list, expanding rows through
// scrolling, adding and renaming with the name checks, and the server's refusals.

#include "sdk/usercenter/UserCentreFixture.h"

#include "sdk/usercenter/PyxSuSuNameCell.h"
#include "sdk/usercenter/PyxSuSubNameModel.h"
#include "sdk/usercenter/PyxSuSubNameVC.h"

#include "host/ui/AlertController.h"
#include "host/ui/Button.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "host/ui/TextField.h"

namespace {

using sdk::JsonValue;
using sdk::PyxSuSubNameVC;

// The page is reached as a player would reach it: log in, open the centre, then push it from the
// profile. openPage() has to run before cell() and confirmName(), because the first reads the
// page's table and the second the dialog presented over the open centre.
class PyxSuSubNameVCTest : public UserCentreFixture {
protected:
    void SetUp() override {
        UserCentreFixture::SetUp();
        JsonValue subs{JsonValue::Array()};
        // Record i lands in row i - 1, so row 0 is "小号1" with level 10 + 1 = 11 and lasttime "1",
        // and row 1 has the username of kPlayer with "_2" added. Twelve rows of 66 points make
        // 792, enough for row 0 to leave the screen when the table is scrolled to its end.
        for (int i = 1; i <= 12; ++i)
            subs.append(JsonValue::Object{{"nickname", "小号" + std::to_string(i)},
                                          {"username", std::string(kPlayer) + "_" + std::to_string(i)},
                                          {"rolename", "剑客" + std::to_string(i)},
                                          {"rolelevel", std::to_string(10 + i)},
                                          {"zonename", "一区"},
                                          {"lasttime", i == 1 ? "1" : "0"}});
        // A failed assertion in SetUp() makes gtest skip the test body, so no test runs against an
        // unseeded list.
        ASSERT_TRUE(server.control("subaccounts", JsonValue::Object{{"name", kPlayer}, {"subs", subs}}));
    }

    PyxSuSubNameVC* openPage() {
        loggedIn();
        EXPECT_NE(openCentre(), nullptr);
        if (!profile())
            return nullptr;
        // Taken before the push, so that settle() looks at the list request this page makes and
        // not at an earlier one.
        const std::size_t before = server.log().size();
        profile()->goToSubNameVC();
        driver->advance(1.0);
        settle(PyxSuSubNameVC::kListPath, before);
        // The cast gives null when the page on top is of another class, which the tests catch with
        // their own ASSERT_NE.
        auto* page = dynamic_cast<PyxSuSubNameVC*>(profileNav()->viewControllers().back().get());
        if (page)
            page->tableView()->layoutIfNeeded();
        return page;
    }

    // Null means that the row has no cell at the moment or that the cell has another class. Ask
    // again after a tap, a scroll or a reload instead of keeping the pointer, because the table
    // may give the row a different cell.
    sdk::PyxSuSuNameCell* cell(PyxSuSubNameVC& page, std::size_t row) {
        page.tableView()->layoutIfNeeded();
        return dynamic_cast<sdk::PyxSuSuNameCell*>(page.tableView()->cellForRow(row));
    }

    // Types `name` into the open name dialog and confirms; the request it sends, if any.
    JsonValue confirmName(const std::string& name, const std::string& path) {
        // The dialog must already be up, which is why callers advance the driver after opening it.
        // EXPECT_NE does not stop the method, hence the separate return of an absent value.
        auto* alert = dynamic_cast<host::AlertController*>(centre()->presentedViewController());
        EXPECT_NE(alert, nullptr);
        if (!alert)
            return {};
        EXPECT_EQ(alert->textFields().size(), 1u);
        EXPECT_EQ(alert->textFields().front()->placeholder(), "名称不能超过8个字符");
        alert->textFields().front()->setText(name);
        const std::size_t before = server.log().size();
        for (const auto& action : alert->actions())
            if (action->title() == "确认")
                alert->runAction(*action);
        driver->advance(1.0);
        // A name that the page itself refuses sends no request, and the absent result is what
        // callers test with isPresent().
        return settle(path, before, 2.0);
    }
};

TEST_F(PyxSuSubNameVCTest, RowsExpandAndKeepTheirStateThroughScrolling) {
    PyxSuSubNameVC* page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->dataSource().size(), 12u);
    EXPECT_EQ(page->nameL()->text(), kPlayer);
    sdk::PyxSuSuNameCell* first = cell(*page, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->nameL()->text(), "小号1");
    EXPECT_FALSE(first->lastL()->isHidden()) << "lasttime 1";
    EXPECT_TRUE(cell(*page, 1)->lastL()->isHidden()) << "lasttime 0";
    EXPECT_EQ(page->tableView()->rectForRow(0).height, 66);
    EXPECT_TRUE(first->titlesView()->isHidden());

    driver->tap(*first->btn());
    first = cell(*page, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(page->tableView()->rectForRow(0).height, 96);
    EXPECT_FALSE(first->titlesView()->isHidden());
    EXPECT_EQ(first->roleL()->text(), "角色名：剑客1");
    EXPECT_EQ(first->levelL()->text(), "等级：11");
    EXPECT_EQ(first->serverL()->text(), "区服：一区");

    // Going to the end and back makes the table set up row 0 again, so the expanded state and the
    // height of 96 must come from the record and not from the old cell.
    page->tableView()->setContentOffset(page->tableView()->maximumOffset());
    EXPECT_EQ(cell(*page, 0), nullptr) << "scrolled out";
    page->tableView()->setContentOffset({0, 0});
    first = cell(*page, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->btn()->isSelected());
    EXPECT_FALSE(first->titlesView()->isHidden());
    EXPECT_EQ(page->tableView()->rectForRow(0).height, 96);
    EXPECT_TRUE(cell(*page, 1)->titlesView()->isHidden()) << "a reused cell takes its own record's state";
}

TEST_F(PyxSuSubNameVCTest, AddingSendsNamesOfOneToEightCharacters) {
    PyxSuSubNameVC* page = openPage();
    ASSERT_NE(page, nullptr);
    // The two names sit just outside the limits, with zero and nine characters. The accepted name
    // further down has exactly eight, which are 24 bytes in UTF-8, so a check that counted bytes
    // would refuse it.
    for (const char* bad : {"", "九个字的小号名称呀"}) {
        SCOPED_TRACE(bad);
        page->addSubName();
        driver->advance(1.0);
        EXPECT_FALSE(confirmName(bad, PyxSuSubNameVC::kAddPath).isPresent());
        EXPECT_TRUE(toasted("请输入有效字符"));
        // Without this the second round could pass on the toast left by the first.
        clearToasts();
    }
    page->addSubName();
    driver->advance(1.0);
    const JsonValue sent = confirmName("八个字的小号名称", PyxSuSubNameVC::kAddPath);
    EXPECT_EQ(sent["x"].text(), "八个字的小号名称");
    EXPECT_EQ(sent["z"].text(), kPlayer);
    // The reload follows the add at once and may already be the last log entry, so the search
    // starts one entry back.
    settle(PyxSuSubNameVC::kListPath, server.log().size() - 1);
    EXPECT_EQ(page->dataSource().size(), 13u) << "the list is loaded again";

    // The same name passes the page's own check again, so the request does go out and the refusal
    // is the server's.
    page->addSubName();
    driver->advance(1.0);
    EXPECT_TRUE(confirmName("八个字的小号名称", PyxSuSubNameVC::kAddPath).isPresent());
    EXPECT_TRUE(toasted("小号小号名称已存在"));
}

TEST_F(PyxSuSubNameVCTest, RenamingReloadsOrToastsTheServersMessage) {
    PyxSuSubNameVC* page = openPage();
    ASSERT_NE(page, nullptr);
    // Row 1 holds the record made with i = 2. The request identifies it by its username, and the
    // nickname carries the new text.
    page->didSelectRow(*page->tableView(), 1);
    driver->advance(1.0);
    const JsonValue sent = confirmName("新名字", PyxSuSubNameVC::kRenamePath);
    EXPECT_EQ(sent["xiaohao"].text(), std::string(kPlayer) + "_2");
    EXPECT_EQ(sent["nickname"].text(), "新名字");
    settle(PyxSuSubNameVC::kListPath, server.log().size() - 1);
    ASSERT_EQ(page->dataSource().size(), 12u);
    EXPECT_EQ(page->dataSource()[1]->nickname.value_or(""), "新名字");

    // The scripted reply answers the next rename: its "b" text is what has to appear as the toast.
    script(PyxSuSubNameVC::kRenamePath, JsonValue::Object{{"a", 2}, {"b", "昵称不可用"}});
    page->didSelectRow(*page->tableView(), 1);
    driver->advance(1.0);
    EXPECT_TRUE(confirmName("别的名字", PyxSuSubNameVC::kRenamePath).isPresent());
    EXPECT_TRUE(toasted("昵称不可用"));
}

} // namespace
