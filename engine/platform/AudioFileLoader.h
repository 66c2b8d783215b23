#pragma once

#include <cstdint>
#include <string>

#include <AL/al.h>

namespace gx {

// Reading a whole sound file into one block of PCM samples for an OpenAL buffer. Both
// answer a block from malloc (the caller frees it) or null; the out values (byte count,
// AL_FORMAT_MONO8/MONO16/STEREO8/STEREO16, sample rate) are written only with a block.
// They keep no state and run on the calling thread.

// The samples as stored: only little-endian linear PCM of 8 or 16 bits in 1 or 2
// channels (the sound engine sends "wav" files and files without extension here).
void* CDReadPcmFromAudioFile(const std::string& filePath, std::uint32_t* outDataSize, ALenum* outDataFormat,
                             ALsizei* outSampleRate);

// Any file the decoder reads (wav, aiff, caf, ogg, flac, mp3) of 1 or 2 channels,
// converted to 16-bit signed samples.
void* CDReadPcmFromExtAudioFile(const std::string& filePath, std::uint32_t* outDataSize,
                                ALenum* outDataFormat, ALsizei* outSampleRate);

} // namespace gx
