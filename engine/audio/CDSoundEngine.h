#pragma once

#include <AL/al.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/CDAudioInterruptTarget.h"
#include "audio/CDBufferLoadRequest.h"

namespace gxsound {

class CDSoundSource;

// Posted (no object) when starting a source failed while no OpenAL context was current.
constexpr const char* kCDN_BadAlContext = "kCDN_BadAlContext";
// Posted (no object) when every buffer of an asynchronous load was loaded.
constexpr const char* kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";

// Short sound effects on OpenAL: a table of buffers indexed by sound id, a pool of at
// most 32 sources split into consecutive source groups, and round-robin choice of a
// source within a group. It uses the process's shared OpenAL context. Main thread.
class CDSoundEngine : public CDAudioInterruptTarget {
public:
    static constexpr int kSourceLimit = 32;
    static constexpr int kInitialBuffers = 64;
    static constexpr int kBufferIncrement = 16;
    // playSound refused: engine disabled or not functioning, unknown or unloaded sound,
    // unknown or refusing group.
    static constexpr ALuint kNoSound = 0xFEEDBAB;
    // No usable source in the group, or starting it failed.
    static constexpr ALuint kNoSource = 0xFEEDFAC;
    static constexpr int kDefaultMixerRate = 44100;

    enum BufferState { kBufferEmpty = 0, kBufferLoaded = 1, kBufferFailed = 2 };

    CDSoundEngine();
    ~CDSoundEngine() override;
    CDSoundEngine(const CDSoundEngine&) = delete;
    CDSoundEngine& operator=(const CDSoundEngine&) = delete;

    // The mixer rate of engines opened afterwards (when this one opens the shared context).
    static void setMixerSampleRate(int rate);

    // Splits the sources into groups of the given sizes, stopping every sound first.
    void defineSourceGroups(const std::vector<int>& sourceCounts);
    int sourceGroupTotal() const { return static_cast<int>(_groups.size()); }

    // Reads the file (any format the decoder takes) into the buffer of the sound id.
    bool loadBuffer(int soundId, const std::string& filePath);
    // Copies the PCM data into the sound id's buffer; the table grows by multiples of 16
    // to take the id. Null data marks the buffer failed.
    bool loadBufferFromData(int soundId, const void* data, ALenum format, ALsizei size, ALsizei freq);
    // Decodes the files on a worker thread and loads them, in order, on the main thread;
    // the progress runs from 0 to 1, then "kCDN_AsynchLoadComplete" is posted.
    void loadBuffersAsynchronously(std::vector<CDBufferLoadRequest> requests);
    float asynchLoadProgress() const { return _loadProgress; }
    void setAsynchLoadProgress(float progress) { _loadProgress = progress; }
    // Stops the sources playing it and leaves the id empty.
    bool unloadBuffer(int soundId);
    bool validateBufferId(int soundId) const;
    float bufferDurationInSeconds(int soundId) const;
    int bufferSizeInBytes(int soundId) const;
    int bufferFrequencyInHertz(int soundId) const;
    int bufferTotal() const { return static_cast<int>(_buffers.size()); }
    int bufferState(int soundId) const;

    // The OpenAL source name that plays the sound, or kNoSound / kNoSource.
    ALuint playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain, bool loop);
    void stopSound(ALuint sourceName);
    void pauseSound(ALuint sourceName);
    void resumeSound(ALuint sourceName);
    void stopAllSounds();
    void pauseAllSounds();
    void resumeAllSounds();
    void stopSourceGroup(int sourceGroupId);
    // While set, a source still playing is not taken for a new sound of the group.
    void setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible);
    // A disabled group refuses new sounds (kNoSound); disabling stops its sources.
    void setSourceGroupEnabled(int sourceGroupId, bool enabled);
    bool sourceGroupEnabled(int sourceGroupId) const;

    // A source taken out of its group's rotation for direct control until the returned
    // object is destroyed; null when none is free or the sound cannot be attached.
    std::unique_ptr<CDSoundSource> soundSourceForSound(int soundId, int sourceGroupId);

    // The listener gain; while muted the gain that unmuting restores.
    float masterGain() const;
    void setMasterGain(float gain);
    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    // Disabling stops every sound.
    void setEnabled(bool enabled) override;

    bool functioning() const { return _functioning; }
    ALenum lastErrorCode() const { return _lastErrorCode; }
    bool getGainWorks() const { return _getGainWorks; }
    int sourceTotal() const { return _sourceTotal; }
    bool isPlaying(ALuint sourceName) const;

private:
    friend class CDSoundSource;

    struct Source {
        bool usable = false;
        ALuint name = 0;
        ALuint attachedBuffer = 0;
    };
    struct Buffer {
        ALuint name = 0;
        int state = kBufferEmpty;
        ALenum format = 0;
        ALsizei size = 0;
        ALsizei frequency = 0;
    };
    struct SourceGroup {
        int startIndex = 0;
        int currentIndex = 0;
        bool refusing = false;
        bool nonInterruptible = false;
        // Per source: its index shifted left by one, the lowest bit set while locked.
        std::vector<int> statuses;
    };

    void lazyInitOpenAL();
    bool initOpenAL();
    void generateSources();
    void generateBuffers(int startIndex, int endIndex);
    bool resizeBuffers(int increment);
    void setUpSourceGroups(const std::vector<int>& sourceCounts);
    bool validGroup(int sourceGroupId) const;
    // The pool index of the group's next source, or -1.
    int sourceIndexForSourceGroup(int sourceGroupId);
    void lockSource(int sourceIndex, bool lock);
    bool attachToBuffer(CDSoundSource& source, int soundId);
    void testGetGain();
    bool isSourcePlaying(int sourceIndex) const;

    std::vector<Source> _sources;
    int _sourceTotal = 0;
    std::vector<Buffer> _buffers;
    std::vector<SourceGroup> _groups;
    bool _functioning = false;
    bool _holdsContext = false;
    float _rememberedGain = 1.0f;
    bool _mute = false;
    bool _enabled = true;
    bool _getGainWorks = false;
    ALenum _lastErrorCode = AL_NO_ERROR;
    std::recursive_mutex _bufferLoadLock;
    std::atomic<float> _loadProgress{0.0f};
    // Decoding threads of asynchronous loads, joined at destruction; what they queue for
    // the main thread checks that the engine still lives.
    std::vector<std::thread> _loaders;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace gxsound
