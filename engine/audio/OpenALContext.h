#pragma once

#include <AL/alc.h>

namespace gx {
namespace experimental {

// The process's one OpenAL device and context, shared by the audio engine and the
// simple audio engine's effect engine. OpenAL has one current context per process, so
// two engines with a context each would take each other's calls. The first user opens
// it and makes it current, the last one closes it. Main thread.
class OpenALContext {
public:
    // The shared context, opened when no user holds it (at the mixer rate, when one is
    // given and the device takes it) and made current; null when the device cannot be
    // opened, and then no user is counted.
    static ALCcontext* acquire(int mixerRate = 0);
    // One user less; the last one makes no context current and closes the device.
    static void release();
    // The open context, or null.
    static ALCcontext* get();
    static int users();
};

} // namespace experimental
} // namespace gx
