// Bytes as a movie file through the player's open-and-decode path: the reader callback over
// the bytes, the stream checks and the size limits, then a few steps of decoding, a seek
// and a few more. Whatever decodes is within the limits and well formed.

#include "host/video/MovieDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void checkSteps(host::MovieDecoder& decoder, int steps) {
    for (int i = 0; i < steps; ++i) {
        host::MovieFrame frame;
        host::MovieSamples samples;
        const host::MovieDecoder::Step step = decoder.next(&frame, &samples);
        if (step == host::MovieDecoder::Step::End || step == host::MovieDecoder::Step::Error)
            return;
        if (step == host::MovieDecoder::Step::Frame) {
            const host::Pixels& p = frame.pixels;
            if (p.width <= 0 || p.height <= 0 || p.width > host::MovieDecoder::kMaxDimension ||
                p.height > host::MovieDecoder::kMaxDimension ||
                p.rgba.size() != static_cast<size_t>(p.width) * p.height * 4)
                std::abort();
        } else if (samples.interleaved.size() % 2 != 0) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::MovieDecoder decoder;
    if (!decoder.openBytes(std::vector<std::uint8_t>(data, data + size)))
        return 0;
    if (decoder.width() <= 0 || decoder.height() <= 0 ||
        decoder.width() > host::MovieDecoder::kMaxDimension ||
        decoder.height() > host::MovieDecoder::kMaxDimension)
        std::abort();
    checkSteps(decoder, 8);
    if (decoder.seek(0.2))
        checkSteps(decoder, 4);
    return 0;
}
