#pragma once

#include "2d/Node.h"

namespace gx {

// A model tilted towards the viewer by a fixed angle and turned about its vertical axis by
// its rotation: a heading in screen degrees, converted so that it reads right after the
// tilt, set at once or turned towards over a duration (the short way round).
class Entity3DNode : public Node {
public:
    // Per-frame update scheduled.
    static Entity3DNode* create();

    // The model angle itself, at once (a turn in progress goes on from it).
    void setRotation(float rotation) override;
    float getRotation() const override;
    // Turns to the converted heading; the turn rate in degrees per second, 0 when immediate.
    float setRotation(float heading, float duration);
    // The model angle a screen heading shows as (degrees, wrapped into -180..180 first).
    static float modelHeading(float heading);

    float getTurnRate() const { return _turnRate; }
    float getRemainingTurn() const { return _remainingTurn; }

    bool init() override;
    void update(float delta) override;
    const Mat4& getNodeToParentTransform() const override;
    using Node::getNodeToParentTransform;

private:
    float _remainingTurn = 0.0f;
    float _turnRate = 0.0f;
};

} // namespace gx
