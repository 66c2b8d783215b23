/*
 * Admits, records and controls playing sounds on behalf of its callers, and passes the sound work
 * to a back end. A start goes through the enabled switch, the file check, the global limit and the
 * limits of a policy slot before the back end gives it an id. That id is then entered in three
 * places that must agree: the id table, the list of its file and the list of its slot. Later calls
 * look the record up by id and forward to the back end, treating an unknown id as nothing to do.
 * The shared state lives in one function-level static and has no lock.
 */
#include "audio/AudioEngine.h"

#include <algorithm>
#include <list>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "audio/AudioEngineImpl.h"
#include "audio/AudioEngineThreadPool.h"
#include "base/ScriptEngineHolder.h"
#include "io/FileUtils.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "io/MissingFile.h"

namespace gx {
namespace experimental {

namespace {

// A start time or delay at or below this counts as not set.
constexpr double kTimeDelayPrecision = 0.0001;
constexpr int kWorkerCount = 4;

// The engine's copy of a policy with the ids admitted under it.
struct ProfileSlot {
    AudioProfile profile;
    // Ids admitted under this slot and not yet forgotten; the length of the list is compared with
    // the policy's instance limit.
    std::list<int> audioIDs;
    // Time of the last successful start under this slot; 0 means there was none yet.
    double lastPlayTime = 0.0;
};

struct InstanceRecord {
    std::string filePath;
    // Null when the instance started without a policy. It points into the profile table or at the
    // default slot, so records must be gone before the default slot is destroyed.
    ProfileSlot* profileSlot = nullptr;
    float volume = 1.0f;
    bool loop = false;
    // Filled on the first request that gets a known value from the back end, then served from
    // here.
    float duration = AudioEngine::TIME_UNKNOWN;
    // Stays Starting until confirmPlaying. Pause, seek and the time queries have no effect or give
    // a default until then.
    AudioEngine::InstanceState state = AudioEngine::InstanceState::Starting;
};

struct EngineState {
    bool enabled = true;
    unsigned int maxInstances = AudioEngine::kMaxInstanceCeiling;
    // Given up through its release call rather than delete, and nulled at once so that the next
    // lazyInit builds a new one.
    AudioEngineImpl* impl = nullptr;
    std::unique_ptr<AudioEngineThreadPool> pool;
    std::unique_ptr<ProfileSlot> defaultSlot;
    // Ids by file path, used by uncache to find what to stop. A list may be left empty after its
    // last id is removed.
    std::unordered_map<std::string, std::list<int>> fileTable;
    // Slots are never removed: records point at them.
    std::unordered_map<std::string, ProfileSlot> profileTable;
    std::unordered_map<int, InstanceRecord> idTable;
    std::function<double()> clock;
};

EngineState& engine() {
    static EngineState state;
    return state;
}

// The clock used for minimum delays: the injected one when set, else the time of day.
double now() {
    EngineState& e = engine();
    return e.clock ? e.clock() : utils::gettime();
}

float clampVolume(float volume) {
    return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

// The pointer stays good while other records are added, as unordered_map does not move its
// elements, but it dies when this record is erased.
InstanceRecord* recordOf(int audioID) {
    auto& table = engine().idTable;
    auto it = table.find(audioID);
    return it == table.end() ? nullptr : &it->second;
}

// Has to run before the record is erased, because the record holds the way to the slot. An id that
// is already gone from the list is ignored.
void forgetFromSlot(const InstanceRecord& record, int audioID) {
    if (record.profileSlot)
        record.profileSlot->audioIDs.remove(audioID);
}

} // namespace

// Cheap to call repeatedly: each part is created if it is missing. A back end that fails to
// initialise is dropped, so a later call tries again. The pool does not decide the result; without
// one, addTask drops its work.
bool AudioEngine::lazyInit() {
    EngineState& e = engine();
    if (e.impl == nullptr) {
        e.impl = new (std::nothrow) AudioEngineImpl();
        if (e.impl == nullptr)
            return false;
        if (!e.impl->init()) {
            e.impl->release();
            e.impl = nullptr;
            return false;
        }
    }
    if (e.pool == nullptr)
        e.pool.reset(new (std::nothrow) AudioEngineThreadPool(kWorkerCount));
    return true;
}

void AudioEngine::end() {
    EngineState& e = engine();
    // Nothing started by this back end may outlive it or meet a record of the next one.
    if (e.impl) {
        // Playing instances go first, then the cached sounds they may be using.
        stopAll();
        e.impl->uncacheAll();
    }
    e.idTable.clear();
    e.fileTable.clear();
    // Named slots keep their policy and last start time, but ids of the ended back end must not
    // count against the limits of the next one.
    for (auto& entry : e.profileTable)
        entry.second.audioIDs.clear();
    // The pool ends while the back end still exists; the back end is released afterwards.
    e.pool.reset();
    if (e.impl) {
        e.impl->release();
        e.impl = nullptr;
    }
    // A script may keep the default profile it was handed: its value is cut before the slot
    // goes, so a later use is a script error rather than a write into freed memory.
    if (e.defaultSlot) {
        ScriptEngineHolder::removeScriptValue(&e.defaultSlot->profile, "gxexp.AudioProfile");
        e.defaultSlot.reset();
    }
}

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, const AudioProfile* profile) {
    EngineState& e = engine();
    if (!e.enabled)
        return INVALID_AUDIO_ID;
    if (!FileUtils::getInstance()->isFileExist(filePath)) {
        MissingFile::note(filePath, "sound", "AudioEngine::play2d");
        return INVALID_AUDIO_ID;
    }
    if (!lazyInit())
        return INVALID_AUDIO_ID;

    // Without a profile the default slot applies, or no policy when getDefaultProfile was never
    // called. Passing the default profile itself also lands here, so it is not copied into the
    // named table.
    ProfileSlot* slot = e.defaultSlot.get();
    if (profile && (slot == nullptr || profile != &slot->profile)) {
        slot = &e.profileTable[profile->name];
        // The copy happens before the limits are checked, so a refused start still updates the
        // stored policy of that name.
        slot->profile = *profile;
    }

    // Counts records, including starting and paused ones. With the limit at 24, the start that
    // finds 24 records is refused.
    if (e.idTable.size() >= e.maxInstances) {
        log("Fail to play %s cause by limited max instance of AudioEngine", filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    if (slot) {
        if (slot->profile.maxInstances != 0 && slot->audioIDs.size() >= slot->profile.maxInstances) {
            log("Fail to play %s cause by limited max instance of AudioProfile", filePath.c_str());
            return INVALID_AUDIO_ID;
        }
        if (slot->profile.minDelay > kTimeDelayPrecision) {
            const double current = now();
            // The bound is inclusive. With a minimum delay of 0.5 and a last start at 10.0, a
            // start at 10.5 is refused and one at 10.6 passes. Refused starts do not move the last
            // start time.
            if (slot->lastPlayTime > kTimeDelayPrecision &&
                current - slot->lastPlayTime <= slot->profile.minDelay) {
                log("Fail to play %s cause by limited minimum delay", filePath.c_str());
                return INVALID_AUDIO_ID;
            }
        }
    }

    // Clamped before both uses, so the back end and the record hold the same volume and setVolume
    // can compare against it.
    volume = clampVolume(volume);
    const int audioID = e.impl->play2d(filePath, loop, volume);
    if (audioID == INVALID_AUDIO_ID)
        return INVALID_AUDIO_ID;

    e.fileTable[filePath].push_back(audioID);
    InstanceRecord& record = e.idTable[audioID];
    // The lookup yields an existing record if the id is already in the table; resetting it keeps
    // an old state or duration from showing through.
    record = InstanceRecord();
    record.filePath = filePath;
    record.volume = volume;
    record.loop = loop;
    if (slot) {
        // Reached after the back end accepted the start, so a failed one neither delays the next
        // nor takes a place in the slot.
        slot->lastPlayTime = now();
        slot->audioIDs.push_back(audioID);
    }
    record.profileSlot = slot;
    return audioID;
}

void AudioEngine::setLoop(int audioID, bool loop) {
    InstanceRecord* record = recordOf(audioID);
    // Forwarded on a real change only; repeating the current value costs the back end nothing.
    if (record && record->loop != loop) {
        engine().impl->setLoop(audioID, loop);
        record->loop = loop;
    }
}

bool AudioEngine::isLoop(int audioID) {
    if (InstanceRecord* record = recordOf(audioID))
        return record->loop;
    log("AudioEngine::isLoop-->The audio instance %d is non-existent", audioID);
    return false;
}

void AudioEngine::setVolume(int audioID, float volume) {
    InstanceRecord* record = recordOf(audioID);
    if (record == nullptr)
        return;
    volume = clampVolume(volume);
    // Compares the clamped value: asking for 1.5 while the record holds 1.0 changes nothing.
    if (record->volume != volume) {
        engine().impl->setVolume(audioID, volume);
        record->volume = volume;
    }
}

float AudioEngine::getVolume(int audioID) {
    if (InstanceRecord* record = recordOf(audioID))
        return record->volume;
    log("AudioEngine::getVolume-->The audio instance %d is non-existent", audioID);
    return 0.0f;
}

void AudioEngine::pause(int audioID) {
    InstanceRecord* record = recordOf(audioID);
    // Acts on Playing alone. An instance still starting is not paused and will go on to play, and
    // pausing twice reaches the back end once.
    if (record && record->state == InstanceState::Playing) {
        engine().impl->pause(audioID);
        record->state = InstanceState::Paused;
    }
}

void AudioEngine::pauseAll() {
    for (auto& entry : engine().idTable)
        pause(entry.first);
}

void AudioEngine::resume(int audioID) {
    InstanceRecord* record = recordOf(audioID);
    // The counterpart of pause: an instance that is starting or already playing is left alone.
    if (record && record->state == InstanceState::Paused) {
        engine().impl->resume(audioID);
        record->state = InstanceState::Playing;
    }
}

void AudioEngine::resumeAll() {
    for (auto& entry : engine().idTable)
        resume(entry.first);
}

void AudioEngine::stop(int audioID) {
    if (recordOf(audioID) == nullptr)
        return;
    engine().impl->stop(audioID);
    // Looks the id up afresh, so it does no harm if the back end's stop already dropped the
    // record.
    remove(audioID);
}

void AudioEngine::stopAll() {
    EngineState& e = engine();
    if (e.impl == nullptr)
        return;
    e.impl->stopAll();
    // The slots outlive the records, so each id is taken out of its slot while the record still
    // says which slot that is. The tables are cleared afterwards.
    for (auto& entry : e.idTable)
        forgetFromSlot(entry.second, entry.first);
    e.fileTable.clear();
    e.idTable.clear();
}

bool AudioEngine::setCurrentTime(int audioID, float time) {
    InstanceRecord* record = recordOf(audioID);
    // The back end is not asked about a position before the start is confirmed; the caller gets
    // false and may try again later.
    if (record == nullptr || record->state == InstanceState::Starting)
        return false;
    return engine().impl->setCurrentTime(audioID, time);
}

float AudioEngine::getCurrentTime(int audioID) {
    InstanceRecord* record = recordOf(audioID);
    if (record == nullptr || record->state == InstanceState::Starting)
        return 0.0f;
    return engine().impl->getCurrentTime(audioID);
}

float AudioEngine::getDuration(int audioID) {
    InstanceRecord* record = recordOf(audioID);
    if (record == nullptr || record->state == InstanceState::Starting)
        return TIME_UNKNOWN;
    // TIME_UNKNOWN doubles as the not-yet-asked mark, so the back end is asked again as long as it
    // answers with that value.
    if (record->duration == TIME_UNKNOWN)
        record->duration = engine().impl->getDuration(audioID);
    return record->duration;
}

AudioEngine::InstanceState AudioEngine::getState(int audioID) {
    InstanceRecord* record = recordOf(audioID);
    return record ? record->state : InstanceState::NotFound;
}

void AudioEngine::setFinishCallback(int audioID,
                                    const std::function<void(int, const std::string&)>& callback) {
    if (recordOf(audioID))
        engine().impl->setFinishCallback(audioID, callback);
}

int AudioEngine::getMaxAudioInstance() {
    return static_cast<int>(engine().maxInstances);
}

bool AudioEngine::setMaxAudioInstance(int maxInstances) {
    // The range is checked on the signed value; a negative number cast to unsigned would look
    // huge.
    if (maxInstances < 1 || maxInstances > static_cast<int>(kMaxInstanceCeiling))
        return false;
    // Lowering the limit stops nothing: with 10 instances alive and a new limit of 5, starts are
    // refused until fewer than 5 remain.
    engine().maxInstances = static_cast<unsigned int>(maxInstances);
    return true;
}

void AudioEngine::uncache(const std::string& filePath) {
    EngineState& e = engine();
    auto it = e.fileTable.find(filePath);
    if (it != e.fileTable.end() && e.impl) {
        // The back end's stop may forget records while this runs: walk a copy.
        const std::vector<int> ids(it->second.begin(), it->second.end());
        for (int audioID : ids) {
            // A stop reports other instances that ended meanwhile; a report may end the engine.
            if (e.impl == nullptr)
                return;
            e.impl->stop(audioID);
            // Searched again after the stop, since the record may have gone during that call. The
            // ids are not removed from the file's list one by one, as the whole entry is erased
            // below.
            auto record = e.idTable.find(audioID);
            if (record != e.idTable.end()) {
                forgetFromSlot(record->second, audioID);
                e.idTable.erase(record);
            }
        }
        // Erased by key, because the stops above may have changed the table and left the earlier
        // iterator invalid.
        e.fileTable.erase(filePath);
    }
    // Also done when nothing of this file was playing: a preloaded sound has a cache but no
    // record.
    if (e.impl)
        e.impl->uncache(filePath);
}

void AudioEngine::uncacheAll() {
    EngineState& e = engine();
    if (e.impl == nullptr)
        return;
    stopAll();
    e.impl->uncacheAll();
}

// Returns the engine's own copy, so edits through the pointer govern later starts under that slot,
// until a start with a profile of the same name overwrites them.
AudioProfile* AudioEngine::getProfile(int audioID) {
    InstanceRecord* record = recordOf(audioID);
    return record && record->profileSlot ? &record->profileSlot->profile : nullptr;
}

AudioProfile* AudioEngine::getProfile(const std::string& profileName) {
    auto& table = engine().profileTable;
    auto it = table.find(profileName);
    return it == table.end() ? nullptr : &it->second.profile;
}

AudioProfile* AudioEngine::getDefaultProfile() {
    EngineState& e = engine();
    // A new slot has no instance limit and no delay, so it restricts nothing until the caller
    // edits it. Instances started earlier without a slot are not counted in it.
    if (!e.defaultSlot)
        e.defaultSlot.reset(new ProfileSlot());
    return &e.defaultSlot->profile;
}

// Makes no record and takes no id, so neither the global limit nor a policy applies to it.
void AudioEngine::preload(const std::string& filePath, std::function<void(bool)> callback) {
    EngineState& e = engine();
    if (!e.enabled) {
        if (callback)
            callback(false);
        return;
    }
    lazyInit();
    if (e.impl == nullptr)
        return;
    if (!FileUtils::getInstance()->isFileExist(filePath)) {
        MissingFile::note(filePath, "sound", "AudioEngine::preload");
        if (callback)
            callback(false);
        return;
    }
    e.impl->preload(filePath, std::move(callback));
}

int AudioEngine::getPlayingAudioCount() {
    return static_cast<int>(engine().idTable.size());
}

void AudioEngine::setEnabled(bool isEnabled) {
    EngineState& e = engine();
    if (e.enabled == isEnabled)
        return;
    e.enabled = isEnabled;
    // Preloaded sounds stay cached, so enabling again does not require decoding them anew.
    if (!isEnabled)
        stopAll();
}

bool AudioEngine::isEnabled() {
    return engine().enabled;
}

void AudioEngine::addTask(const std::function<void()>& task) {
    EngineState& e = engine();
    if (lazyInit() && e.pool)
        e.pool->addTask(task);
}

// Drops the id from the slot and the file list before erasing the record, as both are found
// through the record. Unknown ids are ignored, so a second call for the same id is harmless.
void AudioEngine::remove(int audioID) {
    EngineState& e = engine();
    auto it = e.idTable.find(audioID);
    if (it == e.idTable.end())
        return;
    forgetFromSlot(it->second, audioID);
    auto file = e.fileTable.find(it->second.filePath);
    if (file != e.fileTable.end())
        file->second.remove(audioID);
    e.idTable.erase(it);
}

void AudioEngine::setClock(std::function<double()> clock) {
    engine().clock = std::move(clock);
}

void AudioEngine::confirmPlaying(int audioID, unsigned int generation) {
    EngineState& e = engine();
    // A confirmation may arrive after its back end was ended and replaced. The generation keeps it
    // from marking an instance of the new back end that happens to have the same id.
    if (e.impl == nullptr || e.impl->_generation != generation)
        return;
    InstanceRecord* record = recordOf(audioID);
    // A confirmation changes nothing but a starting instance, so a paused one is not set back to
    // Playing.
    if (record && record->state == InstanceState::Starting)
        record->state = InstanceState::Playing;
}

// Returns a copy, so the path remains usable after the record is removed.
std::string AudioEngine::recordedPath(int audioID) {
    InstanceRecord* record = recordOf(audioID);
    return record ? record->filePath : std::string();
}

} // namespace experimental
} // namespace gx
