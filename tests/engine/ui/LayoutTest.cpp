/*
 * Checks how a layout places its children, draws its background, works out its own size and copies
 * itself. Adding a widget to a layout gives it the parameter kind of the layout's type, the tests
 * set gravity, alignment and margins on that parameter, and forceDoLayout() or a drawn frame then
 * runs the pass that places the children. Positions are the children's anchor points, measured
 * from the bottom left, so the expected numbers include the anchor's share of the size.
 * Backgrounds are looked up among the protected children, apart from the ordinary ones.
 */
#include <typeinfo>

#include "2d/LayerColor.h"
#include "2d/LayerGradient.h"
#include "base/ObjectFactory.h"
#include "ui/HBox.h"
#include "ui/Layout.h"
#include "ui/LayoutManager.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/RelativeBox.h"
#include "ui/RelativeLayoutParameter.h"
#include "ui/Scale9Sprite.h"
#include "ui/VBox.h"
#include "LayoutTestSupport.h"

using gx::Size;
using gx::Vec2;
using gx::ui::HBox;
using gx::ui::Layout;
using gx::ui::LayoutParameter;
using gx::ui::LinearLayoutParameter;
using gx::ui::Margin;
using gx::ui::RelativeBox;
using gx::ui::RelativeLayoutParameter;
using gx::ui::VBox;
using gx::ui::Widget;
using Gravity = gx::ui::LinearLayoutParameter::LinearGravity;
using Align = gx::ui::RelativeLayoutParameter::RelativeAlign;

namespace {

// The size set here is the one the layouts work with, since fitting to content is switched off.
// With the default anchor the position is the middle of the widget, with Vec2() its bottom left
// corner.
Widget* sizedWidget(float w, float h, const Vec2& anchor = Vec2(0.5f, 0.5f)) {
    Widget* widget = Widget::create();
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(Size(w, h));
    widget->setAnchorPoint(anchor);
    return widget;
}

// Gives null when the widget has no parameter or its current one is of another kind, so it also
// serves to test the kind.
LinearLayoutParameter* linear(Widget* widget) {
    return dynamic_cast<LinearLayoutParameter*>(widget->getLayoutParameter());
}

// The same for relative parameters; it looks at the current parameter only, not at those kept for
// other layout types.
RelativeLayoutParameter* relative(Widget* widget) {
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

::testing::AssertionResult placedAt(Widget* widget, float x, float y) {
    return uitest::near(widget->getPosition(), Vec2(x, y));
}

// A layout that counts its passes that place children.
class CountingLayout : public Layout {
public:
    static CountingLayout* create() { return gx::createAutoreleased<CountingLayout>(); }
    // A pass that places children asks for its manager here once, so counting the calls counts the
    // passes without changing how they place.
    gx::ui::LayoutManager* makeLayoutManager() override {
        ++passes;
        return Layout::makeLayoutManager();
    }
    // Goes up for each manager asked for and is never reset, so the tests compare running totals.
    int passes = 0;
};

// The protected children that are colour layers, in order: "solid" or "gradient".
std::vector<std::string> colourLayers(Layout* layout) {
    // Protected children of other kinds, such as a background image, are left out of the list.
    std::vector<std::string> kinds;
    for (gx::Node* node : layout->getProtectedChildren()) {
        // Asked first, because a gradient layer is a colour layer too and would otherwise be
        // listed as solid.
        if (dynamic_cast<gx::LayerGradient*>(node))
            kinds.push_back("gradient");
        else if (dynamic_cast<gx::LayerColor*>(node))
            kinds.push_back("solid");
    }
    return kinds;
}

} // namespace

using LayoutTest = uitest::LayoutGLTest;

// A widget child without a fitting parameter gets a new one, both when it is added and when the
// layout changes its type. A parameter that fits is left in place.
TEST_F(LayoutTest, WidgetChildrenGetTheParameterKindOfTheLayoutType) {
    VBox* layout = VBox::create();
    Widget* plain = sizedWidget(10, 10);
    Widget* own = sizedWidget(10, 10);
    LinearLayoutParameter* ownParameter = LinearLayoutParameter::create();
    ownParameter->setGravity(Gravity::RIGHT);
    own->setLayoutParameter(ownParameter);
    layout->addChild(plain);
    layout->addChild(own);
    // A plain node cannot carry a parameter; the layout has to take it without trouble.
    layout->addChild(gx::Node::create());
    ASSERT_NE(linear(plain), nullptr);
    EXPECT_EQ(linear(plain)->getGravity(), Gravity::NONE);
    EXPECT_EQ(linear(own), ownParameter) << "a child's own linear parameter stays";

    // The children are already in the layout, so the change of type itself must hand out the
    // relative parameters.
    layout->setLayoutType(Layout::Type::RELATIVE);
    ASSERT_NE(relative(plain), nullptr);
    ASSERT_NE(relative(own), nullptr);
    relative(own)->setAlign(Align::PARENT_BOTTOM_RIGHT);

    // Back again: the parameters kept for each kind come back with their settings.
    layout->setLayoutType(Layout::Type::VERTICAL);
    // The very same object comes back, not a new one with equal values.
    EXPECT_EQ(linear(own), ownParameter);
    EXPECT_EQ(linear(own)->getGravity(), Gravity::RIGHT);
    layout->setLayoutType(Layout::Type::RELATIVE);
    EXPECT_EQ(relative(own)->getAlign(), Align::PARENT_BOTTOM_RIGHT);

    Layout* absolute = Layout::create();
    Widget* free = sizedWidget(10, 10);
    absolute->addChild(free);
    // An absolute layout places nothing and so gives its children no parameter.
    EXPECT_EQ(free->getLayoutParameter(), nullptr);
    EXPECT_EQ(absolute->getDescription(), "Layout");
    EXPECT_TRUE(absolute->getAnchorPoint().equals(Vec2()));
    EXPECT_FALSE(absolute->isIgnoreContentAdaptWithSize());
}

// A layout keeps at most one colour layer, which is replaced when the type changes. Colours,
// opacity and size belong to the layout and are handed to the layer it makes.
TEST_F(LayoutTest, BackgroundColourTypesSwapTheirLayers) {
    Layout* layout = Layout::create();
    layout->setContentSize(Size(120, 80));
    // Colour and opacity are set while there is no layer yet, so the layout must remember them
    // until SOLID makes one.
    layout->setBackGroundColor(gx::Color3B(10, 20, 30));
    layout->setBackGroundColorOpacity(100);

    layout->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    ASSERT_EQ(colourLayers(layout), std::vector<std::string>{"solid"});
    auto* solid = dynamic_cast<gx::LayerColor*>(layout->getProtectedChildren().at(0));
    EXPECT_TRUE(solid->getContentSize().equals(Size(120, 80)));
    EXPECT_EQ(solid->getColor().g, 20);
    EXPECT_EQ(solid->getOpacity(), 100);
    // A negative order puts the layer behind ordinary children, which start at 0.
    EXPECT_EQ(solid->getLocalZOrder(), -2);

    // The gradient's two colours are given while the solid layer is still the one in use.
    layout->setBackGroundColor(gx::Color3B(255, 0, 0), gx::Color3B(0, 0, 255));
    layout->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    ASSERT_EQ(colourLayers(layout), std::vector<std::string>{"gradient"});
    auto* gradient = dynamic_cast<gx::LayerGradient*>(layout->getProtectedChildren().at(0));
    EXPECT_TRUE(gradient->getContentSize().equals(Size(120, 80)));
    EXPECT_EQ(gradient->getStartColor().r, 255);
    EXPECT_EQ(gradient->getEndColor().b, 255);
    // The opacity was set once, before the solid layer, and has outlived the swap.
    EXPECT_EQ(gradient->getOpacity(), 100);
    // With no direction set, the gradient runs straight down.
    EXPECT_TRUE(gradient->getVector().equals(Vec2(0, -1)));

    // A layer already in place follows the layout's size.
    layout->setContentSize(Size(50, 40));
    EXPECT_TRUE(gradient->getContentSize().equals(Size(50, 40)));
    layout->setBackGroundColorType(Layout::BackGroundColorType::NONE);
    EXPECT_TRUE(colourLayers(layout).empty());

    layout->setBackGroundImage("");
    EXPECT_TRUE(layout->getProtectedChildren().empty()) << "an empty name makes no image";
    EXPECT_TRUE(layout->getChildren().empty()) << "renderers are never ordinary children";
}

// The image stays in the middle of the layout. Unsliced it keeps its own size, sliced it takes the
// layout's, and both size and place follow a later change of the layout.
TEST_F(LayoutTest, BackgroundImageIsCentredAndStretchedAsANineSlice) {
    png("bordered.png", 90, 30, uitest::borderedImage(90, 30, 3));
    Layout* layout = Layout::create();
    layout->setContentSize(Size(300, 100));
    layout->setBackGroundImage("bordered.png");
    ASSERT_EQ(layout->getProtectedChildren().size(), 1);
    auto* image = dynamic_cast<gx::ui::Scale9Sprite*>(layout->getProtectedChildren().at(0));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(layout->getBackGroundImageTextureSize().equals(Size(90, 30)));
    EXPECT_TRUE(image->getContentSize().equals(Size(90, 30))) << "unsliced: the image's own size";
    EXPECT_TRUE(image->getPosition().equals(Vec2(150, 50)));
    EXPECT_FALSE(image->isScale9Enabled());

    layout->setBackGroundImageScale9Enabled(true);
    // The insets leave a border of 3 on each side of the 90 x 30 image: 90 - 6 = 84 and 30 - 6 =
    // 24.
    layout->setBackGroundImageCapInsets(gx::Rect(3, 3, 84, 24));
    EXPECT_TRUE(image->isScale9Enabled());
    // Switching slicing on stretches the image already there; no new one is made.
    EXPECT_TRUE(image->getContentSize().equals(Size(300, 100)));
    EXPECT_TRUE(uitest::nearRect(image->getCapInsets(), gx::Rect(3, 3, 84, 24)));
    layout->setContentSize(Size(200, 60));
    EXPECT_TRUE(image->getContentSize().equals(Size(200, 60)));
    EXPECT_TRUE(image->getPosition().equals(Vec2(100, 30)));
    EXPECT_EQ(layout->getRenderFile().file, "bordered.png");

    // Removing the image also forgets its texture size and its file name.
    layout->removeBackGroundImage();
    EXPECT_TRUE(layout->getProtectedChildren().empty());
    EXPECT_TRUE(layout->getBackGroundImageTextureSize().equals(Size()));
    EXPECT_EQ(layout->getRenderFile().file, "");
}

TEST_F(LayoutTest, AutoSizeAddsTheChildrenAndTheirMarginsLessTheLastTrailingOne) {
    HBox* box = HBox::create();
    box->setAutoSize(true);
    for (const Size& size : {Size(30, 10), Size(20, 15)}) {
        Widget* child = sizedWidget(size.width, size.height);
        LinearLayoutParameter* parameter = LinearLayoutParameter::create();
        parameter->setMargin(Margin(5, 0, 7, 0));
        child->setLayoutParameter(parameter);
        box->addChild(child);
    }
    // A plain node has no parameter and adds nothing to the sum.
    box->addChild(gx::Node::create());
    // The widths and side margins add up to 5 + 30 + 7 + 5 + 20 = 67, without the last child's
    // right margin of 7. The height is that of the tallest child, 15.
    EXPECT_TRUE(box->getAutoLayoutSize().equals(Size(67, 15)));
    // Asking for the size does not set it; the layout pass does.
    box->forceDoLayout();
    EXPECT_TRUE(box->getContentSize().equals(Size(67, 15)));

    box->setLayoutType(Layout::Type::ABSOLUTE);
    EXPECT_TRUE(box->getAutoLayoutSize().equals(Size(67, 15))) << "other types answer the content size";
}

TEST_F(LayoutTest, VerticalManagerStacksFromTheTopWithGravityAcross) {
    struct Case {
        Gravity gravity;
        float x;
    };
    // The box is 200 wide and the child 50 with its anchor in the middle, so the left edge gives
    // 25, the centre 100 and the right 200 - 25 = 175. BOTTOM says nothing about the horizontal
    // and falls back to the left.
    for (const Case& c :
         {Case{Gravity::NONE, 25}, Case{Gravity::LEFT, 25}, Case{Gravity::CENTER_HORIZONTAL, 100},
          Case{Gravity::RIGHT, 175}, Case{Gravity::BOTTOM, 25}}) {
        SCOPED_TRACE(static_cast<int>(c.gravity));
        VBox* box = VBox::create(Size(200, 300));
        Widget* first = sizedWidget(50, 20);
        Widget* second = sizedWidget(50, 20);
        box->addChild(first);
        box->addChild(second);
        linear(first)->setGravity(c.gravity);
        linear(second)->setGravity(c.gravity);
        box->forceDoLayout();
        // The first child's middle is 10 below the top at 300, and the second follows one height
        // of 20 lower.
        EXPECT_TRUE(placedAt(first, c.x, 290));
        EXPECT_TRUE(placedAt(second, c.x, 270));
    }

    // Margins: the top one before a child, the bottom one after it.
    VBox* box = VBox::create(Size(200, 300));
    Widget* first = sizedWidget(50, 20, Vec2());
    Widget* second = sizedWidget(50, 20, Vec2());
    box->addChild(first);
    box->addChild(second);
    linear(first)->setMargin(Margin(4, 6, 0, 8));
    linear(second)->setMargin(Margin(0, 2, 0, 0));
    box->forceDoLayout();
    // The first takes 300 - 6 - 20 = 274. The second starts below its bottom margin and adds its
    // own top one: 274 - 8 - 2 - 20 = 244.
    EXPECT_TRUE(placedAt(first, 4, 274));
    EXPECT_TRUE(placedAt(second, 0, 244));
}

// Children follow each other from the left with their side margins, while gravity chooses the
// height in the box. Without gravity they hang from the top.
TEST_F(LayoutTest, HorizontalManagerLinesUpFromTheLeft) {
    for (Gravity gravity : {Gravity::NONE, Gravity::BOTTOM, Gravity::CENTER_VERTICAL}) {
        SCOPED_TRACE(static_cast<int>(gravity));
        HBox* box = HBox::create(Size(300, 100));
        Widget* first = sizedWidget(40, 20, Vec2());
        Widget* second = sizedWidget(40, 20, Vec2());
        box->addChild(first);
        box->addChild(gx::Node::create()); // takes no room
        box->addChild(second);
        for (Widget* child : {first, second}) {
            linear(child)->setMargin(Margin(10, gravity == Gravity::NONE ? 0 : 3, 5, 9));
            linear(child)->setGravity(gravity);
        }
        box->forceDoLayout();
        // From the top this is 100 - 20 = 80, from the bottom 0 and from the middle 50 - 10 = 40,
        // each less the top margin: 0 in the first case, 3 in the others. The bottom margin of 9
        // plays no part here.
        const float y = gravity == Gravity::NONE ? 80 : gravity == Gravity::BOTTOM ? -3 : 37;
        EXPECT_TRUE(placedAt(first, 10, y));
        // The first child's left margin, width and right margin, then the second's left margin: 10
        // + 40 + 5 + 10 = 65.
        EXPECT_TRUE(placedAt(second, 65, y));
    }
}

// A child at scale 2 takes twice its height of room, or with the boundary flag set only
// its content height.
TEST_F(LayoutTest, ScaledChildTakesItsBoundingBoxUnlessTheBoundaryFlagIsSet) {
    for (bool contentSize : {false, true}) {
        SCOPED_TRACE(contentSize);
        // The flag is static and counts for all widgets, so it must be set before the pass that
        // measures the children.
        Widget::setContentSizeInsteadBoundingBox(contentSize);
        VBox* box = VBox::create(Size(200, 300));
        Widget* scaled = sizedWidget(50, 20);
        scaled->setScale(2);
        Widget* next = sizedWidget(50, 20);
        box->addChild(scaled);
        box->addChild(next);
        box->forceDoLayout();
        // By its bounding box the child is 100 x 40, with its middle at 50 and 300 - 20 = 280. By
        // its content it is 50 x 20, with its middle at 25 and 290.
        EXPECT_TRUE(placedAt(scaled, contentSize ? 25 : 50, contentSize ? 290 : 280));
        // The next child starts below the room taken: 300 - 40 - 10 = 250, or 300 - 20 - 10 = 270.
        EXPECT_TRUE(placedAt(next, 25, contentSize ? 270 : 250));
    }
    // Put back for the tests that run after this one in the same process.
    Widget::setContentSizeInsteadBoundingBox(false);
}

// The manager places what it can and sweeps again for widgets whose sibling is not placed yet. It
// has to stop when widgets that can never be placed are left over, and those keep their old
// position.
TEST_F(LayoutTest, RelativeManagerPlacesAgainstTheParentAndNamedSiblings) {
    RelativeBox* box = RelativeBox::create(Size(200, 300));
    // b is added before the a it is placed below, so it waits one sweep.
    Widget* b = sizedWidget(30, 10, Vec2());
    Widget* a = sizedWidget(40, 20, Vec2());
    box->addChild(b);
    box->addChild(a);
    relative(a)->setAlign(Align::PARENT_TOP_LEFT);
    relative(a)->setRelativeName("a");
    relative(a)->setMargin(Margin(5, 7, 0, 0));
    // Names link the two: this one looks for the sibling whose relative name is "a", not for a
    // node name.
    relative(b)->setAlign(Align::BELOW_SIBLING_LEFT);
    relative(b)->setRelativeToWidgetName("a");

    // Centre in the parent ignores margins; an unknown sibling leaves (0, 0) and the margin.
    Widget* centred = sizedWidget(20, 20);
    Widget* lost = sizedWidget(20, 20, Vec2());
    Widget* unnamed = sizedWidget(20, 20, Vec2());
    box->addChild(centred);
    box->addChild(lost);
    box->addChild(unnamed);
    relative(centred)->setAlign(Align::CENTER_IN_PARENT);
    relative(centred)->setMargin(Margin(11, 12, 13, 14));
    relative(lost)->setAlign(Align::ABOVE_SIBLING_LEFT);
    relative(lost)->setRelativeToWidgetName("nobody");
    relative(lost)->setMargin(Margin(3, 0, 0, 4));
    relative(unnamed)->setAlign(Align::PARENT_BOTTOM_RIGHT);
    relative(unnamed)->setMargin(Margin(0, 0, 6, 8));

    // Never placed: a cycle, a widget placed against itself, and a widget whose current
    // parameter is linear.
    Widget* c = sizedWidget(10, 10);
    Widget* d = sizedWidget(10, 10);
    Widget* self = sizedWidget(10, 10);
    Widget* linearOnly = sizedWidget(10, 10);
    for (Widget* widget : {c, d, self, linearOnly}) {
        // A position that no alignment here gives, to show afterwards that these widgets were not
        // touched.
        widget->setPosition(Vec2(-1, -2));
        box->addChild(widget);
    }
    relative(c)->setRelativeName("c");
    relative(c)->setRelativeToWidgetName("d");
    relative(c)->setAlign(Align::RIGHT_OF_SIBLING_TOP);
    relative(d)->setRelativeName("d");
    relative(d)->setRelativeToWidgetName("c");
    relative(d)->setAlign(Align::LEFT_OF_SIBLING_TOP);
    relative(self)->setRelativeName("self");
    relative(self)->setRelativeToWidgetName("self");
    relative(self)->setAlign(Align::BELOW_SIBLING_CENTER);
    // Replaces the relative parameter that addChild() gave the widget, so it has to come after the
    // loop.
    linearOnly->setLayoutParameter(LinearLayoutParameter::create());

    box->forceDoLayout();
    // a hangs from the top left corner by its margin: x = 5, y = 300 - 7 - 20 = 273.
    EXPECT_TRUE(placedAt(a, 5, 273));
    // b lines up with the left side of a and lies its own height of 10 below: 273 - 10 = 263.
    EXPECT_TRUE(placedAt(b, 5, 263));
    EXPECT_TRUE(placedAt(centred, 100, 150));
    EXPECT_TRUE(placedAt(lost, 3, 4));
    // The right margin and the width come off the box: 200 - 6 - 20 = 174. The bottom margin gives
    // 8.
    EXPECT_TRUE(placedAt(unnamed, 174, 8));
    for (Widget* widget : {c, d, self, linearOnly})
        EXPECT_TRUE(placedAt(widget, -1, -2));
    // The flag stays set after the pass, so it tells the placed widgets from those in the cycle.
    EXPECT_TRUE(relative(b)->isPlaced());
    EXPECT_FALSE(relative(c)->isPlaced());
}

TEST_F(LayoutTest, RelativeSiblingTableAroundAPlacedWidget) {
    // The sibling r covers x 80 to 120 and y 130 to 170; the placed widget is 10 x 20 with
    // anchor (0, 0) and the margin 1, 2, 3, 4 (left, top, right, bottom).
    struct Case {
        Align align;
        float x, y;
    };
    // Along the side it touches, the widget keeps its margin from the sibling: above at 170 + 4 =
    // 174, below at 130 - 2 - 20 = 108, left at 80 - 3 - 10 = 67, right at 120 + 1 = 121. Lined up
    // with an edge it moves inward by the margin, as in 120 - 3 - 10 = 107. Centred, it takes no
    // margin on that axis: 100 - 5 = 95 or 150 - 10 = 140.
    const Case cases[] = {
        {Align::ABOVE_SIBLING_LEFT, 81, 174},       {Align::ABOVE_SIBLING_CENTER, 95, 174},
        {Align::ABOVE_SIBLING_RIGHT, 107, 174},     {Align::LEFT_OF_SIBLING_TOP, 67, 148},
        {Align::LEFT_OF_SIBLING_CENTER, 67, 140},   {Align::LEFT_OF_SIBLING_BOTTOM, 67, 134},
        {Align::RIGHT_OF_SIBLING_TOP, 121, 148},    {Align::RIGHT_OF_SIBLING_CENTER, 121, 140},
        {Align::RIGHT_OF_SIBLING_BOTTOM, 121, 134}, {Align::BELOW_SIBLING_LEFT, 81, 108},
        {Align::BELOW_SIBLING_CENTER, 95, 108},     {Align::BELOW_SIBLING_RIGHT, 107, 108},
        {Align::PARENT_TOP_CENTER, 95, 278},        {Align::PARENT_BOTTOM_CENTER, 95, 4},
        {Align::PARENT_LEFT_CENTER, 1, 140},        {Align::PARENT_RIGHT_CENTER, 187, 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        // A new box for each case, so no placed flag or position is carried over.
        RelativeBox* box = RelativeBox::create(Size(200, 300));
        Widget* r = sizedWidget(40, 40);
        box->addChild(r);
        relative(r)->setAlign(Align::CENTER_IN_PARENT);
        relative(r)->setRelativeName("r");
        Widget* widget = sizedWidget(10, 20, Vec2());
        box->addChild(widget);
        relative(widget)->setAlign(c.align);
        // The parent alignments at the end of the table get the sibling's name too and must ignore
        // it.
        relative(widget)->setRelativeToWidgetName("r");
        relative(widget)->setMargin(Margin(1, 2, 3, 4));
        box->forceDoLayout();
        EXPECT_TRUE(placedAt(widget, c.x, c.y));
    }
}

// A clone of a box is a plain Layout that has the box's layout type, not another box. Colours,
// clipping, focus looping and children come along.
TEST_F(LayoutTest, ClonesAreLayoutsOfTheSameTypeAndLook) {
    HBox* box = HBox::create(Size(100, 40));
    box->setBackGroundColorType(Layout::BackGroundColorType::GRADIENT);
    box->setBackGroundColor(gx::Color3B(1, 2, 3), gx::Color3B(4, 5, 6));
    box->setBackGroundColorVector(Vec2(1, 0));
    box->setClippingEnabled(true);
    box->setClippingType(Layout::ClippingType::SCISSOR);
    box->setLoopFocus(true);
    box->setAutoSize(true);
    box->addChild(sizedWidget(10, 10));

    auto* copy = dynamic_cast<Layout*>(box->clone());
    ASSERT_NE(copy, nullptr);
    // typeid looks at the exact class, which the cast above would not tell: an HBox would pass it
    // as well.
    EXPECT_EQ(typeid(*copy), typeid(Layout));
    EXPECT_EQ(copy->getLayoutType(), Layout::Type::HORIZONTAL);
    EXPECT_EQ(copy->getDescription(), "Layout");
    EXPECT_EQ(colourLayers(copy), std::vector<std::string>{"gradient"});
    EXPECT_EQ(copy->getBackGroundEndColor().g, 5);
    EXPECT_TRUE(copy->getBackGroundColorVector().equals(Vec2(1, 0)));
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), Layout::ClippingType::SCISSOR);
    EXPECT_TRUE(copy->isLoopFocus());
    EXPECT_FALSE(copy->getAotoSize()) << "auto size is not copied";
    ASSERT_EQ(copy->getChildren().size(), 1);
    // The cloned child has its linear parameter, so the copy can place it as the box would.
    EXPECT_NE(linear(dynamic_cast<Widget*>(copy->getChildren().at(0))), nullptr);

    // Objects can also be made by class name; the entry's function must give a real Layout.
    const gx::ObjectFactory::TInfo* info = gx::ObjectFactory::getInstance()->getTypeInfo("Layout");
    ASSERT_NE(info, nullptr);
    gx::Ref* made = info->_fun();
    EXPECT_NE(dynamic_cast<Layout*>(made), nullptr);
}

// The pass runs when something made the layout dirty, once, from the visit.
TEST_F(LayoutTest, LayoutPassRunsOncePerDirtyState) {
    CountingLayout* layout = CountingLayout::create();
    layout->setLayoutType(Layout::Type::VERTICAL);
    layout->setContentSize(Size(100, 100));
    Widget* child = sizedWidget(10, 10);
    layout->addChild(child);
    scene->addChild(layout);
    director->drawScene();
    // Nothing has changed since the first frame, so the second one must not start a pass.
    director->drawScene();
    EXPECT_EQ(layout->passes, 1);
    // The child's middle is 5 from the left and 5 below the top at 100.
    EXPECT_TRUE(placedAt(child, 5, 95));

    // Two changes before the next frame still cost only one pass.
    layout->setContentSize(Size(100, 200));
    layout->addChild(sizedWidget(10, 10));
    director->drawScene();
    director->drawScene();
    EXPECT_EQ(layout->passes, 2);
    EXPECT_TRUE(placedAt(child, 5, 195));

    // Forcing runs a pass although nothing is dirty. The plain doLayout() after it finds nothing
    // to do, and the count stays at 3.
    layout->forceDoLayout();
    EXPECT_EQ(layout->passes, 3);
    layout->doLayout();
    EXPECT_EQ(layout->passes, 3);
}
