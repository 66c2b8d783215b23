// The sub-account chooser on the login card against the fake account server.

#include "sdk/login/LoginFormFixture.h"

#include "sdk/core/ShareVale.h"
#include "sdk/kits/ProgressOverlay.h"
#include "sdk/login/PyxSubView.h"
#include "sdk/login/PyxSubViewCell.h"
#include "sdk/login/PyxSubViewModel.h"

#include "host/device/DeviceIdentifiers.h"
#include "host/ui/AlertController.h"
#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/TableView.h"
#include "host/ui/TextField.h"
#include "host/ui/ViewController.h"
#include "support/GoldenImage.h"

using sdk::JsonValue;
using sdk::PyxSubView;

namespace {

constexpr const char* kSubOwner = "player_one";

// The sign is built from the username, so "p1" carries "sign-p1", which lets the choice test tell
// whose record was handed on. The last-used mark is a JsonValue rather than a string so that a row
// can also carry null.
JsonValue subRecord(const std::string& nickname, const std::string& username, const JsonValue& lasttime) {
    JsonValue value{JsonValue::Object()};
    value.set("nickname", nickname);
    value.set("username", username);
    value.set("sign", "sign-" + username);
    value.set("login_time", "1765800000");
    value.set("lasttime", lasttime);
    return value;
}

// Tests set up the server's answer first, then trigger the request through the chooser and wait
// for it with settle before looking at rows, toasts or alerts. What the login block hands on is
// gathered in chosen, so an empty vector means no choice went through.
class PyxSubViewTest : public LoginFormFixture {
protected:
    std::shared_ptr<host::ViewController> presenter = std::make_shared<host::ViewController>();
    std::shared_ptr<PyxSubView> chooser;
    std::vector<std::shared_ptr<sdk::PyxSubViewModel>> chosen;
    // Used both as the presenter's background and as the backdrop passed to render for the golden
    // images, so the two must stay the same colour.
    const host::Color backdrop = host::Color::rgb(80, 80, 80);

    void SetUp() override {
        LoginFormFixture::SetUp();
        ASSERT_TRUE(sdktest::installSdkArtwork());
        sdk::ShareVale& session = sdk::ShareVale::sharedInstance();
        // These session values are what the requests are expected to carry: the list request sends
        // the user as z, the game as c, the channel as e and the app as f. Changing one here means
        // changing the expectations below.
        session.setUserName(std::string(kSubOwner));
        session.setGameID(std::string("31"));
        session.setChanelid(std::string("7"));
        session.setAppID(std::string("1005"));
        session.setPhoneType(std::string("iPhone10,3"));
        driver.kit().gameWindow().setRootViewController(presenter);
        presenter->view().setBackgroundColor(backdrop);
        chooser = show<PyxSubView>("PyxSubView", &presenter->view());
        ASSERT_TRUE(chooser);
        // The alert helper looks for dialogs on this presenter, so the chooser must be given the
        // same controller. The pointer is raw; the fixture's shared pointer keeps the presenter
        // alive.
        chooser->myVC = presenter.get();
        chooser->loginBlock = [this](const PyxSubView::Model& model) { chosen.push_back(model); };
    }

    // The session is a shared instance that outlives the fixture, so the user name is cleared for
    // whatever test runs next.
    void TearDown() override { sdk::ShareVale::sharedInstance().setUserName(std::nullopt); }

    // A later call replaces the owner's earlier list, which the empty-list test relies on. A
    // failed ASSERT here leaves only this helper; the calling test goes on.
    void ownSubAccounts(const JsonValue::Array& subs) {
        JsonValue order{JsonValue::Object()};
        order.set("name", kSubOwner);
        order.set("subs", subs);
        ASSERT_TRUE(server.control("subaccounts", order));
    }

    JsonValue load() {
        // Taken before the request goes out, so that settle can tell this request from earlier
        // ones to the same path.
        const std::size_t before = server.log().size();
        chooser->loadData();
        const JsonValue sent = settle(PyxSubView::kListPath, before);
        // Lays the table out at once, so tests can ask for cells right after loading.
        chooser->tableView()->layoutIfNeeded();
        return sent;
    }

    // Reads the chooser's models, not the cells on screen; a record without a nickname shows up as
    // "(none)" instead of disappearing from the comparison.
    std::vector<std::string> rowNames() {
        std::vector<std::string> names;
        for (const auto& model : chooser->dataSource())
            names.push_back(model->nickname.value_or("(none)"));
        return names;
    }

    host::AlertController* alert() {
        // Gives the presentation time to finish. The result is null both when nothing is presented
        // and when the presented controller is no alert.
        driver.advance(0.5);
        return dynamic_cast<host::AlertController*>(presenter->presentedViewController());
    }

    void runAction(host::AlertController& dialog, const std::string& title) {
        for (const auto& action : dialog.actions())
            if (action->title() == title) {
                dialog.runAction(*action);
                driver.advance(0.5);
                // Stops at the first match, since running the action may close the dialog whose
                // actions are being walked. A title that is not found is reported as a failure,
                // but the test continues.
                return;
            }
        ADD_FAILURE() << "no action " << title;
    }

    // Types the name into the add dialog and confirms it.
    void addNamed(const std::string& name) {
        driver.tap(outlet(*chooser, "addSub"));
        host::AlertController* dialog = alert();
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->title(), PyxSubView::kAddTitle);
        ASSERT_EQ(dialog->textFields().size(), 1u);
        EXPECT_EQ(dialog->textFields()[0]->placeholder(), PyxSubView::kAddPlaceholder);
        if (!name.empty())
            type(*dialog->textFields()[0], name);
        runAction(*dialog, "确认");
    }

    bool overlayShown() const { return find(*chooser, sdk::ProgressOverlay::kIdentifier) != nullptr; }
};

TEST_F(PyxSubViewTest, ListFillsRowsAndMarksTheLastUsed) {
    // One row for each form the last-used mark can take: "1", "0", an empty string and null. Only
    // "1" may show the label.
    ownSubAccounts({subRecord("小号一", "p1", "1"), subRecord("小号二", "p2", "0"),
                    subRecord("小号三", "p3", ""), subRecord("小号四", "p4", JsonValue())});
    const JsonValue sent = load();
    EXPECT_EQ(sent["z"].text(), kSubOwner);
    EXPECT_EQ(sent["c"].text(), "31");
    EXPECT_EQ(sent["e"].text(), "7");
    EXPECT_EQ(sent["f"].text(), "1005");
    EXPECT_EQ(sent["t"].text(), "ios");
    EXPECT_EQ(chooser->nameL()->text(), kSubOwner);
    ASSERT_EQ(rowNames(), (std::vector<std::string>{"小号一", "小号二", "小号三", "小号四"}));
    const bool marked[] = {true, false, false, false};
    for (std::size_t row = 0; row < 4; ++row) {
        auto* cell = dynamic_cast<sdk::PyxSubViewCell*>(chooser->tableView()->cellForRow(row));
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->nameL()->text(), rowNames()[row]);
        EXPECT_EQ(!cell->lastL()->isHidden(), marked[row]) << row;
    }
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/sub-account-chooser", {8, 60}));
}

TEST_F(PyxSubViewTest, EmptyListKeepsTheRowsAndToastsTheMessage) {
    ownSubAccounts({subRecord("小号一", "p1", "1")});
    load();
    // The second load answers with no rows at all, so the name still listed below can only come
    // from the first load.
    ownSubAccounts({});
    load();
    EXPECT_EQ(rowNames(), std::vector<std::string>{"小号一"});
    EXPECT_TRUE(toasted("暂无小号"));
    EXPECT_TRUE(chooser->iconView()->image());
}

TEST_F(PyxSubViewTest, AddSendsNamesOfOneToEightCharacters) {
    struct Row {
        std::string name;
        bool sent;
    };
    // Length is counted in characters, not bytes: eight Chinese characters take 24 bytes in UTF-8
    // and still pass. Three spaces count as a name and are sent untrimmed. Nine digits and the
    // empty name are refused without a request.
    const Row rows[] = {
        {"12345678", true}, {"一二三四五六七八", true}, {"   ", true}, {"123456789", false}, {"", false}};
    for (const Row& row : rows) {
        // Two refused names follow each other, so without this the toast of the first could pass
        // for that of the second.
        clearToasts();
        const std::size_t before = server.log().size();
        addNamed(row.name);
        if (row.sent) {
            EXPECT_EQ(settle(PyxSubView::kAddPath, before)["x"].text(), row.name);
            EXPECT_EQ(chooser->dataSource().back()->nickname, row.name);
            EXPECT_FALSE(overlayShown());
        } else {
            EXPECT_TRUE(toasted(PyxSubView::kBadName)) << row.name;
            // Runs what is waiting on the main queue before the log is compared, so a request
            // posted there would not be missed.
            host::MainQueue::main().drain();
            EXPECT_EQ(server.log().size(), before) << row.name;
        }
    }
}

TEST_F(PyxSubViewTest, AddDialogOnTheCard) {
    driver.tap(outlet(*chooser, "addSub"));
    ASSERT_TRUE(alert());
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/sub-account-add", {8, 60}));
    runAction(*alert(), "取消");
    EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(PyxSubViewTest, AddReplyReplacesTheWholeListOrToastsItsRefusal) {
    ownSubAccounts({subRecord("小号一", "p1", "1")});
    load();
    JsonValue accepted{JsonValue::Object()};
    accepted.set("code", 1);
    // None of these rows is the one loaded before, so finding exactly these three shows that the
    // reply replaces the list instead of adding to it.
    accepted.set("data", JsonValue::Array{subRecord("甲", "q1", "0"), subRecord("乙", "q2", "1"),
                                          subRecord("丙", "q3", "0")});
    scriptedReply(PyxSubView::kAddPath, accepted);
    std::size_t before = server.log().size();
    chooser->addSubNameWithName("丙");
    settle(PyxSubView::kAddPath, before);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"甲", "乙", "丙"}));

    JsonValue refused{JsonValue::Object()};
    refused.set("code", 0);
    refused.set("msg", "小号数量已达上限");
    scriptedReply(PyxSubView::kAddPath, refused);
    before = server.log().size();
    chooser->addSubNameWithName("丁");
    settle(PyxSubView::kAddPath, before);
    EXPECT_EQ(rowNames().size(), 3u);
    EXPECT_TRUE(toasted("小号数量已达上限"));
    EXPECT_FALSE(overlayShown());

    // With no answer at all, the three rows must stay and the progress overlay must still go away.
    scriptCut(PyxSubView::kAddPath);
    before = server.log().size();
    chooser->addSubNameWithName("戊");
    settle(PyxSubView::kAddPath, before);
    EXPECT_EQ(rowNames().size(), 3u);
    EXPECT_FALSE(overlayShown());
}

TEST_F(PyxSubViewTest, ChoosingARowLogsItAndHandsItOn) {
    ownSubAccounts({subRecord("小号一", "p1", "0"), subRecord("小号二", "p2", "1")});
    load();
    const std::size_t before = server.log().size();
    driver.tap(*chooser->tableView()->cellForRow(0));
    const JsonValue sent = settle(PyxSubView::kChoosePath, before);
    EXPECT_EQ(sent["username"].text(), kSubOwner);
    EXPECT_EQ(sent["cpsId"].text(), "7");
    EXPECT_EQ(sent["gid"].text(), "31");
    // The request names both accounts: username is the owner, xh is the username of the tapped
    // sub-account.
    EXPECT_EQ(sent["xh"].text(), "p1");
    EXPECT_EQ(sent["login_device"].text(), "iPhone10,3");
    EXPECT_TRUE(host::DeviceIdentifiers::isUuid(sent["imeil"].text()));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0]->username, std::string("p1"));
    EXPECT_EQ(chosen[0]->sign, std::string("sign-p1"));
    EXPECT_EQ(chosen[0]->login_time, std::string("1765800000"));
    EXPECT_FALSE(overlayShown());
}

TEST_F(PyxSubViewTest, RefusedChoiceAlertsAndReturnsToTheCard) {
    ownSubAccounts({subRecord("小号一", "p1", "0")});
    load();
    JsonValue refused{JsonValue::Object()};
    // A choice is refused through a and b, not through code and msg as the add reply is.
    refused.set("a", 0);
    refused.set("b", "该小号已被冻结");
    scriptedReply(PyxSubView::kChoosePath, refused);
    const std::size_t before = server.log().size();
    chooser->checkLoginDataWithModel(chooser->dataSource()[0]);
    settle(PyxSubView::kChoosePath, before);
    host::AlertController* dialog = alert();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), PyxSubView::kAlertTitle);
    EXPECT_EQ(dialog->message(), "该小号已被冻结");
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(testsupport::matchesGolden(driver.render(&backdrop), "sdk/sub-account-refused", {8, 60}));
    // Confirming the alert empties the rows and takes the chooser off its parent, while the login
    // block is never called.
    runAction(*dialog, "确定");
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(chooser->dataSource().empty());
    chooser->tableView()->layoutIfNeeded();
    EXPECT_EQ(chooser->tableView()->numberOfRows(), 0u);
    EXPECT_FALSE(chooser->superview());
}

TEST_F(PyxSubViewTest, AFailedListSaysSoAndKeepsTheRows) {
    ownSubAccounts({subRecord("小号一", "p1", "1")});
    load();
    struct Case {
        const char* what;
        JsonValue order;
    };
    const Case cases[] = {
        {"status 500",
         JsonValue(JsonValue::Object{{"status", JsonValue(500)}, {"reply", JsonValue("oops")}})},
        {"no answer", JsonValue(JsonValue::Object{{"cut", JsonValue(true)}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lets the toast of the previous case run out; the check that follows proves it is gone,
        // so the next one must come from this case's failure.
        driver.advance(3.0);
        EXPECT_FALSE(toasted(PyxSubView::kServerError));
        JsonValue order = c.order;
        order.set("path", PyxSubView::kListPath);
        ASSERT_TRUE(server.control("next", order));
        load();
        EXPECT_TRUE(toasted(PyxSubView::kServerError));
        EXPECT_EQ(rowNames(), std::vector<std::string>{"小号一"});
    }
}

TEST_F(PyxSubViewTest, ChoiceWithoutAnAnswerToastsServerError) {
    ownSubAccounts({subRecord("小号一", "p1", "0")});
    load();
    scriptCut(PyxSubView::kChoosePath);
    const std::size_t before = server.log().size();
    chooser->checkLoginDataWithModel(chooser->dataSource()[0]);
    settle(PyxSubView::kChoosePath, before);
    EXPECT_TRUE(toasted(PyxSubView::kServerError));
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(chosen.empty());
    // Unlike a refusal, a lost answer leaves the chooser on screen, so the player can choose
    // again.
    EXPECT_TRUE(chooser->superview());
}

} // namespace
