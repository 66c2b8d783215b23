#include "2d/ProgressTimer.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "engine/2d/SpriteTestSupport.h"
#include "renderer/Texture2D.h"
#include "support/GoldenImage.h"

#include <utility>

using gx::ProgressTimer;
using gx::Sprite;
using gx::Vec2;

namespace {

struct TimerSetup {
    ProgressTimer::Type type;
    bool reverse;
    Vec2 midpoint;
    Vec2 rate;
    float percentage;
};

ProgressTimer* makeTimer(Sprite* sprite, const TimerSetup& setup) {
    sprite->getTexture()->setAliasTexParameters();
    ProgressTimer* timer = ProgressTimer::create(sprite);
    timer->setType(setup.type);
    timer->setReverseDirection(setup.reverse);
    timer->setMidpoint(setup.midpoint);
    timer->setBarChangeRate(setup.rate);
    timer->setPercentage(setup.percentage);
    return timer;
}

const Vec2 kCentre(0.5f, 0.5f);
const Vec2 kBothAxes(1, 1);
constexpr auto RADIAL = ProgressTimer::Type::RADIAL;
constexpr auto BAR = ProgressTimer::Type::BAR;

} // namespace

class ProgressTimerTest : public SceneGLTest {
protected:
    // Draws one frame; the vertices and draw calls it took.
    std::pair<std::int64_t, std::int64_t> drawCounts() {
        director->drawScene();
        return {renderer->getDrawnVertices(), renderer->getDrawnBatches()};
    }
};

TEST_F(ProgressTimerTest, ANullSpriteIsRefused) {
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
    ProgressTimer* timer = ProgressTimer::create(Sprite::create("sheet.png"));
    ASSERT_NE(timer, nullptr);
    Sprite* sprite = timer->getSprite();
    timer->setSprite(nullptr);
    EXPECT_EQ(timer->getSprite(), sprite);
}

TEST_F(ProgressTimerTest, PercentageIsClampedAndRebuildsOnlyOnChange) {
    ProgressTimer* timer = ProgressTimer::create(Sprite::create("sheet.png"));
    scene->addChild(timer);
    // No vertices until the percentage changes from the initial 0.
    timer->setPercentage(0);
    EXPECT_EQ(drawCounts().first, 0);
    timer->setPercentage(150);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100);
    timer->setPercentage(-5);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0);
}

// Vertex and draw-call counts of each shape.
TEST_F(ProgressTimerTest, EachShapeDrawsItsVertices) {
    struct Case {
        TimerSetup setup;
        std::int64_t vertices;
        std::int64_t batches;
    } cases[] = {
        {{RADIAL, false, kCentre, kBothAxes, 0}, 3, 1},   // midpoint, top and top again
        {{RADIAL, false, kCentre, kBothAxes, 25}, 4, 1},  // ends on the right edge
        {{RADIAL, false, kCentre, kBothAxes, 60}, 5, 1},  // passes two corners
        {{RADIAL, false, kCentre, kBothAxes, 100}, 7, 1}, // every corner, back to the top
        {{RADIAL, true, kCentre, kBothAxes, 25}, 4, 1},   // the left edge
        {{BAR, false, kCentre, kBothAxes, 50}, 4, 1},
        {{BAR, true, kCentre, Vec2(1, 0), 50}, 8, 2}, // two strips outside the band
        {{BAR, true, kCentre, Vec2(0, 1), 50}, 8, 2}, // below and above a band as wide as the sprite
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "percentage " << c.setup.percentage << " reverse " << c.setup.reverse);
        // From 100 (or 0) so that the percentage asked for is a change.
        TimerSetup setup = c.setup;
        setup.percentage = setup.percentage == 0 ? 100 : 0;
        ProgressTimer* timer = makeTimer(Sprite::create("sheet.png"), setup);
        timer->setPercentage(c.setup.percentage);
        scene->addChild(timer);
        const auto counts = drawCounts();
        EXPECT_EQ(counts.first, c.vertices);
        EXPECT_EQ(counts.second, c.batches);
        timer->removeFromParent();
    }
}

TEST_F(ProgressTimerTest, TypeAndDirectionChangesShowNothingUntilTheNextPercentage) {
    ProgressTimer* timer = ProgressTimer::create(Sprite::create("sheet.png"));
    scene->addChild(timer);
    timer->setPercentage(50);
    EXPECT_EQ(drawCounts().first, 5);
    timer->setType(BAR);
    EXPECT_EQ(drawCounts().first, 0);
    timer->setPercentage(50); // the same value: still nothing
    EXPECT_EQ(drawCounts().first, 0);
    timer->setPercentage(40);
    EXPECT_EQ(drawCounts().first, 4);
    timer->setReverseDirection(true);
    EXPECT_EQ(drawCounts().first, 0);
    timer->setPercentage(30);
    EXPECT_EQ(drawCounts().first, 8);
}

// The sheet is red, green / blue, yellow with white marks in each cell's top-left corner;
// every timer shows it at twice its size (128 points) around its centre.
TEST_F(ProgressTimerTest, RadialAndBarTimersMatchTheGolden) {
    const TimerSetup row1[] = {
        {RADIAL, false, kCentre, kBothAxes, 25},            // the top-right quarter
        {RADIAL, false, kCentre, kBothAxes, 60},            // clockwise past six o'clock
        {RADIAL, true, kCentre, kBothAxes, 60},             // anticlockwise
        {RADIAL, false, Vec2(0.25f, 0.75f), kBothAxes, 40}, // about an off-centre point
        {RADIAL, true, Vec2(0.25f, 0.5f), kBothAxes, 95},   // all but a sliver right of the start
        {RADIAL, false, kCentre, kBothAxes, 100},
    };
    const TimerSetup row2[] = {
        {BAR, false, Vec2(0, 0.5f), Vec2(1, 0), 50}, // the left half
        {BAR, false, Vec2(1, 0.5f), Vec2(1, 0), 50}, // pushed back inside: the right half
        {BAR, false, Vec2(0.5f, 0), Vec2(0, 1), 30}, // the bottom 30%
        {BAR, false, kCentre, kBothAxes, 50},        // a centred box
        {BAR, true, kCentre, Vec2(1, 0), 50},        // the left and right quarters
        {BAR, true, Vec2(0, 0.5f), Vec2(1, 0), 50},  // emptied from the left: the right half
    };
    for (int i = 0; i < 6; ++i) {
        for (const auto& [setup, y] : {std::make_pair(row1[i], 500.0f), std::make_pair(row2[i], 300.0f)}) {
            ProgressTimer* timer = makeTimer(Sprite::create("sheet.png"), setup);
            timer->setScale(2);
            timer->setPosition(100.0f + 155 * i, y);
            scene->addChild(timer);
        }
    }
    // A frame lying on its side in the sheet: the sweep follows the image as the sprite shows it.
    gx::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("format2.plist");
    Sprite* rotated = Sprite::createWithSpriteFrameName("green.png");
    rotated->setScale(4);
    rotated->setPosition(100, 110);
    scene->addChild(rotated);
    ProgressTimer* rotatedTimer =
        makeTimer(Sprite::createWithSpriteFrameName("green.png"), {RADIAL, false, kCentre, kBothAxes, 75});
    rotatedTimer->setScale(4);
    rotatedTimer->setPosition(255, 110);
    scene->addChild(rotatedTimer);
    // A reversed bar that changes only in y, emptied from the bottom: the top 70%.
    ProgressTimer* reversedUp =
        makeTimer(Sprite::create("sheet.png"), {BAR, true, Vec2(0.5f, 0), Vec2(0, 1), 30});
    reversedUp->setScale(2);
    reversedUp->setPosition(410, 110);
    scene->addChild(reversedUp);

    director->drawScene();
    const host::Pixels frame = readPixels();
    // Radial 25: only the green quarter.
    EXPECT_TRUE(at(frame, 140, 530, 0, 255, 0));
    EXPECT_TRUE(at(frame, 60, 530, 51, 51, 51));
    EXPECT_TRUE(at(frame, 140, 470, 51, 51, 51));
    // Reversed 95 about (0.25, 0.5): everything but the top-left sliver.
    EXPECT_TRUE(at(frame, 760, 460, 255, 255, 0));
    EXPECT_TRUE(at(frame, 680, 460, 0, 0, 255));
    EXPECT_TRUE(at(frame, 760, 540, 0, 255, 0));
    // Bars: left half, right half.
    EXPECT_TRUE(at(frame, 60, 330, 255, 0, 0));
    EXPECT_TRUE(at(frame, 60, 270, 0, 0, 255));
    EXPECT_TRUE(at(frame, 140, 300, 51, 51, 51));
    EXPECT_TRUE(at(frame, 295, 330, 0, 255, 0));
    EXPECT_TRUE(at(frame, 215, 330, 51, 51, 51));
    // The reversed bar emptied from the left.
    EXPECT_TRUE(at(frame, 915, 270, 255, 255, 0));
    EXPECT_TRUE(at(frame, 835, 270, 51, 51, 51));
    EXPECT_TRUE(at(frame, 370, 150, 255, 0, 0));
    EXPECT_TRUE(at(frame, 450, 100, 255, 255, 0));
    EXPECT_TRUE(at(frame, 370, 60, 51, 51, 51));
    // The rotated frame's timer shows the sprite's own pixels where it has swept.
    for (const Vec2& offset : {Vec2(40, 40), Vec2(40, -40), Vec2(-40, -40), Vec2(-60, -10), Vec2(55, 55)}) {
        const std::uint8_t* expected = frame.at(100 + int(offset.x), 639 - (110 + int(offset.y)));
        EXPECT_TRUE(
            at(frame, 255 + int(offset.x), 110 + int(offset.y), expected[0], expected[1], expected[2]))
            << "offset " << offset.x << "," << offset.y;
    }
    EXPECT_TRUE(at(frame, 215, 150, 51, 51, 51));
    EXPECT_TRUE(testsupport::matchesGolden(frame, "2d/progress_timers", {2, 40}));
}
