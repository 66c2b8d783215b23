#include "audio/SoundFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "base/Log.h"

namespace gx {
namespace experimental {

namespace {

constexpr std::size_t kPageHeader = 27;

// Reads exactly `size` bytes; false when the stream ends first.
bool readWhole(std::size_t (*more)(void*, unsigned char*, std::size_t), void* context, unsigned char* bytes,
               std::size_t size) {
    while (size > 0) {
        const std::size_t got = more(context, bytes, size);
        if (got == 0)
            return false;
        bytes += got;
        size -= got;
    }
    return true;
}

std::size_t readFromFile(void* context, unsigned char* bytes, std::size_t size) {
    return std::fread(bytes, 1, size, static_cast<std::FILE*>(context));
}

bool headersInFile(const char* path) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return true; // libsndfile reports the missing file itself
    const bool complete = oggHeadersComplete(readFromFile, file);
    std::fclose(file);
    return complete;
}

// Counts the frames to the end of the file, up to the cap, and goes back to its start; false
// when it cannot go back.
bool countFrames(SNDFILE* file, int channels, sf_count_t& frames) {
    constexpr sf_count_t kChunk = 4096;
    std::vector<short> samples(static_cast<std::size_t>(kChunk * channels));
    frames = 0;
    while (frames < kUnknownLengthFrameCap) {
        const sf_count_t want = std::min<sf_count_t>(kChunk, kUnknownLengthFrameCap - frames);
        const sf_count_t got = sf_readf_short(file, samples.data(), want);
        if (got <= 0)
            break;
        frames += got;
    }
    return sf_seek(file, 0, SEEK_SET) == 0;
}

enum class LengthCheck { Trusted, Capped, Count };

// A length the file cannot tell is counted. So is one the file is too small to hold (a
// compressed stream that inflates past kMaxSampleBytesPerFileByte), which only the file's
// own frames can settle. A length it may well hold but longer than the cap is cut there.
LengthCheck checkDeclaredLength(const char* path, const SF_INFO& info) {
    if (info.frames == SF_COUNT_MAX || info.frames < 0)
        return LengthCheck::Count;
    struct stat entry;
    const std::uint64_t fileBytes =
        ::stat(path, &entry) == 0 && entry.st_size > 0 ? std::uint64_t(entry.st_size) : 0;
    const std::uint64_t sampleBytesPerFrame = 2u * std::uint64_t(info.channels);
    const std::uint64_t plausibleFrames = fileBytes > UINT64_MAX / kMaxSampleBytesPerFileByte
                                              ? UINT64_MAX
                                              : fileBytes * kMaxSampleBytesPerFileByte / sampleBytesPerFrame;
    if (std::uint64_t(info.frames) > plausibleFrames) {
        log("sound file: \"%s\" declares %lld frames in %llu bytes; counting them", path,
            static_cast<long long>(info.frames), static_cast<unsigned long long>(fileBytes));
        return LengthCheck::Count;
    }
    return info.frames > sf_count_t(kUnknownLengthFrameCap) ? LengthCheck::Capped : LengthCheck::Trusted;
}

} // namespace

bool oggHeadersComplete(std::size_t (*more)(void*, unsigned char*, std::size_t), void* context) {
    unsigned char header[kPageHeader + 255];
    if (!readWhole(more, context, header, 4) || std::memcmp(header, "OggS", 4) != 0)
        return true; // not an Ogg stream: nothing of this to check
    std::vector<unsigned char> body;
    std::uint32_t serial = 0;
    int needed = -1; // unknown until the first packet names its codec
    int complete = 0;
    for (bool first = true;; first = false) {
        if (!first && (!readWhole(more, context, header, 4) || std::memcmp(header, "OggS", 4) != 0))
            return false;
        if (!readWhole(more, context, header + 4, kPageHeader - 4))
            return false;
        const std::size_t segments = header[26];
        if (!readWhole(more, context, header + kPageHeader, segments))
            return false;
        std::size_t length = 0;
        for (std::size_t i = 0; i < segments; ++i)
            length += header[kPageHeader + i];
        body.resize(length);
        if (!readWhole(more, context, body.data(), length))
            return false;
        std::uint32_t pageSerial = 0;
        std::memcpy(&pageSerial, header + 14, 4);
        if (first) {
            serial = pageSerial;
            if (length >= 7 && std::memcmp(body.data(), "\x01vorbis", 7) == 0)
                needed = 3;
            else if (length >= 8 && std::memcmp(body.data(), "OpusHead", 8) == 0)
                needed = 2;
            else
                return true; // a codec whose headers libsndfile checks well enough
        }
        if (pageSerial != serial)
            continue;
        // A lacing value under 255 ends a packet.
        for (std::size_t i = 0; i < segments; ++i)
            if (header[kPageHeader + i] < 255 && ++complete >= needed)
                return true;
    }
}

SNDFILE* openSoundFile(const char* path, SF_INFO& info) {
    info = SF_INFO{};
    if (path == nullptr)
        return nullptr;
    if (!headersInFile(path)) {
        log("sound file: \"%s\" is an Ogg stream cut inside its headers", path);
        return nullptr;
    }
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr || info.channels < 1)
        return file;
    if (info.samplerate < 1 || info.samplerate > kMaxSampleRate) {
        log("sound file: \"%s\" declares %d samples a second, outside 1 to %d", path, info.samplerate,
            kMaxSampleRate);
        sf_close(file);
        return nullptr;
    }
    const LengthCheck check = checkDeclaredLength(path, info);
    if (check == LengthCheck::Trusted)
        return file;
    if (check == LengthCheck::Capped) {
        info.frames = kUnknownLengthFrameCap;
        return file;
    }
    sf_count_t frames = 0;
    if (!countFrames(file, info.channels, frames)) {
        // Not seekable back: opened again at its start.
        sf_close(file);
        SF_INFO again{};
        file = sf_open(path, SFM_READ, &again);
        if (file == nullptr)
            return nullptr;
        info = again;
    }
    info.frames = frames;
    return file;
}

} // namespace experimental
} // namespace gx
