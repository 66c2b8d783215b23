/*
 * Appends each sound request to one mutex-guarded list shared by the whole process, which grows
 * until clearPlayed() empties it.
 */
#include "host/device/SystemSound.h"

#include <mutex>

namespace host {

namespace {
std::mutex s_mutex;
std::vector<SystemSound::Played> s_played;

void record(std::uint32_t id, bool alert) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_played.push_back(SystemSound::Played{id, alert});
}
} // namespace

void SystemSound::play(std::uint32_t soundId) {
    record(soundId, false);
}

void SystemSound::playAlert(std::uint32_t soundId) {
    record(soundId, true);
}

// Returns a copy, so later requests or a clear do not alter what the caller holds.
std::vector<SystemSound::Played> SystemSound::played() {
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_played;
}

void SystemSound::clearPlayed() {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_played.clear();
}

} // namespace host
