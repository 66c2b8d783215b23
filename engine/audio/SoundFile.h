#pragma once

#include <cstddef>
#include <cstdint>

#include <sndfile.h>

namespace gx {
namespace experimental {

// A sound file whose decoder cannot tell its length (an Ogg stream cut mid-page, as an
// interrupted download leaves it) is read to its end to count its frames, up to ten minutes
// at 48 kHz; what lies past that is not played.
constexpr std::uint32_t kUnknownLengthFrameCap = 48000u * 60u * 10u;

// The highest sample rate a sound file may declare; buffers of a tenth of a second are sized
// from it.
constexpr int kMaxSampleRate = 384000;

// A declared length whose 16-bit samples would be more than this many times the file's bytes
// (past what a compressed stream of sound holds) is not believed: the frames are counted.
constexpr std::uint64_t kMaxSampleBytesPerFileByte = 64;

// Opens a sound file for reading through libsndfile, for every decoder of the engine:
// - an Ogg stream whose header packets are not all in the file is refused before libsndfile
//   opens it, as its failed open leaves the stream's decoder state behind;
// - a length libsndfile cannot tell, or one the file is too small to hold, is counted as above,
//   and info.frames holds the count, with the file at its start again; a believable length past
//   the cap is cut to it;
// - a sample rate outside 1 to kMaxSampleRate is refused.
// Null, with nothing left open, when the file cannot be read.
SNDFILE* openSoundFile(const char* path, SF_INFO& info);

// Whether the Ogg stream in the bytes carries every header packet its codec needs (three for
// Vorbis, two for Opus) in whole pages; true for bytes that are not an Ogg stream and for
// codecs it does not know. `more` reads on: it fills up to `size` bytes and answers how many
// came, 0 at the end.
bool oggHeadersComplete(std::size_t (*more)(void* context, unsigned char* bytes, std::size_t size),
                        void* context);

} // namespace experimental
} // namespace gx
