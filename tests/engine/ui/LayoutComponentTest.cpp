/*
 * Checks how a layout component turns edges, margins, stretching and percents into the size and
 * position of its node, measured against the parent's size. Most tests build a parent and a child,
 * set switches on the child's component, call refreshLayout() and compare the child with numbers
 * worked out by hand. Widgets with the layout component flag pass their percents on to the same
 * component, and a refresh goes on to the children unless the layout system is switched off. The
 * searches, text cutting and rectangle conversions of Helper are covered as well.
 */
#include <string>

#include "base/RefPtr.h"
#include "ui/Helper.h"
#include "ui/LayoutComponent.h"
#include "ui/PageView.h"
#include "LayoutTestSupport.h"

using gx::Size;
using gx::Vec2;
using gx::ui::Helper;
using gx::ui::LayoutComponent;
using gx::ui::Widget;
using HorizontalEdge = gx::ui::LayoutComponent::HorizontalEdge;
using VerticalEdge = gx::ui::LayoutComponent::VerticalEdge;

namespace {

// A node of the size under a parent of the parent size, with a layout component.
struct Owned {
    // Gives the size that margins and percents are measured against.
    gx::Node* parent;
    // The node that the component moves and resizes.
    gx::Node* owner;
    LayoutComponent* component;
};

// The node joins its parent before the component is bound, so that a setter which takes effect at
// once already has a parent size to work with.
Owned owned(const Size& parentSize, const Size& size, const Vec2& anchor) {
    gx::Node* parent = gx::Node::create();
    parent->setContentSize(parentSize);
    gx::Node* owner = gx::Node::create();
    owner->setContentSize(size);
    owner->setAnchorPoint(anchor);
    parent->addChild(owner);
    // Binding returns the node's component, and asking again for the same node returns the same
    // one.
    return {parent, owner, LayoutComponent::bindLayoutComponent(owner)};
}

} // namespace

using LayoutComponentTest = uitest::LayoutGLTest;

TEST_F(LayoutComponentTest, EdgesMarginsAndStretch) {
    Owned right = owned(Size(300, 200), Size(50, 40), Vec2(0.5f, 0.5f));
    EXPECT_EQ(LayoutComponent::bindLayoutComponent(right.owner), right.component) << "one per node";
    EXPECT_EQ(right.component->getName(), "__ui_layout");
    right.component->setHorizontalEdge(HorizontalEdge::RIGHT);
    right.component->setRightMargin(10);
    right.component->setVerticalEdge(VerticalEdge::TOP);
    right.component->setTopMargin(5);
    right.component->refreshLayout();
    // The margin and the half of the node beyond its middle anchor come off the parent's far edge:
    // 300 - 10 - 25 = 265 and 200 - 5 - 20 = 175.
    EXPECT_TRUE(uitest::near(right.owner->getPosition(), Vec2(265, 175)));

    // Centre with stretch: the width between the margins, none when they overlap.
    Owned centre = owned(Size(100, 100), Size(10, 10), Vec2(0.5f, 0.5f));
    centre.component->setHorizontalEdge(HorizontalEdge::CENTER);
    centre.component->setStretchWidthEnabled(true);
    centre.component->setLeftMargin(20);
    centre.component->setRightMargin(30);
    centre.component->refreshLayout();
    // The parent's 100 less the margins 20 and 30 leaves 50. The middle anchor then lies at 20 +
    // 25 = 45.
    EXPECT_EQ(centre.owner->getContentSize().width, 50);
    EXPECT_EQ(centre.owner->getPositionX(), 45);
    // The margins 70 + 30 use up the whole width of 100, so nothing is left to stretch over.
    centre.component->setLeftMargin(70);
    centre.component->refreshLayout();
    EXPECT_EQ(centre.owner->getContentSize().width, 0);

    // Left edge with percent width; margins follow from a new position.
    Owned left = owned(Size(200, 100), Size(10, 10), Vec2());
    left.component->setHorizontalEdge(HorizontalEdge::LEFT);
    left.component->setPercentWidthEnabled(true);
    left.component->setPercentWidth(0.25f);
    // The percent setter resizes the node without a refresh: 0.25 * 200 = 50.
    EXPECT_EQ(left.owner->getContentSize().width, 50);
    // A position set through the component is worked back into the margins and the percent: right
    // 200 - 30 - 50 = 120, percent 30 / 200 = 0.15.
    left.component->setPosition(Vec2(30, 40));
    EXPECT_EQ(left.component->getLeftMargin(), 30);
    EXPECT_EQ(left.component->getRightMargin(), 120);
    EXPECT_EQ(left.component->getBottomMargin(), 40);
    EXPECT_FLOAT_EQ(left.component->getPositionPercentX(), 0.15f);
    left.component->setActiveEnabled(false);
    // Moved on the node itself, so a refresh that still ran would pull it back to the left margin
    // of 30.
    left.owner->setPosition(Vec2(1, 1));
    left.component->refreshLayout();
    EXPECT_TRUE(uitest::near(left.owner->getPosition(), Vec2(1, 1))) << "inactive";
}

// An edge and a percent position both decide x, as stretching and percent width both decide the
// width, so switching one on switches the other off. The second half shows that in percent-only
// mode a refresh applies percents and passes over the edges.
TEST_F(LayoutComponentTest, SwitchesExcludeEachOtherAndPercentOnlySkipsEdges) {
    // This component has no node; its switches can be set and read all the same.
    LayoutComponent* component = LayoutComponent::create();
    component->setHorizontalEdge(HorizontalEdge::LEFT);
    component->setPositionPercentXEnabled(true);
    EXPECT_EQ(component->getHorizontalEdge(), HorizontalEdge::NONE);
    component->setHorizontalEdge(HorizontalEdge::RIGHT);
    EXPECT_FALSE(component->isPositionPercentXEnabled());
    component->setStretchWidthEnabled(true);
    component->setPercentWidthEnabled(true);
    EXPECT_FALSE(component->isStretchWidthEnabled());
    component->setStretchWidthEnabled(true);
    EXPECT_FALSE(component->isPercentWidthEnabled());

    Owned node = owned(Size(200, 100), Size(10, 10), Vec2());
    node.component->setPercentOnlyEnabled(true);
    node.component->setHorizontalEdge(HorizontalEdge::RIGHT);
    node.component->setVerticalEdge(VerticalEdge::TOP);
    // An arbitrary place that neither edge would give, so a refresh that applied them would show.
    node.owner->setPosition(Vec2(7, 8));
    node.component->refreshLayout();
    EXPECT_TRUE(uitest::near(node.owner->getPosition(), Vec2(7, 8))) << "edges do nothing";
    node.component->setHorizontalEdge(HorizontalEdge::NONE);
    node.component->setPositionPercentXEnabled(true);
    node.component->setPositionPercentX(0.5f);
    node.component->setPercentWidthEnabled(true);
    node.component->setPercentWidth(0.1f);
    // The setters may already have moved and resized the node. Putting it back makes the values
    // checked below the work of refreshLayout() alone.
    node.owner->setPosition(Vec2(7, 8));
    node.owner->setContentSize(Size(10, 10));
    node.component->refreshLayout();
    // x becomes 0.5 * 200 = 100, while y stays at 8 because no vertical percent is switched on.
    EXPECT_TRUE(uitest::near(node.owner->getPosition(), Vec2(100, 8)));
    EXPECT_EQ(node.owner->getContentSize().width, 20);
}

// A widget with the flag hands its percent size and position to its component, whose
// refresh cascades to the children that carry one, unless the layout system is off.
TEST_F(LayoutComponentTest, WidgetsHandPercentsToTheComponentAndRefreshesCascade) {
    Widget* parent = Widget::create();
    parent->ignoreContentAdaptWithSize(false);
    parent->setContentSize(Size(200, 100));
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setLayoutComponentEnabled(true);
    parent->addChild(widget);
    // Of the parent's 200 x 100 this is 100 x 25.
    widget->setSizePercent(Vec2(0.5f, 0.25f));
    EXPECT_TRUE(widget->getContentSize().equals(Size(100, 25)));
    EXPECT_TRUE(uitest::near(widget->getSizePercent(), Vec2(0.5f, 0.25f)));
    // The position percents are switched on at the component itself, one axis at a time, before
    // the widget passes its values on.
    LayoutComponent::bindLayoutComponent(widget)->setPositionPercentXEnabled(true);
    LayoutComponent::bindLayoutComponent(widget)->setPositionPercentYEnabled(true);
    widget->setPositionPercent(Vec2(0.5f, 0.5f));
    EXPECT_TRUE(uitest::near(widget->getPosition(), Vec2(100, 50)));
    EXPECT_TRUE(uitest::near(widget->getPositionPercent(), Vec2(0.5f, 0.5f)));

    gx::Node* grandchild = gx::Node::create();
    widget->addChild(grandchild);
    LayoutComponent* inner = LayoutComponent::bindLayoutComponent(grandchild);
    inner->setUsingPercentContentSize(true);
    inner->setPercentContentSize(Vec2(0.5f, 1));
    // The widget doubles to 200 wide with its parent, and the grandchild, at half the widget's
    // width and its full height, follows with 100 x 25.
    parent->setContentSize(Size(400, 100));
    LayoutComponent::bindLayoutComponent(widget)->refreshLayout();
    EXPECT_TRUE(widget->getContentSize().equals(Size(200, 25)));
    EXPECT_TRUE(grandchild->getContentSize().equals(Size(100, 25))) << "the refresh cascades";

    // With the system off, a refresh still resizes the component's own node, but it does not go on
    // to the children, and doLayout() leaves them alone too.
    Helper::changeLayoutSystemActiveState(false);
    parent->setContentSize(Size(800, 100));
    LayoutComponent::bindLayoutComponent(widget)->refreshLayout();
    Helper::doLayout(parent);
    // The switch is not tied to a node and would stay off for later tests, so it goes back on as
    // soon as the calls under test are done.
    Helper::changeLayoutSystemActiveState(true);
    // Half of the new 800 is 400, while the grandchild keeps the 100 from the refresh before.
    EXPECT_TRUE(widget->getContentSize().equals(Size(400, 25))) << "the owner itself is refreshed";
    EXPECT_TRUE(grandchild->getContentSize().equals(Size(100, 25))) << "no cascade while off";
    // Now that the system is on, doLayout() brings the children up to date with the widget: half
    // of 400 is 200.
    Helper::doLayout(widget);
    EXPECT_TRUE(grandchild->getContentSize().equals(Size(200, 25)));
}

// The searches begin with the root itself and go down through widgets, so a widget below a plain
// node is not found. Text is cut by characters rather than bytes, and rectangles are kept within a
// size or turned into screen coordinates.
TEST_F(LayoutComponentTest, HelperSearchesTextAndInsets) {
    Widget* root = Widget::create();
    root->setName("root");
    Widget* nested = Widget::create();
    nested->setName("nested");
    nested->setTag(7);
    nested->setActionTag(70);
    Widget* middle = Widget::create();
    middle->addChild(nested);
    root->addChild(middle);
    gx::Node* plain = gx::Node::create();
    Widget* hidden = Widget::create();
    hidden->setName("hidden");
    plain->addChild(hidden);
    root->addChild(plain);

    EXPECT_EQ(Helper::seekWidgetByName(root, "root"), root);
    EXPECT_EQ(Helper::seekWidgetByName(root, "nested"), nested);
    EXPECT_EQ(Helper::seekWidgetByName(root, "hidden"), nullptr) << "not below a plain node";
    EXPECT_EQ(Helper::seekWidgetByTag(root, 7), nested);
    EXPECT_EQ(Helper::seekActionWidgetByActionTag(root, 70), nested);
    EXPECT_EQ(Helper::seekWidgetByTag(nullptr, 7), nullptr);

    // Both start and length count characters, not bytes.
    struct Case {
        std::string text;
        size_t start, length;
        std::string expected;
    };
    // Three characters in six bytes, of one, two and three bytes.
    const std::string three = "a\xc3\xa9\xe4\xb8\xad"; // a, e acute, a CJK character
    // Starting at the end (3) or past it (4) gives an empty text, and a length of 10 stops at the
    // last character. Text with an invalid byte gives nothing at all, even when the characters
    // wanted come before that byte.
    for (const Case& c :
         {Case{three, 3, 1, ""}, Case{three, 4, 1, ""}, Case{three, 1, 10, "\xc3\xa9\xe4\xb8\xad"},
          Case{three, 0, 2, "a\xc3\xa9"}, Case{"ab\xff", 0, 2, ""}, Case{"", 0, 3, ""}}) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.start));
        EXPECT_EQ(Helper::getSubStringOfUTF8String(c.text, c.start, c.length), c.expected);
    }

    // The inset's width of 40 does not fit into 30, so it shrinks to 1 at the middle, x = 15. Its
    // height of 40 fits into 100 and keeps its place.
    EXPECT_TRUE(uitest::nearRect(Helper::restrictCapInsetRect(gx::Rect(10, 10, 40, 40), Size(30, 100)),
                                 gx::Rect(15, 10, 1, 40)));
    // With no size at all the inset becomes empty instead of keeping a width of 1.
    EXPECT_TRUE(uitest::nearRect(Helper::restrictCapInsetRect(gx::Rect(10, 10, 40, 40), Size(0, 0)),
                                 gx::Rect(0, 0, 0, 0)));

    // The 960 x 640 view shows the design one to one: only the origin moves to the top left.
    gx::Node* node = gx::Node::create();
    node->setContentSize(Size(50, 40));
    node->setPosition(Vec2(100, 100));
    node->setAnchorPoint(Vec2());
    node->setScale(2);
    scene->addChild(node);
    // At scale 2 the node is 100 x 80 and its top is at 100 + 80 = 180 from the bottom, which is
    // 640 - 180 = 460 from the top.
    EXPECT_TRUE(uitest::nearRect(Helper::convertBoundingBoxToScreen(node), gx::Rect(100, 460, 100, 80)));
}

// The size and position types of a widget drive the percent switches of its component, both axes
// together. Without the flag they must not create a component.
TEST_F(LayoutComponentTest, SizeAndPositionTypesSwitchTheComponentsPercents) {
    Widget* widget = Widget::create();
    widget->setSizeType(Widget::SizeType::PERCENT);
    widget->setPositionType(Widget::PositionType::PERCENT);
    EXPECT_EQ(widget->getComponent("__ui_layout"), nullptr) << "no component without the flag";

    widget->setLayoutComponentEnabled(true);
    LayoutComponent* component = LayoutComponent::bindLayoutComponent(widget);
    // The first round sets the types that the widget has had since before the flag, so the
    // component must be in step with them as well.
    for (bool percent : {true, false, true}) {
        widget->setSizeType(percent ? Widget::SizeType::PERCENT : Widget::SizeType::ABSOLUTE);
        EXPECT_EQ(component->isPercentWidthEnabled(), percent);
        EXPECT_EQ(component->isPercentHeightEnabled(), percent);
        widget->setPositionType(percent ? Widget::PositionType::PERCENT : Widget::PositionType::ABSOLUTE);
        EXPECT_EQ(component->isPositionPercentXEnabled(), percent);
        EXPECT_EQ(component->isPositionPercentYEnabled(), percent);
    }
}

// Resizing the view has to resize and move its pages before the refresh goes down to what they
// hold. In the other order the contents would take their percents from the old page size.
TEST_F(LayoutComponentTest, APageViewPlacesItsPagesBeforeTheirContentIsLaidOut) {
    gx::Node* parent = gx::Node::create();
    parent->setContentSize(Size(300, 200));
    gx::ui::PageView* view = gx::ui::PageView::create();
    view->setAnchorPoint(Vec2(0, 0));
    parent->addChild(view);
    gx::Node* onPage[2] = {};
    // The reference writes each new node into the array, which the checks go through later.
    for (gx::Node*& content : onPage) {
        gx::ui::Layout* page = gx::ui::Layout::create();
        view->addPage(page);
        content = gx::Node::create();
        page->addChild(content);
        LayoutComponent* inner = LayoutComponent::bindLayoutComponent(content);
        inner->setUsingPercentContentSize(true);
        inner->setPercentContentSize(Vec2(0.5f, 0.5f));
    }
    LayoutComponent* component = LayoutComponent::bindLayoutComponent(view);
    component->setUsingPercentContentSize(true);
    component->setPercentContentSize(Vec2(1, 1));

    component->refreshLayout();
    EXPECT_TRUE(view->getContentSize().equals(Size(300, 200)));
    // Pages stand side by side, each as wide as the view, so the second begins at x = 300.
    EXPECT_TRUE(uitest::near(view->getPage(1)->getPosition(), Vec2(300, 0)));
    for (gx::Node* content : onPage)
        EXPECT_TRUE(content->getContentSize().equals(Size(150, 100)));

    // Contents laid out on the old pages would keep 150 x 100 here; half of the new 400 x 100 is
    // 200 x 50.
    parent->setContentSize(Size(400, 100));
    component->refreshLayout();
    EXPECT_TRUE(uitest::near(view->getPage(1)->getPosition(), Vec2(400, 0)));
    EXPECT_TRUE(view->getPage(1)->getContentSize().equals(Size(400, 100)));
    for (gx::Node* content : onPage)
        EXPECT_TRUE(content->getContentSize().equals(Size(200, 50))) << "laid out on the resized page";
}

TEST_F(LayoutComponentTest, AComponentWithoutANodeReadsAsNothingAndIgnoresSetters) {
    // No node owns this component, so the RefPtr keeps it alive for the test.
    gx::RefPtr<LayoutComponent> component(LayoutComponent::create());
    component->setPosition(Vec2(3, 4));
    component->setSize(Size(5, 6));
    component->setAnchorPosition(Vec2(1, 1));
    // The values given to the setters are not stored for later: the getters answer zero instead of
    // 3, 4 or 5, 6.
    EXPECT_TRUE(component->getPosition().equals(Vec2()));
    EXPECT_TRUE(component->getAnchorPosition().equals(Vec2()));
    EXPECT_TRUE(component->getSize().equals(Size()));
    EXPECT_EQ(component->getSizeWidth(), 0.0f);
    EXPECT_EQ(component->getSizeHeight(), 0.0f);
}
