#pragma once

#include "audio/CDFloatInterpolator.h"

namespace gxsound {

class CDLongAudioSource;
class CDSoundEngine;
class CDSoundSource;

// Moves one property of a target from a start to an end value over t = 0..1 through an
// interpolator; at the end it may stop the target. The subclasses below bind the
// property and the stop; the target must outlive the modifier. Main thread.
class CDPropertyModifier {
public:
    CDPropertyModifier(int interpolationType, float startValue, float endValue);
    virtual ~CDPropertyModifier() = default;

    // Below 1 sets the interpolated value; from 1 on sets the end value and, when asked
    // for, stops the target.
    void modify(float t);

    float startValue() const { return _startValue; }
    void setStartValue(float value);
    float endValue() const { return _endValue; }
    void setEndValue(float value);
    int interpolationType() const { return _interpolator.interpolationType; }
    void setInterpolationType(int type) { _interpolator.interpolationType = type; }
    bool stopTargetWhenComplete = false;

protected:
    virtual void setTargetProperty(float) {}
    virtual float getTargetProperty() const { return 0.0f; }
    virtual void stopTarget() {}

private:
    CDFloatInterpolator _interpolator;
    float _startValue;
    float _endValue;
};

// The gain of a sound source; stops it.
class CDSoundSourceFader : public CDPropertyModifier {
public:
    CDSoundSourceFader(CDSoundSource& target, int type, float startValue, float endValue);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
    void stopTarget() override;

private:
    CDSoundSource& _target;
};

// The pan of a sound source; stops it.
class CDSoundSourcePanner : public CDPropertyModifier {
public:
    CDSoundSourcePanner(CDSoundSource& target, int type, float startValue, float endValue);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
    void stopTarget() override;

private:
    CDSoundSource& _target;
};

// The pitch of a sound source; stops it.
class CDSoundSourcePitchBender : public CDPropertyModifier {
public:
    CDSoundSourcePitchBender(CDSoundSource& target, int type, float startValue, float endValue);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
    void stopTarget() override;

private:
    CDSoundSource& _target;
};

// The master gain of the effect engine; stops every sound.
class CDSoundEngineFader : public CDPropertyModifier {
public:
    CDSoundEngineFader(CDSoundEngine& target, int type, float startValue, float endValue);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
    void stopTarget() override;

private:
    CDSoundEngine& _target;
};

// The volume of a long audio source; pauses it.
class CDLongAudioSourceFader : public CDPropertyModifier {
public:
    CDLongAudioSourceFader(CDLongAudioSource& target, int type, float startValue, float endValue);

protected:
    void setTargetProperty(float value) override;
    float getTargetProperty() const override;
    void stopTarget() override;

private:
    CDLongAudioSource& _target;
};

} // namespace gxsound
