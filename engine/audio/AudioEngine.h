#pragma once

#include <functional>
#include <string>

namespace gx {
namespace experimental {

// A play policy: how many instances may live at once under it (0: no limit) and the
// least time between two starts under it. Engines key their copy by name.
class AudioProfile {
public:
    std::string name;
    unsigned int maxInstances = 0;
    double minDelay = 0.0; // seconds
};

class AudioEngineImpl;
class AudioEngineThreadPool;

// How the scripts and the application shell play sound files. Class-level only: every
// playing instance has an id with one record here; a global instance limit and the
// named play policies decide which starts are admitted; the sound work goes to the
// OpenAL back end, created on first use, and files are decoded on a pool of 4 threads.
// Main thread.
class AudioEngine {
public:
    enum class InstanceState { NotFound = -1, Starting = 0, Playing = 1, Paused = 2 };

    static constexpr int INVALID_AUDIO_ID = -1;
    static constexpr float TIME_UNKNOWN = -1.0f;
    // The number of sources of the back end.
    static constexpr unsigned int kMaxInstanceCeiling = 24;

    // Creates the back end and the pool when missing; false when the back end fails.
    static bool lazyInit();
    // Stops and uncaches everything, then ends the pool, the back end and the default
    // profile; named profiles stay. The next use starts afresh.
    static void end();

    // The new instance's id, or INVALID_AUDIO_ID (limits are logged). The volume is
    // clamped to 0..1; a profile's fields are copied into the engine's slot of its name.
    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                      const AudioProfile* profile = nullptr);

    static void setLoop(int audioID, bool loop);
    static bool isLoop(int audioID);
    static void setVolume(int audioID, float volume);
    static float getVolume(int audioID);
    static void pause(int audioID);
    static void pauseAll();
    static void resume(int audioID);
    static void resumeAll();
    // Stops and forgets the instance; no finish callback.
    static void stop(int audioID);
    static void stopAll();
    static bool setCurrentTime(int audioID, float time);
    static float getCurrentTime(int audioID);
    // TIME_UNKNOWN until the instance plays.
    static float getDuration(int audioID);
    static InstanceState getState(int audioID);
    // Called once on the main thread when the instance played to its end, after the
    // engine forgot it.
    static void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);

    static int getMaxAudioInstance();
    // Accepts 1..24.
    static bool setMaxAudioInstance(int maxInstances);

    static void uncache(const std::string& filePath);
    static void uncacheAll();

    static AudioProfile* getProfile(int audioID);
    static AudioProfile* getProfile(const std::string& profileName);
    // Created on first call; from then on starts without a profile obey it.
    static AudioProfile* getDefaultProfile();

    // Decodes ahead of play; the callback gets the result on the main thread (at once
    // when the engine is disabled or the file is missing).
    static void preload(const std::string& filePath, std::function<void(bool)> callback = nullptr);

    static int getPlayingAudioCount();
    // Disabling stops everything.
    static void setEnabled(bool isEnabled);
    static bool isEnabled();

    // Queues work on the decoding pool; dropped when there is none.
    static void addTask(const std::function<void()>& task);
    // Forgets one record (the back end, when an instance ended or failed).
    static void remove(int audioID);

    // The clock of the minimum delay, in seconds; null restores the time of day.
    static void setClock(std::function<double()> clock);

private:
    friend class AudioEngineImpl;

    // The back end of the given generation started the instance.
    static void confirmPlaying(int audioID, unsigned int generation);
    // The path as given to play2d; empty for an unknown id.
    static std::string recordedPath(int audioID);
};

} // namespace experimental
} // namespace gx
