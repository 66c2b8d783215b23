#pragma once

#include <cstdint>

typedef struct sf_private_tag SNDFILE;

namespace gx {
namespace experimental {

// Reads a sound file of one or two channels (wav, aiff, caf, ogg, flac, mp3: whatever
// libsndfile reads) as interleaved 16-bit signed PCM in native byte order, frame by
// frame, with seeking. One decoder serves one thread.
class AudioDecoder {
public:
    static constexpr std::uint32_t INVALID_FRAME_INDEX = 0xFFFFFFFFu;

    AudioDecoder() = default;
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    bool open(const char* path);
    bool isOpened() const { return _isOpened; }
    // Frames read into pcmBuf (framesToRead x bytes per frame); 0 at the end or on a refusal.
    std::uint32_t read(std::uint32_t framesToRead, char* pcmBuf);
    // Reads until framesToRead frames came or the file ran out; zeroes the rest of the buffer.
    std::uint32_t readFixedFrames(std::uint32_t framesToRead, char* pcmBuf);
    bool seek(std::uint32_t frameOffset);
    void close();

    std::uint32_t getTotalFrames() const { return _totalFrames; }
    std::uint32_t getBytesPerFrame() const { return _bytesPerFrame; }
    std::uint32_t getSampleRate() const { return _sampleRate; }
    std::uint32_t getChannelCount() const { return _channelCount; }

private:
    bool _isOpened = false;
    SNDFILE* _file = nullptr;
    std::uint32_t _totalFrames = 0;
    std::uint32_t _bytesPerFrame = 0;
    std::uint32_t _sampleRate = 0;
    std::uint32_t _channelCount = 0;
};

} // namespace experimental
} // namespace gx
