/*
 * Drives a drop-down menu with simulated taps and a stepped clock, and checks what it shows and
 * what it reports. The fixture puts the menu on a card in the game window and makes one owner
 * object both its data source and its delegate, so a test changes the options through the owner
 * and reads the choices back from it. Views are looked up by identifier, and time is advanced
 * after each tap before the result is read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/kits/DropDownMenu.h"
#include "sdk/kits/DropDownMenuDelegate.h"

#include "host/ui/ImageView.h"
#include "host/ui/Label.h"
#include "host/ui/Window.h"
#include "support/ViewKitDriver.h"

namespace {

using host::Rect;

// Options from a list; the choices it heard.
class MenuOwner : public sdk::DropDownMenuDataSource, public sdk::DropDownMenuDelegate {
public:
    std::vector<std::string> titles{"后台代充", "金币兑换", "渠道代充"};
    std::vector<std::size_t> chosen;

    std::size_t numberOfOptions(sdk::DropDownMenu&) override { return titles.size(); }
    // Three rows of this height make the list height of 90 checked below.
    double heightForOption(sdk::DropDownMenu&, std::size_t) override { return 30; }
    std::string titleForOption(sdk::DropDownMenu&, std::size_t index) override { return titles[index]; }
    void didSelectOption(sdk::DropDownMenu&, std::size_t index) override { chosen.push_back(index); }
};

class DropDownMenuTest : public ::testing::Test {
protected:
    testsupport::ViewKitDriver driver{{375, 667}, 1.0};
    // The card's offset is what tells window coordinates from the menu's own: the menu sits at (0,
    // 0) in the card but at (20, 100) in the window.
    std::shared_ptr<host::View> card = std::make_shared<host::View>(Rect(20, 100, 335, 80));
    std::shared_ptr<sdk::DropDownMenu> menu = std::make_shared<sdk::DropDownMenu>(Rect(0, 0, 100, 30));
    MenuOwner owner;

    void SetUp() override {
        driver.kit().gameWindow().addSubview(card);
        card->addSubview(menu);
        menu->setDataSource(&owner);
        menu->setDelegate(&owner);
        // The first title is set by hand, without a choice, so the delegate has heard nothing when
        // a test begins.
        menu->setTitle(owner.titles[0]);
        driver.advance(0.1);
    }

    // Gives null when no view carries the identifier, so the tests also use it to see that the
    // list is gone.
    host::View* option(std::size_t i) const {
        return driver.findByIdentifier("dropdown_option_" + std::to_string(i));
    }
};

TEST_F(DropDownMenuTest, ChoosingAnOptionTitlesTheMenuAndTellsTheDelegate) {
    EXPECT_EQ(option(0), nullptr);
    driver.tap(*driver.findByIdentifier("dropdown_title"));
    driver.advance(0.5);
    ASSERT_TRUE(menu->isOpen());
    // The list hangs under the menu, below its frame, and still takes the tap.
    ASSERT_NE(option(2), nullptr);
    const host::Rect list = menu->optionsView()->frame();
    // Window coordinates: x is the card's 20 plus the menu's 0, and y is the card's 100 plus the
    // menu's height of 30.
    EXPECT_EQ(list.x, 20);
    EXPECT_EQ(list.y, 130);
    EXPECT_EQ(list.height, 90);
    EXPECT_NE(driver.findByText("渠道代充"), nullptr);
    // The first matrix entry of a rotation is its cosine: -1 after a half turn, 1 when upright
    // again.
    EXPECT_NEAR(menu->rotateIconView().transform().a, -1.0, 1e-3) << "the arrow turns over while open";

    driver.tap(*option(2));
    driver.advance(0.5);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(option(0), nullptr);
    EXPECT_EQ(menu->title(), "渠道代充");
    EXPECT_EQ(menu->titleLabel().text(), "渠道代充");
    // Comparing the whole list also proves that the choice was reported once and not twice.
    EXPECT_EQ(owner.chosen, std::vector<std::size_t>{2});
    EXPECT_NEAR(menu->rotateIconView().transform().a, 1.0, 1e-9);
}

TEST_F(DropDownMenuTest, ClosingWithoutAChoiceTellsNothing) {
    // A tap beside the list, and a second tap on the title.
    for (int way = 0; way < 2; ++way) {
        // The second round starts from the menu the first one closed, so it also shows that a
        // closed menu opens again.
        driver.tap(*driver.findByIdentifier("dropdown_title"));
        driver.advance(0.5);
        ASSERT_TRUE(menu->isOpen());
        // The point (300, 500) lies well below the list, which ends at y = 220.
        if (way == 0)
            driver.tapAt({300, 500});
        else
            driver.tap(*driver.findByIdentifier("dropdown_title"));
        driver.advance(0.5);
        EXPECT_FALSE(menu->isOpen()) << way;
        EXPECT_EQ(driver.findByIdentifier("dropdown_cover"), nullptr) << way;
    }
    EXPECT_TRUE(owner.chosen.empty());
    EXPECT_EQ(menu->title(), "后台代充");
}

TEST_F(DropDownMenuTest, NoOptionsOrNoWindowOpensNothingAndDeathTakesTheList) {
    owner.titles.clear();
    menu->showDropDown();
    EXPECT_FALSE(menu->isOpen());

    owner.titles = {"游戏充值", "代理撤回"};
    // This menu has options to offer but is never added to a view, so the lack of a window alone
    // keeps it shut.
    auto loose = std::make_shared<sdk::DropDownMenu>(Rect(0, 0, 100, 30));
    loose->setDataSource(&owner);
    loose->showDropDown();
    EXPECT_FALSE(loose->isOpen());

    // The options are asked anew on each opening.
    menu->showDropDown();
    ASSERT_TRUE(menu->isOpen());
    EXPECT_EQ(option(2), nullptr);
    EXPECT_NE(option(1), nullptr);
    // The list is still open when the menu leaves the card and the fixture drops its own
    // reference, so the list and its cover have to go without a closing tap.
    menu->removeFromSuperview();
    menu.reset();
    driver.advance(0.5);
    EXPECT_EQ(option(1), nullptr);
    EXPECT_EQ(driver.findByIdentifier("dropdown_cover"), nullptr);
}

} // namespace
