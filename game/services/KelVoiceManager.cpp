/*
 * Holds the one voice manager, built on first request, and ties a notification subscription to its
 * lifetime: the constructor adds the observer and the destructor removes it.
 */
#include "game/services/KelVoiceManager.h"

#include <new>

#include "host/app/NotificationCenter.h"

namespace {

const char* const kPlaybackQueueStopped = "playbackQueueStopped";

KelVoiceManager* s_voiceManager = nullptr;

} // namespace

KelVoiceManager* KelVoiceManager::getInstance() {
    if (s_voiceManager == nullptr)
        s_voiceManager = new (std::nothrow) KelVoiceManager();
    return s_voiceManager;
}

void KelVoiceManager::destroyInstance() {
    delete s_voiceManager;
    s_voiceManager = nullptr;
}

KelVoiceManager::KelVoiceManager() {
    // The callback captures this, so the subscription must not outlive the object; _observer is
    // what the destructor needs to end it.
    _observer = host::NotificationCenter::defaultCenter().addObserver(
        kPlaybackQueueStopped, [this](const host::Notification&) { onPlayCompleted(); }, this);
}

KelVoiceManager::~KelVoiceManager() {
    host::NotificationCenter::defaultCenter().removeObserver(_observer);
}

bool KelVoiceManager::startRecord(const std::string& /*path*/) {
    return true;
}
