#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "2d/LayerColor.h"
#include "director/Director.h"
#include "ui/ScrollView.h"
#include "LayoutTestSupport.h"

using gx::Rect;
using gx::Size;
using gx::Vec2;
using gx::ui::ScrollView;
using uitest::nearRect;

namespace {

// The bounds of the frame's pixels of exactly the colour, x from the left, y from the
// bottom, with their count; a zero count leaves the bounds empty.
struct ColourArea {
    int count = 0;
    Rect bounds;
};

ColourArea areaOf(const host::Pixels& frame, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    ColourArea found;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    for (int y = 0; y < 640; ++y) {
        for (int x = 0; x < 960; ++x) {
            const std::uint8_t* p = frame.at(x, 639 - y);
            if (p[0] != r || p[1] != g || p[2] != b)
                continue;
            ++found.count;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    if (found.count)
        found.bounds = Rect(float(minX), float(minY), float(maxX - minX + 1), float(maxY - minY + 1));
    return found;
}

gx::LayerColor* addBlock(gx::Node* parent, float x, float y, float w, float h, const gx::Color3B& colour) {
    gx::LayerColor* layer = gx::LayerColor::create(gx::Color4B(colour.r, colour.g, colour.b, 255), w, h);
    layer->setPosition(Vec2(x, y));
    parent->addChild(layer);
    return layer;
}

// A sized node that notes each visit.
class VisitProbe : public gx::Node {
public:
    static VisitProbe* create(const Size& size) {
        auto* probe = new VisitProbe();
        probe->init();
        probe->setContentSize(size);
        probe->autorelease();
        return probe;
    }
    void visit(gx::Renderer* renderer, const gx::Mat4& parentTransform, std::uint32_t parentFlags) override {
        ++visits;
        Node::visit(renderer, parentTransform, parentFlags);
    }
    int visits = 0;
};

// A 100 x 100 vertical view at (400, 270) of the scene over a 100 x 2000 container, without
// scroll bars; the container starts at its top (at -1900).
class LayoutCullingTest : public uitest::LayoutGLTest {
protected:
    void SetUp() override {
        LayoutGLTest::SetUp();
        if (HasFatalFailure())
            return;
        view = ScrollView::create();
        view->setScrollBarEnabled(false);
        view->setContentSize(Size(100, 100));
        view->setPosition(Vec2(400, 270));
        view->setInnerContainerSize(Size(100, 2000));
        scene->addChild(view);
    }

    ScrollView* view = nullptr;
};

} // namespace

// A child scrolled far out of view and back draws again where it belongs; one that was out
// of view while the container moved, and is then shown without a move (the view stops
// clipping), draws at the container's new place, not where it was last drawn.
TEST_F(LayoutCullingTest, ChildOutOfViewDrawsAgainAtItsCurrentPlace) {
    addBlock(view, 0, 1950, 100, 50, gx::Color3B(255, 0, 0));
    director->drawScene();
    EXPECT_TRUE(nearRect(areaOf(readPixels(), 255, 0, 0).bounds, Rect(400, 320, 100, 50)));

    view->setInnerContainerPosition(Vec2(0, -1000));
    director->drawScene();
    EXPECT_EQ(areaOf(readPixels(), 255, 0, 0).count, 0);
    view->setInnerContainerPosition(Vec2(0, -1900));
    director->drawScene();
    EXPECT_TRUE(nearRect(areaOf(readPixels(), 255, 0, 0).bounds, Rect(400, 320, 100, 50)));

    // 130 points above the view: outside the clipped part, on the screen.
    view->setInnerContainerPosition(Vec2(0, -1720));
    director->drawScene();
    EXPECT_EQ(areaOf(readPixels(), 255, 0, 0).count, 0);
    view->setClippingEnabled(false);
    director->drawScene();
    const ColourArea shown = areaOf(readPixels(), 255, 0, 0);
    EXPECT_EQ(shown.count, 100 * 50);
    EXPECT_TRUE(nearRect(shown.bounds, Rect(400, 500, 100, 50)));
}

// A child without a size tells nothing of where its own children draw: a plain node far
// below the view still shows the block it holds inside the view.
TEST_F(LayoutCullingTest, ChildWithoutSizeIsAlwaysDrawn) {
    gx::Node* group = gx::Node::create();
    view->addChild(group);
    addBlock(group, 0, 1900, 100, 100, gx::Color3B(0, 255, 0));
    director->drawScene();
    const ColourArea shown = areaOf(readPixels(), 0, 255, 0);
    EXPECT_EQ(shown.count, 100 * 100);
    EXPECT_TRUE(nearRect(shown.bounds, Rect(400, 270, 100, 100)));
}

// While the view clips, only the sized children in the container's plane farther than one
// view size from it are skipped; without clipping every child is visited.
TEST_F(LayoutCullingTest, OnlyFarSizedChildrenAreSkippedWhileClipping) {
    struct Case {
        const char* name;
        float y; // in the container; the view shows 1900 to 2000
        bool sized;
        bool byFraction;
        bool turned; // out of the container's plane
        bool visitedWhileClipping;
    };
    const Case cases[] = {
        {"in view", 1950, true, false, false, true},
        {"just below", 1810, true, false, false, true},
        {"far below", 1500, true, false, false, false},
        {"far below, no size", 1500, false, false, false, true},
        {"far below, placed by fraction", 0, true, true, false, true},
        {"far below, turned", 1500, true, false, true, true},
    };
    std::vector<VisitProbe*> probes;
    for (const Case& c : cases) {
        VisitProbe* probe = VisitProbe::create(c.sized ? Size(100, 40) : Size());
        probe->setPosition(Vec2(0, c.y));
        if (c.byFraction)
            probe->setPositionNormalized(Vec2(0.0f, 0.5f));
        if (c.turned)
            probe->setRotation3D(gx::Vec3(60, 0, 0));
        view->addChild(probe);
        probes.push_back(probe);
    }
    for (bool clipping : {true, false}) {
        view->setClippingEnabled(clipping);
        for (VisitProbe* probe : probes)
            probe->visits = 0;
        director->drawScene();
        for (size_t i = 0; i < probes.size(); ++i) {
            SCOPED_TRACE(std::string(cases[i].name) + (clipping ? ", clipping" : ", not clipping"));
            EXPECT_EQ(probes[i]->visits, !clipping || cases[i].visitedWhileClipping ? 1 : 0);
        }
    }
}
