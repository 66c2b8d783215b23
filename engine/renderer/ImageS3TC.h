#pragma once

#include <cstddef>
#include <cstdint>

namespace gx {

enum class S3TCDecodeFlag { DXT1 = 1, DXT3 = 3, DXT5 = 5 };
enum class ATITCDecodeFlag { ATC_RGB = 1, ATC_EXPLICIT_ALPHA = 3, ATC_INTERPOLATED_ALPHA = 5 };

// Bytes of one encoded 4 x 4 block of the kind.
int s3tcBlockBytes(S3TCDecodeFlag flag);
int atitcBlockBytes(ATITCDecodeFlag flag);

// Decode whole 4 x 4 blocks ((width / 4) x (height / 4) of them, which the caller
// guarantees) into RGBA8888; pixels outside whole blocks keep the caller's bytes.
void s3tcImageDecode(const uint8_t* encoded, uint8_t* decoded, int width, int height, S3TCDecodeFlag flag);
void atitcImageDecode(const uint8_t* encoded, uint8_t* decoded, int width, int height, ATITCDecodeFlag flag);

} // namespace gx
