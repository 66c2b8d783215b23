/*
 * Checks the rules of the base widget itself, without a button or text around it. The tests of
 * looks, flips, boundaries, size changes and layout parameters work on widgets outside any scene
 * and read the result straight after each call. The percent test hangs its widgets into the
 * running scene, because percents are worked out against a parent there, and the clone test puts
 * the copy into the scene so that an injected tap can reach it. ProbeWidget makes the inner hooks
 * visible by recording the last look and counting size changes.
 */
#include "ui/LinearLayoutParameter.h"
#include "ui/RelativeLayoutParameter.h"
#include "WidgetTestSupport.h"

using gx::Size;
using gx::Vec2;
using gx::ui::LayoutParameter;
using gx::ui::LinearLayoutParameter;
using gx::ui::RelativeLayoutParameter;
using uitest::HostedSceneTest;
using uitest::near;
using uitest::Phases;
using uitest::ProbeWidget;
using Widget = gx::ui::Widget;

namespace {

::testing::AssertionResult near(Size actual, Size expected) {
    // Compares width as x and height as y, with the default tolerance. The call has to name
    // uitest, because inside this namespace the overload being defined hides the imported one.
    return uitest::near(Vec2(actual.width, actual.height), Vec2(expected.width, expected.height));
}

// The node's own scale factors, under the widget's flips.
Vec2 nodeScale(Widget* widget) {
    // The qualified calls go past the widget's own getters, which leave the flip out: a widget at
    // scale 2 flipped in x answers 2, while its node holds -2.
    return Vec2(widget->gx::Node::getScaleX(), widget->gx::Node::getScaleY());
}

} // namespace

using WidgetTest = HostedSceneTest;

TEST_F(WidgetTest, LooksFollowBrightnessHighlightAndEnabled) {
    ProbeWidget* widget = ProbeWidget::create();
    // A probe starts at "none", so "normal" here means that creation has already shown the normal
    // look.
    EXPECT_EQ(widget->look, "normal");
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::NORMAL);
    EXPECT_EQ(widget->getDescription(), "Widget");
    EXPECT_TRUE(widget->getAnchorPoint().equals(Vec2(0.5f, 0.5f)));
    EXPECT_TRUE(widget->isIgnoreContentAdaptWithSize());

    widget->setHighlighted(true);
    EXPECT_EQ(widget->look, "pressed");
    widget->setHighlighted(false);
    EXPECT_EQ(widget->look, "normal");
    // Clearing the record lets the next check tell a look that is shown again from one that was
    // merely left standing.
    widget->look = "";
    widget->setBright(true);
    EXPECT_EQ(widget->look, "normal") << "brightening shows the normal look again";
    widget->look = "";
    widget->setBrightStyle(Widget::BrightStyle::NORMAL);
    EXPECT_EQ(widget->look, "") << "an unchanged style shows nothing";

    widget->setEnabled(false);
    EXPECT_FALSE(widget->isBright());
    EXPECT_EQ(widget->look, "disabled");
    widget->look = "";
    widget->setHighlighted(true);
    // The record was cleared just before, so the highlight call itself showed the disabled look
    // again instead of the pressed one.
    EXPECT_EQ(widget->look, "disabled");
    EXPECT_EQ(widget->getBrightStyle(), Widget::BrightStyle::NORMAL) << "darkening leaves the style";
    widget->setEnabled(true);
    EXPECT_EQ(widget->look, "normal");
}

TEST_F(WidgetTest, FlipsAreTheSignOfTheNodeScale) {
    Widget* widget = Widget::create();
    widget->setScaleX(2);
    widget->setFlippedX(true);
    EXPECT_TRUE(near(nodeScale(widget), Vec2(-2, 1)));
    EXPECT_EQ(widget->getScaleX(), 2);
    EXPECT_EQ(widget->getScale(), 2);

    Widget* other = Widget::create();
    other->setFlippedY(true);
    // Here the flip is set before the scale, above it was set after. In either order the scale
    // gives the amount and the flip the sign.
    other->setScale(3);
    EXPECT_TRUE(near(nodeScale(other), Vec2(3, -3)));
    EXPECT_EQ(other->getScaleZ(), 3);
    EXPECT_EQ(other->getScaleY(), 3);
    other->setScale(0.5f, 4);
    EXPECT_TRUE(near(nodeScale(other), Vec2(0.5f, -4)));
    other->setFlippedY(false);
    // Taking the flip off gives back the latest scale of 4, not the 3 that was set while the flip
    // was first on.
    EXPECT_TRUE(near(nodeScale(other), Vec2(0.5f, 4)));
    EXPECT_FALSE(other->isFlippedY());
}

TEST_F(WidgetTest, BoundariesOfContentOrOfTheBoundingBox) {
    Widget* widget = Widget::create();
    widget->setPosition(Vec2(100, 50));
    widget->setContentSize(Size(40, 20));
    widget->setScale(2);
    ASSERT_FALSE(Widget::isContentSizeInsteadBoundingBox());
    // With the bounding box the scale counts: 40 * 2 = 80 wide around 100 gives 60 to 140, and 20
    // * 2 = 40 high around 50 gives 30 to 70.
    EXPECT_EQ(widget->getLeftBoundary(), 60);
    EXPECT_EQ(widget->getBottomBoundary(), 30);
    EXPECT_EQ(widget->getRightBoundary(), 140);
    EXPECT_EQ(widget->getTopBoundary(), 70);
    Widget::setContentSizeInsteadBoundingBox(true);
    // With the content size the scale is left out: 40 wide around 100 gives 80 to 120, and 20 high
    // around 50 gives 40 to 60.
    EXPECT_EQ(widget->getLeftBoundary(), 80);
    EXPECT_EQ(widget->getBottomBoundary(), 40);
    EXPECT_EQ(widget->getRightBoundary(), 120);
    EXPECT_EQ(widget->getTopBoundary(), 60);
    // The switch is static and shared by all widgets, so it has to be put back or later tests in
    // the same process would measure without the scale.
    Widget::setContentSizeInsteadBoundingBox(false);
}

TEST_F(WidgetTest, PercentSizeAndPositionFollowARunningParent) {
    Widget* parent = Widget::create();
    parent->setContentSize(Size(400, 200));
    scene->addChild(parent);

    // A plain widget adapts to its renderer, which is itself, so it only takes a percent
    // size when it does not.
    Widget* percent = Widget::create();
    percent->ignoreContentAdaptWithSize(false);
    parent->addChild(percent);
    percent->setSizeType(Widget::SizeType::PERCENT);
    percent->setSizePercent(Vec2(0.5f, 0.25f));
    percent->setPositionType(Widget::PositionType::PERCENT);
    percent->setPositionPercent(Vec2(0.25f, 0.5f));
    // Worked out from the parent's 400 x 200: the size is 0.5 * 400 by 0.25 * 200, the position
    // 0.25 * 400 and 0.5 * 200.
    EXPECT_TRUE(near(percent->getContentSize(), Size(200, 50)));
    EXPECT_TRUE(near(percent->getPosition(), Vec2(100, 100)));

    Widget* absolute = Widget::create();
    // Added to the parent before it gets its position and size, so that their percents have
    // something to be measured against: 200 / 400 and 50 / 200, then 100 / 400 and 20 / 200.
    parent->addChild(absolute);
    absolute->setPosition(Vec2(200, 50));
    absolute->setContentSize(Size(100, 20));
    EXPECT_TRUE(near(absolute->getPositionPercent(), Vec2(0.5f, 0.25f)));
    EXPECT_TRUE(near(absolute->getSizePercent(), Vec2(0.25f, 0.1f)));

    // The parent's new size reaches both children.
    parent->setContentSize(Size(800, 400));
    EXPECT_TRUE(near(percent->getContentSize(), Size(400, 100)));
    EXPECT_TRUE(near(percent->getCustomSize(), Size(400, 100)));
    EXPECT_TRUE(near(percent->getPosition(), Vec2(200, 200)));
    EXPECT_TRUE(near(absolute->getContentSize(), Size(100, 20)));
    EXPECT_TRUE(near(absolute->getPosition(), Vec2(200, 50)));
    // An absolute child keeps its points and has its percents worked out anew: 200 / 800 and 50 /
    // 400.
    EXPECT_TRUE(near(absolute->getPositionPercent(), Vec2(0.25f, 0.125f)));

    // A parent without size gives percents of 0, not a division by it.
    parent->setContentSize(Size(0, 400));
    // One empty side makes both position percents 0, even though 50 / 400 could be worked out in
    // y. The size percent goes side by side: 0 in x, but 20 / 400 = 0.05 in y.
    EXPECT_TRUE(near(absolute->getPositionPercent(), Vec2(0, 0)));
    EXPECT_TRUE(near(absolute->getSizePercent(), Vec2(0, 0.05f)));

    // Out of the scene, a percent size keeps the size asked for last.
    Widget* loose = Widget::create();
    loose->setContentSize(Size(30, 30));
    loose->setSizePercent(Vec2(0.5f, 0.5f));
    EXPECT_TRUE(near(loose->getContentSize(), Size(30, 30)));
    // The percent is kept even though it has not changed the size.
    EXPECT_TRUE(near(loose->getSizePercent(), Vec2(0.5f, 0.5f)));
}

TEST_F(WidgetTest, AnUnchangedSizeRunsNoSizeChange) {
    ProbeWidget* widget = ProbeWidget::create();
    widget->setContentSize(Size(10, 10));
    EXPECT_EQ(widget->sizeChanges, 1);
    widget->setContentSize(Size(10, 10));
    widget->setWidgetSize(Size(10, 10));
    EXPECT_EQ(widget->sizeChanges, 1);
    widget->setUnifySizeEnabled(true);
    // With unified size on, the size offered for the renderer becomes the widget's own. A
    // difference in width alone is enough to count as a change.
    widget->applyRendererSize(Size(12, 10));
    EXPECT_EQ(widget->sizeChanges, 2);
    EXPECT_TRUE(near(widget->getCustomSize(), Size(12, 10)));
}

TEST_F(WidgetTest, OneLayoutParameterPerKindTheLastStoredKindAnswers) {
    Widget* widget = Widget::create();
    EXPECT_EQ(widget->getLayoutParameter(), nullptr);
    LinearLayoutParameter* first = LinearLayoutParameter::create();
    LinearLayoutParameter* second = LinearLayoutParameter::create();
    RelativeLayoutParameter* relative = RelativeLayoutParameter::create();
    first->retain();
    widget->setLayoutParameter(first);
    // The three references are the one from creation, the test's own retain and the widget's. The
    // retain keeps the parameter valid for the count after it has been replaced, and the release
    // below balances it.
    EXPECT_EQ(first->getReferenceCount(), 3u);
    widget->setLayoutParameter(second);
    EXPECT_EQ(widget->getLayoutParameter(), second);
    EXPECT_EQ(first->getReferenceCount(), 2u) << "the one it replaced is released";
    first->release();

    widget->setLayoutParameter(relative);
    EXPECT_EQ(widget->getLayoutParameter(), relative);
    // Null neither clears what is stored nor changes which kind answers.
    widget->setLayoutParameter(nullptr);
    EXPECT_EQ(widget->getLayoutParameter(), relative);
    widget->setLayoutParameter(second);
    EXPECT_EQ(widget->getLayoutParameter(), second) << "the linear one was kept beside";
}

TEST_F(WidgetTest, CloneCopiesWidgetsAndTheListedPropertiesOnly) {
    ProbeWidget* model = ProbeWidget::create();
    model->setName("model");
    model->setTag(7);
    model->setActionTag(9);
    model->setContentSize(Size(80, 30));
    model->setPosition(Vec2(300, 200));
    model->setScale(2);
    model->setFlippedX(true);
    model->setRotation(10);
    model->setTouchEnabled(true);
    // Swallowing, hit factor, callback name and widget event callback are given values other than
    // the defaults on purpose: the copy is expected not to take them over, which a default value
    // could not show.
    model->setSwallowTouches(false);
    model->setHitFactor(Vec2(2, 2));
    model->setCallbackName("onTap");
    model->setPropagateTouchEvents(false);
    int events = 0;
    model->addTouchEventListener([this](gx::Ref* sender, Widget::TouchEventType type) {
        phases.push_back(static_cast<Widget*>(sender)->getName() + " " + uitest::phaseName(type));
    });
    model->addClickEventListener(
        [this](gx::Ref* sender) { phases.push_back(static_cast<Widget*>(sender)->getName() + " click"); });
    model->addWidgetEventCallback([&events](gx::Ref*, int) { ++events; });
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setGravity(LinearLayoutParameter::LinearGravity::RIGHT);
    // The relative parameter goes in first and the linear one last, so the linear one answers. The
    // copy has to keep that choice as well as the parameters.
    model->setLayoutParameter(RelativeLayoutParameter::create());
    model->setLayoutParameter(linear);

    ProbeWidget* child = ProbeWidget::create();
    child->setName("child");
    model->addChild(child);
    child->addChild(ProbeWidget::create());
    model->addChild(gx::Node::create());

    // The cast succeeds only if clone() makes an object of the probe's class and not a plain
    // widget.
    auto* copy = dynamic_cast<ProbeWidget*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), "model");
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_EQ(copy->getActionTag(), 9);
    EXPECT_TRUE(near(copy->getContentSize(), Size(80, 30)));
    EXPECT_TRUE(near(copy->getPosition(), Vec2(300, 200)));
    EXPECT_TRUE(copy->isFlippedX());
    EXPECT_TRUE(near(nodeScale(copy), Vec2(-2, 2)));
    EXPECT_EQ(copy->getRotation(), 10);
    EXPECT_FALSE(copy->isPropagateTouchEvents());
    EXPECT_TRUE(copy->isTouchEnabled());
    EXPECT_TRUE(copy->isSwallowTouches()) << "a touch-enabled clone swallows";
    EXPECT_TRUE(copy->getHitFactor().equals(Vec2(1, 1)));
    EXPECT_EQ(copy->getCallbackName(), "");

    auto* parameter = dynamic_cast<LinearLayoutParameter*>(copy->getLayoutParameter());
    ASSERT_NE(parameter, nullptr) << "the clone answers the kind its model answers";
    // The copy has a parameter object of its own, so changing its layout later leaves the model's
    // alone.
    EXPECT_NE(parameter, linear);
    EXPECT_EQ(parameter->getGravity(), LinearLayoutParameter::LinearGravity::RIGHT);

    // Widget children are cloned all the way down; the plain node is not.
    ASSERT_EQ(copy->getChildrenCount(), 1);
    auto* childCopy = dynamic_cast<ProbeWidget*>(copy->getChildren().at(0));
    ASSERT_NE(childCopy, nullptr);
    EXPECT_NE(childCopy, child);
    EXPECT_EQ(childCopy->getName(), "child");
    EXPECT_EQ(childCopy->getChildrenCount(), 1);

    // The touch and click callbacks are copies; the widget event callback is not copied.
    scene->addChild(copy);
    copy->setName("copy");
    // The anchor is the middle of the widget, so scale, flip and rotation leave this point in
    // place and the tap hits it. The model was never added to the scene and cannot take the touch.
    copy->setPosition(Vec2(480, 320));
    tap(480, 320);
    EXPECT_EQ(take(), Phases({"copy began", "copy ended", "copy click"}));
    copy->sendWidgetEvent(3);
    EXPECT_EQ(events, 0);
    // Sending the same event from the model shows that the callback does work, so the 0 above
    // comes from cloning alone.
    model->sendWidgetEvent(3);
    EXPECT_EQ(events, 1);
}
