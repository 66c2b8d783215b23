/*
 * Loads sound files into heap blocks for OpenAL by two routes. One copies the stored bytes, so it
 * must first check sample encoding and byte order; the other lets libsndfile convert to 16-bit
 * samples. Both open through SoundFile, size the block from the header, fill it and report through
 * writeOut just before handing the block to the caller. Each null return leaves the out values
 * untouched.
 */
#include "platform/AudioFileLoader.h"

#include "audio/SoundFile.h"

#include <sndfile.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace gx {

namespace {

// Closes the file on every path after a successful open.
class SoundFile {
public:
    // A failed open leaves _file null, so get() must be tested before info() is relied on.
    explicit SoundFile(const std::string& path) { _file = experimental::openSoundFile(path.c_str(), _info); }
    ~SoundFile() {
        if (_file)
            sf_close(_file);
    }
    // A copy would close the same handle twice.
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    SNDFILE* get() const { return _file; }
    const SF_INFO& info() const { return _info; }

private:
    SF_INFO _info{};
    SNDFILE* _file = nullptr;
};

// The value 1 is stored as bytes 01 00 on a little-endian host and 00 01 on a big-endian one, so a
// zero first byte means big-endian.
bool hostIsBigEndian() {
    const std::uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 0;
}

// Whether the samples are stored big-endian: said by the file's format, or else by the
// container (AIFF and CAF default to big-endian).
bool storedBigEndian(const SoundFile& file) {
    const int endian = file.info().format & SF_FORMAT_ENDMASK;
    if (endian == SF_ENDIAN_BIG)
        return true;
    if (endian == SF_ENDIAN_LITTLE)
        return false;
    const bool swapped = sf_command(file.get(), SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
    // A needed swap means the file's order is the opposite of the host's: on a little-endian host,
    // swapped means big-endian, and on a big-endian host it means little-endian.
    return swapped != hostIsBigEndian();
}

// Anything but 2 channels counts as mono and anything but 16 bits as 8, so callers must rule out
// other values first.
ALenum formatFor(int channels, int bitsPerChannel) {
    if (channels == 2)
        return bitsPerChannel == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
    return bitsPerChannel == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
}

void writeOut(std::uint32_t size, ALenum format, int rate, std::uint32_t* outDataSize, ALenum* outDataFormat,
              ALsizei* outSampleRate) {
    // Each out pointer may be null on its own when the caller does not need that value.
    if (outDataSize)
        *outDataSize = size;
    if (outDataFormat)
        *outDataFormat = format;
    if (outSampleRate)
        *outSampleRate = static_cast<ALsizei>(rate);
}

} // namespace

void* CDReadPcmFromAudioFile(const std::string& filePath, std::uint32_t* outDataSize, ALenum* outDataFormat,
                             ALsizei* outSampleRate) {
    SoundFile file(filePath);
    if (!file.get())
        return nullptr;
    const SF_INFO& info = file.info();
    if (info.channels < 1 || info.channels > 2)
        return nullptr;
    int bits = 0;
    bool signed8 = false;
    switch (info.format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
        bits = 8;
        break;
    case SF_FORMAT_PCM_S8:
        bits = 8;
        signed8 = true;
        break;
    case SF_FORMAT_PCM_16:
        bits = 16;
        break;
    default:
        return nullptr; // not linear PCM of 8 or 16 bits
    }
    // A raw read does no byte swapping, so big-endian samples would reach OpenAL in the wrong
    // order.
    if (storedBigEndian(file))
        return nullptr;

    // Widened before multiplying, so the size is not cut to 32 bits before the check: 44100 stereo
    // 16-bit frames make 44100 * 2 * 2 = 176400 bytes.
    const auto byteCount = static_cast<unsigned long long>(info.frames) *
                           static_cast<unsigned long long>(info.channels) * static_cast<unsigned>(bits / 8);
    // A block past 4 GiB cannot be described by the 32-bit size.
    if (info.frames < 0 || byteCount > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    const auto blockSize = static_cast<std::uint32_t>(byteCount);
    // calloc may answer null for zero bytes, which would look like a failure; an empty file
    // therefore gets a one-byte block and a reported size of 0.
    void* block = std::calloc(blockSize > 0 ? blockSize : 1, 1);
    if (!block)
        return nullptr;
    const sf_count_t read = sf_read_raw(file.get(), block, blockSize);
    // The reported size is what was actually read, so a short read shrinks it and a failed one
    // gives a block with size 0.
    const auto dataSize = static_cast<std::uint32_t>(read > 0 ? read : 0);
    // OpenAL's 8-bit formats are unsigned.
    if (signed8) {
        auto* bytes = static_cast<unsigned char*>(block);
        // Flipping the top bit adds 128 to the signed value: -128 becomes 0, 0 becomes 128 and 127
        // becomes 255.
        for (std::uint32_t i = 0; i < dataSize; ++i)
            bytes[i] ^= 0x80;
    }
    writeOut(dataSize, formatFor(info.channels, bits), info.samplerate, outDataSize, outDataFormat,
             outSampleRate);
    return block;
}

void* CDReadPcmFromExtAudioFile(const std::string& filePath, std::uint32_t* outDataSize,
                                ALenum* outDataFormat, ALsizei* outSampleRate) {
    SoundFile file(filePath);
    if (!file.get())
        return nullptr;
    const SF_INFO& info = file.info();
    if (info.channels < 1 || info.channels > 2)
        return nullptr;

    // Sized for the converted samples, not the stored ones: a stereo frame takes 4 bytes, even
    // from an 8-bit file.
    const unsigned bytesPerFrame = 2u * static_cast<unsigned>(info.channels);
    const auto byteCount = static_cast<unsigned long long>(info.frames) * bytesPerFrame;
    if (info.frames < 0 || byteCount > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    const auto blockSize = static_cast<std::uint32_t>(byteCount);
    void* block = std::calloc(blockSize > 0 ? blockSize : 1, 1);
    if (!block)
        return nullptr;
    // The count here is in frames, not bytes or single samples.
    sf_readf_short(file.get(), static_cast<short*>(block), info.frames);
    // A short read without an error is kept at full size; the unread tail stays zero from calloc,
    // which is silence in signed 16-bit samples.
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        std::free(block);
        return nullptr;
    }
    writeOut(blockSize, info.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, info.samplerate,
             outDataSize, outDataFormat, outSampleRate);
    return block;
}

} // namespace gx
