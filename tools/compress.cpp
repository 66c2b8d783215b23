// Makes the compressed files that the file and image layers recognise.
//   compress gxz|gxzp|nz|gzip INPUT OUTPUT
// gxz: "GXZ!" version 2; gxzp: "GXZp", scrambled with the keystream from base/Keys.h;
// nz: the "NZ!" wrapper; gzip: a gzip member. Sizes in the headers are big-endian.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "io/CompressedDataUtils.h"

namespace {

using Bytes = std::vector<unsigned char>;

// windowBits also picks the wrapper: 15 gives a zlib stream, 15 + 16 a gzip member.
bool deflateBytes(const Bytes& input, int windowBits, Bytes* out) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    // The bound depends on the settings made by deflateInit2, so it comes after it. With that much
    // room a single deflate call can finish the stream.
    out->resize(deflateBound(&stream, input.size()));
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out->data();
    stream.avail_out = static_cast<uInt>(out->size());
    const int status = deflate(&stream, Z_FINISH);
    // Cuts the buffer from the bound to the bytes really written.
    out->resize(stream.total_out);
    deflateEnd(&stream);
    return status == Z_STREAM_END;
}

void putBE32(Bytes* out, uint32_t value) {
    // High byte first: 0x00012345 is written as 00 01 23 45.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out->push_back(static_cast<unsigned char>(value >> shift));
    }
}

void putBE16(Bytes* out, uint16_t value) {
    out->push_back(static_cast<unsigned char>(value >> 8));
    out->push_back(static_cast<unsigned char>(value));
}

// Builds 16 bytes: four of tag, two 16-bit fields, the reserved word and, at offset 12, the
// unpacked size.
Bytes gxzHeader(char tag, uint16_t version, uint32_t size) {
    Bytes out = {'G', 'X', 'Z', static_cast<unsigned char>(tag)};
    putBE16(&out, 0); // zlib
    putBE16(&out, version);
    putBE32(&out, 0); // reserved
    putBE32(&out, size);
    return out;
}

// The keystream XOR is its own inverse: the reader's unscrambling scrambles here.
void scrambleFrom12(Bytes* file) {
    // Starts at the size field, so the tag and version stay readable while the size and the stream
    // are scrambled. Only whole words count: a 30-byte file has (30 - 12) / 4 = 4 words, and its
    // last 2 bytes stay as they are. The file must hold at least 12 bytes, or the subtraction
    // wraps; gxzHeader provides 16.
    const size_t wordCount = (file->size() - 12) / 4;
    std::vector<uint32_t> words(wordCount);
    std::memcpy(words.data(), file->data() + 12, wordCount * 4);
    gx::CompressedDataUtils::decodeEncodedGXZ(words.data(), wordCount);
    std::memcpy(file->data() + 12, words.data(), wordCount * 4);
}

int usage(const char* program) {
    std::fprintf(stderr, "usage: %s gxz|gxzp|nz|gzip INPUT OUTPUT\n", program);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return usage(argv[0]);
    }
    const std::string kind = argv[1];
    // Checked before a file is opened, so a mistyped kind leaves OUTPUT untouched.
    if (kind != "gxz" && kind != "gxzp" && kind != "nz" && kind != "gzip") {
        return usage(argv[0]);
    }
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "compress: cannot read %s\n", argv[2]);
        return 1;
    }
    const Bytes input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size fields in the headers have 32 bits.
    if (input.size() > UINT32_MAX) {
        std::fprintf(stderr, "compress: %s is larger than 4 GiB\n", argv[2]);
        return 1;
    }
    const uint32_t size = static_cast<uint32_t>(input.size());

    Bytes stream;
    if (!deflateBytes(input, kind == "gzip" ? 15 + 16 : 15, &stream)) {
        std::fprintf(stderr, "compress: cannot compress %s\n", argv[2]);
        return 1;
    }
    Bytes file;
    if (kind == "gxz" || kind == "gxzp") {
        file = gxzHeader(kind == "gxz" ? '!' : 'p', kind == "gxz" ? 2 : 0, size);
    } else if (kind == "nz") {
        // An 8-byte header, tag and size. For gzip no branch applies: the file starts empty and
        // the member alone is written.
        file = {'N', 'Z', '!', 0};
        putBE32(&file, size);
    }
    file.insert(file.end(), stream.begin(), stream.end());
    if (kind == "gxzp") {
        // Has to follow the insert above, because the scrambling covers the stream too.
        scrambleFrom12(&file);
    }

    // Opening truncates, so it waits until reading and compressing have succeeded; a failure
    // before this keeps an older OUTPUT.
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::fprintf(stderr, "compress: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
