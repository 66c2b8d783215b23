#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "audio/CDAudioInterruptTarget.h"
#include "audio/CDLongAudioSource.h"
#include "host/device/AudioSession.h"
#include "scheduler/ScheduledWork.h"

namespace host {
struct Notification;
}

namespace gxsound {

class CDSoundEngine;

// Posted (no object) when the shared audio manager was created.
constexpr const char* kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";

// The simple audio engine's manager: the effect engine, two long audio sources (channel
// 0 is the background music), the audio-session category chosen by mode, and the
// session's interruptions, which detach and reattach the shared OpenAL context. Main
// thread.
class CDAudioManager : public CDLongAudioSourceDelegate, public CDAudioInterruptTarget {
public:
    // Modes: which category the session takes and whether background music plays.
    static constexpr int kEffectsOnly = 0;
    static constexpr int kEffectsPlusMusic = 1;
    static constexpr int kEffectsPlusMusicIfNoOtherAudio = 2; // the default
    static constexpr int kMediaPlayback = 3;
    static constexpr int kPlayAndRecord = 4;

    // What a resign from the foreground does, when application events are handled.
    static constexpr int kResignDoNothing = 0;
    static constexpr int kResignStopAndResume = 1;
    static constexpr int kResignStop = 2;

    enum ManagerState { kUninitialised = 0, kInitialising = 1, kInitialised = 2 };

    static constexpr int kChannelBackgroundMusic = 0;
    static constexpr int kChannelCount = 2;
    // Activation retries after an interruption, and the time between them.
    static constexpr int kActivationRetries = 10;
    static constexpr float kActivationRetryInterval = 0.5f;

    // Created on first call, in the configured mode (else mode 2); posts
    // "kCDN_AudioManagerInitialised" then.
    static CDAudioManager* sharedManager();
    // The shared manager when one is made; never makes one.
    static CDAudioManager* sharedManagerIfCreated();
    static ManagerState sharedManagerState();
    // The mode the shared manager is created in.
    static void configure(int mode);
    // Creates the shared manager on a later main-thread turn, when none is made or coming.
    static void initAsynchronously(int mode);
    // Destroys the shared manager; the state stays as it is.
    static void end();

    explicit CDAudioManager(int mode);
    ~CDAudioManager() override;
    CDAudioManager(const CDAudioManager&) = delete;
    CDAudioManager& operator=(const CDAudioManager&) = delete;

    // Any value outside 0..4 is taken as 2.
    void setMode(int mode);
    int mode() const { return _mode; }
    bool isOtherAudioPlaying() const;
    // Whether another application played audio when the manager was made.
    bool audioWasPlayingAtStartup() const { return _audioWasPlayingAtStartup; }
    // No audio route (the device is silenced) counts as muted.
    bool isDeviceMuted() const;
    bool audioSessionSetActive(bool active);
    bool audioSessionSetCategory(host::AudioSession::Category category);
    host::AudioSession::Category audioSessionCategory() const { return _audioSessionCategory; }

    CDSoundEngine* soundEngine() const { return _soundEngine.get(); }
    CDLongAudioSource* backgroundMusic() const { return _channels[kChannelBackgroundMusic].get(); }
    // Null for a channel outside 0..1.
    CDLongAudioSource* audioSourceForChannel(int channel) const;
    CDLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);

    void preloadBackgroundMusic(const std::string& filePath);
    // Loads the file; starts it only when the mode lets music play and not muted.
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }
    // Called when the background music played to its end.
    void setBackgroundMusicCompletionListener(std::function<void()> listener);

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    // With autoHandle, observes the application's resign, become-active and terminate.
    void setResignBehavior(int behavior, bool autoHandle);
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    void handleInterruption(const host::Notification& notification);
    void audioSessionInterrupted();
    // Activates the session again, retrying on a timer while it refuses, then makes the
    // shared context current when none is.
    void audioSessionResumed();
    void badAlContextHandler();
    bool interrupted() const { return _interrupted; }
    bool resigned() const { return _resigned; }

    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* source) override;

private:
    void retryActivation(float dt);
    void attachContext();

    std::unique_ptr<CDSoundEngine> _soundEngine;
    std::array<std::unique_ptr<CDLongAudioSource>, kChannelCount> _channels;
    host::AudioSession::Category _audioSessionCategory = host::AudioSession::Category::Ambient;
    bool _audioWasPlayingAtStartup = false;
    int _mode = kEffectsPlusMusicIfNoOtherAudio;
    std::function<void()> _completionListener;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool _enabled = true;
    bool _observingApplicationEvents = false;
    int _resignBehavior = kResignDoNothing;
    int _activationRetriesLeft = 0;
    // Retries the session's activation, on the scheduler it was put on.
    gx::ScheduledWork _activationRetry;
};

} // namespace gxsound
