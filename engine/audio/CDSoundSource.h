#pragma once

#include <AL/al.h>

#include "audio/CDAudioInterruptTarget.h"

namespace gxsound {

class CDSoundEngine;

// One source of the effect engine held for direct control of one sound; while it lives
// its source is out of the group rotation. Every OpenAL call records its error. Made by
// CDSoundEngine::soundSourceForSound; must not outlive the engine. Main thread.
class CDSoundSource : public CDAudioInterruptTarget {
public:
    ~CDSoundSource() override;
    CDSoundSource(const CDSoundSource&) = delete;
    CDSoundSource& operator=(const CDSoundSource&) = delete;

    // False when disabled or OpenAL refused (then "kCDN_BadAlContext" when no context is current).
    bool play();
    bool pause();
    bool stop();
    bool rewind();
    bool isPlaying();

    float pitch();
    void setPitch(float pitch);
    float pan();
    void setPan(float pan);
    // While muted the gain is only remembered.
    float gain();
    void setGain(float gain);
    bool looping();
    void setLooping(bool looping);
    int soundId() const { return _soundId; }
    // Attaches another loaded sound; false when it cannot.
    bool setSoundId(int soundId);
    float durationInSeconds() const;
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    // Disabling stops the source.
    void setEnabled(bool enabled) override;
    ALenum lastError() const { return _lastError; }

    ALuint sourceName() const { return _sourceName; }
    int sourceIndex() const { return _sourceIndex; }

private:
    friend class CDSoundEngine;

    CDSoundSource(ALuint sourceName, int sourceIndex, CDSoundEngine& engine);
    bool record();

    ALenum _lastError = AL_NO_ERROR;
    ALuint _sourceName;
    int _sourceIndex;
    CDSoundEngine& _engine;
    int _soundId = -1;
    float _rememberedGain = 1.0f;
    bool _enabled = true;
    bool _mute = false;
};

} // namespace gxsound
