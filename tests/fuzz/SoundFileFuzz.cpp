// Bytes as a sound file through the decoder behind both audio engines (libsndfile: WAV,
// AIFF, CAF, Ogg, FLAC, MP3): the Ogg header check, the open with its length counted when
// the container does not tell it, then the frames read to the end (or just past the length),
// a seek and a read again. An opened file has one or two channels, a rate and a length.

#include "audio/AudioDecoder.h"
#include "audio/SoundFile.h"
#include "FuzzScratch.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzzscratch::write("sound", data, size);
    gx::experimental::AudioDecoder decoder;
    if (!decoder.open(path.c_str()))
        return 0;
    const std::uint32_t frames = decoder.getTotalFrames();
    const std::uint32_t channels = decoder.getChannelCount();
    if (channels < 1 || channels > 2 || decoder.getSampleRate() == 0 || frames == 0)
        std::abort();
    std::vector<char> chunk(4096 * decoder.getBytesPerFrame());
    std::uint64_t read = 0;
    for (std::uint32_t got; read <= frames && (got = decoder.read(4096, chunk.data())) > 0;)
        read += got;
    if (decoder.seek(0))
        decoder.read(64, chunk.data());
    return 0;
}
