#pragma once

namespace host {
struct Notification;
}

namespace gx {
namespace experimental {

// Keeps OpenAL usable across audio-session interruptions: the context is detached while
// the session is interrupted and reattached afterwards; an interruption that outlasts
// the return to the foreground pauses the Director until it ends. Its three flags
// belong to the process and outlive any back end. Main thread.
class AudioEngineSessionHandler {
public:
    // Observes the interruptions and the application's resign/become active, and puts
    // the session into the ambient category.
    AudioEngineSessionHandler();
    ~AudioEngineSessionHandler();
    AudioEngineSessionHandler(const AudioEngineSessionHandler&) = delete;
    AudioEngineSessionHandler& operator=(const AudioEngineSessionHandler&) = delete;

    void handleInterruption(const host::Notification& notification);
};

} // namespace experimental
} // namespace gx
