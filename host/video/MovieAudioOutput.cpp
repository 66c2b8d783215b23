/*
 * Streams a movie's sound through one OpenAL source and a small pool of buffers. A buffer is
 * either in the free list or queued on the source; queue() moves it one way, reclaim() and stop()
 * move it back. The list of queued sample counts runs in the same order as the source's queue,
 * which is what makes queuedSeconds() right.
 */
#include "host/video/MovieAudioOutput.h"

#include <AL/al.h>
#include <AL/alc.h>

#include "host/video/MovieDecoder.h"

namespace host {

namespace {
constexpr int kBufferCount = 6;
} // namespace

MovieAudioOutput::MovieAudioOutput() {
    if (!alcGetCurrentContext())
        return;
    // Clears an older error, so that the checks below see only their own calls.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR)
        return;
    ALuint buffers[kBufferCount] = {};
    alGenBuffers(kBufferCount, buffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        return;
    }
    _source = source;
    _free.assign(buffers, buffers + kBufferCount);
    // Movie sound is not placed in the scene.
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
}

MovieAudioOutput::~MovieAudioOutput() {
    if (!_source)
        return;
    stop();
    ALuint source = _source;
    alDeleteSources(1, &source);
    for (unsigned buffer : _free) {
        ALuint name = buffer;
        alDeleteBuffers(1, &name);
    }
}

// The source gives buffers back oldest first, so each one unqueued takes the front count with it.
void MovieAudioOutput::reclaim() {
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        _free.push_back(buffer);
        if (!_queuedSamples.empty())
            _queuedSamples.erase(_queuedSamples.begin());
    }
}

int MovieAudioOutput::freeBuffers() {
    if (!_source)
        return 0;
    reclaim();
    return static_cast<int>(_free.size());
}

bool MovieAudioOutput::queue(const std::vector<std::int16_t>& interleaved) {
    if (!_source || interleaved.empty())
        return false;
    reclaim();
    if (_free.empty())
        return false;
    ALuint buffer = _free.back();
    _free.pop_back();
    alBufferData(buffer, AL_FORMAT_STEREO16, interleaved.data(),
                 static_cast<ALsizei>(interleaved.size() * sizeof(std::int16_t)), MovieDecoder::kSampleRate);
    alSourceQueueBuffers(_source, 1, &buffer);
    _queuedSamples.push_back(interleaved.size() / 2);
    return true;
}

// The play offset counts from the start of the queue, so played buffers are reclaimed first.
// Counts of 1000 and 1000 with an offset of 300 leave 1700 samples.
double MovieAudioOutput::queuedSeconds() {
    if (!_source)
        return 0.0;
    reclaim();
    std::size_t samples = 0;
    for (std::size_t count : _queuedSamples)
        samples += count;
    ALint offset = 0;
    alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    if (offset > 0 && static_cast<std::size_t>(offset) < samples)
        samples -= static_cast<std::size_t>(offset);
    return static_cast<double>(samples) / MovieDecoder::kSampleRate;
}

void MovieAudioOutput::play() {
    if (!_source)
        return;
    ALint state = 0;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    // Playing a source that already plays would restart it from the head of its queue.
    if (state != AL_PLAYING)
        alSourcePlay(_source);
}

void MovieAudioOutput::pause() {
    if (_source)
        alSourcePause(_source);
}

void MovieAudioOutput::stop() {
    if (!_source)
        return;
    // Only processed buffers can be unqueued, and stopping a playing source marks its whole queue
    // processed.
    alSourceStop(_source);
    ALint queued = 0;
    alGetSourcei(_source, AL_BUFFERS_QUEUED, &queued);
    while (queued-- > 0) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        _free.push_back(buffer);
    }
    _queuedSamples.clear();
}

} // namespace host
