#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/ObjectFactory.h"
#include "engine/ui/WidgetTestSupport.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/ListView.h"
#include "ui/WidgetClock.h"

using gx::Size;
using gx::Vec2;
using gx::ui::ListView;
using gx::ui::Widget;
using Direction = gx::ui::ScrollView::ScrollDirection;
using Magnetic = gx::ui::ListView::MagneticType;
using Events = std::vector<std::string>;
using uitest::near;

namespace {

// A 400 x 400 list with its bottom-left corner at (280, 120) of the scene, showing the
// top of its items; the widgets' clock is the test's.
class ListViewTest : public uitest::HostedSceneTest {
protected:
    void SetUp() override {
        HostedSceneTest::SetUp();
        gx::ui::WidgetClock::setSource([this] { return clockMs; });
    }
    void TearDown() override {
        gx::ui::WidgetClock::setSource(nullptr);
        HostedSceneTest::TearDown();
    }

    // `count` items of the size, probes named by their number; touchable ones keep their
    // touches within the cancel distance.
    ListView* makeList(int count, const Size& itemSize, Direction direction = Direction::VERTICAL,
                       bool touchable = false) {
        list = ListView::create();
        list->setDirection(direction);
        list->setContentSize(Size(400, 400));
        list->setPosition(Vec2(280, 120));
        for (int i = 0; i < count; ++i) {
            uitest::ProbeWidget* item = uitest::ProbeWidget::create();
            item->setName(std::to_string(i));
            item->setContentSize(itemSize);
            item->setTouchEnabled(touchable);
            list->pushBackCustomItem(item);
        }
        list->addEventListener([this](gx::Ref*, ListView::EventType type) {
            events.push_back((type == ListView::EventType::ITEM_SELECT_STARTED ? "started " : "ended ") +
                             std::to_string(list->getCurSelectedIndex()));
        });
        scene->addChild(list);
        list->jumpToTop();
        return list;
    }
    void frames(int count, float dt = 1.0f / 60) {
        for (int i = 0; i < count; ++i) {
            clockMs += static_cast<std::int64_t>(std::lround(dt * 1000));
            director->mainLoop(dt);
        }
    }
    void settle() {
        for (int i = 0; i < 600 && list->isAutoScrolling(); ++i)
            frames(1);
    }
    // A drag from (480, 300) by dy that rests before the release, so no inertia follows.
    void slowDrag(float dy) {
        began(480, 300);
        for (int i = 1; i <= 10; ++i) {
            clockMs += 10;
            moved(480, 300 + dy * static_cast<float>(i) / 10);
        }
        frames(8);
        ended(480, 300 + dy);
    }
    // Four moves of `step` points 10 ms apart and the release: a flick.
    void flick(float step) {
        began(480, 300);
        for (int i = 1; i <= 4; ++i) {
            clockMs += 10;
            moved(480, 300 + step * static_cast<float>(i));
        }
        ended(480, 300 + 4 * step);
    }
    Vec2 inner() const { return list->getInnerContainerPosition(); }
    Events takeEvents() {
        Events seen;
        seen.swap(events);
        return seen;
    }

    std::int64_t clockMs = 1000;
    ListView* list = nullptr;
    Events events;
};

} // namespace

TEST_F(ListViewTest, ItemsStackWithPaddingsAndItemsMarginInAFittedContainer) {
    struct Row {
        Direction direction;
        float viewLength; // along the list
        float innerLength;
    };
    const Row rows[] = {
        {Direction::VERTICAL, 200, 330},
        {Direction::VERTICAL, 400, 400},
        {Direction::HORIZONTAL, 200, 330},
    };
    for (const Row& row : rows) {
        const bool vertical = row.direction == Direction::VERTICAL;
        list = ListView::create();
        list->setDirection(row.direction);
        list->setContentSize(vertical ? Size(300, row.viewLength) : Size(row.viewLength, 300));
        list->setItemsMargin(10);
        list->setPadding(5, 5, 5, 5);
        std::vector<Widget*> items;
        for (int i = 0; i < 3; ++i) {
            items.push_back(Widget::create());
            items.back()->setContentSize(Size(100, 100));
            list->pushBackCustomItem(items.back());
        }
        list->doLayout();
        const Size inner = list->getInnerContainerSize();
        EXPECT_EQ(vertical ? inner.height : inner.width, row.innerLength) << row.viewLength;
        EXPECT_EQ(vertical ? inner.width : inner.height, 300);
        // Top to bottom, left to right: padding, item, margin, item, margin, item, padding.
        for (int i = 0; i < 3; ++i) {
            const float start = 5 + 110.0f * static_cast<float>(i);
            if (vertical)
                EXPECT_EQ(items[i]->getTopBoundary(), row.innerLength - start) << i;
            else
                EXPECT_EQ(items[i]->getLeftBoundary(), start) << i;
        }
    }

    // One item takes the first item's margin; an empty list has nothing to fit.
    list = ListView::create();
    list->setContentSize(Size(300, 100));
    list->setPadding(1, 2, 3, 4);
    Widget* only = Widget::create();
    only->setContentSize(Size(100, 300));
    list->pushBackCustomItem(only);
    list->doLayout();
    const gx::ui::Margin margin = only->getLayoutParameter()->getMargin();
    EXPECT_TRUE(margin.equals(gx::ui::Margin(1, 2, 3, 0)));
    EXPECT_EQ(list->getInnerContainerSize().height, 306);
    // Removing every item asks for no layout pass by itself.
    list->removeAllItems();
    list->requestDoLayout();
    list->doLayout();
    EXPECT_EQ(list->getInnerContainerSize().height, 100);
}

TEST_F(ListViewTest, GravityMapsOnlyAcrossTheList) {
    struct Row {
        Direction direction;
        ListView::ListGravity gravity;
        gx::ui::LinearLayoutParameter::LinearGravity expected;
    };
    using L = gx::ui::LinearLayoutParameter::LinearGravity;
    using G = ListView::ListGravity;
    const Row rows[] = {
        {Direction::VERTICAL, G::RIGHT, L::RIGHT},
        {Direction::VERTICAL, G::CENTER_HORIZONTAL, L::CENTER_HORIZONTAL},
        {Direction::VERTICAL, G::BOTTOM, L::NONE},
        {Direction::HORIZONTAL, G::BOTTOM, L::BOTTOM},
        {Direction::HORIZONTAL, G::CENTER_VERTICAL, L::CENTER_VERTICAL},
        {Direction::HORIZONTAL, G::LEFT, L::NONE},
    };
    for (const Row& row : rows) {
        list = ListView::create();
        list->setDirection(row.direction);
        list->setGravity(row.gravity);
        Widget* item = Widget::create();
        list->pushBackCustomItem(item);
        auto* parameter = dynamic_cast<gx::ui::LinearLayoutParameter*>(item->getLayoutParameter());
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getGravity(), row.expected) << static_cast<int>(row.gravity);
    }
}

TEST_F(ListViewTest, CenterSnapAfterASlowDragTakesTheScrollDuration) {
    // Ten 100-point items in a 400-point view: the container runs from y -600 (top) to 0.
    struct Row {
        const char* name;
        bool fromBottom;
        float drag;
        float expectedY; // the snapped item's centre at the view's centre (200)
    };
    const Row rows[] = {
        {"item 3", false, 130, -450},
        {"the first item, past the top", false, -130, -750},
        {"the last item, past the bottom", true, 130, 150},
    };
    for (const Row& row : rows) {
        makeList(10, Size(400, 100));
        list->setMagneticType(Magnetic::CENTER);
        settle();
        if (row.fromBottom)
            list->jumpToBottom();
        else
            list->jumpToTop();
        const float start = inner().y;
        slowDrag(row.drag);
        EXPECT_NEAR(inner().y, start + row.drag, 1e-3) << row.name;
        ASSERT_TRUE(list->isAutoScrolling()) << row.name;
        frames(30);
        EXPECT_NE(inner().y, row.expectedY) << row.name;
        frames(31);
        EXPECT_FALSE(list->isAutoScrolling()) << row.name;
        EXPECT_NEAR(inner().y, row.expectedY, 1e-3) << row.name;
        list->removeFromParent();
    }
}

TEST_F(ListViewTest, BothEndsFlickSnapsTheItemUnderTheEdgeItMovesFrom) {
    // Ten 90-point items: item tops rest at the view's top when y = 40 (mod 90), item
    // bottoms at its bottom when y = 0 (mod 90).
    makeList(10, Size(400, 90));
    list->setMagneticType(Magnetic::BOTH_ENDS);
    settle();
    ASSERT_EQ(inner().y, -500);
    // Content moving up snaps an item's bottom to the view's bottom.
    flick(2);
    settle();
    EXPECT_GT(inner().y, -492);
    EXPECT_NEAR(std::fmod(inner().y + 900, 90.0f), 0.0f, 1e-3) << inner().y;

    list->jumpToBottom();
    ASSERT_EQ(inner().y, 0);
    // Content moving down snaps an item's top to the view's top.
    flick(-2);
    settle();
    EXPECT_LT(inner().y, -8);
    EXPECT_NEAR(std::fmod(inner().y + 900, 90.0f), 40.0f, 1e-3) << inner().y;
}

TEST_F(ListViewTest, MagneticTypesSnapTheirAnchorsAtOnce) {
    struct Row {
        Direction direction;
        Magnetic type;
        Vec2 expected;
    };
    const Row rows[] = {
        {Direction::VERTICAL, Magnetic::TOP, Vec2(0, -230)},
        {Direction::VERTICAL, Magnetic::BOTTOM, Vec2(0, -270)},
        // Items 4 and 5 lie equally far from the centre: the lower index wins.
        {Direction::VERTICAL, Magnetic::CENTER, Vec2(0, -295)},
        {Direction::HORIZONTAL, Magnetic::LEFT, Vec2(-270, 0)},
        {Direction::HORIZONTAL, Magnetic::RIGHT, Vec2(-230, 0)},
    };
    for (const Row& row : rows) {
        const bool vertical = row.direction == Direction::VERTICAL;
        makeList(10, vertical ? Size(400, 90) : Size(90, 400), row.direction);
        list->setInnerContainerPosition(vertical ? Vec2(0, -250) : Vec2(-250, 0));
        list->setMagneticType(row.type);
        settle();
        EXPECT_TRUE(near(inner(), row.expected, 1e-3f)) << static_cast<int>(row.type);
        list->removeFromParent();
    }
}

TEST_F(ListViewTest, ClosestItemQueries) {
    makeList(10, Size(400, 90));
    list->setInnerContainerPosition(Vec2(0, -250));
    // Item centres lie at 855 - 90 i; 450 is as far from item 4 as from item 5.
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(200, 450), Vec2(0.5f, 0.5f)), list->getItem(4));
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(200, 449), Vec2(0.5f, 0.5f)), list->getItem(5));
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(200, 5000), Vec2(0.5f, 0.5f)), list->getItem(0));
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(200, -5000), Vec2(0.5f, 0.5f)), list->getItem(9));
    EXPECT_EQ(list->getCenterItemInCurrentView(), list->getItem(4));
    EXPECT_EQ(list->getTopmostItemInCurrentView(), list->getItem(2));    // centre 675, top at 650
    EXPECT_EQ(list->getBottommostItemInCurrentView(), list->getItem(7)); // centre 225, bottom at 250
    EXPECT_EQ(list->getLeftmostItemInCurrentView(), nullptr);
    EXPECT_EQ(list->getRightmostItemInCurrentView(), nullptr);
    list->removeAllItems();
    EXPECT_EQ(list->getCenterItemInCurrentView(), nullptr);
}

TEST_F(ListViewTest, JumpAndScrollToAnItem) {
    makeList(10, Size(400, 90));
    // Item 5's centre (405) to the view's centre.
    list->jumpToItem(5, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    EXPECT_EQ(inner().y, -205);
    // Without bouncing the container stays inside its boundary.
    list->jumpToItem(0, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    EXPECT_EQ(inner().y, -500);
    list->scrollToItem(9, Vec2(0.5f, 0), Vec2(0.5f, 0), 0.5f);
    frames(15);
    EXPECT_TRUE(list->isAutoScrolling());
    settle();
    EXPECT_EQ(inner().y, 0);

    // Invalid indexes and a negative duration are ignored.
    list->jumpToItem(10, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    list->jumpToItem(-1, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    list->scrollToItem(-1, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    EXPECT_FALSE(list->isAutoScrolling());
    EXPECT_EQ(inner().y, 0);
    list->setScrollDuration(-1);
    EXPECT_EQ(list->getScrollDuration(), 1.0f);
}

TEST_F(ListViewTest, TapSelectsAnItemAndADragCancelsTheSelectionEnd) {
    makeList(10, Size(400, 90), Direction::VERTICAL, true);
    // Item 2 spans y 250 to 340 of the scene while the list shows its top.
    began(480, 300);
    EXPECT_EQ(takeEvents(), Events({"started 2"}));
    ended(480, 300);
    EXPECT_EQ(takeEvents(), Events({"ended 2"}));

    began(480, 260);
    Widget* item = list->getItem(2);
    EXPECT_TRUE(item->isHighlighted());
    moved(480, 310);
    EXPECT_FALSE(item->isHighlighted());
    ended(480, 310);
    EXPECT_EQ(takeEvents(), Events({"started 2"}));
}

TEST_F(ListViewTest, SelectionFollowsInsertionsAndRemovals) {
    makeList(5, Size(400, 90));
    list->setCurSelectedIndex(2);
    EXPECT_EQ(takeEvents(), Events({"ended 2"}));
    list->setCurSelectedIndex(5);
    list->setCurSelectedIndex(-1);
    EXPECT_EQ(takeEvents(), Events());
    EXPECT_EQ(list->getCurSelectedIndex(), 2);

    auto sized = [] {
        Widget* item = Widget::create();
        item->setContentSize(Size(400, 90));
        return item;
    };
    list->insertCustomItem(sized(), 0);
    EXPECT_EQ(list->getCurSelectedIndex(), 3);
    list->insertCustomItem(sized(), 4);
    EXPECT_EQ(list->getCurSelectedIndex(), 3);
    list->removeItem(0);
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    list->removeItem(2);
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_EQ(list->getItems().size(), 5);

    // Outside 0 to the count an insert is refused; at the count it appends.
    for (ssize_t index : {ssize_t(-1), ssize_t(6)}) {
        Widget* stray = Widget::create();
        list->insertCustomItem(stray, index);
        EXPECT_EQ(stray->getParent(), nullptr) << index;
    }
    Widget* last = sized();
    list->insertCustomItem(last, 5);
    EXPECT_EQ(list->getIndex(last), 5);
    EXPECT_EQ(list->getItems().size(), 6);
    list->removeItem(6);
    list->removeItem(-1);
    EXPECT_EQ(list->getItem(6), nullptr);
    EXPECT_EQ(list->getItems().size(), 6);
    EXPECT_EQ(list->getIndex(Widget::create()), -1);
    EXPECT_EQ(list->getIndex(nullptr), -1);

    // Items keep their order in the inner container after a layout pass.
    list->doLayout();
    for (ssize_t i = 1; i < list->getItems().size(); ++i)
        EXPECT_GT(list->getItem(i - 1)->getBottomBoundary(), list->getItem(i)->getBottomBoundary()) << i;
}

TEST_F(ListViewTest, DefaultItemsCloneTheModel) {
    list = ListView::create();
    list->pushBackDefaultItem();
    list->insertDefaultItem(0);
    EXPECT_EQ(list->getItems().size(), 0);
    Widget* model = Widget::create();
    model->setContentSize(Size(40, 30));
    model->setName("model");
    list->setItemModel(model);
    list->pushBackDefaultItem();
    list->insertDefaultItem(0);
    ASSERT_EQ(list->getItems().size(), 2);
    for (Widget* item : list->getItems()) {
        EXPECT_NE(item, model);
        EXPECT_EQ(item->getName(), "model");
    }

    // A clone keeps the items, the model and the items margin.
    list->setItemsMargin(7);
    auto* copy = dynamic_cast<ListView*>(list->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getItems().size(), 2);
    EXPECT_EQ(copy->getItemsMargin(), 7);
    copy->pushBackDefaultItem();
    EXPECT_EQ(copy->getItems().size(), 3);
}

TEST_F(ListViewTest, ObjectFactoryMakesAListView) {
    const gx::ObjectFactory::TInfo* entry = gx::ObjectFactory::getInstance()->getTypeInfo("ListView");
    ASSERT_NE(entry, nullptr);
    auto* made = dynamic_cast<ListView*>(entry->_fun());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDescription(), "ListView");
    EXPECT_EQ(made->getDirection(), Direction::VERTICAL);
}
