/*
 * Checks the easing curves, splines, bezier paths and ease actions. The pure functions are
 * compared with tables of references within a small tolerance, while chosen ends and boundaries
 * must match exactly. The ease actions wrap a Recorder, which notes the progress it is handed and
 * carries a mark, so a test can see both the curve's output and whether the inner action was
 * shared, cloned or reversed. The ease tests call update themselves or let the action manager step
 * the ease.
 */
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "actions/ActionBezier.h"
#include "actions/ActionCatmullRom.h"
#include "actions/ActionEase.h"
#include "actions/EasingCurves.h"
#include "engine/actions/ActionTestSupport.h"

namespace {

namespace ec = gx::EasingCurves;

// The case structs come before the include of CurveReferences.inc because its tables are made of
// them. parameter is the rate or the elastic period, and curves that take only t ignore it.
struct CurveCase {
    const char* curve;
    float t;
    float parameter;
    float expected;
};

struct BezierEaseCase {
    float p[4];
    float t;
    float expected;
};

// points is an index into the paths of the spline test, so it has to be 0 or 1.
struct SplineCase {
    int points;
    float tension;
    float t;
    float x, y;
};

// x and y are measured from the start of the path; the test adds the node's start of (10, 20).
struct BezierPathCase {
    float t;
    float x, y;
};

#include "engine/actions/CurveReferences.inc"

// A few float steps apart: the references use numpy's float32 sin, exp2 and pow, which
// may round differently from the C library's.
::testing::AssertionResult closeTo(float actual, float expected) {
    // The relative part grows with the value, and the absolute part keeps a reference of 0 usable:
    // for 1 the tolerance is 4.4e-6, for 100 about 4e-4. A NaN result fails, since its comparison
    // is false.
    const float tolerance = 4e-7f + 4e-6f * std::fabs(expected);
    if (std::fabs(actual - expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

using Curve = float (*)(float, float);

const std::map<std::string, Curve>& curvesByName() {
    // The macros turn a function's name into its key with # and wrap the call in a lambda without
    // captures, which converts to a plain function pointer. ONE drops the second argument so that
    // both kinds share one signature. The map is built on the first call and kept.
    static const std::map<std::string, Curve> curves = {
#define ONE(name)                                                                                            \
    {                                                                                                        \
#name, [](float t, float) { return ec::name(t); }                                                    \
    }
#define TWO(name)                                                                                            \
    {                                                                                                        \
#name, [](float t, float p) { return ec::name(t, p); }                                               \
    }
        ONE(sineEaseIn),       ONE(sineEaseOut),   ONE(sineEaseInOut),   ONE(quadEaseIn),
        ONE(quadEaseOut),      ONE(quadEaseInOut), ONE(cubicEaseIn),     ONE(cubicEaseOut),
        ONE(cubicEaseInOut),   ONE(quartEaseIn),   ONE(quartEaseOut),    ONE(quartEaseInOut),
        ONE(quintEaseIn),      ONE(quintEaseOut),  ONE(quintEaseInOut),  ONE(expoEaseIn),
        ONE(expoEaseOut),      ONE(expoEaseInOut), ONE(circEaseIn),      ONE(circEaseOut),
        ONE(circEaseInOut),    ONE(backEaseIn),    ONE(backEaseOut),     ONE(backEaseInOut),
        ONE(bounceEaseIn),     ONE(bounceEaseOut), ONE(bounceEaseInOut), TWO(rateEaseIn),
        TWO(rateEaseOut),      TWO(rateEaseInOut), TWO(elasticEaseIn),   TWO(elasticEaseOut),
        TWO(elasticEaseInOut),
#undef ONE
#undef TWO
    };
    return curves;
}

} // namespace

TEST(EasingCurves, MatchFloat32References) {
    for (const CurveCase& c : kCurveCases) {
        const auto found = curvesByName().find(c.curve);
        // Leaves the test on a name that is not in the map, before found would be dereferenced.
        ASSERT_NE(found, curvesByName().end()) << c.curve;
        EXPECT_TRUE(closeTo(found->second(c.t, c.parameter), c.expected))
            << c.curve << " t=" << c.t << " p=" << c.parameter;
    }
    for (const BezierEaseCase& c : kBezierEaseCases)
        EXPECT_TRUE(closeTo(ec::bezierEase(c.p[0], c.p[1], c.p[2], c.p[3], c.t), c.expected)) << "t=" << c.t;
}

TEST(EasingCurves, ExactEndsAndBoundaries) {
    EXPECT_EQ(ec::expoEaseIn(0.0f), 0.0f);
    // The curve stops short of 1, so an action eased by it gets 0.999 as its last progress.
    EXPECT_EQ(ec::expoEaseIn(1.0f), 0.999f);
    EXPECT_EQ(ec::expoEaseOut(1.0f), 1.0f);
    EXPECT_EQ(ec::bounceEaseOut(1.0f), 1.0f);
    for (float t : {0.0f, 1.0f}) {
        EXPECT_EQ(ec::elasticEaseIn(t, 0.3f), t);
        EXPECT_EQ(ec::elasticEaseOut(t, 0.3f), t);
        EXPECT_EQ(ec::elasticEaseInOut(t, 0.0f), t);
    }
    // A period of 0 makes the curve use 0.45000002 instead, and the results must be exactly equal.
    for (float t : {0.2f, 0.5f, 0.8f})
        EXPECT_EQ(ec::elasticEaseInOut(t, 0.0f), ec::elasticEaseInOut(t, 0.45000002f)) << t;
}

TEST(CardinalSpline, PointsMatchFloat32References) {
    // Each path is four control points for one segment: the corners of a square, and an uneven one
    // with negative coordinates.
    const gx::Vec2 paths[][4] = {{{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                 {{-5, 3}, {0, 0}, {7.5f, -2}, {20, 40}}};
    for (const SplineCase& c : kSplineCases) {
        const gx::Vec2* p = paths[c.points];
        const gx::Vec2 at = gx::cardinalSplineAt(p[0], p[1], p[2], p[3], c.tension, c.t);
        EXPECT_TRUE(closeTo(at.x, c.x)) << "path " << c.points << " tension " << c.tension << " t " << c.t;
        EXPECT_TRUE(closeTo(at.y, c.y)) << "path " << c.points << " tension " << c.tension << " t " << c.t;
    }
}

class BezierPath : public ActionFixture {};

TEST_F(BezierPath, ByAndToFollowTheReferenceCurveFromTheStart) {
    const gx::BezierConfig config{{120, 10}, {30, 80}, {90, -40}};
    gx::Node* byNode = makeNode();
    byNode->setPosition(10, 20);
    gx::Node* toNode = makeNode();
    toNode->setPosition(10, 20);
    // BezierBy takes points relative to the node's start and BezierTo takes them as positions, so
    // all three are shifted by the start: (120, 10) becomes (130, 30). Both nodes then have to
    // trace the same curve.
    gx::BezierConfig absolute = config;
    for (gx::Vec2* p : {&absolute.endPosition, &absolute.controlPoint1, &absolute.controlPoint2})
        *p += gx::Vec2(10, 20);
    auto* by = gx::BezierBy::create(1.0f, config);
    auto* to = gx::BezierTo::create(1.0f, absolute);
    by->startWithTarget(byNode);
    to->startWithTarget(toNode);
    for (const BezierPathCase& c : kBezierPathCases) {
        by->update(c.t);
        to->update(c.t);
        for (gx::Node* node : {byNode, toNode}) {
            EXPECT_TRUE(closeTo(node->getPosition().x, c.x + 10.0f)) << c.t;
            EXPECT_TRUE(closeTo(node->getPosition().y, c.y + 20.0f)) << c.t;
        }
    }
}

namespace {

// Notes every progress it is updated with.
class Recorder : public gx::ActionInterval {
public:
    static Recorder* create(float duration, float mark = 0.0f) {
        auto* recorder = new Recorder();
        recorder->initWithDuration(duration);
        recorder->_mark = mark;
        // Gives up the reference that came with new, so callers do not release the result.
        recorder->autorelease();
        return recorder;
    }
    // A clone starts with its own empty seen, so updates of a cloned ease do not show up in the
    // original's record.
    Recorder* clone() const override { return create(_duration, _mark); }
    // The reverse carries a mark that tells it from the original.
    Recorder* reverse() const override { return create(_duration, _mark + 1.0f); }
    void update(float t) override { seen.push_back(t); }
    float mark() const { return _mark; }
    std::vector<float> seen;

private:
    float _mark = 0.0f;
};

// The cast is unchecked and holds only for eases built around a Recorder.
float innerMark(const gx::ActionEase* ease) {
    return static_cast<Recorder*>(ease->getInnerAction())->mark();
}

} // namespace

class EaseActions : public ActionFixture {};

TEST_F(EaseActions, ReverseBuildsTheClassOfTheTableOverTheInnerReverse) {
    struct Row {
        gx::ActionEase* ease;
        const std::type_info& reverse;
    };
    Recorder* r = Recorder::create(1.0f);
    // The exponential, sine, bounce, back and elastic eases swap In and Out when reversed, and
    // their InOut forms keep their class. The quadratic, quartic, quintic, circle, cubic, rate and
    // bezier eases reverse to their own class. The rows can share one Recorder because nothing
    // here updates it.
    const Row rows[] = {
        {gx::EaseExponentialIn::create(r), typeid(gx::EaseExponentialOut)},
        {gx::EaseExponentialOut::create(r), typeid(gx::EaseExponentialIn)},
        {gx::EaseExponentialInOut::create(r), typeid(gx::EaseExponentialInOut)},
        {gx::EaseSineIn::create(r), typeid(gx::EaseSineOut)},
        {gx::EaseSineOut::create(r), typeid(gx::EaseSineIn)},
        {gx::EaseSineInOut::create(r), typeid(gx::EaseSineInOut)},
        {gx::EaseBounceIn::create(r), typeid(gx::EaseBounceOut)},
        {gx::EaseBounceOut::create(r), typeid(gx::EaseBounceIn)},
        {gx::EaseBounceInOut::create(r), typeid(gx::EaseBounceInOut)},
        {gx::EaseBackIn::create(r), typeid(gx::EaseBackOut)},
        {gx::EaseBackOut::create(r), typeid(gx::EaseBackIn)},
        {gx::EaseBackInOut::create(r), typeid(gx::EaseBackInOut)},
        {gx::EaseQuadraticActionIn::create(r), typeid(gx::EaseQuadraticActionIn)},
        {gx::EaseQuadraticActionOut::create(r), typeid(gx::EaseQuadraticActionOut)},
        {gx::EaseQuadraticActionInOut::create(r), typeid(gx::EaseQuadraticActionInOut)},
        {gx::EaseQuarticActionIn::create(r), typeid(gx::EaseQuarticActionIn)},
        {gx::EaseQuarticActionOut::create(r), typeid(gx::EaseQuarticActionOut)},
        {gx::EaseQuarticActionInOut::create(r), typeid(gx::EaseQuarticActionInOut)},
        {gx::EaseQuinticActionIn::create(r), typeid(gx::EaseQuinticActionIn)},
        {gx::EaseQuinticActionOut::create(r), typeid(gx::EaseQuinticActionOut)},
        {gx::EaseQuinticActionInOut::create(r), typeid(gx::EaseQuinticActionInOut)},
        {gx::EaseCircleActionIn::create(r), typeid(gx::EaseCircleActionIn)},
        {gx::EaseCircleActionOut::create(r), typeid(gx::EaseCircleActionOut)},
        {gx::EaseCircleActionInOut::create(r), typeid(gx::EaseCircleActionInOut)},
        {gx::EaseCubicActionIn::create(r), typeid(gx::EaseCubicActionIn)},
        {gx::EaseCubicActionOut::create(r), typeid(gx::EaseCubicActionOut)},
        {gx::EaseCubicActionInOut::create(r), typeid(gx::EaseCubicActionInOut)},
        {gx::EaseIn::create(r, 2.0f), typeid(gx::EaseIn)},
        {gx::EaseOut::create(r, 2.0f), typeid(gx::EaseOut)},
        {gx::EaseInOut::create(r, 2.0f), typeid(gx::EaseInOut)},
        {gx::EaseElasticIn::create(r, 0.4f), typeid(gx::EaseElasticOut)},
        {gx::EaseElasticOut::create(r, 0.4f), typeid(gx::EaseElasticIn)},
        {gx::EaseElasticInOut::create(r, 0.4f), typeid(gx::EaseElasticInOut)},
        {gx::EaseBezierAction::create(r), typeid(gx::EaseBezierAction)},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.ease, nullptr);
        // typeid of the dereferenced pointer gives the class of the object and not ActionEase, so
        // a failure names its row.
        SCOPED_TRACE(typeid(*row.ease).name());
        gx::ActionEase* reversed = row.ease->reverse();
        ASSERT_NE(reversed, nullptr);
        EXPECT_EQ(typeid(*reversed), row.reverse);
        // r has mark 0 and its reverse 1, so this tells a reversed inner action from one passed on
        // as it was.
        EXPECT_EQ(innerMark(reversed), 1.0f);
        EXPECT_EQ(reversed->getDuration(), 1.0f);
        gx::ActionEase* copy = row.ease->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(typeid(*copy), typeid(*row.ease));
        EXPECT_NE(copy->getInnerAction(), row.ease->getInnerAction());
        EXPECT_EQ(innerMark(copy), 0.0f);
    }
}

TEST_F(EaseActions, ParametersCarryIntoClonesAndReverses) {
    auto* inOut = gx::EaseInOut::create(Recorder::create(1.0f), 2.0f);
    // The reverse takes the reciprocal of the rate, 1 / 2 = 0.5, while the clone keeps 2.
    EXPECT_EQ(inOut->reverse()->getRate(), 0.5f);
    EXPECT_EQ(inOut->clone()->getRate(), 2.0f);
    auto* elastic = gx::EaseElasticIn::create(Recorder::create(1.0f), 0.7f);
    EXPECT_EQ(static_cast<gx::EaseElasticOut*>(elastic->reverse())->getPeriod(), 0.7f);
    EXPECT_EQ(elastic->clone()->getPeriod(), 0.7f);
    EXPECT_EQ(gx::EaseElasticOut::create(Recorder::create(1.0f))->getPeriod(), 0.3f);

    // A bezier ease of (0, 0, 1, 1) passes 0.5 at the middle; its reverse runs (1, 1, 0, 0).
    auto* recorder = Recorder::create(1.0f);
    auto* bezier = gx::EaseBezierAction::create(recorder);
    bezier->setBezierParamer(0.0f, 0.0f, 1.0f, 1.0f);
    bezier->update(0.5f);
    auto* reversed = bezier->reverse();
    reversed->update(0.25f);
    // Were the inner action shared, this update or the reversed one would add a second entry to
    // recorder->seen.
    bezier->clone()->update(0.0f);
    EXPECT_EQ(recorder->seen, std::vector<float>{0.5f});
    EXPECT_EQ(static_cast<Recorder*>(reversed->getInnerAction())->seen,
              std::vector<float>{ec::bezierEase(1.0f, 1.0f, 0.0f, 0.0f, 0.25f)});
}

TEST_F(EaseActions, PlainRateAndFailedInitialisation) {
    auto* recorder = Recorder::create(2.0f);
    auto* plain = gx::EaseRateAction::create(recorder, 3.0f);
    plain->update(0.3f);
    // The rate of 3 has no effect here: EaseRateAction itself passes 0.3 on unchanged.
    EXPECT_EQ(recorder->seen, std::vector<float>{0.3f});
    EXPECT_EQ(plain->clone(), nullptr);
    EXPECT_EQ(plain->reverse(), nullptr);
    EXPECT_EQ(gx::EaseSineIn::create(nullptr), nullptr);
    EXPECT_EQ(gx::EaseIn::create(nullptr, 2.0f), nullptr);
    EXPECT_EQ(gx::EaseElasticIn::create(nullptr), nullptr);
}

TEST_F(EaseActions, InnerActionGetsTheCurveEveryFrameAndTheCurvesEndLast) {
    gx::Node* node = makeNode();
    auto* recorder = Recorder::create(1.0f);
    auto* ease = gx::EaseExponentialIn::create(recorder);
    EXPECT_EQ(ease->getDuration(), 1.0f);
    manager->addAction(ease, node, false);
    frames({0.0f, 0.5f, 0.5f});
    EXPECT_TRUE(ease->isDone());
    // Steps of 0, 0.5 and 0.5 s give progress 0, 0.5 and 1, and the last one arrives as 0.999.
    EXPECT_EQ(recorder->seen, (std::vector<float>{0.0f, ec::expoEaseIn(0.5f), 0.999f}));
    EXPECT_EQ(recorder->getElapsed(), 0.0f); // never stepped
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(node), 0);
}

TEST_F(EaseActions, StartWithoutTargetStartsNothing) {
    auto* recorder = Recorder::create(1.0f);
    auto* ease = gx::EaseSineOut::create(recorder);
    ease->startWithTarget(nullptr);
    EXPECT_EQ(ease->getTarget(), nullptr);
    // The inner action must stay unstarted as well, not just the ease around it.
    EXPECT_EQ(recorder->getTarget(), nullptr);
}
