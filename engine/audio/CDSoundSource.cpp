/*
 * Wraps one OpenAL source so that a single sound can be steered directly. Each operation ends by
 * calling record(), which keeps the OpenAL error for lastError(). Muting and disabling are flags
 * held here: muting swaps the source's gain for zero and remembers the real one, while disabling
 * stops the source and makes play() refuse. Attaching a sound and measuring its length go through
 * the engine, which gets the source back on destruction.
 */
#include "audio/CDSoundSource.h"

#include <AL/alc.h>

#include "audio/CDSoundEngine.h"
#include "host/app/NotificationCenter.h"

namespace gxsound {

CDSoundSource::CDSoundSource(ALuint sourceName, int sourceIndex, CDSoundEngine& engine)
    : _sourceName(sourceName), _sourceIndex(sourceIndex), _engine(engine) {
    // The source may already carry a gain, so it is read here in place of the default 1.
    alGetSourcef(_sourceName, AL_GAIN, &_rememberedGain);
    record();
}

CDSoundSource::~CDSoundSource() {
    _engine.lockSource(_sourceIndex, false);
}

bool CDSoundSource::record() {
    // alGetError also clears the error it returns, so a second call would lose it; the value is
    // stored once and judged from there.
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

bool CDSoundSource::play() {
    if (!_enabled)
        return false;
    // Drops any older error, so that the result below belongs to this call alone.
    alGetError();
    alSourcePlay(_sourceName);
    if (record())
        return true;
    if (alcGetCurrentContext() == nullptr)
        host::NotificationCenter::defaultCenter().post(kCDN_BadAlContext);
    return false;
}

bool CDSoundSource::pause() {
    alGetError();
    alSourcePause(_sourceName);
    return record();
}

bool CDSoundSource::stop() {
    alGetError();
    alSourceStop(_sourceName);
    return record();
}

bool CDSoundSource::rewind() {
    alGetError();
    alSourceRewind(_sourceName);
    return record();
}

bool CDSoundSource::isPlaying() {
    // Stays 0 if the query fails, which then reads as not playing.
    ALint state = 0;
    alGetSourcei(_sourceName, AL_SOURCE_STATE, &state);
    record();
    return state == AL_PLAYING;
}

float CDSoundSource::pitch() {
    ALfloat value = 0.0f;
    alGetSourcef(_sourceName, AL_PITCH, &value);
    record();
    return value;
}

void CDSoundSource::setPitch(float pitch) {
    alSourcef(_sourceName, AL_PITCH, pitch);
    record();
}

float CDSoundSource::pan() {
    ALfloat position[3] = {};
    alGetSourcefv(_sourceName, AL_POSITION, position);
    record();
    return position[0];
}

void CDSoundSource::setPan(float pan) {
    // Pan is the x coordinate of the position: setPan(-0.5) places the source at (-0.5, 0, 0), and
    // pan() reads back the first element.
    const ALfloat position[3] = {pan, 0.0f, 0.0f};
    alSourcefv(_sourceName, AL_POSITION, position);
    record();
}

float CDSoundSource::gain() {
    if (_mute)
        return _rememberedGain;
    ALfloat value = 0.0f;
    alGetSourcef(_sourceName, AL_GAIN, &value);
    record();
    return value;
}

void CDSoundSource::setGain(float gain) {
    if (_mute) {
        _rememberedGain = gain;
        return;
    }
    alSourcef(_sourceName, AL_GAIN, gain);
    record();
}

bool CDSoundSource::looping() {
    ALint value = AL_FALSE;
    alGetSourcei(_sourceName, AL_LOOPING, &value);
    record();
    return value == AL_TRUE;
}

void CDSoundSource::setLooping(bool looping) {
    alSourcei(_sourceName, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    record();
}

bool CDSoundSource::setSoundId(int soundId) {
    // The engine is a friend and receives this object; nothing in this class changes _soundId from
    // its initial -1.
    return _engine.attachToBuffer(*this, soundId);
}

float CDSoundSource::durationInSeconds() const {
    return _engine.bufferDurationInSeconds(_soundId);
}

void CDSoundSource::setMute(bool mute) {
    if (mute == _mute)
        return;
    if (mute) {
        // The gain must be read before it is zeroed. With gain 0.8, muting stores 0.8; a
        // setGain(0.5) meanwhile replaces only the stored value, and unmuting applies 0.5.
        alGetSourcef(_sourceName, AL_GAIN, &_rememberedGain);
        alSourcef(_sourceName, AL_GAIN, 0.0f);
        _mute = true;
    } else {
        _mute = false;
        alSourcef(_sourceName, AL_GAIN, _rememberedGain);
    }
    record();
}

void CDSoundSource::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    // Enabling again does not restart the sound; play() has to be called.
    _enabled = enabled;
    if (!enabled)
        stop();
}

} // namespace gxsound
