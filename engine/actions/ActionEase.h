#pragma once

#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"

namespace gx {

// Wraps an interval action and reshapes its time: each update hands the inner action an
// eased progress. The inner action is driven only through update, never stepped.
class ActionEase : public ActionInterval {
public:
    // False, with a log line, for a null action or one that is this ease or holds it; the
    // duration is the action's, read once here.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithAction(ActionInterval* action);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(ActionInterval* action) { return initWithAction(action); }

    virtual ActionInterval* getInnerAction() const { return _inner.get(); }

    ActionEase* clone() const override { return nullptr; }
    ActionEase* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    void listHolds(std::vector<const Ref*>& holds) const override;

    RefPtr<ActionInterval> _inner;
};

// An ease with a rate; by itself it passes the time through unchanged.
class EaseRateAction : public ActionEase {
public:
    static EaseRateAction* create(ActionInterval* action, float rate);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithAction(ActionInterval* action, float rate);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(ActionInterval* action, float rate) { return initWithAction(action, rate); }

    void setRate(float rate) { _rate = rate; }
    float getRate() const { return _rate; }

protected:
    float _rate = 0.0f;
};

// The base of the elastic eases: a period in place of a rate.
class EaseElastic : public ActionEase {
public:
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithAction(ActionInterval* action, float period = 0.3f);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(ActionInterval* action, float period) { return initWithAction(action, period); }

    float getPeriod() const { return _period; }
    void setPeriod(float period) { _period = period; }

protected:
    float _period = 0.3f;
};

// Eases by a cubic Bezier polynomial of four control values set after create.
class EaseBezierAction : public ActionEase {
public:
    static EaseBezierAction* create(ActionInterval* action);
    virtual void setBezierParamer(float p0, float p1, float p2, float p3);

    EaseBezierAction* clone() const override;
    EaseBezierAction* reverse() const override;
    void update(float t) override;

private:
    // Until set, the values that pass the time through unchanged.
    float _p0 = 0.0f;
    float _p1 = 1.0f / 3.0f;
    float _p2 = 2.0f / 3.0f;
    float _p3 = 1.0f;
};

// The eases without parameters: each names its curve in EasingCurves.
#define GX_EASE_CLASS(Name)                                                                                  \
    class Name : public ActionEase {                                                                         \
    public:                                                                                                  \
        static Name* create(ActionInterval* action);                                                         \
        Name* clone() const override;                                                                        \
        ActionEase* reverse() const override;                                                                \
        void update(float t) override;                                                                       \
    };

GX_EASE_CLASS(EaseExponentialIn)
GX_EASE_CLASS(EaseExponentialOut)
GX_EASE_CLASS(EaseExponentialInOut)
GX_EASE_CLASS(EaseSineIn)
GX_EASE_CLASS(EaseSineOut)
GX_EASE_CLASS(EaseSineInOut)
GX_EASE_CLASS(EaseBounceIn)
GX_EASE_CLASS(EaseBounceOut)
GX_EASE_CLASS(EaseBounceInOut)
GX_EASE_CLASS(EaseBackIn)
GX_EASE_CLASS(EaseBackOut)
GX_EASE_CLASS(EaseBackInOut)
GX_EASE_CLASS(EaseQuadraticActionIn)
GX_EASE_CLASS(EaseQuadraticActionOut)
GX_EASE_CLASS(EaseQuadraticActionInOut)
GX_EASE_CLASS(EaseQuarticActionIn)
GX_EASE_CLASS(EaseQuarticActionOut)
GX_EASE_CLASS(EaseQuarticActionInOut)
GX_EASE_CLASS(EaseQuinticActionIn)
GX_EASE_CLASS(EaseQuinticActionOut)
GX_EASE_CLASS(EaseQuinticActionInOut)
GX_EASE_CLASS(EaseCircleActionIn)
GX_EASE_CLASS(EaseCircleActionOut)
GX_EASE_CLASS(EaseCircleActionInOut)
GX_EASE_CLASS(EaseCubicActionIn)
GX_EASE_CLASS(EaseCubicActionOut)
GX_EASE_CLASS(EaseCubicActionInOut)

#undef GX_EASE_CLASS

// The rate eases: t^rate and its mirror images; each reverses with the reciprocal rate.
#define GX_EASE_RATE_CLASS(Name)                                                                             \
    class Name : public EaseRateAction {                                                                     \
    public:                                                                                                  \
        static Name* create(ActionInterval* action, float rate);                                             \
        Name* clone() const override;                                                                        \
        Name* reverse() const override;                                                                      \
        void update(float t) override;                                                                       \
    };

GX_EASE_RATE_CLASS(EaseIn)
GX_EASE_RATE_CLASS(EaseOut)
GX_EASE_RATE_CLASS(EaseInOut)

#undef GX_EASE_RATE_CLASS

// The elastic eases; without a period they use 0.3.
#define GX_EASE_ELASTIC_CLASS(Name)                                                                          \
    class Name : public EaseElastic {                                                                        \
    public:                                                                                                  \
        static Name* create(ActionInterval* action);                                                         \
        static Name* create(ActionInterval* action, float period);                                           \
        Name* clone() const override;                                                                        \
        EaseElastic* reverse() const override;                                                               \
        void update(float t) override;                                                                       \
    };

GX_EASE_ELASTIC_CLASS(EaseElasticIn)
GX_EASE_ELASTIC_CLASS(EaseElasticOut)
GX_EASE_ELASTIC_CLASS(EaseElasticInOut)

#undef GX_EASE_ELASTIC_CLASS

} // namespace gx
