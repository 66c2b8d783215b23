/*
 * Opens a sound file through libsndfile and delivers its samples as interleaved 16-bit PCM,
 * counted in frames. A successful open fills in the handle and the format fields together, and
 * reads and seeks are refused until that has happened. Reading moves libsndfile's own position
 * forward, so successive reads continue where the last one ended unless a seek comes between.
 * Closing returns the object to its unopened state, and destruction closes too.
 */
#include "audio/AudioDecoder.h"

#include <sndfile.h>

#include <cstring>
#include <limits>

#include "audio/AudioLog.h"
#include "audio/SoundFile.h"

namespace gx {
namespace experimental {

namespace {

const char* const kDecoderSource = "AudioDecoder";

} // namespace

AudioDecoder::~AudioDecoder() {
    close();
}

// Members are assigned after the last check, so a refused file leaves the decoder as it was.
bool AudioDecoder::open(const char* path) {
    if (path == nullptr || std::strlen(path) == 0) {
        audioLog('E', kDecoderSource, 56,
                 "(path == nullptr || strlen(path) == 0) failed, message: Invalid path!");
        return false;
    }
    SF_INFO info{};
    SNDFILE* file = openSoundFile(path, info);
    if (file == nullptr) {
        // No handle exists after a failed open, so the error is asked of libsndfile with null,
        // which reports the last failure outside a handle.
        audioLog('E', kDecoderSource, 64,
                 "(status != noErr) failed, message: ExtAudioFileOpenURL FAILED, Error = %d\n",
                 sf_error(nullptr));
        return false;
    }
    if (info.channels > 2) {
        audioLog('E', kDecoderSource, 72,
                 "(fileFormat.mChannelsPerFrame > 2) failed, message: Unsupported Format, channel count is "
                 "greater than stereo!");
        // The handle is still local here and the destructor would not see it, so each refusal from
        // this point closes it itself.
        sf_close(file);
        return false;
    }
    if (info.frames <= 0 || info.channels < 1 || info.samplerate <= 0) {
        audioLog('E', kDecoderSource, 98,
                 "(totalFrames <= 0) failed, message: Total frames is 0, it's an invalid audio file: %s\n",
                 path);
        sf_close(file);
        return false;
    }
    // Frame indexes are 32-bit; INVALID_FRAME_INDEX stays out of reach.
    const sf_count_t limit = std::numeric_limits<std::uint32_t>::max() - 1;
    _file = file;
    // A longer file is cut in the reported count: 5000000000 frames become 4294967294.
    _totalFrames = static_cast<std::uint32_t>(info.frames < limit ? info.frames : limit);
    _channelCount = static_cast<std::uint32_t>(info.channels);
    // Two bytes per sample: a mono frame takes 2 bytes, a stereo frame 4.
    _bytesPerFrame = 2 * _channelCount;
    _sampleRate = static_cast<std::uint32_t>(info.samplerate);
    _isOpened = true;
    return true;
}

std::uint32_t AudioDecoder::read(std::uint32_t framesToRead, char* pcmBuf) {
    if (!isOpened()) {
        audioLog('E', kDecoderSource, 135, "(!isOpened()) failed, message: decoder isn't openned");
        return 0;
    }
    if (framesToRead == INVALID_FRAME_INDEX) {
        audioLog('E', kDecoderSource, 136,
                 "(framesToRead == INVALID_FRAME_INDEX) failed, message: frameToRead is INVALID_FRAME_INDEX");
        return 0;
    }
    if (framesToRead == 0) {
        audioLog('E', kDecoderSource, 137, "(framesToRead == 0) failed, message: frameToRead is 0");
        return 0;
    }
    if (pcmBuf == nullptr) {
        audioLog('E', kDecoderSource, 138, "(pcmBuf == nullptr) failed, message: pcmBuf is nullptr");
        return 0;
    }
    // The readf variant counts frames, not samples, so 100 stereo frames need 400 bytes in pcmBuf.
    // A negative result is turned into 0.
    const sf_count_t got = sf_readf_short(_file, reinterpret_cast<short*>(pcmBuf), framesToRead);
    return got > 0 ? static_cast<std::uint32_t>(got) : 0;
}

// Repeats read, since one call may deliver less than asked. For 1000 stereo frames of which 600
// remain, the data fills bytes 0 to 2399, the next read gives 0, and the remaining 1600 bytes are
// zeroed; the result is 600. The caller tells the real sound from the silence by that result.
std::uint32_t AudioDecoder::readFixedFrames(std::uint32_t framesToRead, char* pcmBuf) {
    std::uint32_t delivered = 0;
    while (delivered < framesToRead) {
        const std::uint32_t got = read(framesToRead - delivered, pcmBuf + delivered * _bytesPerFrame);
        if (got == 0)
            break;
        delivered += got;
    }
    if (delivered < framesToRead && pcmBuf != nullptr)
        std::memset(pcmBuf + delivered * _bytesPerFrame, 0, (framesToRead - delivered) * _bytesPerFrame);
    return delivered;
}

bool AudioDecoder::seek(std::uint32_t frameOffset) {
    if (!isOpened()) {
        audioLog('E', kDecoderSource, 178, "(!isOpened()) failed, message: decoder isn't openned");
        return false;
    }
    if (frameOffset == INVALID_FRAME_INDEX) {
        audioLog('E', kDecoderSource, 179,
                 "(frameOffset == INVALID_FRAME_INDEX) failed, message: frameIndex is INVALID_FRAME_INDEX");
        return false;
    }
    // sf_seek returns the new position in frames, or -1 on failure, so offset 0 counts as success.
    return sf_seek(_file, frameOffset, SEEK_SET) >= 0;
}

// May be called repeatedly: the handle is nulled once closed.
void AudioDecoder::close() {
    if (_file != nullptr) {
        sf_close(_file);
        _file = nullptr;
        _totalFrames = 0;
        _bytesPerFrame = 0;
        _sampleRate = 0;
        _channelCount = 0;
    }
    _isOpened = false;
}

} // namespace experimental
} // namespace gx
