/*
 * Plays short sounds through a fixed pool of OpenAL sources and a growable table of buffers. A
 * load decodes a file to PCM and copies it into the buffer of its sound id; playSound() then picks
 * a source from a group's rotation, attaches that buffer and starts it. A source handed out for
 * direct control is locked out of the rotation. Nothing plays until the shared context is open,
 * which the constructor tries and later loads try again. Worker threads only decode, and queue the
 * uploads for the main thread.
 */
#include "audio/CDSoundEngine.h"

#include <AL/alc.h>

#include <vector>

#include "audio/AudioDecoder.h"
#include "audio/AudioLog.h"
#include "audio/CDSoundSource.h"
#include "audio/OpenALContext.h"
#include "io/FileUtils.h"
#include "scheduler/Scheduler.h"
#include "scheduler/ScheduledWork.h"
#include "host/app/NotificationCenter.h"

namespace gxsound {

namespace {

const char* const kSoundEngineSource = "CDSoundEngine";

// Shared by all engines; 0 means no rate was chosen, and initOpenAL() then puts in the default.
int s_mixerRate = 0;

// Frames per byte: a 16-bit stereo frame takes 4 bytes, hence 0.25. Other formats give 0 and so a
// duration of 0.
float formatFactor(ALenum format) {
    switch (format) {
    case AL_FORMAT_MONO8:
        return 1.0f;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO8:
        return 0.5f;
    case AL_FORMAT_STEREO16:
        return 0.25f;
    default:
        return 0.0f;
    }
}

// A whole sound file as 16-bit PCM; false when it cannot be read.
bool decodeFile(const std::string& fullPath, std::vector<char>& pcm, ALenum& format, ALsizei& frequency) {
    gx::experimental::AudioDecoder decoder;
    if (fullPath.empty() || !decoder.open(fullPath.c_str()))
        return false;
    pcm.resize(static_cast<std::size_t>(decoder.getTotalFrames()) * decoder.getBytesPerFrame());
    // A short read counts as failure, and so does a file without frames, which leaves nothing to
    // upload.
    if (decoder.readFixedFrames(decoder.getTotalFrames(), pcm.data()) != decoder.getTotalFrames() ||
        pcm.empty())
        return false;
    format = decoder.getChannelCount() == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    frequency = static_cast<ALsizei>(decoder.getSampleRate());
    return true;
}

} // namespace

CDSoundEngine::CDSoundEngine() : _buffers(kInitialBuffers) {
    lazyInitOpenAL();
}

CDSoundEngine::~CDSoundEngine() {
    *_alive = false;
    // A std::thread destroyed while joinable ends the process, so the loaders are joined even when
    // no context was opened. Jobs they have already queued find the cleared flag and return
    // without touching the engine.
    for (std::thread& loader : _loaders)
        loader.join();
    if (!_holdsContext)
        return;
    stopAllSounds();
    _groups.clear();
    // OpenAL does not delete a buffer that is still attached to a source, so the sources let go
    // and are deleted before the buffers. The context is released last because these calls need
    // it.
    for (int i = 0; i < _sourceTotal; ++i) {
        alSourcei(_sources[i].name, AL_BUFFER, 0);
        alDeleteSources(1, &_sources[i].name);
        _lastErrorCode = alGetError();
    }
    for (Buffer& buffer : _buffers)
        alDeleteBuffers(1, &buffer.name);
    alGetError();
    gx::experimental::OpenALContext::release();
}

void CDSoundEngine::setMixerSampleRate(int rate) {
    s_mixerRate = rate;
}

// Does nothing once it has succeeded. After a failed open it can be called again, as
// loadBufferFromData() does. At first a single group, id 0, holds the whole pool.
void CDSoundEngine::lazyInitOpenAL() {
    if (_functioning || !initOpenAL())
        return;
    setUpSourceGroups({_sourceTotal});
    _functioning = true;
    _rememberedGain = masterGain();
    _mute = false;
    _enabled = true;
    testGetGain();
}

bool CDSoundEngine::initOpenAL() {
    if (s_mixerRate == 0)
        s_mixerRate = kDefaultMixerRate;
    if (gx::experimental::OpenALContext::acquire(s_mixerRate) == nullptr) {
        gx::experimental::audioLog('E', kSoundEngineSource, 0, "cannot open the OpenAL device");
        return false;
    }
    _holdsContext = true;
    generateBuffers(0, static_cast<int>(_buffers.size()) - 1);
    generateSources();
    alGetError();
    return true;
}

// The device may offer fewer sources than the limit. The first failure ends the loop, so the
// usable sources are exactly the indices below _sourceTotal, which the loops over the pool rely
// on.
void CDSoundEngine::generateSources() {
    _sources.assign(kSourceLimit, Source{});
    _sourceTotal = 0;
    alGetError();
    for (Source& source : _sources) {
        alGenSources(1, &source.name);
        if (alGetError() != AL_NO_ERROR)
            break;
        alSourcei(source.name, AL_BUFFER, 0);
        source.usable = true;
        ++_sourceTotal;
    }
}

// Both ends are inclusive. The error is cleared before each name so that a failure marks just that
// buffer; a later load of its id asks for a new name through unloadBuffer().
void CDSoundEngine::generateBuffers(int startIndex, int endIndex) {
    for (int i = startIndex; i <= endIndex; ++i) {
        alGetError();
        alGenBuffers(1, &_buffers[i].name);
        _buffers[i].state = alGetError() == AL_NO_ERROR ? kBufferEmpty : kBufferFailed;
    }
}

bool CDSoundEngine::resizeBuffers(int increment) {
    const int oldTotal = bufferTotal();
    _buffers.resize(oldTotal + increment);
    generateBuffers(oldTotal, bufferTotal() - 1);
    return true;
}

// Sizes {8, 4} give group 0 the sources 0 to 7 and group 1 the sources 8 to 11, the latter stored
// as 16, 18, 20 and 22 with the lock bit clear. The sum is not checked against the pool; entries
// past it are skipped when a source is chosen.
void CDSoundEngine::setUpSourceGroups(const std::vector<int>& sourceCounts) {
    _groups.assign(sourceCounts.size(), SourceGroup{});
    int first = 0;
    for (std::size_t g = 0; g < sourceCounts.size(); ++g) {
        for (int j = 0; j < sourceCounts[g]; ++j)
            _groups[g].statuses.push_back((first + j) << 1);
        first += sourceCounts[g];
    }
}

void CDSoundEngine::defineSourceGroups(const std::vector<int>& sourceCounts) {
    if (!_groups.empty())
        stopAllSounds();
    setUpSourceGroups(sourceCounts);
}

bool CDSoundEngine::validGroup(int sourceGroupId) const {
    return sourceGroupId >= 0 && sourceGroupId < sourceGroupTotal();
}

bool CDSoundEngine::isSourcePlaying(int sourceIndex) const {
    // A group may name more sources than were generated: those never play.
    if (sourceIndex < 0 || sourceIndex >= _sourceTotal)
        return false;
    return isPlaying(_sources[sourceIndex].name);
}

bool CDSoundEngine::isPlaying(ALuint sourceName) const {
    ALint state = 0;
    alGetSourcei(sourceName, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Walks the group at most once round from startIndex and takes the first entry that is unlocked,
// generated and, in a non-interruptible group, not playing. In other groups a playing source may
// be taken, and playSound() then cuts off its sound.
int CDSoundEngine::sourceIndexForSourceGroup(int sourceGroupId) {
    if (!validGroup(sourceGroupId))
        return -1;
    SourceGroup& group = _groups[sourceGroupId];
    const int total = static_cast<int>(group.statuses.size());
    if (total == 0)
        return -1;
    int candidate = -1;
    group.currentIndex = group.startIndex;
    while (true) {
        const int status = group.statuses[group.currentIndex];
        if ((status & 1) == 0) {
            const int sourceIndex = status >> 1;
            // Sources past the generated ones are unusable.
            if (sourceIndex < _sourceTotal && !(group.nonInterruptible && isSourcePlaying(sourceIndex))) {
                candidate = sourceIndex;
                // The next search starts behind this entry. In a group of 3, taking entry 2 makes
                // startIndex 3, which is put back to 0 after the loop.
                group.startIndex = group.currentIndex + 1;
                break;
            }
        }
        if (++group.currentIndex >= total)
            group.currentIndex = 0;
        if (group.currentIndex == group.startIndex)
            break;
    }
    if (group.startIndex >= total)
        group.startIndex = 0;
    return candidate;
}

// Source 5 is stored as 10 when free and 11 when locked; the shift drops the lock bit before
// comparing. Groups do not overlap, so the first match is the only one.
void CDSoundEngine::lockSource(int sourceIndex, bool lock) {
    for (SourceGroup& group : _groups) {
        for (int& status : group.statuses) {
            if (status >> 1 == sourceIndex) {
                status = lock ? (status | 1) : (status & ~1);
                return;
            }
        }
    }
}

bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    std::vector<char> pcm;
    ALenum format = 0;
    ALsizei frequency = 0;
    const bool decoded =
        decodeFile(gx::FileUtils::getInstance()->fullPathForFilename(filePath), pcm, format, frequency);
    return loadBufferFromData(soundId, decoded ? pcm.data() : nullptr, format,
                              static_cast<ALsizei>(pcm.size()), frequency);
}

void CDSoundEngine::loadBuffersAsynchronously(std::vector<CDBufferLoadRequest> requests) {
    _loadProgress = 0.0f;
    for (CDBufferLoadRequest& request : requests)
        request.filePath = gx::FileUtils::getInstance()->fullPathForFilename(request.filePath);
    gx::Scheduler* scheduler = gx::Scheduler::getMain();
    // Without a main scheduler there is nowhere to queue the uploads: the files load right here,
    // and the notification is posted before this call returns.
    if (scheduler == nullptr) {
        for (const CDBufferLoadRequest& request : requests)
            loadBuffer(request.soundId, request.filePath);
        _loadProgress = 1.0f;
        host::NotificationCenter::defaultCenter().post(kCDN_AsynchLoadComplete);
        return;
    }
    const gx::ScheduledWork::Queue queue = gx::ScheduledWork::queueOf(scheduler);
    // The jobs share ownership of the flag, so it can still be read after the engine is gone.
    std::shared_ptr<bool> alive = _alive;
    _loaders.emplace_back([this, queue, alive, requests = std::move(requests)] {
        const float step = requests.empty() ? 0.0f : 1.0f / static_cast<float>(requests.size());
        for (const CDBufferLoadRequest& request : requests) {
            auto pcm = std::make_shared<std::vector<char>>();
            ALenum format = 0;
            ALsizei frequency = 0;
            const bool decoded = decodeFile(request.filePath, *pcm, format, frequency);
            const int soundId = request.soundId;
            queue.push([this, alive, pcm, decoded, format, frequency, soundId, step] {
                if (!*alive)
                    return;
                loadBufferFromData(soundId, decoded ? pcm->data() : nullptr, format,
                                   static_cast<ALsizei>(pcm->size()), frequency);
                _loadProgress = _loadProgress + step;
            });
        }
        queue.push([this, alive] {
            if (!*alive)
                return;
            // Set outright, since rounded steps may not add up to 1 and an empty request list adds
            // none.
            _loadProgress = 1.0f;
            host::NotificationCenter::defaultCenter().post(kCDN_AsynchLoadComplete);
        });
    });
}

bool CDSoundEngine::loadBufferFromData(int soundId, const void* data, ALenum format, ALsizei size,
                                       ALsizei freq) {
    std::lock_guard<std::recursive_mutex> lock(_bufferLoadLock);
    lazyInitOpenAL();
    if (soundId < 0 || !_functioning)
        return false;
    if (soundId >= bufferTotal()) {
        // With 64 buffers, id 70 lacks 7, rounded up to 16 for 80 in all; id 80 lacks 17 and gets
        // 32.
        const int missing = soundId - bufferTotal() + 1;
        const int increment = (missing + kBufferIncrement - 1) / kBufferIncrement * kBufferIncrement;
        if (!resizeBuffers(increment))
            return false;
    }
    // Taken only after the table has grown, because resizing may move the entries.
    Buffer& buffer = _buffers[soundId];
    if (data == nullptr) {
        buffer.state = kBufferFailed;
        return false;
    }
    // A loaded or failed buffer is first replaced by a fresh one, which also stops sources still
    // playing the old sound.
    if (buffer.state != kBufferEmpty && !unloadBuffer(soundId))
        return false;
    alGetError();
    alBufferData(buffer.name, format, data, size, freq);
    _lastErrorCode = alGetError();
    if (_lastErrorCode != AL_NO_ERROR) {
        buffer.state = kBufferFailed;
        return false;
    }
    buffer.format = format;
    buffer.size = size;
    buffer.frequency = freq;
    buffer.state = kBufferLoaded;
    return true;
}

// The sources using the buffer must drop it first, as OpenAL will not delete one in use. A new
// name is then generated at once, so the id can be loaded again.
bool CDSoundEngine::unloadBuffer(int soundId) {
    if (soundId < 0 || soundId >= bufferTotal())
        return false;
    Buffer& buffer = _buffers[soundId];
    for (int i = 0; i < _sourceTotal; ++i) {
        Source& source = _sources[i];
        if (source.attachedBuffer != buffer.name)
            continue;
        alGetError();
        alSourceStop(source.name);
        alSourcei(source.name, AL_BUFFER, 0);
        if (alGetError() == AL_NO_ERROR)
            source.attachedBuffer = 0;
    }
    alGetError();
    alDeleteBuffers(1, &buffer.name);
    if ((_lastErrorCode = alGetError()) != AL_NO_ERROR) {
        buffer.state = kBufferFailed;
        return false;
    }
    alGenBuffers(1, &buffer.name);
    if ((_lastErrorCode = alGetError()) != AL_NO_ERROR) {
        buffer.state = kBufferFailed;
        return false;
    }
    buffer.state = kBufferEmpty;
    return true;
}

bool CDSoundEngine::validateBufferId(int soundId) const {
    return soundId >= 0 && soundId < bufferTotal() && _buffers[soundId].state == kBufferLoaded;
}

int CDSoundEngine::bufferState(int soundId) const {
    return soundId >= 0 && soundId < bufferTotal() ? _buffers[soundId].state : kBufferFailed;
}

// 88200 bytes of 16-bit mono at 44100 Hz give 0.5 * 88200 / 44100 = 1 second. An id that is not
// loaded gives -1.
float CDSoundEngine::bufferDurationInSeconds(int soundId) const {
    if (!validateBufferId(soundId))
        return -1.0f;
    const Buffer& buffer = _buffers[soundId];
    return formatFactor(buffer.format) * static_cast<float>(buffer.size) /
           static_cast<float>(buffer.frequency);
}

int CDSoundEngine::bufferSizeInBytes(int soundId) const {
    return validateBufferId(soundId) ? _buffers[soundId].size : -1;
}

int CDSoundEngine::bufferFrequencyInHertz(int soundId) const {
    return validateBufferId(soundId) ? _buffers[soundId].frequency : -1;
}

ALuint CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain,
                                bool loop) {
    // Ids from outside are checked here rather than read past the tables.
    if (!validateBufferId(soundId) || !validGroup(sourceGroupId))
        return kNoSound;
    if (!_enabled || !_functioning || _groups[sourceGroupId].refusing)
        return kNoSound;
    const int sourceIndex = sourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex < 0)
        return kNoSource;
    Source& source = _sources[sourceIndex];
    const ALuint bufferName = _buffers[soundId].name;
    alGetError();
    // OpenAL rejects a new buffer on a playing source. The settings below are all written each
    // time, since a source keeps those of its last sound.
    if (isPlaying(source.name))
        alSourceStop(source.name);
    alSourcei(source.name, AL_BUFFER, static_cast<ALint>(bufferName));
    alSourcef(source.name, AL_PITCH, pitch);
    alSourcei(source.name, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source.name, AL_GAIN, gain);
    alSource3f(source.name, AL_POSITION, pan, 0.0f, 0.0f);
    alSourcePlay(source.name);
    // OpenAL holds the first error until it is read, so this one check covers all the calls since
    // the clear above.
    _lastErrorCode = alGetError();
    if (_lastErrorCode == AL_NO_ERROR) {
        source.attachedBuffer = bufferName;
        return source.name;
    }
    if (alcGetCurrentContext() == nullptr)
        host::NotificationCenter::defaultCenter().post(kCDN_BadAlContext);
    return kNoSource;
}

void CDSoundEngine::stopSound(ALuint sourceName) {
    if (_functioning)
        alSourceStop(sourceName);
}

void CDSoundEngine::pauseSound(ALuint sourceName) {
    if (_functioning)
        alSourcePause(sourceName);
}

void CDSoundEngine::resumeSound(ALuint sourceName) {
    if (!_functioning)
        return;
    // alSourcePlay() would start a stopped or playing source from the beginning, so only a paused
    // one is continued.
    ALint state = 0;
    alGetSourcei(sourceName, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED)
        alSourcePlay(sourceName);
}

void CDSoundEngine::stopAllSounds() {
    for (int i = 0; i < _sourceTotal; ++i)
        alSourceStop(_sources[i].name);
}

void CDSoundEngine::pauseAllSounds() {
    for (int i = 0; i < _sourceTotal; ++i)
        pauseSound(_sources[i].name);
}

void CDSoundEngine::resumeAllSounds() {
    for (int i = 0; i < _sourceTotal; ++i)
        resumeSound(_sources[i].name);
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!_functioning || !validGroup(sourceGroupId))
        return;
    for (int status : _groups[sourceGroupId].statuses) {
        if ((status >> 1) < _sourceTotal)
            alSourceStop(_sources[status >> 1].name);
    }
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    if (validGroup(sourceGroupId))
        _groups[sourceGroupId].nonInterruptible = isNonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabled) {
    if (!validGroup(sourceGroupId))
        return;
    _groups[sourceGroupId].refusing = !enabled;
    if (!enabled)
        stopSourceGroup(sourceGroupId);
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) const {
    return validGroup(sourceGroupId) && !_groups[sourceGroupId].refusing;
}

std::unique_ptr<CDSoundSource> CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!_functioning || !validateBufferId(soundId))
        return nullptr;
    const int sourceIndex = sourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex < 0)
        return nullptr;
    std::unique_ptr<CDSoundSource> source(new CDSoundSource(_sources[sourceIndex].name, sourceIndex, *this));
    lockSource(sourceIndex, true);
    if (!attachToBuffer(*source, soundId))
        return nullptr; // its destruction unlocks the source again
    // The pooled source may still carry the pitch, pan, gain and looping of an earlier sound.
    source->setPitch(1.0f);
    source->setPan(0.0f);
    source->setGain(1.0f);
    source->setLooping(false);
    return source;
}

// The error goes to the source object, not to lastErrorCode(). On failure its sound id and the
// recorded attachment stay as they were.
bool CDSoundEngine::attachToBuffer(CDSoundSource& source, int soundId) {
    if (!validateBufferId(soundId))
        return false;
    Source& record = _sources[source.sourceIndex()];
    alGetError();
    if (isPlaying(record.name))
        alSourceStop(record.name);
    alSourcei(record.name, AL_BUFFER, static_cast<ALint>(_buffers[soundId].name));
    if ((source._lastError = alGetError()) != AL_NO_ERROR)
        return false;
    record.attachedBuffer = _buffers[soundId].name;
    source._soundId = soundId;
    return true;
}

float CDSoundEngine::masterGain() const {
    if (_mute)
        return _rememberedGain;
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void CDSoundEngine::setMasterGain(float gain) {
    if (_mute)
        _rememberedGain = gain;
    else
        alListenerf(AL_GAIN, gain);
}

// Muting at 0.8 stores 0.8 and sets the listener to 0; setMasterGain(0.5) then changes just the
// stored value, and unmuting applies 0.5. The early return matters: a second mute would store the
// 0.
void CDSoundEngine::setMute(bool mute) {
    if (mute == _mute)
        return;
    if (mute) {
        alGetListenerf(AL_GAIN, &_rememberedGain);
        alListenerf(AL_GAIN, 0.0f);
        _mute = true;
    } else {
        _mute = false;
        alListenerf(AL_GAIN, _rememberedGain);
    }
}

void CDSoundEngine::setEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    if (!enabled)
        stopAllSounds();
}

// Writing 0 first makes sure that a 0.7 read back comes from the second write. The gain left on
// the source does not matter, as playSound() and soundSourceForSound() set their own.
void CDSoundEngine::testGetGain() {
    if (_sourceTotal == 0)
        return;
    const ALuint source = _sources[0].name;
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    ALfloat gain = 0.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    _getGainWorks = gain == 0.7f;
}

} // namespace gxsound
