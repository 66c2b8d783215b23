/*
 * Checks a tab control in a hosted scene: where it places headers and containers, how a selection
 * changes, and how tabs come and go. The fixture builds controls with tabs named by letters and
 * records each selection change as a "changed index event" string in the list that take() reads
 * and empties. Tests therefore call take() before the step they want to judge. Positions of
 * headers and containers are relative to the control, while taps use scene coordinates, offset by
 * (300, 200). The last test uses a header on its own, without a control.
 */
#include <string>
#include <vector>

#include "2d/Label.h"
#include "ui/Layout.h"
#include "ui/TabControl.h"
#include "ui/TabHeader.h"
#include "ChoiceTestSupport.h"

using gx::ui::Layout;
using gx::ui::TabControl;
using gx::ui::TabHeader;
using uitest::near;

namespace {

::testing::AssertionResult tabSizeIs(const gx::Size& actual, const gx::Size& expected) {
    if (actual.equals(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.width << " x " << actual.height;
}

// A default control (200 x 200) with its lower left at (300, 200) in the hosted scene: the
// widget's init anchors it at its centre.
class TabControlTest : public uitest::ChoiceWidgetTest {
protected:
    TabControl* control() {
        TabControl* made = TabControl::create();
        made->setPosition(gx::Vec2(400, 300));
        // The listener is in place before any tab is inserted, so the selection that the first
        // insert causes is recorded too.
        made->setTabChangedEventListener([this](int index, int event) {
            phases.push_back("changed " + std::to_string(index) + " " + std::to_string(event));
        });
        scene->addChild(made);
        return made;
    }
    void addTab(TabControl* made, int index, const std::string& title) {
        made->insertTab(index, TabHeader::create(title, "", ""), Layout::create());
    }
    // Three tabs "a", "b", "c", drawn once.
    TabControl* threeTabs() {
        TabControl* made = control();
        for (int i = 0; i < 3; ++i)
            addTab(made, i, std::string(1, static_cast<char>('a' + i)));
        frame();
        return made;
    }
    std::vector<std::string> titles(TabControl* made) {
        std::vector<std::string> seen;
        // The count is cast to int because tab indexes are signed; -1 stands for no tab.
        for (int i = 0; i < static_cast<int>(made->getTabCount()); ++i)
            seen.push_back(made->getTabHeader(i)->getTitleText());
        return seen;
    }
    // Whether each tab's container is shown.
    std::vector<bool> shown(TabControl* made) {
        std::vector<bool> seen;
        for (int i = 0; i < static_cast<int>(made->getTabCount()); ++i)
            seen.push_back(made->getTabContainer(i)->isVisible());
        return seen;
    }
};

} // namespace

TEST_F(TabControlTest, EachDockPlacePutsTheHeadersAlongItsEdgeAndTheContainersInTheRest) {
    struct Case {
        TabControl::TabDock dock;
        gx::Vec2 first;
        gx::Vec2 step;
        gx::Vec2 anchor;
        gx::Vec2 containerAt;
        gx::Size containerSize;
    };
    // Headers are 50 x 20 in a 200 x 200 control. At the top their centres are at x 25, 75 and
    // 125, with the lower edge at 200 - 20 = 180, which leaves containers of 200 x 180. On the
    // left they go down from y = 190 in steps of 20, with the right edge at 50, which leaves 150 x
    // 200. The anchor lies on the edge that touches the containers, so a zoomed header grows away
    // from them.
    const Case cases[] = {
        {TabControl::TabDock::TOP, {25, 180}, {50, 0}, {0.5f, 0}, {0, 0}, {200, 180}},
        {TabControl::TabDock::LEFT, {50, 190}, {0, -20}, {1, 0.5f}, {50, 0}, {150, 200}},
        {TabControl::TabDock::BOTTOM, {25, 20}, {50, 0}, {0.5f, 1}, {0, 20}, {200, 180}},
        {TabControl::TabDock::RIGHT, {150, 190}, {0, -20}, {0, 0.5f}, {0, 0}, {150, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.dock));
        TabControl* made = threeTabs();
        made->setHeaderDockPlace(c.dock);
        for (int i = 0; i < 3; ++i) {
            TabHeader* header = made->getTabHeader(i);
            EXPECT_TRUE(near(header->getPosition(), c.first + c.step * static_cast<float>(i))) << i;
            EXPECT_TRUE(near(header->getAnchorPoint(), c.anchor)) << i;
            EXPECT_TRUE(tabSizeIs(header->getContentSize(), gx::Size(50, 20)));
            EXPECT_TRUE(near(made->getTabContainer(i)->getPosition(), c.containerAt)) << i;
            EXPECT_TRUE(tabSizeIs(made->getTabContainer(i)->getContentSize(), c.containerSize)) << i;
        }
        // The control is taken out before the next one is placed at the same spot.
        made->removeFromParent();
    }
}

TEST_F(TabControlTest, TheFirstTabIsSelectedAndTouchingAnotherHeaderMovesTheSelection) {
    TabControl* made = threeTabs();
    // Three inserts give a single report: the first tab is selected because there was none before,
    // and the later ones leave that selection alone.
    EXPECT_EQ(take(), uitest::Phases({"changed 0 0"}));
    EXPECT_EQ(made->getSelectedTabIndex(), 0);
    EXPECT_FLOAT_EQ(made->getTabHeader(0)->getScale(), 1.1f);
    // The selected header lies at -1 and the others at -2. Scaled by 1.1 it is 55 points wide and
    // overlaps its neighbours by 2.5 on each side, so it has to be drawn in front of them.
    EXPECT_EQ(made->getTabHeader(0)->getLocalZOrder(), -1);
    EXPECT_TRUE(made->getTabHeader(0)->isSelected());
    EXPECT_EQ(shown(made), std::vector<bool>({true, false, false}));

    // Header 2 covers (400..450, 380..400) in the scene.
    tap(425, 390);
    EXPECT_EQ(take(), uitest::Phases({"changed 2 0"}));
    EXPECT_EQ(made->getSelectedTabIndex(), 2);
    EXPECT_FLOAT_EQ(made->getTabHeader(0)->getScale(), 1.0f);
    EXPECT_EQ(made->getTabHeader(0)->getLocalZOrder(), -2);
    EXPECT_FALSE(made->getTabHeader(0)->isSelected());
    EXPECT_FLOAT_EQ(made->getTabHeader(2)->getScale(), 1.1f);
    EXPECT_EQ(shown(made), std::vector<bool>({false, false, true}));

    // The selected header cannot be unselected by touching it.
    tap(425, 390);
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(made->getSelectedTabIndex(), 2);
    EXPECT_TRUE(made->getTabHeader(2)->isSelected());

    // The zoom is added to the normal scale, 1 + 0.5 = 1.5, and the header already selected takes
    // it on at once.
    made->setHeaderSelectedZoom(0.5f);
    EXPECT_FLOAT_EQ(made->getTabHeader(2)->getScale(), 1.5f);
    // Choosing the tab that is already selected reports nothing, whether by touch or by call.
    made->setSelectTab(made->getTabHeader(2));
    EXPECT_TRUE(take().empty());
    made->setSelectTab(made->getTabHeader(1));
    EXPECT_EQ(take(), uitest::Phases({"changed 1 0"}));
}

TEST_F(TabControlTest, AnInvalidSelectionClearsItAndIsReportedAsMinusOne) {
    TabControl* made = threeTabs();
    take();
    // Three tabs have the indexes 0 to 2, so 3 is the first invalid one. The old selection is not
    // kept: all containers are hidden.
    made->setSelectTab(3);
    EXPECT_EQ(take(), uitest::Phases({"changed -1 0"}));
    EXPECT_EQ(made->getSelectedTabIndex(), -1);
    EXPECT_EQ(shown(made), std::vector<bool>({false, false, false}));
    // A header of no control is no tab either.
    made->setSelectTab(TabHeader::create());
    // Nothing was selected before this call, yet it reports again. An invalid choice is not
    // dropped as a repetition the way choosing the selected tab again is.
    EXPECT_EQ(take(), uitest::Phases({"changed -1 0"}));
}

TEST_F(TabControlTest, InsertAndRemoveAtTheEndsAndOutOfRange) {
    TabControl* made = threeTabs();
    take();
    // With three tabs, inserting accepts 0 to 3, where 3 appends, while removing accepts 0 to 2.
    // The calls here use the nearest values outside those ranges and must change nothing.
    addTab(made, -1, "x");
    addTab(made, 4, "x");
    made->removeTab(-1);
    made->removeTab(3);
    EXPECT_EQ(titles(made), std::vector<std::string>({"a", "b", "c"}));
    EXPECT_EQ(made->getTabHeader(3), nullptr);
    EXPECT_EQ(made->getTabContainer(-1), nullptr);

    // At the front: the others move along, the new tab is not selected.
    addTab(made, 0, "front");
    // The insert at the front made it four tabs, so index 4 is now the valid one for appending.
    addTab(made, 4, "back");
    EXPECT_EQ(titles(made), std::vector<std::string>({"front", "a", "b", "c", "back"}));
    // The selection stays with tab "a", whose index has moved from 0 to 1. No change is reported,
    // because the selected tab is still the same.
    EXPECT_EQ(made->getSelectedTabIndex(), 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(near(made->getTabHeader(i)->getPosition(), gx::Vec2(25.0f + 50.0f * i, 180))) << i;
    EXPECT_TRUE(tabSizeIs(made->getTabContainer(4)->getContentSize(), gx::Size(200, 180)));
    EXPECT_FALSE(made->getTabContainer(0)->isVisible());

    // Removing the selected tab leaves none selected and says nothing; a removed header
    // belongs to no control.
    TabHeader* removed = made->getTabHeader(1);
    // The extra reference keeps the header alive after the control lets go of it, so that it can
    // still be examined; the release below balances it.
    removed->retain();
    made->removeTab(1);
    EXPECT_EQ(removed->getIndexInTabControl(), -1);
    EXPECT_EQ(removed->getParent(), nullptr);
    removed->release();
    EXPECT_EQ(made->getSelectedTabIndex(), -1);
    made->removeTab(0);
    // After the two removals above, "b", "c" and "back" are left, so this one takes index 2.
    made->removeTab(static_cast<int>(made->getTabCount()) - 1);
    EXPECT_EQ(titles(made), std::vector<std::string>({"b", "c"}));
    EXPECT_TRUE(near(made->getTabHeader(0)->getPosition(), gx::Vec2(25, 180)));
    EXPECT_TRUE(near(made->getTabHeader(1)->getPosition(), gx::Vec2(75, 180)));
    // This covers everything since the take() at the start: inserting, removing, and even losing
    // the selected tab stay silent.
    EXPECT_TRUE(take().empty());
    // Tab "c" was at index 3 before the removals; its header has to follow to 1.
    EXPECT_EQ(made->getTabHeader(1)->getIndexInTabControl(), 1);
}

TEST_F(TabControlTest, HeaderSizesAndTheControlSizeReplaceHeadersAndContainers) {
    TabControl* made = threeTabs();
    made->setHeaderHeight(30.7f);
    // The height is cut to whole points, not rounded, so 30.7 becomes 30.
    EXPECT_EQ(made->getHeaderHeight(), 30);
    // Top: the height re-lays the containers but leaves the headers where they were.
    EXPECT_TRUE(tabSizeIs(made->getTabContainer(0)->getContentSize(), gx::Size(200, 170)));
    EXPECT_TRUE(near(made->getTabHeader(0)->getPosition(), gx::Vec2(25, 180)));
    made->setHeaderWidth(40);
    // Setting the width does place the headers anew, and with the new height as well: x = 20 + 2 *
    // 40 = 100 and y = 200 - 30 = 170. The values are the spacing only; the header keeps its own
    // 50 x 20.
    EXPECT_TRUE(near(made->getTabHeader(2)->getPosition(), gx::Vec2(100, 170)));
    EXPECT_TRUE(tabSizeIs(made->getTabHeader(2)->getContentSize(), gx::Size(50, 20)));
    made->setContentSize(gx::Size(300, 100));
    // The new size lays out both at once: x = 20 + 40 = 60, y = 100 - 30 = 70, and the containers
    // get the remaining 300 x 70.
    EXPECT_TRUE(near(made->getTabHeader(1)->getPosition(), gx::Vec2(60, 70)));
    EXPECT_TRUE(tabSizeIs(made->getTabContainer(1)->getContentSize(), gx::Size(300, 70)));
}

TEST_F(TabControlTest, TitleFontKindFollowsTheNameAndTheSameTextLeavesTheHeaderAlone) {
    // The file holds a single byte and is no usable font. The kind is still BMFONT, so it follows
    // from the name, and the upper-case ending counts too.
    textest::writeFile(folder.slashed() + "title.FNT", std::vector<unsigned char>{'x'});
    TabHeader* header = TabHeader::create("tab", "", "");
    header->setTitleFontName("title.FNT");
    EXPECT_EQ(header->getTitleFontType(), TabHeader::FontType::BMFONT);
    // A name that matches no font file is taken as the name of a system font and kept as given.
    header->setTitleFontName("NoSuchFont");
    EXPECT_EQ(header->getTitleFontType(), TabHeader::FontType::SYSTEM);
    EXPECT_EQ(header->getTitleFontName(), "NoSuchFont");
    header->setTitleFontSize(20);
    EXPECT_FLOAT_EQ(header->getTitleRenderer()->getSystemFontSize(), 20);

    // The title sets the node size back to the size asked for, but only when it changes.
    header = TabHeader::create("tab", "", "");
    header->setContentSize(gx::Size(50, 20));
    // The qualified call goes straight to the Node version, past the header's own one. The node is
    // now 10 x 10 while the header still remembers the 50 x 20 asked for, which makes it visible
    // whether setting the title restores the size.
    header->gx::Node::setContentSize(gx::Size(10, 10));
    header->setTitleText("tab");
    EXPECT_TRUE(tabSizeIs(header->getContentSize(), gx::Size(10, 10)));
    header->setTitleText("other");
    EXPECT_TRUE(tabSizeIs(header->getContentSize(), gx::Size(50, 20)));
    // The title is centred in the restored size: half of 50 x 20.
    EXPECT_TRUE(near(header->getTitleRenderer()->getPosition(), gx::Vec2(25, 10)));
    EXPECT_EQ(header->getIndexInTabControl(), -1);
}
