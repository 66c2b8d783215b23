/*
 * Drives one property of a sound target from a start to an end value as the caller feeds modify()
 * a progress t. The base class turns t into a value and hands it to setTargetProperty(), which
 * each subclass forwards to its target's setter; stopTarget() may follow at the end. No clock runs
 * here, so the caller sets the pace and must pass a t of 1 or more to finish.
 */
#include "audio/CDPropertyModifier.h"

#include "audio/CDLongAudioSource.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"

namespace gxsound {

CDPropertyModifier::CDPropertyModifier(int interpolationType, float startValue, float endValue)
    : _interpolator(interpolationType, startValue, endValue), _startValue(startValue), _endValue(endValue) {}

// With start 1 and end 0, a t of 1.2 sets exactly 0: the end value bypasses the interpolator, so
// overshoot and rounding never reach the target. A further call at 1 or above sets, and if asked
// stops, again.
void CDPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        setTargetProperty(_interpolator.interpolate(t));
        return;
    }
    setTargetProperty(_endValue);
    if (stopTargetWhenComplete)
        stopTarget();
}

// The interpolator works from its own copy, so both must change together. The target keeps its
// value until the next modify().
void CDPropertyModifier::setStartValue(float value) {
    _startValue = value;
    _interpolator.start = value;
}

void CDPropertyModifier::setEndValue(float value) {
    _endValue = value;
    _interpolator.end = value;
}

CDSoundSourceFader::CDSoundSourceFader(CDSoundSource& target, int type, float startValue, float endValue)
    : CDPropertyModifier(type, startValue, endValue), _target(target) {}
void CDSoundSourceFader::setTargetProperty(float value) {
    _target.setGain(value);
}
float CDSoundSourceFader::getTargetProperty() const {
    return _target.gain();
}
void CDSoundSourceFader::stopTarget() {
    _target.stop();
}

CDSoundSourcePanner::CDSoundSourcePanner(CDSoundSource& target, int type, float startValue, float endValue)
    : CDPropertyModifier(type, startValue, endValue), _target(target) {}
void CDSoundSourcePanner::setTargetProperty(float value) {
    _target.setPan(value);
}
float CDSoundSourcePanner::getTargetProperty() const {
    return _target.pan();
}
void CDSoundSourcePanner::stopTarget() {
    _target.stop();
}

CDSoundSourcePitchBender::CDSoundSourcePitchBender(CDSoundSource& target, int type, float startValue,
                                                   float endValue)
    : CDPropertyModifier(type, startValue, endValue), _target(target) {}
void CDSoundSourcePitchBender::setTargetProperty(float value) {
    _target.setPitch(value);
}
float CDSoundSourcePitchBender::getTargetProperty() const {
    return _target.pitch();
}
void CDSoundSourcePitchBender::stopTarget() {
    _target.stop();
}

CDSoundEngineFader::CDSoundEngineFader(CDSoundEngine& target, int type, float startValue, float endValue)
    : CDPropertyModifier(type, startValue, endValue), _target(target) {}
// While the engine is muted this changes only the remembered gain: the fade goes on silently, and
// unmuting gives the value reached.
void CDSoundEngineFader::setTargetProperty(float value) {
    _target.setMasterGain(value);
}
float CDSoundEngineFader::getTargetProperty() const {
    return _target.masterGain();
}
void CDSoundEngineFader::stopTarget() {
    _target.stopAllSounds();
}

CDLongAudioSourceFader::CDLongAudioSourceFader(CDLongAudioSource& target, int type, float startValue,
                                               float endValue)
    : CDPropertyModifier(type, startValue, endValue), _target(target) {}
void CDLongAudioSourceFader::setTargetProperty(float value) {
    _target.setVolume(value);
}
float CDLongAudioSourceFader::getTargetProperty() const {
    return _target.volume();
}
// A pause, unlike a stop, lets resume() carry on later.
void CDLongAudioSourceFader::stopTarget() {
    _target.pause();
}

} // namespace gxsound
