#include <cstdint>
#include <string>

#include "actions/ActionInterval.h"
#include "base/RefTracker.h"
#include "engine/transitions/TransitionTestSupport.h"
#include "support/GoldenImage.h"
#include "transitions/TransitionCrossFade.h"
#include "transitions/TransitionFade.h"
#include "transitions/TransitionFadeTR.h"
#include "transitions/TransitionFlipX.h"
#include "transitions/TransitionJumpZoom.h"
#include "transitions/TransitionMoveInL.h"
#include "transitions/TransitionPageTurn.h"
#include "transitions/TransitionProgress.h"
#include "transitions/TransitionRotoZoom.h"
#include "transitions/TransitionShrinkGrow.h"
#include "transitions/TransitionSlideInL.h"
#include "transitions/TransitionSplitCols.h"
#include "transitions/TransitionTurnOffTiles.h"
#include "transitions/TransitionZoomFlipX.h"

using gx::Scene;
using gx::TransitionScene;

namespace {

struct KindCase {
    const char* name;
    TransitionScene* (*make)(float t, Scene* scene);
};

#define KIND(Name)                                                                                           \
    {                                                                                                        \
#Name, [](float t, Scene* s) -> TransitionScene* { return gx::Transition##Name::create(t, s); }      \
    }

const KindCase kKinds[] = {
    KIND(RotoZoom),
    KIND(JumpZoom),
    KIND(MoveInL),
    KIND(MoveInR),
    KIND(MoveInT),
    KIND(MoveInB),
    KIND(SlideInL),
    KIND(SlideInR),
    KIND(SlideInT),
    KIND(SlideInB),
    KIND(ShrinkGrow),
    KIND(FlipX),
    KIND(FlipY),
    KIND(FlipAngular),
    KIND(ZoomFlipX),
    KIND(ZoomFlipY),
    KIND(ZoomFlipAngular),
    {"FadeRed",
     [](float t, Scene* s) -> TransitionScene* {
         return gx::TransitionFade::create(t, s, gx::Color3B(255, 0, 0));
     }},
    KIND(CrossFade),
    KIND(TurnOffTiles),
    KIND(SplitCols),
    KIND(SplitRows),
    KIND(FadeTR),
    KIND(FadeBL),
    KIND(FadeUp),
    KIND(FadeDown),
    // The page turns about its left edge towards the viewer: curled at a quarter, edge-on at
    // half way, so from then on only the other scene shows.
    {"PageTurn", [](float t, Scene* s) -> TransitionScene* { return gx::TransitionPageTurn::create(t, s); }},
    {"PageTurnBack",
     [](float t, Scene* s) -> TransitionScene* { return gx::TransitionPageTurn::create(t, s, true); }},
    KIND(ProgressRadialCCW),
    KIND(ProgressRadialCW),
    KIND(ProgressHorizontal),
    KIND(ProgressVertical),
    KIND(ProgressInOut),
    KIND(ProgressOutIn),
};

#undef KIND

// Four frames in one picture, each shrunk to half by averaging 2 x 2 pixels: the first at
// the top left, then the top right, the bottom left and the bottom right.
class Mosaic {
public:
    Mosaic() {
        _pixels.width = 960;
        _pixels.height = 640;
        _pixels.rgba.assign(960 * 640 * 4, 0);
    }

    void put(int quarter, const host::Pixels& frame) {
        const int left = (quarter % 2) * 480;
        const int top = (quarter / 2) * 320;
        for (int y = 0; y < 320; ++y) {
            for (int x = 0; x < 480; ++x) {
                std::uint8_t* out = &_pixels.rgba[((top + y) * 960 + left + x) * 4];
                for (int c = 0; c < 4; ++c) {
                    const int sum = frame.at(2 * x, 2 * y)[c] + frame.at(2 * x + 1, 2 * y)[c] +
                                    frame.at(2 * x, 2 * y + 1)[c] + frame.at(2 * x + 1, 2 * y + 1)[c];
                    out[c] = static_cast<std::uint8_t>((sum + 2) / 4);
                }
            }
        }
    }

    const host::Pixels& pixels() const { return _pixels; }

private:
    host::Pixels _pixels;
};

class TransitionGolden : public TransitionGLTest, public ::testing::WithParamInterface<KindCase> {};

} // namespace

// Each kind replaces a running scene over one second; the frames at 0, 25, 50 and 75 % of it
// are compared with a golden picture. At the end the in scene runs on its own, the out scene
// has left and been cleaned up, and the transition is gone.
TEST_P(TransitionGolden, FramesAtEachQuarterThenTheInSceneRuns) {
    const KindCase& kind = GetParam();
    Scene* out = outScene();
    start(out);
    Scene* in = inScene();
    gx::RefPtr<Scene> keepOut(out);
    gx::RefPtr<Scene> keepIn(in);
    // Only a cleanup stops it: leaving the scene pauses it.
    gx::Node* outChild = out->getChildren().back();
    outChild->runAction(gx::DelayTime::create(100));
    TransitionScene* transition = kind.make(1.0f, in);
    ASSERT_NE(transition, nullptr);
    gx::RefTracker::track(transition);
    director->replaceScene(transition);

    // The switch frame sets both scenes up; the actions take their first step (at time 0)
    // in the frame after it.
    step();
    Mosaic mosaic;
    for (int quarter = 0; quarter < 4; ++quarter) {
        step(quarter == 0 ? 1 : 15);
        mosaic.put(quarter, readPixels());
    }
    EXPECT_TRUE(
        testsupport::matchesGolden(mosaic.pixels(), std::string("transitions/") + kind.name, {3, 300}));

    step(30);
    EXPECT_EQ(director->getRunningScene(), in);
    EXPECT_TRUE(in->isRunning());
    EXPECT_TRUE(in->isVisible());
    EXPECT_FALSE(out->isRunning());
    EXPECT_TRUE(out->isVisible());
    EXPECT_EQ(outChild->getNumberOfRunningActions(), 0) << "the out scene was not cleaned up";
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(gx::RefTracker::find(transition), nullptr) << "the transition is still alive";
}

INSTANTIATE_TEST_SUITE_P(Kinds, TransitionGolden, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<KindCase>& info) {
                             return std::string(info.param.name);
                         });
