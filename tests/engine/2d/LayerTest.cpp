/*
 * Checks the layer classes: the corner colours of gradients, colour and opacity setters,
 * descriptions, switching in a multiplex, and touch handling. Most tests build a layer and read
 * its state back without drawing. The touch test instead runs a scene and sends events through the
 * director's dispatcher, with a second listener placed behind the layer to show whether a touch
 * got through. The multiplex test is a chain in which each switch starts from the result of the
 * one before.
 */
#include "2d/Layer.h"
#include "2d/LayerColor.h"
#include "2d/LayerGradient.h"
#include "2d/LayerMultiplex.h"
#include "2d/LayerRadialGradient.h"
#include "base/RefPtr.h"
#include "engine/renderer/RendererTestSupport.h"
#include "2d/Scene.h"
#include "event/EventDispatcher.h"
#include "event/EventListenerTouch.h"
#include "event/EventTouch.h"
#include "event/Touch.h"

using gx::Color4B;
using gx::RefPtr;

namespace {

// Opens the corner colours of a gradient.
class GradientProbe : public gx::LayerGradient {
public:
    const gx::Color4F& corner(int i) const { return _squareColors[i]; }
};

::testing::AssertionResult colourIs(const gx::Color4F& c, float r, float g, float b, float a) {
    // The tolerance is below one 8-bit colour step, 1 / 255 or about 0.0039, so a channel that is
    // off by a single step still fails.
    const float e = 1e-3f;
    if (std::fabs(c.r - r) > e || std::fabs(c.g - g) > e || std::fabs(c.b - b) > e || std::fabs(c.a - a) > e)
        return ::testing::AssertionFailure() << c.r << " " << c.g << " " << c.b << " " << c.a;
    return ::testing::AssertionSuccess();
}

} // namespace

class LayerTest : public RendererGLTest {};

TEST_F(LayerTest, GradientCornersFollowTheVector) {
    RefPtr<GradientProbe> layer = RefPtr<GradientProbe>::adopt(new GradientProbe());
    // The probe is made with new instead of a create function, so its initialiser is called by
    // hand before any corner is read.
    ASSERT_TRUE(layer->initWithColor(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255)));
    // Downwards: start colour on top (vertices 2 and 3), end colour at the bottom.
    EXPECT_TRUE(colourIs(layer->corner(0), 0, 0, 1, 1));
    EXPECT_TRUE(colourIs(layer->corner(1), 0, 0, 1, 1));
    EXPECT_TRUE(colourIs(layer->corner(2), 1, 0, 0, 1));
    EXPECT_TRUE(colourIs(layer->corner(3), 1, 0, 0, 1));

    // A diagonal vector still reaches both full colours at opposite corners.
    layer->setVector(gx::Vec2(1, 1));
    // The colours run from start to end along the vector, so (1, 1) puts the end colour at corner
    // 3 and the start colour at corner 0. Corners 1 and 2 are not checked.
    EXPECT_TRUE(colourIs(layer->corner(3), 0, 0, 1, 1));
    EXPECT_TRUE(colourIs(layer->corner(0), 1, 0, 0, 1));

    // No vector: flat start colour at the displayed opacity; end settings do nothing.
    layer->setVector(gx::Vec2(0, 0));
    layer->setOpacity(128);
    // If the end colour still took part, an opacity of 0 would pull some corner's alpha below the
    // expected 128 / 255, about 0.502.
    layer->setEndOpacity(0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(colourIs(layer->corner(i), 1, 0, 0, 128 / 255.0f)) << i;
}

TEST_F(LayerTest, ColourSettersAndDescriptions) {
    gx::LayerRadialGradient* radial = gx::LayerRadialGradient::create();
    ASSERT_NE(radial, nullptr);
    radial->setStartColor(Color4B(1, 2, 3, 40));
    EXPECT_EQ(radial->getStartOpacity(), 40);
    // A Color3B carries no alpha, and setting one makes the start colour opaque: the opacity goes
    // to 255 and does not stay at the earlier 40.
    radial->setStartColor(gx::Color3B(9, 9, 9));
    EXPECT_EQ(radial->getStartOpacity(), 255);
    radial->setTag(3);
    EXPECT_EQ(radial->getDescription(), "<Layer | Tag = 3>");

    gx::LayerColor* color = gx::LayerColor::create(Color4B(10, 20, 30, 40), 50, 60);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->getContentSize().width, 50);
    EXPECT_EQ(color->getDisplayedOpacity(), 40);
    EXPECT_EQ(color->getDescription(), "<LayerColor | Tag = -1>");
    EXPECT_EQ(gx::LayerGradient::create()->getDescription(), "<LayerGradient | Tag = -1>");
    // A layer covers the window.
    EXPECT_EQ(gx::Layer::create()->getContentSize().width, 960);
}

TEST_F(LayerTest, MultiplexShowsOneLayerAtATime) {
    gx::Vector<gx::Layer*> layers;
    for (int i = 0; i < 3; ++i)
        layers.pushBack(gx::Layer::create());
    // The local list is kept for identity checks: after each switch the single child is compared
    // with the entry expected to be showing.
    RefPtr<gx::LayerMultiplex> multiplex(gx::LayerMultiplex::createWithArray(layers));
    ASSERT_TRUE(multiplex);
    multiplex->setTag(5);
    EXPECT_EQ(multiplex->getDescription(), "<LayerMultiplex | Tag = 5, Layers = 3");
    ASSERT_EQ(multiplex->getChildrenCount(), 1);
    EXPECT_EQ(multiplex->getChildren().at(0), layers.at(0));

    multiplex->switchTo(1);
    ASSERT_EQ(multiplex->getChildrenCount(), 1);
    EXPECT_EQ(multiplex->getChildren().at(0), layers.at(1));
    // The layer switched away from is detached from the multiplex, not just hidden.
    EXPECT_EQ(layers.at(0)->getParent(), nullptr);

    // Past the end, or a place emptied by switchToAndReleaseMe: nothing changes.
    multiplex->switchTo(3);
    // Three layers have places 0 to 2, so the switch to 3 left layer 1 showing. This call empties
    // place 1 and shows layer 2, and the following switch to 1 finds nothing there, so layer 2
    // stays.
    multiplex->switchToAndReleaseMe(2);
    multiplex->switchTo(1);
    EXPECT_EQ(multiplex->getChildren().at(0), layers.at(2));
    EXPECT_EQ(multiplex->getEnabledLayer(), 2);
    // An empty list gives no multiplex at all, so callers have to check the result for null.
    EXPECT_EQ(gx::LayerMultiplex::createWithArray(gx::Vector<gx::Layer*>()), nullptr);
}

TEST_F(LayerTest, ALayerWithoutScriptsClaimsAndSwallowsEveryTouch) {
    gx::Scene* scene = gx::Scene::create();
    gx::Layer* layer = gx::Layer::create();
    scene->addChild(layer);
    director->runWithScene(scene);
    director->drawScene();
    layer->setTouchEnabled(true);

    // A fixed-priority listener after the scene graph sees nothing once the layer swallows.
    int belowBegan = 0;
    auto* below = gx::EventListenerTouchOneByOne::create();
    below->onTouchBegan = [&](gx::Touch*, gx::Event*) {
        ++belowBegan;
        return true;
    };
    director->getEventDispatcher()->addEventListenerWithFixedPriority(below, 1);

    gx::Touch touch;
    touch.setTouchInfo(0, 10, 10);
    gx::EventTouch event;
    event.setEventCode(gx::EventTouch::EventCode::BEGAN);
    // The event stores the address of the local touch, so both must outlive the last dispatch
    // below.
    event.getTouches().push_back(&touch);
    director->getEventDispatcher()->dispatchEvent(&event);
    EXPECT_EQ(belowBegan, 0);

    // All-at-once mode replaces the listener: touches pass through.
    layer->setTouchMode(0);
    // The same BEGAN event is sent again with the same listener waiting, so the count going from 0
    // to 1 comes from the mode change alone.
    director->getEventDispatcher()->dispatchEvent(&event);
    EXPECT_EQ(belowBegan, 1);
    // The handler refers to the local belowBegan, so the listener is taken out before that
    // variable goes out of scope.
    director->getEventDispatcher()->removeEventListener(below);
}
