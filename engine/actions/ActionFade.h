#pragma once

#include <cstdint>

#include "actions/ActionInterval.h"
#include "base/BindingAnnotations.h"
#include "base/RefPtr.h"
#include "base/Types.h"

namespace gx {

// Turns its target on and off a number of times; it ends in the visibility it started in.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    // False, with a log line, when blinks is below 0.
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, int blinks);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, int blinks) { return initWithDuration(duration, blinks); }

    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int _times = 0;
    bool _originalState = false;
};

// Fades its target's opacity to a value.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, std::uint8_t opacity);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, std::uint8_t opacity) { return initWithDuration(duration, opacity); }

    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

    std::uint8_t getFromOpacity() const { return _fromOpacity; }

protected:
    std::uint8_t _toOpacity = 0;
    std::uint8_t _fromOpacity = 0;
};

// Fades to full opacity, or back to where the paired fade-out started when it was made by
// reversing one.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run") bool init(float duration) {
        return initWithDuration(duration, 255);
    }

    FadeIn* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    // Held so that the fade made by reversing can still read where its pair started,
    // even when that pair is gone from every other list by then. A fade that is this one or
    // holds it (its own reverse) would never be freed: refused with a log line, and false.
    bool setReverseAction(FadeTo* action);

protected:
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    RefPtr<FadeTo> _reverseAction;
};

// Fades to transparent, or back to where the paired fade-in started.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run") bool init(float duration) {
        return initWithDuration(duration, 0);
    }

    FadeOut* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;
    // As FadeIn::setReverseAction.
    bool setReverseAction(FadeTo* action);

protected:
    void listHolds(std::vector<const Ref*>& holds) const override;

private:
    RefPtr<FadeTo> _reverseAction;
};

// Tints its target's colour to a value.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        return initWithDuration(duration, red, green, blue);
    }

    TintTo* clone() const override;
    TintTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B _to;
    Color3B _from;
};

// Tints its target's colour by signed deltas; a result outside 0..255 keeps its low 8 bits.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, std::int16_t deltaRed, std::int16_t deltaGreen,
                          std::int16_t deltaBlue);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool initWithDuration(float duration, std::int16_t deltaRed, std::int16_t deltaGreen,
                          std::int16_t deltaBlue);
    GX_SCRIPT_BEFORE_USE("initialises an action a script made and has not run")
    bool init(float duration, std::int16_t deltaRed, std::int16_t deltaGreen, std::int16_t deltaBlue) {
        return initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
    }

    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    std::int16_t _deltaR = 0;
    std::int16_t _deltaG = 0;
    std::int16_t _deltaB = 0;
    std::int16_t _fromR = 0;
    std::int16_t _fromG = 0;
    std::int16_t _fromB = 0;
};

} // namespace gx
