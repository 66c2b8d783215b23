/*
 * Holds the audio session's state and turns changes of the interrupted flag into notifications.
 * The flag is set before posting, so observers, which run inside the call, already read the new
 * state.
 */
#include "host/device/AudioSession.h"

#include "host/app/NotificationCenter.h"

namespace host {

AudioSession& AudioSession::shared() {
    static AudioSession session(NotificationCenter::defaultCenter());
    return session;
}

AudioSession::AudioSession(NotificationCenter& center) : center_(center) {}

bool AudioSession::setCategory(Category category) {
    category_ = category;
    return true;
}

bool AudioSession::setActive(bool active) {
    // Only activations use up the planned failures: after failNextActivations(2), two
    // setActive(true) calls return false and leave active_ as it was, while setActive(false) still
    // succeeds.
    if (active && failingActivations_ > 0) {
        --failingActivations_;
        return false;
    }
    active_ = active;
    return true;
}

void AudioSession::beginInterruption() {
    if (interrupted_)
        return;
    interrupted_ = true;
    post(kAudioSessionInterruptionTypeBegan);
}

void AudioSession::endInterruption() {
    if (!interrupted_)
        return;
    interrupted_ = false;
    post(kAudioSessionInterruptionTypeEnded);
}

void AudioSession::post(long long type) {
    Notification notification{kAudioSessionInterruptionNotification, {}, {}};
    notification.userInfo[kAudioSessionInterruptionTypeKey] = type;
    center_.post(notification);
}

} // namespace host
