/*
 * Declares the scaling actions, an absolute one and a relative one built on top of it. ScaleBy has
 * no init or update of its own: it inherits both and differs in how startWithTarget turns the
 * stored values into deltas.
 */
#pragma once

#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"

namespace gx {

// Scales its target to the given factors. One value sets all three axes; two leave z at 1.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    static ScaleTo* create(float duration, float sx, float sy, float sz);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, float sx, float sy, float sz);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, float sx, float sy, float sz) { return initWithDuration(duration, sx, sy, sz); }

    ScaleTo* clone() const override;
    // Null, as the scale to return to is not part of the settings; ScaleBy overrides this with a
    // real reverse.
    ScaleTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _startScaleX = 0.0f;
    float _startScaleY = 0.0f;
    float _startScaleZ = 0.0f;
    // End scales in a ScaleTo, but factors in a ScaleBy. They stay unchanged by a start, so clone
    // can read them at any time.
    float _endScaleX = 0.0f;
    float _endScaleY = 0.0f;
    float _endScaleZ = 0.0f;
    // Written at each start, and the only values through which ScaleBy alters the inherited
    // update.
    float _deltaX = 0.0f;
    float _deltaY = 0.0f;
    float _deltaZ = 0.0f;
};

// Multiplies its target's scale by the given factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    static ScaleBy* create(float duration, float sx, float sy, float sz);

    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

} // namespace gx
