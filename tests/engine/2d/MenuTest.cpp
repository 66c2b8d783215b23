#include "2d/LayerColor.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/MenuItemImage.h"
#include "2d/MenuItemLabel.h"
#include "2d/MenuItemSprite.h"
#include "2d/MenuItemToggle.h"
#include "2d/Scene.h"
#include "actions/ActionManager.h"
#include "base/ScriptEngineHolder.h"
#include "engine/renderer/RendererTestSupport.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerTouch.h"
#include "event/EventTouch.h"
#include "event/Touch.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using gx::MenuItem;
using gx::MenuState;
using gx::Size;
using gx::Vec2;

namespace {

// An item of the given size that counts its activations.
MenuItem* item(float width, float height, int* activations = nullptr) {
    MenuItem* made = MenuItem::create([activations](gx::Ref*) {
        if (activations)
            ++*activations;
    });
    made->setContentSize(Size(width, height));
    return made;
}

gx::Node* box(float width, float height) {
    gx::Node* node = gx::Node::create();
    node->setContentSize(Size(width, height));
    return node;
}

gx::ValueVector counts(std::initializer_list<int> values) {
    gx::ValueVector list;
    for (int v : values)
        list.emplace_back(v);
    return list;
}

} // namespace

class MenuTest : public RendererGLTest {
protected:
    // A running scene with the menu in it, so touches meet a camera.
    void run(gx::Menu* menu) {
        scene = gx::Scene::create();
        scene->addChild(menu);
        director->runWithScene(scene);
        director->drawScene();
    }

    // One finger at (x, y) in the scene's coordinates, y up.
    void touch(gx::EventTouch::EventCode code, float x, float y) {
        gx::Touch finger;
        finger.setTouchInfo(0, x, 640 - y);
        gx::EventTouch event;
        event.setEventCode(code);
        event.getTouches().push_back(&finger);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
    void began(float x, float y) { touch(gx::EventTouch::EventCode::BEGAN, x, y); }
    void moved(float x, float y) { touch(gx::EventTouch::EventCode::MOVED, x, y); }
    void ended(float x, float y) { touch(gx::EventTouch::EventCode::ENDED, x, y); }
    void cancelled(float x, float y) { touch(gx::EventTouch::EventCode::CANCELLED, x, y); }

    // Steps the running actions until each has seen the seconds.
    void advance(float seconds) {
        gx::ActionManager* actions = director->getActionManager();
        actions->update(0);
        for (float t = 0; t < seconds; t += 0.025f)
            actions->update(0.025f);
    }

    gx::Scene* scene = nullptr;
};

TEST_F(MenuTest, TouchesTrackMoveOffMoveBackAndRelease) {
    // The menu sits at the window's centre: a at (480, 320), b 100 below.
    int activatedA = 0, activatedB = 0;
    MenuItem* a = item(100, 40, &activatedA);
    MenuItem* b = item(100, 40, &activatedB);
    b->setPosition(0, -100);
    gx::Menu* menu = gx::Menu::create(a, b, nullptr);
    run(menu);
    EXPECT_EQ(a->getLocalZOrder(), 0);
    EXPECT_EQ(b->getLocalZOrder(), 1);

    // Off and back on: one activation where the finger lifts.
    began(480, 320);
    EXPECT_EQ(menu->getState(), MenuState::TRACKING);
    EXPECT_TRUE(a->isSelected());
    moved(700, 500);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    moved(470, 330);
    EXPECT_TRUE(a->isSelected());
    ended(470, 330);
    EXPECT_EQ(activatedA, 1);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->getState(), MenuState::IDLE);

    // Off and released elsewhere: nothing.
    began(480, 320);
    moved(700, 500);
    ended(700, 500);
    EXPECT_EQ(activatedA, 1);
    EXPECT_FALSE(a->isSelected());

    // Sliding from one item onto another activates the second.
    began(480, 320);
    moved(480, 220);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    ended(480, 220);
    EXPECT_EQ(activatedA, 1);
    EXPECT_EQ(activatedB, 1);

    // A cancelled touch unselects without activating.
    began(480, 320);
    cancelled(480, 320);
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->getState(), MenuState::IDLE);
    EXPECT_EQ(activatedA, 1);

    // Leaving the stage while tracking unselects and forgets the item.
    began(480, 320);
    menu->onExit();
    EXPECT_FALSE(a->isSelected());
    EXPECT_EQ(menu->getState(), MenuState::IDLE);
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    menu->onEnter();
}

namespace {

// A script engine of the managed kind that records the node events the watched node is
// sent and says whether it handled them.
class ManagedEngine : public gx::ScriptEngineProtocol {
public:
    gx::ScriptType getScriptType() override { return gx::kScriptTypeManaged; }
    int sendEvent(gx::ScriptEvent& event) override {
        if (event.type != gx::kNodeEvent)
            return 0;
        const auto* data = static_cast<gx::BasicScriptData*>(event.data);
        if (data->nativeObject != watched)
            return 0;
        events.push_back(*static_cast<int*>(data->value));
        return handles ? 1 : 0;
    }
    void setCalledFromScript(bool value) override { calledFromScript = value; }
    bool isCalledFromScript() override { return calledFromScript; }

    void* watched = nullptr;
    std::vector<int> events;
    bool handles = false;
    bool calledFromScript = false;
};

} // namespace

// A menu of script type 2 offers its enter and exit to the script first; a handled exit
// leaves the menu's tracking as it was.
TEST_F(MenuTest, ManagedScriptsSeeEnterAndExitFirst) {
    auto* engine = new ManagedEngine();
    gx::ScriptEngineHolder::getInstance()->setScriptEngine(engine);
    gx::Menu* menu = gx::Menu::create(item(100, 40), nullptr);
    engine->watched = menu;
    run(menu); // not handled: offered, then the node's own event, then entered
    EXPECT_EQ(engine->events,
              (std::vector<int>{gx::kNodeOnEnter, gx::kNodeOnEnter, gx::kNodeOnEnterTransitionDidFinish}));
    EXPECT_TRUE(menu->isRunning());

    began(480, 320);
    ASSERT_EQ(menu->getState(), MenuState::TRACKING);
    engine->events.clear();
    engine->handles = true;
    menu->onExit(); // handled by the script: nothing else happens
    EXPECT_EQ(engine->events, std::vector<int>{gx::kNodeOnExit});
    EXPECT_EQ(menu->getState(), MenuState::TRACKING);
    EXPECT_TRUE(menu->isRunning());

    // An exit the script itself asked for is not offered back to it.
    engine->events.clear();
    engine->handles = false;
    engine->calledFromScript = true;
    menu->onExit();
    EXPECT_TRUE(engine->events.empty());
    EXPECT_FALSE(engine->calledFromScript) << "the node's own check takes the report";
    EXPECT_EQ(menu->getState(), MenuState::IDLE);
    EXPECT_FALSE(menu->isRunning());

    menu->onEnter();
    engine->watched = nullptr;
    gx::ScriptEngineHolder::getInstance()->removeScriptEngine();
}

TEST_F(MenuTest, TouchesThatAreNotClaimedPassOn) {
    MenuItem* a = item(100, 40);
    gx::Menu* menu = gx::Menu::create(a, nullptr);
    gx::Node* holder = gx::Node::create();
    holder->addChild(menu);
    scene = gx::Scene::create();
    scene->addChild(holder);
    director->runWithScene(scene);
    director->drawScene();

    int passed = 0;
    auto* below = gx::EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&](gx::Touch*, gx::Event*) {
        ++passed;
        return false;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(below, 1);

    struct Case {
        const char* what;
        std::function<void()> set, reset;
    };
    const Case cases[] = {
        {"disabled item", [&] { a->setEnabled(false); }, [&] { a->setEnabled(true); }},
        {"hidden item", [&] { a->setVisible(false); }, [&] { a->setVisible(true); }},
        {"disabled menu", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
        {"hidden menu", [&] { menu->setVisible(false); }, [&] { menu->setVisible(true); }},
        {"hidden ancestor", [&] { holder->setVisible(false); }, [&] { holder->setVisible(true); }},
    };
    for (const Case& c : cases) {
        c.set();
        passed = 0;
        began(480, 320);
        EXPECT_EQ(passed, 1) << c.what;
        EXPECT_FALSE(a->isSelected()) << c.what;
        c.reset();
    }
    // Beside every item: not claimed either.
    passed = 0;
    began(100, 100);
    EXPECT_EQ(passed, 1);

    // A claimed touch is swallowed, and a second finger is not claimed while one is tracked.
    passed = 0;
    began(480, 320);
    EXPECT_EQ(passed, 0);
    EXPECT_FALSE(menu->onTouchBegan(nullptr, nullptr));
    ended(480, 320);
    director->getEventDispatcher()->removeEventListener(below);
}

TEST_F(MenuTest, AlignmentsPlaceTheChildren) {
    struct Expect {
        float x, y;
    };
    auto positions = [](gx::Menu* menu) {
        std::vector<Vec2> out;
        for (gx::Node* child : menu->getChildren())
            out.push_back(child->getPosition());
        return out;
    };
    auto check = [&](gx::Menu* menu, std::vector<Expect> expected, const char* what) {
        const std::vector<Vec2> got = positions(menu);
        ASSERT_EQ(got.size(), expected.size()) << what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].x, expected[i].x) << what << " item " << i;
            EXPECT_FLOAT_EQ(got[i].y, expected[i].y) << what << " item " << i;
        }
    };

    gx::Menu* column = gx::Menu::create(item(50, 40), item(50, 40), item(50, 40), nullptr);
    column->alignItemsVertically();
    check(column, {{0, 45}, {0, 0}, {0, -45}}, "vertically");

    // Scale counts: twice the height, twice the room.
    column->getChildren().at(0)->setScaleY(2);
    column->alignItemsVerticallyWithPadding(0);
    check(column, {{0, 40}, {0, -20}, {0, -60}}, "vertically, first item scaled");

    gx::Menu* row = gx::Menu::create(item(100, 10), item(100, 10), nullptr);
    row->alignItemsHorizontallyWithPadding(10);
    check(row, {{-55, 0}, {55, 0}}, "horizontally with padding 10");

    // Rows of 2 and 1 in a menu 480 wide: total height 65, starting at 32.
    gx::Menu* grid = gx::Menu::create(item(40, 30), item(40, 30), item(40, 30), nullptr);
    grid->setContentSize(Size(480, 640));
    grid->alignItemsInColumns(counts({2, 1}));
    check(grid, {{-80, 17}, {80, 17}, {0, -18}}, "in columns 2, 1");

    // Columns of 2 and 1 under a menu 640 high.
    gx::Menu* columns = gx::Menu::create(item(100, 40), item(100, 40), item(100, 40), nullptr);
    columns->setContentSize(Size(960, 640));
    columns->alignItemsInRows(counts({2, 1}));
    check(columns, {{-55, -235}, {-55, -285}, {50, -280}}, "in rows 2, 1");

    // Counts that do not cover the children move nothing.
    for (const auto& bad : {counts({2}), counts({2, 0, 1}), counts({2, 2}), counts({})}) {
        grid->alignItemsInColumns(bad);
        check(grid, {{-80, 17}, {80, 17}, {0, -18}}, "bad counts for columns");
        columns->alignItemsInRows(bad);
        check(columns, {{-55, -235}, {-55, -285}, {50, -280}}, "bad counts for rows");
    }
}

// Items a script sized past an int: the grid layouts add them up without overflowing one (under
// UBSan, a report), each taken as 2^24 points at most.
TEST_F(MenuTest, GridAlignmentsTakeItemsOfAnySize) {
    for (float side : {1e9f, 3e38f, std::numeric_limits<float>::infinity()}) {
        gx::Menu* menu = gx::Menu::create(item(side, side), item(side, side), item(side, side), nullptr);
        menu->alignItemsInColumns(counts({1, 1, 1}));
        EXPECT_FLOAT_EQ(menu->getChildren().at(0)->getPosition().x, 0) << side;
        menu->alignItemsInRows(counts({1, 1, 1}));
        for (gx::Node* child : menu->getChildren())
            EXPECT_TRUE(std::isfinite(child->getPosition().x)) << side;
    }
}

TEST_F(MenuTest, LabelItemGreysWhenDisabledAndZoomsWhileSelected) {
    int activations = 0;
    gx::LayerColor* label = gx::LayerColor::create(gx::Color4B(255, 255, 255, 255), 80, 30);
    gx::MenuItemLabel* labelItem = gx::MenuItemLabel::create(label, [&](gx::Ref*) { ++activations; });
    gx::Menu* menu = gx::Menu::create(labelItem, nullptr);
    run(menu);
    EXPECT_EQ(labelItem->getContentSize().width, 80);
    EXPECT_EQ(label->getAnchorPoint().x, 0);

    // Disabled: the grey; enabled again: the colour it had.
    labelItem->setColor(gx::Color3B(200, 10, 20));
    labelItem->setEnabled(false);
    EXPECT_EQ(labelItem->getColor().r, 126);
    EXPECT_EQ(label->getDisplayedColor().g, 126);
    labelItem->setEnabled(true);
    EXPECT_EQ(labelItem->getColor().r, 200);
    EXPECT_EQ(labelItem->getColor().b, 20);

    // Selected again mid-zoom: still 1.2 times the scale before the first selection.
    labelItem->setScale(2);
    labelItem->selected();
    advance(0.05f);
    EXPECT_GT(labelItem->getScale(), 2.0f);
    EXPECT_LT(labelItem->getScale(), 2.4f);
    labelItem->selected();
    advance(0.2f);
    EXPECT_FLOAT_EQ(labelItem->getScale(), 2.4f);
    labelItem->unselected();
    advance(0.2f);
    EXPECT_FLOAT_EQ(labelItem->getScale(), 2.0f);

    // Activation puts the scale back at once and stops the zoom.
    labelItem->selected();
    advance(0.05f);
    labelItem->activate();
    EXPECT_FLOAT_EQ(labelItem->getScale(), 2.0f);
    EXPECT_EQ(labelItem->getNumberOfRunningActions(), 0);
    EXPECT_EQ(activations, 1);

    // Disabled: neither zoom nor activation.
    labelItem->setEnabled(false);
    labelItem->selected();
    labelItem->activate();
    EXPECT_EQ(labelItem->getNumberOfRunningActions(), 0);
    EXPECT_EQ(activations, 1);
}

TEST_F(MenuTest, ToggleCyclesItsSubItems) {
    std::vector<unsigned int> seen;
    gx::MenuItemToggle* toggle = gx::MenuItemToggle::create(item(60, 20));
    toggle->addSubItem(item(80, 30));
    toggle->addSubItem(item(100, 40));
    toggle->setCallback([&](gx::Ref* sender) {
        seen.push_back(static_cast<gx::MenuItemToggle*>(sender)->getSelectedIndex());
    });
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    for (int i = 0; i < 3; ++i)
        toggle->activate();
    EXPECT_EQ(seen, (std::vector<unsigned int>{1, 2, 0}));

    // The shown item is the only child, at the toggle's centre; the toggle takes its size.
    toggle->setSelectedIndex(2);
    EXPECT_EQ(toggle->getChildrenCount(), 1);
    EXPECT_EQ(toggle->getSelectedItem(), toggle->getSubItems().at(2));
    EXPECT_EQ(toggle->getContentSize().width, 100);
    EXPECT_EQ(toggle->getSelectedItem()->getPosition().x, 50);

    // Selection and enabling reach the sub items.
    toggle->selected();
    EXPECT_TRUE(toggle->getSelectedItem()->isSelected());
    toggle->unselected();
    toggle->setEnabled(false);
    EXPECT_FALSE(toggle->getSubItems().at(0)->isEnabled());
    toggle->setEnabled(true);

    // An index past the sub items changes nothing; so does anything on an empty toggle.
    toggle->setSelectedIndex(3);
    EXPECT_EQ(toggle->getSelectedIndex(), 2u);
    gx::MenuItemToggle* empty = gx::MenuItemToggle::create();
    EXPECT_EQ(empty->getSelectedIndex(), gx::MenuItemToggle::kNoSelection);
    EXPECT_EQ(empty->getSelectedItem(), nullptr);
    empty->setSelectedIndex(0);
    empty->activate();
    empty->selected();
    EXPECT_EQ(empty->getChildrenCount(), 0);
}

TEST_F(MenuTest, SpriteItemShowsTheImageOfItsState) {
    gx::Node* normal = box(50, 20);
    gx::Node* selected = box(50, 20);
    gx::MenuItemSprite* plain = gx::MenuItemSprite::create(normal, selected);
    EXPECT_EQ(plain->getContentSize().width, 50);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(selected->isVisible());
    plain->selected();
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(selected->isVisible());
    plain->unselected();
    EXPECT_TRUE(normal->isVisible());
    // Without a disabled image the normal one shows while disabled.
    plain->setEnabled(false);
    EXPECT_TRUE(normal->isVisible());

    gx::Node* disabled = box(50, 20);
    plain->setDisabledImage(disabled);
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(disabled->isVisible());
    plain->setEnabled(true);
    EXPECT_TRUE(normal->isVisible());
    EXPECT_FALSE(disabled->isVisible());

    // Setting the image a role already has, or the normal image, changes nothing.
    const auto children = plain->getChildrenCount();
    plain->setSelectedImage(selected);
    plain->setSelectedImage(normal);
    EXPECT_EQ(plain->getChildrenCount(), children);
    EXPECT_EQ(plain->getSelectedImage(), selected);

    // A new normal image replaces the old child and gives the size.
    gx::Node* bigger = box(70, 30);
    plain->setNormalImage(bigger);
    EXPECT_EQ(plain->getContentSize().width, 70);
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(bigger->getAnchorPoint().x, 0);

    // Image items without file names have no images.
    gx::MenuItemImage* image = gx::MenuItemImage::create();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getNormalImage(), nullptr);
    EXPECT_EQ(image->getChildrenCount(), 0);
    EXPECT_EQ(image->getDescription(), "<MenuItem | tag = -1>");
}
