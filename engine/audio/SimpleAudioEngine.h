#pragma once

#include <memory>

namespace gxsound {

class CDSoundSource;

// The two-channel sound interface: one background music track at a time and any number
// of short effects. File names are resolved by the file layer. Nothing below it (audio
// session, OpenAL) is touched until the first operation that names a file; until then
// the other operations do nothing and the getters answer false or 0. Main thread.
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Destroys the instance and, when it was used, the audio manager below it.
    static void end();

    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    // The data stays loaded either way.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    // Clamped to 0..1.
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    // Clamped to 0..1.
    virtual void setEffectsVolume(float volume);
    // The OpenAL source that plays it, or 0xFEEDBAB (not loaded or refused) / 0xFEEDFAC
    // (no source).
    virtual unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f,
                                    float pan = 0.0f, float gain = 1.0f);
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

    // A source of the effects' group held for the file's sound, out of the rotation while
    // it lives; null when the file cannot be loaded or no source is free. It must be
    // destroyed before end().
    std::unique_ptr<CDSoundSource> soundSourceForFile(const char* filePath);

    // Kept at the manager and passed on when changed.
    bool mute() const { return _mute; }
    void setMute(bool mute);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);

    virtual ~SimpleAudioEngine();

protected:
    SimpleAudioEngine() = default;

private:
    bool _mute = false;
    bool _enabled = true;
};

} // namespace gxsound
