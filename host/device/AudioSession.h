#pragma once

#include <string>
#include <utility>

namespace host {

class NotificationCenter;

// Posted when another party takes the audio away (a call) and when it gives it back.
constexpr const char* kAudioSessionInterruptionNotification = "AudioSessionInterruptionNotification";
// User info key of the interruption notification: 1 began, 0 ended (an integer).
constexpr const char* kAudioSessionInterruptionTypeKey = "AudioSessionInterruptionTypeKey";
constexpr long long kAudioSessionInterruptionTypeBegan = 1;
constexpr long long kAudioSessionInterruptionTypeEnded = 0;

// The application's audio session: its category and activation, as the audio engines
// set them, and the interruptions the phone delivers, which tests and runs trigger
// here. Main thread.
class AudioSession {
public:
    enum class Category {
        SoloAmbient, // the phone's default: silences other audio
        Ambient,     // mixes with other audio
        Playback,
        PlayAndRecord,
    };

    // The session of the process, posting on the default notification centre.
    static AudioSession& shared();

    explicit AudioSession(NotificationCenter& center);
    AudioSession(const AudioSession&) = delete;
    AudioSession& operator=(const AudioSession&) = delete;

    bool setCategory(Category category);
    Category category() const { return category_; }
    bool setActive(bool active);
    bool isActive() const { return active_; }

    // The phone's side: an interruption begins or ends; each posts the interruption
    // notification with its type. A call that does not change the state posts nothing.
    void beginInterruption();
    void endInterruption();
    bool isInterrupted() const { return interrupted_; }
    // The phone's side: whether another application plays audio at the moment.
    void setOtherAudioPlaying(bool playing) { otherAudioPlaying_ = playing; }
    bool isOtherAudioPlaying() const { return otherAudioPlaying_; }
    // The phone's side: the next `count` activations fail, as while a call still holds
    // the audio.
    void failNextActivations(int count) { failingActivations_ = count; }
    // The phone's side: where sound goes now ("Speaker", "Headphone", ...); empty while
    // the device is silenced.
    void setAudioRoute(std::string route) { audioRoute_ = std::move(route); }
    const std::string& audioRoute() const { return audioRoute_; }

private:
    void post(long long type);

    NotificationCenter& center_;
    Category category_ = Category::SoloAmbient;
    bool active_ = false;
    bool interrupted_ = false;
    bool otherAudioPlaying_ = false;
    int failingActivations_ = 0;
    std::string audioRoute_ = "Speaker";
};

} // namespace host
