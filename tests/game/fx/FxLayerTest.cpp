// The effect's layers: visibility bits per frame with the hand-over of visible time,
// motions only on visible frames, restart, and the tree built from a file (siblings in
// name order, unknown or self hangs on the root, a name used twice keeps the first layer).
#include <vector>

#include <gtest/gtest.h>

#include "FxSceneTest.h"
#include "base/RefPtr.h"
#include "game/fx/EffectArchetype.h"
#include "game/fx/EmptyLayer.h"
#include "game/fx/FxEffect.h"
#include "game/fx/GeometryLayer.h"

using namespace fxtest;
using gx::fx::EmptyLayer;
using gx::fx::LayerArchetype;

namespace {

// A layer that notes the visible time it is handed and its visibility changes.
class RecordingLayer : public EmptyLayer {
public:
    // The object comes back autoreleased and without an archetype, so the caller holds it in a
    // RefPtr and sets the archetype itself.
    static RecordingLayer* create() { return gx::createAutoreleased<RecordingLayer>(); }
    // Replaces the base class's step, so the time is only noted. The rate turns visible frames
    // into seconds and is 30 in these tests.
    void advance(float seconds, float rate) override {
        advanced.push_back(seconds);
        EXPECT_EQ(rate, 30.0f);
    }
    // Noted as {to, from}, the argument order of updateFrames().
    void onVisibilityChanged(int toFrame, int fromFrame) override { changes.push_back({toFrame, fromFrame}); }

    // One entry for each hand-over, also when it brings zero seconds.
    std::vector<float> advanced;
    std::vector<std::pair<int, int>> changes;
};

// The X motion has the value f at frame f, from 0 to 30. A layer's X thus tells which frame's
// motion ran last, and stays 0 while none has run.
LayerArchetype archetypeWithBits(std::vector<bool> bits) {
    LayerArchetype archetype;
    archetype.scale = gx::Vec3(1, 1, 1);
    archetype.visibility = std::move(bits);
    // X moves by the frame number.
    gx::fx::MotionArchetype x;
    x.type = 0;
    for (int frame = 0; frame <= 30; ++frame)
        x.values.push_back(static_cast<float>(frame));
    x.lastKeyFrame = 30;
    archetype.motions.push_back(x);
    return archetype;
}

// The layer is given the archetype's address, so the archetype must live as long as the layer uses
// it.
gx::RefPtr<RecordingLayer> layerOf(const LayerArchetype& archetype) {
    gx::RefPtr<RecordingLayer> layer(RecordingLayer::create());
    layer->setArchetype(&archetype);
    layer->initWithArchetype(&archetype);
    return layer;
}

} // namespace

TEST(FxLayer, VisibleFramesAreCountedAndHandedOverAsTime) {
    const LayerArchetype archetype = archetypeWithBits({false, false, true, true, true, false});
    gx::RefPtr<RecordingLayer> layer = layerOf(archetype);
    ASSERT_EQ(layer->getMotionCount(), 1u);
    // From frame 1 to frame 5 the start is left out: of frames 2 to 5, the bits of 2, 3 and 4 are
    // set, which makes 3.
    layer->updateFrames(5, 1);
    EXPECT_EQ(layer->getVisibleFrameCount(), 3);
    EXPECT_FALSE(layer->isVisibleNow()) << "the bit of frame 5";
    // Only the states before and after the call are compared, so the visible frames passed in
    // between leave no note.
    EXPECT_TRUE(layer->changes.empty()) << "invisible before and after";
    EXPECT_EQ(layer->getPositionX(), 0.0f) << "motions run only on visible frames";
    // Hands over 3 / 30 = 0.1 s and sets the count back to 0, so that no time is handed over
    // twice.
    layer->flushVisibleTime();
    ASSERT_EQ(layer->advanced.size(), 1u);
    EXPECT_FLOAT_EQ(layer->advanced[0], 0.1f);
    EXPECT_EQ(layer->getVisibleFrameCount(), 0);

    // Each call names its own start, so going back from frame 5 is allowed. Frame 3 is visible,
    // which turns the layer on, notes the change and runs the motion to X = 3.
    layer->updateFrames(3, 2);
    EXPECT_TRUE(layer->isVisibleNow());
    EXPECT_EQ(layer->getPositionX(), 3.0f);
    ASSERT_EQ(layer->changes.size(), 1u);
    EXPECT_EQ(layer->changes[0], (std::pair<int, int>{3, 2}));
    layer->restart();
    EXPECT_FALSE(layer->isVisibleNow());
    EXPECT_EQ(layer->getPositionX(), 0.0f) << "motions put back";

    // Frames past the bits take the last one.
    const LayerArchetype shortBits = archetypeWithBits({true, false});
    gx::RefPtr<RecordingLayer> late = layerOf(shortBits);
    // Frame 20 lies past the two bits and takes bit 1, which is false.
    late->updateFrames(20, 19);
    EXPECT_FALSE(late->isVisibleNow());
    EXPECT_EQ(late->getVisibleFrameCount(), 0);

    // No bits at all: never visible, no motion, no time.
    const LayerArchetype none = archetypeWithBits({});
    gx::RefPtr<RecordingLayer> hidden = layerOf(none);
    gx::RefPtr<RecordingLayer> child(RecordingLayer::create());
    const LayerArchetype always = archetypeWithBits({true});
    child->setArchetype(&always);
    child->initWithArchetype(&always);
    hidden->addChildLayer(child.get());
    // The hidden parent still passes the step down. The child counts frames 1 to 10, ten in all,
    // as frame 0 is the start.
    hidden->updateFrames(10, 0);
    // One flush of the parent reaches the child too: the parent gets 0 seconds, the child 10 / 30.
    hidden->flushVisibleTime();
    EXPECT_FALSE(hidden->isVisibleNow());
    EXPECT_EQ(hidden->getPositionX(), 0.0f);
    EXPECT_EQ(hidden->advanced, (std::vector<float>{0.0f}));
    EXPECT_TRUE(child->isVisibleNow()) << "children update all the same";
    EXPECT_EQ(child->getPositionX(), 10.0f);
    ASSERT_EQ(child->advanced.size(), 1u);
    EXPECT_FLOAT_EQ(child->advanced[0], 10.0f / 30.0f);
}

class FxTreeTest : public FxSceneTest {
protected:
    // Reads the layer tree. Each child needs an archetype; the root, which has none, can only be
    // the argument.
    static std::vector<std::string> names(const EmptyLayer* layer) {
        std::vector<std::string> out;
        for (const auto& child : layer->getChildLayers())
            out.push_back(child->getArchetype()->name);
        return out;
    }
    // Reads the same names from the node tree. The cast is unchecked, so it suits only a layer
    // whose child nodes are all layers.
    static std::vector<std::string> nodeNames(EmptyLayer* layer) {
        std::vector<std::string> out;
        for (gx::Node* child : layer->getChildren())
            out.push_back(static_cast<EmptyLayer*>(child)->getArchetype()->name);
        return out;
    }
};

TEST_F(FxTreeTest, LayersHangByNameAndSiblingsComeInNameOrder) {
    // Nine layers go in and eight come out, five under the root, two under b and one under a: the
    // second a, which names b as its parent, is dropped and does not appear there.
    gx::fx::FxEffect* effect = placed(effectFile(
        10,
        {layer(parentLayer("hang", "b", "")), layer(parentLayer("hang", "a", "")),
         layer(parentLayer("hang", "self", "self")), layer(parentLayer("hang", "lost", "nobody")),
         layer(parentLayer("hang", "leaf2", "b")), layer(parentLayer("hang", "leaf1", "b")),
         layer(parentLayer("geometry", "flat", "a", material("grid.png", 1) + ", " + plane(10, 10))),
         layer(parentLayer("hang", "a", "b")),
         layer(parentLayer(
             "geometry", "cross", "",
             material("grid.png", 2) +
                 R"(, "layerSpecialAttribute": {"geometryType": "CrossPlane", "width": 1, "height": 1})"))}));
    EmptyLayer* root = effect->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getArchetype(), nullptr);
    EXPECT_EQ(names(root), (std::vector<std::string>{"a", "b", "cross", "lost", "self"}));
    // Child nodes must stand in the same order as child layers.
    EXPECT_EQ(nodeNames(root), names(root));
    const EmptyLayer* b = root->getChildLayers()[1].get();
    EXPECT_EQ(names(b), (std::vector<std::string>{"leaf1", "leaf2"}));
    const EmptyLayer* a = root->getChildLayers()[0].get();
    EXPECT_EQ(names(a), (std::vector<std::string>{"flat"})) << "the first layer named a is kept";
    auto* flat = dynamic_cast<gx::fx::GeometryLayer*>(a->getChildLayers()[0].get());
    ASSERT_NE(flat, nullptr);
    EXPECT_NE(flat->getGeometry(), nullptr);
    auto* cross = dynamic_cast<gx::fx::GeometryLayer*>(root->getChildLayers()[2].get());
    ASSERT_NE(cross, nullptr);
    // The layer keeps its place among its siblings and merely has nothing to draw.
    EXPECT_EQ(cross->getGeometry(), nullptr) << "a cross plane has no geometry";
    EXPECT_EQ(effect->getChildren().size(), 1u);
    EXPECT_EQ(effect->getChildren().at(0), root);
}
