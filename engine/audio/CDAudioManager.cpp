/*
 * Keeps one shared manager that sets the audio session's category and holds the effect engine and
 * the music channels. A mode picks both the category and whether background music may play, and
 * playing or resuming the music checks that choice together with mute. Notifications drive the
 * rest: a resign from the foreground may pause or stop the channels, and an interruption detaches
 * the OpenAL context. The returning events act only when _resigned or _interrupted was set before,
 * so a stray one does nothing.
 */
#include "audio/CDAudioManager.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "audio/AudioLog.h"
#include "audio/CDSoundEngine.h"
#include "audio/OpenALContext.h"
#include "scheduler/ScheduledWork.h"
#include "host/app/Application.h"
#include "host/app/NotificationCenter.h"

namespace gxsound {

namespace {

using Category = host::AudioSession::Category;

const char* const kSource = "CDAudioManager";

std::unique_ptr<CDAudioManager> s_sharedManager;
CDAudioManager::ManagerState s_state = CDAudioManager::kUninitialised;
int s_configuredMode = CDAudioManager::kEffectsPlusMusicIfNoOtherAudio;
bool s_modeConfigured = false;

} // namespace

CDAudioManager* CDAudioManager::sharedManager() {
    if (!s_sharedManager) {
        if (!s_modeConfigured)
            s_configuredMode = kEffectsPlusMusicIfNoOtherAudio;
        s_sharedManager.reset(new CDAudioManager(s_configuredMode));
        // The pointer is set before the state changes and the notification goes out, so an
        // observer that calls sharedManager() gets this manager instead of making a second one.
        s_state = kInitialised;
        host::NotificationCenter::defaultCenter().post(kCDN_AudioManagerInitialised);
    }
    return s_sharedManager.get();
}

CDAudioManager* CDAudioManager::sharedManagerIfCreated() {
    return s_sharedManager.get();
}

CDAudioManager::ManagerState CDAudioManager::sharedManagerState() {
    return s_state;
}

void CDAudioManager::configure(int mode) {
    // Read only when the shared manager is created; one that exists already keeps its mode until
    // setMode() is called on it.
    s_configuredMode = mode;
    s_modeConfigured = true;
}

void CDAudioManager::initAsynchronously(int mode) {
    if (s_state != kUninitialised)
        return;
    // Set before the work is queued, so a second call made before that turn comes returns above
    // instead of queuing again.
    s_state = kInitialising;
    configure(mode);
    // The manager observes notifications and touches OpenAL: it is made on the main
    // thread, one turn later.
    if (!gx::ScheduledWork::performOnMain([] { sharedManager(); }))
        sharedManager();
}

void CDAudioManager::end() {
    // unique_ptr clears its pointer before it deletes, so sharedManagerIfCreated() already gives
    // null while the destructor runs.
    s_sharedManager.reset();
}

// Other applications' playback is sampled in the initialiser, before setMode() changes the
// session's category.
CDAudioManager::CDAudioManager(int mode) : _audioWasPlayingAtStartup(isOtherAudioPlaying()) {
    host::NotificationCenter& center = host::NotificationCenter::defaultCenter();
    center.addObserver(
        host::kAudioSessionInterruptionNotification,
        [this](const host::Notification& notification) { handleInterruption(notification); }, this);
    setMode(mode);
    _soundEngine.reset(new CDSoundEngine());
    for (int channel = 0; channel < kChannelCount; ++channel) {
        _channels[channel].reset(new CDLongAudioSource());
        _channels[channel]->setBackgroundMusic(channel == kChannelBackgroundMusic);
    }
    // backgroundMusic() reads channel 0, so the delegate can be set only after the loop has filled
    // the channels.
    backgroundMusic()->setDelegate(this);
    center.addObserver(
        kCDN_BadAlContext, [this](const host::Notification&) { badAlContextHandler(); }, this);
}

CDAudioManager::~CDAudioManager() {
    // The retry timer and the observers hold callbacks that capture this, so both are taken down
    // before the members go. The music is stopped while channel 0 still exists, because
    // stopBackgroundMusic() dereferences it.
    _activationRetry.stop();
    stopBackgroundMusic();
    _soundEngine.reset();
    host::NotificationCenter::defaultCenter().removeObserversOf(this);
    audioSessionSetActive(false);
    for (auto& channel : _channels)
        channel.reset();
}

// There is no early return for an unchanged mode, because mode 2 asks the session anew each time:
// it can give Ambient without music at one call and SoloAmbient with music at the next. Music that
// is already playing is not stopped here; the flag only governs later starts and resumes.
void CDAudioManager::setMode(int mode) {
    _mode = mode;
    switch (mode) {
    case kEffectsOnly:
        _audioSessionCategory = Category::Ambient;
        _willPlayBackgroundMusic = false;
        break;
    case kEffectsPlusMusic:
        _audioSessionCategory = Category::SoloAmbient;
        _willPlayBackgroundMusic = true;
        break;
    case kMediaPlayback:
        _audioSessionCategory = Category::Playback;
        _willPlayBackgroundMusic = true;
        break;
    case kPlayAndRecord:
        _audioSessionCategory = Category::PlayAndRecord;
        _willPlayBackgroundMusic = true;
        break;
    default:
        // Music only when no other application plays audio now.
        if (isOtherAudioPlaying()) {
            _audioSessionCategory = Category::Ambient;
            _willPlayBackgroundMusic = false;
        } else {
            _audioSessionCategory = Category::SoloAmbient;
            _willPlayBackgroundMusic = true;
        }
        break;
    }
    audioSessionSetCategory(_audioSessionCategory);
}

bool CDAudioManager::isOtherAudioPlaying() const {
    return host::AudioSession::shared().isOtherAudioPlaying();
}

bool CDAudioManager::isDeviceMuted() const {
    return host::AudioSession::shared().audioRoute().empty();
}

bool CDAudioManager::audioSessionSetActive(bool active) {
    // A refused call leaves _audioSessionActive at the last value the session accepted.
    if (!host::AudioSession::shared().setActive(active))
        return false;
    _audioSessionActive = active;
    return true;
}

bool CDAudioManager::audioSessionSetCategory(Category category) {
    return host::AudioSession::shared().setCategory(category);
}

CDLongAudioSource* CDAudioManager::audioSourceForChannel(int channel) const {
    return channel >= 0 && channel < kChannelCount ? _channels[channel].get() : nullptr;
}

CDLongAudioSource* CDAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    CDLongAudioSource* source = audioSourceForChannel(channel);
    if (source != nullptr)
        source->load(filePath);
    return source;
}

void CDAudioManager::preloadBackgroundMusic(const std::string& filePath) {
    backgroundMusic()->load(filePath);
}

void CDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    CDLongAudioSource* music = backgroundMusic();
    music->load(filePath);
    music->setNumberOfLoops(loop ? -1 : 0);
    if (_willPlayBackgroundMusic && !_mute)
        music->play();
}

void CDAudioManager::stopBackgroundMusic() {
    backgroundMusic()->stop();
}

void CDAudioManager::pauseBackgroundMusic() {
    backgroundMusic()->pause();
}

void CDAudioManager::resumeBackgroundMusic() {
    if (_willPlayBackgroundMusic && !_mute && backgroundMusic()->paused())
        backgroundMusic()->resume();
}

void CDAudioManager::rewindBackgroundMusic() {
    backgroundMusic()->rewind();
}

bool CDAudioManager::isBackgroundMusicPlaying() const {
    return backgroundMusic()->isPlaying();
}

void CDAudioManager::setBackgroundMusicCompletionListener(std::function<void()> listener) {
    _completionListener = std::move(listener);
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {
    // A copy: the listener may replace itself or end the manager.
    if (const std::function<void()> listener = _completionListener)
        listener();
}

// Muting a channel sets its player's volume to 0 and does not pause it, so unmuting brings the
// sound back without a new play call.
void CDAudioManager::setMute(bool mute) {
    if (mute == _mute)
        return;
    _mute = mute;
    _soundEngine->setMute(mute);
    for (auto& channel : _channels)
        channel->setMute(mute);
}

void CDAudioManager::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    _soundEngine->setEnabled(enabled);
    for (auto& channel : _channels)
        channel->setEnabled(enabled);
}

void CDAudioManager::setResignBehavior(int behavior, bool autoHandle) {
    // The flag keeps a second call from adding the three observers twice. A later call with
    // autoHandle false still changes the behaviour but leaves the observers in place.
    if (autoHandle && !_observingApplicationEvents) {
        host::NotificationCenter& center = host::NotificationCenter::defaultCenter();
        center.addObserver(
            host::kAppWillResignActiveNotification,
            [this](const host::Notification&) { applicationWillResignActive(); }, this);
        center.addObserver(
            host::kAppDidBecomeActiveNotification,
            [this](const host::Notification&) { applicationDidBecomeActive(); }, this);
        center.addObserver(
            host::kAppWillTerminateNotification,
            [this](const host::Notification&) { applicationWillTerminate(); }, this);
        _observingApplicationEvents = true;
    }
    _resignBehavior = behavior;
}

void CDAudioManager::applicationWillResignActive() {
    _resigned = true;
    // Only the session changes here; _mode is kept, and setMode(_mode) brings the proper category
    // back when the application returns.
    audioSessionSetCategory(Category::Ambient);
    if (_resignBehavior == kResignStop) {
        for (auto& channel : _channels)
            channel->stop();
    } else if (_resignBehavior == kResignStopAndResume) {
        for (auto& channel : _channels) {
            // This channel was paused by an earlier resign and has not been resumed since. It is
            // not playing now, so without this check the else branch would stop it and lose the
            // mark.
            if (channel->systemPaused)
                continue;
            if (channel->isPlaying()) {
                channel->systemPaused = true;
                channel->pause();
            } else {
                channel->systemPaused = false;
                channel->stop();
            }
        }
    }
}

void CDAudioManager::applicationDidBecomeActive() {
    if (!_resigned)
        return;
    _resigned = false;
    // The mode is applied before any channel resumes. In mode 2, if another application plays by
    // now, _willPlayBackgroundMusic turns false and the channels stay paused with systemPaused
    // set, so a later return to the foreground can still resume them.
    setMode(_mode);
    if (_resignBehavior == kResignStopAndResume && _willPlayBackgroundMusic) {
        for (auto& channel : _channels) {
            if (channel->systemPaused) {
                channel->resume();
                channel->systemPaused = false;
            }
        }
    }
}

void CDAudioManager::applicationWillTerminate() {
    stopBackgroundMusic();
}

void CDAudioManager::handleInterruption(const host::Notification& notification) {
    if (notification.name != host::kAudioSessionInterruptionNotification || notification.userInfo.empty())
        return;
    const long long* type = notification.info<long long>(host::kAudioSessionInterruptionTypeKey);
    if (type != nullptr && *type == host::kAudioSessionInterruptionTypeEnded)
        audioSessionResumed();
    else if (type != nullptr && *type == host::kAudioSessionInterruptionTypeBegan)
        audioSessionInterrupted();
    else
        gx::experimental::audioLog('D', kSource, 0, "Audio Session Interruption Notification case default.");
}

void CDAudioManager::audioSessionInterrupted() {
    if (_interrupted)
        return;
    _interrupted = true;
    // A retry still waiting belongs to the interruption before this one.
    _activationRetry.stop();
    audioSessionSetActive(false);
    if (alcGetCurrentContext() != nullptr) {
        alcMakeContextCurrent(nullptr);
        alGetError();
    }
}

void CDAudioManager::audioSessionResumed() {
    if (!_interrupted)
        return;
    _interrupted = false;
    // Without a main scheduler there is no timer to retry on, so the context is attached even
    // though the activation failed.
    if (audioSessionSetActive(true) || gx::Scheduler::getMain() == nullptr) {
        attachContext();
        return;
    }
    // The session may stay busy for a while after a call: try again on a timer rather
    // than sleeping on the main thread.
    _activationRetriesLeft = kActivationRetries;
    _activationRetry.start(
        "CDAudioManager", [this](float dt) { retryActivation(dt); }, kActivationRetryInterval);
}

void CDAudioManager::retryActivation(float) {
    // Counts down from 10, one try per tick, with ticks 0.5 s apart. A ninth failure leaves 1 and
    // waits for the next tick; a tenth leaves 0 and falls through, so the context is then attached
    // whether or not the session became active.
    --_activationRetriesLeft;
    if (!audioSessionSetActive(true) && _activationRetriesLeft > 0)
        return;
    _activationRetry.stop();
    attachContext();
}

void CDAudioManager::attachContext() {
    // A context that is already current is left alone, and nothing happens when there is no shared
    // context to attach.
    if (alcGetCurrentContext() == nullptr && gx::experimental::OpenALContext::get() != nullptr) {
        alcMakeContextCurrent(gx::experimental::OpenALContext::get());
        // Reading the error also clears it, so the next check does not pick up one left from
        // before.
        alGetError();
    }
}

void CDAudioManager::badAlContextHandler() {
    // A bad context reported during an interruption is treated as the end of that interruption.
    // audioSessionResumed() clears _interrupted, so further reports do nothing while the retries
    // run.
    if (_interrupted && alcGetCurrentContext() == nullptr)
        audioSessionResumed();
}

} // namespace gxsound
