/*
 * Checks the parameter objects that children carry for linear and relative layouts: their
 * defaults, their clones and copying between kinds. Each kind adds its own fields to a shared
 * margin, so a clone keeps its class and settings while a copy from another kind can take over
 * only the margin. No scene is drawn, and the fixture empties the autorelease pool after each
 * test.
 */
#include <gtest/gtest.h>

#include "base/AutoreleasePool.h"
#include "ui/LayoutParameter.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/RelativeLayoutParameter.h"

using gx::ui::LayoutParameter;
using gx::ui::LinearLayoutParameter;
using gx::ui::Margin;
using gx::ui::RelativeLayoutParameter;
using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

namespace {

class LayoutParameterTest : public ::testing::Test {
protected:
    // The parameters come from create() and clone() without an owner and stay alive through the
    // pool, so it may be emptied only when the test is done with them.
    void TearDown() override { gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear(); }
};

bool sameMargin(const Margin& a, const Margin& b) {
    return a.equals(b);
}

} // namespace

TEST_F(LayoutParameterTest, EachKindHasItsTypeAndAnEmptyMargin) {
    LayoutParameter* plain = LayoutParameter::create();
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    // The numbers are fixed here as well as the names, so reordering the enum would fail the test.
    EXPECT_EQ(static_cast<int>(plain->getLayoutType()), 0);
    EXPECT_EQ(static_cast<int>(linear->getLayoutType()), 1);
    EXPECT_EQ(static_cast<int>(relative->getLayoutType()), 2);
    for (LayoutParameter* parameter :
         {plain, static_cast<LayoutParameter*>(linear), static_cast<LayoutParameter*>(relative)})
        EXPECT_TRUE(sameMargin(parameter->getMargin(), Margin(0, 0, 0, 0)));
    EXPECT_EQ(linear->getGravity(), Gravity::NONE);
    EXPECT_EQ(relative->getAlign(), Align::NONE);
    EXPECT_FALSE(relative->isPlaced());
}

TEST_F(LayoutParameterTest, ClonesKeepTheirClassAndFieldsButNotThePlacedFlag) {
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    relative->setMargin(Margin(1, 2, 3, 4));
    relative->setAlign(Align::BELOW_SIBLING_RIGHT);
    relative->setRelativeName("me");
    relative->setRelativeToWidgetName("sibling");
    // Set only to show that a clone starts without it: the flag tells that a layout has placed the
    // widget, which is not true of a copy.
    relative->setPlaced(true);
    // clone() returns the base type, so the cast also proves that the relative class was kept.
    auto* relativeClone = dynamic_cast<RelativeLayoutParameter*>(relative->clone());
    ASSERT_NE(relativeClone, nullptr);
    EXPECT_NE(relativeClone, relative);
    EXPECT_TRUE(sameMargin(relativeClone->getMargin(), Margin(1, 2, 3, 4)));
    // Fixes the number behind BELOW_SIBLING_RIGHT, as 6 below does for CENTER_HORIZONTAL.
    EXPECT_EQ(static_cast<int>(relativeClone->getAlign()), 21);
    EXPECT_EQ(relativeClone->getRelativeName(), "me");
    EXPECT_EQ(relativeClone->getRelativeToWidgetName(), "sibling");
    EXPECT_FALSE(relativeClone->isPlaced());

    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setGravity(Gravity::CENTER_HORIZONTAL);
    linear->setMargin(Margin(5, 6, 7, 8));
    auto* linearClone = dynamic_cast<LinearLayoutParameter*>(linear->clone());
    ASSERT_NE(linearClone, nullptr);
    EXPECT_EQ(static_cast<int>(linearClone->getGravity()), 6);
    EXPECT_TRUE(sameMargin(linearClone->getMargin(), Margin(5, 6, 7, 8)));

    LayoutParameter* plain = LayoutParameter::create();
    plain->setMargin(Margin(9, 9, 9, 9));
    LayoutParameter* plainClone = plain->clone();
    EXPECT_EQ(plainClone->getLayoutType(), LayoutParameter::Type::NONE);
    EXPECT_EQ(dynamic_cast<LinearLayoutParameter*>(plainClone), nullptr);
    EXPECT_TRUE(sameMargin(plainClone->getMargin(), Margin(9, 9, 9, 9)));
    // The one reference is the pool's; a caller that wants to keep the clone has to retain it.
    EXPECT_EQ(plainClone->getReferenceCount(), 1u) << "autoreleased";
}

TEST_F(LayoutParameterTest, CopyFromAnotherKindTakesOnlyTheMargin) {
    LayoutParameter* plain = LayoutParameter::create();
    plain->setMargin(Margin(1, 1, 2, 2));
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setGravity(Gravity::BOTTOM);
    // The source has no gravity to give, so the linear parameter keeps its own.
    linear->copyProperties(plain);
    EXPECT_TRUE(sameMargin(linear->getMargin(), Margin(1, 1, 2, 2)));
    EXPECT_EQ(linear->getGravity(), Gravity::BOTTOM);

    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    relative->setAlign(Align::CENTER_IN_PARENT);
    relative->setRelativeName("kept");
    // The margin 1, 1, 2, 2 has now passed from the plain parameter through the linear one, while
    // the alignment and the name stay as they were set.
    relative->copyProperties(linear);
    EXPECT_TRUE(sameMargin(relative->getMargin(), Margin(1, 1, 2, 2)));
    EXPECT_EQ(relative->getAlign(), Align::CENTER_IN_PARENT);
    EXPECT_EQ(relative->getRelativeName(), "kept");
}
