#include <string>
#include <vector>

#include "ui/RadioButton.h"
#include "ui/RadioButtonGroup.h"
#include "ChoiceTestSupport.h"

using gx::ui::RadioButton;
using gx::ui::RadioButtonGroup;
using gx::ui::Widget;
using uitest::Phases;

namespace {

class RadioButtonTest : public uitest::ChoiceWidgetTest {
protected:
    void SetUp() override {
        uitest::ChoiceWidgetTest::SetUp();
        if (HasFatalFailure())
            return;
        image("dot.png", 40, 40, 200, 200, 200);
        image("mark.png", 20, 20, 200, 40, 40);
    }

    // A 40 x 40 button named `name` at (x, 320) whose callbacks write to `phases`.
    RadioButton* button(const std::string& name, float x) {
        RadioButton* radio = RadioButton::create("dot.png", "mark.png");
        radio->setName(name);
        radio->setPosition(gx::Vec2(x, 320));
        radio->addTouchEventListener([this, name](gx::Ref*, Widget::TouchEventType type) {
            phases.push_back(name + " touch " + uitest::phaseName(type));
        });
        radio->addClickEventListener([this, name](gx::Ref*) { phases.push_back(name + " click"); });
        radio->addEventListener([this, name](RadioButton* sender, RadioButton::EventType type) {
            phases.push_back(sender->getName() + " radio " + std::to_string(static_cast<int>(type)));
        });
        radio->addWidgetEventCallback(
            [this, name](gx::Ref*, int code) { phases.push_back(name + " widget " + std::to_string(code)); });
        scene->addChild(radio);
        return radio;
    }

    // A group in the scene whose callbacks write to `phases`.
    RadioButtonGroup* group() {
        RadioButtonGroup* made = RadioButtonGroup::create();
        made->addEventListener([this](RadioButton* selected, int index, RadioButtonGroup::EventType type) {
            phases.push_back("group " + (selected ? selected->getName() : std::string("none")) + " " +
                             std::to_string(index) + " " + std::to_string(static_cast<int>(type)));
        });
        made->addWidgetEventCallback(
            [this](gx::Ref*, int code) { phases.push_back("group widget " + std::to_string(code)); });
        scene->addChild(made);
        return made;
    }

    // Three buttons a, b, c at x 300, 480, 660 in a new group.
    RadioButtonGroup* threeInGroup() {
        RadioButtonGroup* made = group();
        made->addRadioButton(button("a", 300));
        made->addRadioButton(button("b", 480));
        made->addRadioButton(button("c", 660));
        frame();
        return made;
    }

    std::vector<bool> selection(RadioButtonGroup* made) {
        std::vector<bool> selected;
        for (int i = 0; i < made->getNumberOfRadioButtons(); ++i)
            selected.push_back(made->getRadioButtonByIndex(i)->isSelected());
        return selected;
    }
};

} // namespace

TEST_F(RadioButtonTest, TappingAnotherButtonReportsInOrderAndTappingTheSelectedOneSendsNothing) {
    RadioButtonGroup* made = threeInGroup();
    // The first one added is selected without a word.
    EXPECT_EQ(made->getSelectedButtonIndex(), 0);
    EXPECT_EQ(selection(made), std::vector<bool>({true, false, false}));
    EXPECT_TRUE(take().empty());

    tap(480, 320);
    EXPECT_EQ(take(), Phases({"b touch began", "b touch ended", "b click", "b radio 0", "b widget 0",
                              "a radio 1", "a widget 1", "group b 1 0", "group widget 0"}));
    EXPECT_EQ(made->getSelectedButtonIndex(), 1);
    EXPECT_EQ(selection(made), std::vector<bool>({false, true, false}));

    tap(480, 320);
    EXPECT_EQ(take(), Phases({"b touch began", "b touch ended", "b click"}));
    EXPECT_TRUE(made->getRadioButtonByIndex(1)->isSelected());

    // A button in no group is selected by a tap and stays so.
    button("loose", 820);
    frame();
    tap(820, 320);
    tap(820, 320);
    EXPECT_EQ(take(), Phases({"loose touch began", "loose touch ended", "loose click", "loose radio 0",
                              "loose widget 0", "loose touch began", "loose touch ended", "loose click"}));
}

TEST_F(RadioButtonTest, SelectingFromCodeWithAndWithoutEvents) {
    RadioButtonGroup* made = threeInGroup();
    made->setSelectedButtonWithoutEvent(2);
    // The old button still hears of its deselection; the new one and the group hear nothing.
    EXPECT_EQ(take(), Phases({"a radio 1", "a widget 1"}));
    EXPECT_EQ(made->getSelectedButtonIndex(), 2);

    made->setSelectedButton(made->getRadioButtonByIndex(1));
    EXPECT_EQ(take(), Phases({"c radio 1", "c widget 1", "group b 1 0", "group widget 0"}));

    // Indexes outside the list are refused: nothing changes, nothing is sent.
    for (int index : {-1, 3, 100}) {
        made->setSelectedButton(index);
        made->setSelectedButtonWithoutEvent(index);
        EXPECT_EQ(made->getSelectedButtonIndex(), 1) << index;
        EXPECT_EQ(made->getRadioButtonByIndex(index), nullptr);
    }
    EXPECT_TRUE(take().empty());

    // Without an empty selection allowed, none is refused yet the current one is reported.
    made->setSelectedButton(nullptr);
    EXPECT_EQ(take(), Phases({"group b 1 0", "group widget 0"}));
    EXPECT_EQ(made->getSelectedButtonIndex(), 1);
    // A button from outside is ignored the same way.
    made->setSelectedButton(button("outside", 100));
    EXPECT_EQ(take(), Phases({"group b 1 0", "group widget 0"}));

    made->setAllowedNoSelection(true);
    made->setSelectedButton(nullptr);
    EXPECT_EQ(take(), Phases({"b radio 1", "b widget 1", "group none -1 0", "group widget 0"}));
    EXPECT_EQ(made->getSelectedButtonIndex(), -1);
    EXPECT_EQ(selection(made), std::vector<bool>({false, false, false}));

    // Turning the allowance off selects the first button, with the event.
    made->setAllowedNoSelection(false);
    EXPECT_EQ(take(), Phases({"group a 0 0", "group widget 0"}));
    EXPECT_EQ(made->getSelectedButtonIndex(), 0);
}

TEST_F(RadioButtonTest, RemovingButtonsKeepsASelectionSilently) {
    RadioButtonGroup* made = threeInGroup();
    RadioButton* a = made->getRadioButtonByIndex(0);
    made->removeRadioButton(a);
    // Only the removed button hears of it; the first remaining is selected silently.
    EXPECT_EQ(take(), Phases({"a radio 1", "a widget 1"}));
    EXPECT_EQ(a->getGroup(), nullptr);
    EXPECT_EQ(made->getNumberOfRadioButtons(), 2);
    EXPECT_EQ(made->getSelectedButtonIndex(), 0);
    EXPECT_EQ(made->getRadioButtonByIndex(0)->getName(), "b");
    EXPECT_TRUE(made->getRadioButtonByIndex(0)->isSelected());

    // Not in the group any more: removing again and selecting it change nothing.
    made->removeRadioButton(a);
    made->setSelectedButtonWithoutEvent(a);
    EXPECT_EQ(made->getNumberOfRadioButtons(), 2);
    EXPECT_TRUE(take().empty());

    made->removeAllRadioButtons();
    EXPECT_EQ(made->getNumberOfRadioButtons(), 0);
    EXPECT_EQ(made->getSelectedButtonIndex(), -1);
    EXPECT_EQ(RadioButtonGroup::create()->getSelectedButtonIndex(), -1);
    // A tap on a former member selects nothing but itself.
    take();
    tap(660, 320);
    EXPECT_EQ(take(), Phases({"c touch began", "c touch ended", "c click", "c radio 0", "c widget 0"}));
}

TEST_F(RadioButtonTest, ACloneIsInNoGroupAndOutlivesItsModelsGroup) {
    RadioButton* copy = nullptr;
    RadioButton* member = nullptr;
    {
        RadioButtonGroup* made = threeInGroup();
        member = made->getRadioButtonByIndex(1);
        member->retain();
        EXPECT_EQ(member->getGroup(), made);
        copy = dynamic_cast<RadioButton*>(member->clone());
        ASSERT_NE(copy, nullptr);
        copy->retain();
        EXPECT_EQ(copy->getGroup(), nullptr);
        EXPECT_EQ(copy->getDescription(), "RadioButton");
        // The group goes: its buttons forget it.
        made->removeFromParent();
        gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    }
    EXPECT_EQ(member->getGroup(), nullptr);
    copy->setPosition(gx::Vec2(480, 100));
    scene->addChild(copy);
    frame();
    take();
    tap(480, 100);
    EXPECT_TRUE(copy->isSelected());
    EXPECT_EQ(take(), Phases({"b touch began", "b touch ended", "b click", "b radio 0", "b widget 0"}));
    // The former member alike: selected alone, with no group to tell.
    tap(480, 320);
    EXPECT_EQ(take(), Phases({"b touch began", "b touch ended", "b click", "b radio 0", "b widget 0"}));
    copy->release();
    member->release();

    // A button taken into a second group keeps that one when the first goes.
    RadioButtonGroup* first = group();
    RadioButtonGroup* second = group();
    RadioButton* shared = button("shared", 820);
    first->addRadioButton(shared);
    second->addRadioButton(shared);
    first->removeFromParent();
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(shared->getGroup(), second);
}
