/*
 * Counts the users of one shared OpenAL device and context. The first acquire() opens both, later
 * ones only add a user, and the release() that brings the count to 0 closes them, so each
 * successful acquire() needs one release().
 */
#include "audio/OpenALContext.h"

#include <AL/alc.h>

namespace gx {
namespace experimental {

namespace {

ALCdevice* s_device = nullptr;
ALCcontext* s_context = nullptr;
int s_users = 0;

} // namespace

ALCcontext* OpenALContext::acquire(int mixerRate) {
    if (s_context == nullptr) {
        s_device = alcOpenDevice(nullptr);
        if (s_device == nullptr)
            return nullptr;
        // The rate counts only for the call that opens the context; later users get the existing
        // one whatever they pass.
        const ALCint attributes[] = {ALC_FREQUENCY, mixerRate, 0};
        s_context = alcCreateContext(s_device, mixerRate > 0 ? attributes : nullptr);
        if (s_context == nullptr) {
            alcCloseDevice(s_device);
            s_device = nullptr;
            return nullptr;
        }
        alcMakeContextCurrent(s_context);
    }
    ++s_users;
    return s_context;
}

void OpenALContext::release() {
    // A surplus release does nothing. With two users the first call leaves 1 and returns; the
    // second reaches 0 and closes.
    if (s_users == 0 || --s_users > 0)
        return;
    // Order matters: a context must not be current when destroyed, and must be gone before its
    // device closes.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s_context);
    s_context = nullptr;
    alcCloseDevice(s_device);
    s_device = nullptr;
}

ALCcontext* OpenALContext::get() {
    return s_context;
}

int OpenALContext::users() {
    return s_users;
}

} // namespace experimental
} // namespace gx
