/*
 * Moves a node along a spline through a list of control points. An update picks the segment for
 * the progress, evaluates the spline there, adds what others have moved the node and passes the
 * result to updatePosition. The relative form overrides only that last step to add the start
 * position, and the Catmull-Rom classes fix the tension. Starting sets the segment length and the
 * position records that update relies on.
 */
#include "actions/ActionCatmullRom.h"

#include "2d/Node.h"
#include "base/Log.h"

namespace gx {

// CardinalSplineTo

CardinalSplineTo* CardinalSplineTo::create(float duration, PointArray* points, float tension) {
    return createAutoreleased<CardinalSplineTo>(duration, points, tension);
}

bool CardinalSplineTo::initWithDuration(float duration, PointArray* points, float tension) {
    if (!points || points->count() == 0)
        return false;
    ActionInterval::initWithDuration(duration);
    // The given array itself is held, not a copy, while clone passes on a copy so that the two
    // actions do not share points.
    _points.reset(points);
    _tension = tension;
    return true;
}

bool CardinalSplineTo::setPoints(PointArray* points) {
    // A spline runs through at least one point: an empty array has no position to give.
    if (!points || points->count() == 0) {
        log("CardinalSplineTo::setPoints: a spline needs at least one point; the points stay");
        return false;
    }
    _points.reset(points);
    return true;
}

CardinalSplineTo* CardinalSplineTo::clone() const {
    return create(_duration, _points->clone(), _tension);
}

CardinalSplineTo* CardinalSplineTo::reverse() const {
    // The points are absolute, so the same ones in opposite order are enough; the relative form
    // needs reversedPath instead.
    return create(_duration, _points->reverse(), _tension);
}

void CardinalSplineTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Five points make four segments of 0.25 each. With a single point the division has no finite
    // result, and update does not use it then.
    _deltaT = 1.0f / static_cast<float>(_points->count() - 1);
    _previousPosition = target->getPosition();
    _accumulatedDiff = Vec2();
}

void CardinalSplineTo::update(float t) {
    if (!_target)
        return;
    ssize_t p = 0;
    float lt = 1.0f;
    // The end is handled apart so that it lands on the last point with no rounding from the
    // division.
    if (t == 1.0f) {
        p = _points->count() - 1;
    } else if (_points->count() > 1) {
        // With five points, t = 0.6 gives 0.6 / 0.25 = 2.4: segment 2, at 0.4 of its length.
        p = static_cast<ssize_t>(t / _deltaT);
        lt = (t - _deltaT * static_cast<float>(p)) / _deltaT;
    }
    // A single point has no segments: the node stays on it.
    const Vec2 pp0 = _points->getControlPointAtIndex(p - 1);
    // For t from 0 to 1 the four indexes run from -1 to count + 1, so the lookup has to accept
    // indexes beyond both ends.
    const Vec2 pp1 = _points->getControlPointAtIndex(p);
    const Vec2 pp2 = _points->getControlPointAtIndex(p + 1);
    const Vec2 pp3 = _points->getControlPointAtIndex(p + 2);
    Vec2 newPos = cardinalSplineAt(pp0, pp1, pp2, pp3, _tension, lt);

    // What others moved the node since the last update stays, for the rest of the run.
    const Vec2 diff = _target->getPosition() - _previousPosition;
    if (diff.x != 0.0f || diff.y != 0.0f)
        _accumulatedDiff += diff;
    newPos += _accumulatedDiff;
    updatePosition(newPos);
}

void CardinalSplineTo::updatePosition(const Vec2& newPos) {
    _target->setPosition(newPos);
    // This must be the position really given to the node. Otherwise the next update would take the
    // action's own move for someone else's and add it to _accumulatedDiff.
    _previousPosition = newPos;
}

// CardinalSplineBy

CardinalSplineBy* CardinalSplineBy::create(float duration, PointArray* points, float tension) {
    return createAutoreleased<CardinalSplineBy>(duration, points, tension);
}

CardinalSplineBy* CardinalSplineBy::clone() const {
    return create(_duration, _points->clone(), _tension);
}

CardinalSplineBy* CardinalSplineBy::reverse() const {
    return create(_duration, reversedPath(_points.get()), _tension);
}

PointArray* CardinalSplineBy::reversedPath(const PointArray* points) {
    std::vector<Vec2> steps = points->getControlPoints();
    // Also keeps size() - 1 below from wrapping around.
    if (steps.empty())
        return PointArray::create(0);
    // Runs from the back so that steps[i - 1] is still a position when it is subtracted. On one
    // axis, 0, 10, 30 becomes 0, 10, 20.
    for (size_t i = steps.size() - 1; i >= 1; --i)
        steps[i] = steps[i] - steps[i - 1];
    std::vector<Vec2> reversed(steps.rbegin(), steps.rend());
    // Continuing the example, the reversed list 20, 10, 0 becomes 0, 20, 10, and the loop below
    // sums the negated steps to 0, -20, -30.
    const Vec2 first = reversed.back();
    reversed.pop_back();
    reversed.insert(reversed.begin(), -first);
    for (size_t i = 1; i < reversed.size(); ++i)
        reversed[i] = -reversed[i] + reversed[i - 1];
    PointArray* result = PointArray::create(static_cast<ssize_t>(reversed.size()));
    result->setControlPoints(std::move(reversed));
    return result;
}

void CardinalSplineBy::startWithTarget(Node* target) {
    CardinalSplineTo::startWithTarget(target);
    _startPosition = target->getPosition();
}

void CardinalSplineBy::updatePosition(const Vec2& newPos) {
    const Vec2 p = newPos + _startPosition;
    _target->setPosition(p);
    // Records the position with the start added, since update compares it with the node's own
    // position.
    _previousPosition = p;
}

// CatmullRomTo, CatmullRomBy

CatmullRomTo* CatmullRomTo::create(float duration, PointArray* points) {
    return createAutoreleased<CatmullRomTo>(duration, points);
}

CatmullRomTo* CatmullRomTo::clone() const {
    // No tension is passed on, because this class's initWithDuration sets 0.5 itself.
    return create(_duration, _points->clone());
}

CatmullRomTo* CatmullRomTo::reverse() const {
    return create(_duration, _points->reverse());
}

CatmullRomBy* CatmullRomBy::create(float duration, PointArray* points) {
    return createAutoreleased<CatmullRomBy>(duration, points);
}

CatmullRomBy* CatmullRomBy::clone() const {
    return create(_duration, _points->clone());
}

CatmullRomBy* CatmullRomBy::reverse() const {
    return create(_duration, reversedPath(_points.get()));
}

} // namespace gx
