/*
 * Turns three notifications into attaching and detaching the OpenAL context. An interruption that
 * begins in the background detaches at once; one that begins in the foreground waits for the
 * application to resign active. Its end reattaches at once in the foreground, or on the next
 * return to it. The flags below carry this state from one notification to the next, so the order
 * in which the notifications arrive decides the path taken.
 */
#include "audio/AudioEngineSessionHandler.h"

#include <AL/alc.h>

#include "audio/AudioEngineImpl.h"
#include "audio/AudioLog.h"
#include "director/Director.h"
#include "host/app/Application.h"
#include "host/device/AudioSession.h"
#include "host/app/NotificationCenter.h"

namespace gx {
namespace experimental {

namespace {

const char* const kSessionSource = "AudioEngine-inl";

// The process's, whatever back end comes and goes.
bool s_isAudioSessionInterrupted = false;
// Set when an interruption begins in the foreground; the next resign-active notification consumes
// it and detaches the context.
bool s_pauseOnResignActive = false;
// Set when an interruption ends in the background; the next become-active notification consumes it
// and reattaches the context.
bool s_resumeOnBecomingActive = false;

bool applicationIsActive() {
    // Without an application object (engine tests) the process counts as in the foreground.
    host::Application* application = host::Application::shared();
    return application == nullptr || application->state() == host::Application::State::Active;
}

bool setAmbientCategory() {
    return host::AudioSession::shared().setCategory(host::AudioSession::Category::Ambient);
}

void attachContext() {
    // With no context held, currentContext is null and this call leaves none current, the same as
    // detachContext.
    alcMakeContextCurrent(static_cast<ALCcontext*>(AudioEngineImpl::currentContext()));
}

void detachContext() {
    alcMakeContextCurrent(nullptr);
}

} // namespace

AudioEngineSessionHandler::AudioEngineSessionHandler() {
    host::NotificationCenter& center = host::NotificationCenter::defaultCenter();
    for (const char* name : {host::kAudioSessionInterruptionNotification,
                             host::kAppDidBecomeActiveNotification, host::kAppWillResignActiveNotification}) {
        // All three names lead to one handler. The trailing this is the key by which the
        // destructor removes them, which it must do because the lambda holds a bare pointer.
        center.addObserver(
            name, [this](const host::Notification& notification) { handleInterruption(notification); }, this);
    }
    if (!setAmbientCategory())
        audioLog('E', kSessionSource, 117, "Fail to set audio session.");
}

AudioEngineSessionHandler::~AudioEngineSessionHandler() {
    host::NotificationCenter::defaultCenter().removeObserversOf(this);
}

// A call taken in the foreground might run like this: began sets the pause flag, resign active
// detaches, ended in the background sets the resume flag, and become active reattaches. If become
// active comes before ended, the Director is paused, and the ended notification then reattaches
// and resumes it.
void AudioEngineSessionHandler::handleInterruption(const host::Notification& notification) {
    if (notification.name == host::kAudioSessionInterruptionNotification) {
        const long long* type = notification.info<long long>(host::kAudioSessionInterruptionTypeKey);
        // A notification without a type changes nothing.
        if (type == nullptr)
            return;
        if (*type == host::kAudioSessionInterruptionTypeBegan) {
            s_isAudioSessionInterrupted = true;
            // In the background no resign-active notification is due, so the context has to be
            // detached here.
            if (!applicationIsActive()) {
                audioLog('D', kSessionSource, 137,
                         "AVAudioSessionInterruptionTypeBegan, application != UIApplicationStateActive, "
                         "alcMakeContextCurrent(nullptr)");
                detachContext();
            } else {
                audioLog('D', kSessionSource, 142,
                         "AVAudioSessionInterruptionTypeBegan, application == UIApplicationStateActive, "
                         "pauseOnResignActive = true");
                s_pauseOnResignActive = true;
            }
        } else if (*type == host::kAudioSessionInterruptionTypeEnded) {
            s_isAudioSessionInterrupted = false;
            if (applicationIsActive()) {
                audioLog('D', kSessionSource, 153,
                         "AVAudioSessionInterruptionTypeEnded, application == UIApplicationStateActive, "
                         "alcMakeContextCurrent(s_ALContext)");
                // The session is activated before the context is made current again, here and in
                // the become-active branch.
                host::AudioSession::shared().setActive(true);
                attachContext();
                if (Director::exists() && Director::getInstance()->isPaused()) {
                    audioLog('D', kSessionSource, 159,
                             "AVAudioSessionInterruptionTypeEnded, director was paused, try to resume it.");
                    Director::getInstance()->resume();
                }
            } else {
                audioLog('D', kSessionSource, 165,
                         "AVAudioSessionInterruptionTypeEnded, application != UIApplicationStateActive, "
                         "resumeOnBecomingActive = true");
                // Reattaching is left to the become-active notification, as the application is not
                // in the foreground yet.
                s_resumeOnBecomingActive = true;
            }
        }
    } else if (notification.name == host::kAppWillResignActiveNotification) {
        audioLog('D', kSessionSource, 172, "UIApplicationWillResignActiveNotification");
        if (s_pauseOnResignActive) {
            s_pauseOnResignActive = false;
            audioLog('D', kSessionSource, 176,
                     "UIApplicationWillResignActiveNotification, alcMakeContextCurrent(nullptr)");
            detachContext();
        }
    } else if (notification.name == host::kAppDidBecomeActiveNotification) {
        audioLog('D', kSessionSource, 182, "UIApplicationDidBecomeActiveNotification");
        if (s_resumeOnBecomingActive) {
            s_resumeOnBecomingActive = false;
            audioLog('D', kSessionSource, 186,
                     "UIApplicationDidBecomeActiveNotification, alcMakeContextCurrent(s_ALContext)");
            if (!setAmbientCategory()) {
                audioLog('E', kSessionSource, 190, "Fail to set audio session.");
                return;
            }
            host::AudioSession::shared().setActive(true);
            attachContext();
        } else if (s_isAudioSessionInterrupted) {
            audioLog('D', kSessionSource, 198, "Audio session is still interrupted, pause director!");
            if (Director::exists())
                Director::getInstance()->pause();
        }
    }
}

} // namespace experimental
} // namespace gx
