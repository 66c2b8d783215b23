/*
 * Turns the collected text of a data element into the cells of the last layer. endData picks the
 * path by the encoding flags: base64 text is decoded, decompressed if a compression flag is set
 * and copied into cells by setLastLayerBlock, while CSV text is parsed straight into them. Both
 * paths size the block with lastLayerCells and hand it to the layer through replaceTiles. Input
 * shorter than the layer leaves zero cells at the end, and input past its size is dropped.
 */
#include "tilemaps/TMXMapInfo.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>
#include <zstd.h>

#include "base/Base64.h"
#include "base/Log.h"
#include "tilemaps/TMXGid.h"

namespace gx {

namespace {

// Inflates a zlib or gzip stream into at most `limit` bytes: the rest of a longer stream is
// never produced, so a small block cannot unpack into an unbounded one. False when the
// stream is damaged before anything came out.
bool inflateLimited(const unsigned char* in, std::size_t length, std::size_t limit,
                    std::vector<unsigned char>* out) {
    out->assign(limit, 0);
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    // 32 added to the window bits reads both the zlib and the gzip header.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return false;
    stream.next_in = const_cast<unsigned char*>(in);
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = out->data();
    stream.avail_out = static_cast<uInt>(limit);
    int status = Z_OK;
    while (status == Z_OK && stream.avail_out > 0 && stream.avail_in > 0)
        status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = limit - stream.avail_out;
    inflateEnd(&stream);
    out->resize(produced);
    // Z_OK or Z_BUF_ERROR here means the input or the output ran out before the stream's end, and
    // what came out is kept. A data error is refused even after some output.
    return produced > 0 && (status == Z_OK || status == Z_STREAM_END || status == Z_BUF_ERROR);
}

bool zstdLimited(const unsigned char* in, std::size_t length, std::size_t limit,
                 std::vector<unsigned char>* out) {
    out->assign(limit, 0);
    ZSTD_DStream* stream = ZSTD_createDStream();
    if (!stream)
        return false;
    ZSTD_inBuffer input = {in, length, 0};
    ZSTD_outBuffer output = {out->data(), limit, 0};
    // Starts non-zero so that the loop is entered; zstd returns 0 once a frame is fully decoded
    // and flushed.
    std::size_t status = 1;
    while (status != 0 && output.pos < output.size && input.pos < input.size) {
        status = ZSTD_decompressStream(stream, &output, &input);
        if (ZSTD_isError(status))
            break;
    }
    ZSTD_freeDStream(stream);
    out->resize(output.pos);
    return output.pos > 0 && !ZSTD_isError(status);
}

} // namespace

std::size_t TMXMapInfo::lastLayerCells() const {
    if (_layers.empty())
        return 0;
    const Size& size = _layers.back()->_layerSize;
    return tmxCellCount(size.width, size.height);
}

void TMXMapInfo::setLastLayerBlock(const unsigned char* bytes, std::size_t length) {
    const std::size_t cells = lastLayerCells();
    if (cells == 0 || _layers.empty())
        return;
    // The block comes from calloc because the layer info releases it with free, and because cells
    // the data does not reach must read as empty.
    auto* tiles = static_cast<std::uint32_t*>(std::calloc(cells, sizeof(std::uint32_t)));
    if (!tiles)
        return;
    // For 100 cells and 90 bytes, 22 cells are filled, the last 2 bytes are ignored and 78 cells
    // stay 0.
    const std::size_t count = std::min(cells, length / 4);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* p = bytes + i * 4;
        // Built low byte first, so the result does not depend on the host's byte order or on
        // alignment: bytes 05 00 00 80 give 0x80000005.
        tiles[i] = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                   std::uint32_t(p[3]) << 24;
    }
    _layers.back()->replaceTiles(tiles);
}

void TMXMapInfo::endData() {
    // Taken out first so that every return below leaves the string empty for the next element.
    const std::string text = std::move(_currentString);
    _currentString.clear();
    if (_layers.empty())
        return;
    if (_layerAttribs & ATTRIB_BASE64) {
        _storingCharacters = false;
        const std::size_t cells = lastLayerCells();
        if (cells == 0 || _unknownCompression)
            return;
        unsigned char* decoded = nullptr;
        const int decodedLength = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                                    static_cast<unsigned int>(text.size()), &decoded);
        if (!decoded || decodedLength <= 0) {
            std::free(decoded);
            return;
        }
        const unsigned compression = unsigned(_layerAttribs) & (ATTRIB_GZIP | ATTRIB_ZLIB | ATTRIB_ZSTD);
        if (compression == 0) {
            setLastLayerBlock(decoded, static_cast<std::size_t>(decodedLength));
        } else {
            std::vector<unsigned char> inflated;
            // Four bytes per cell cap the output: a 10 by 10 layer unpacks to at most 400 bytes.
            const bool ok = compression == ATTRIB_ZSTD
                                ? zstdLimited(decoded, std::size_t(decodedLength), cells * 4, &inflated)
                                : inflateLimited(decoded, std::size_t(decodedLength), cells * 4, &inflated);
            if (ok)
                setLastLayerBlock(inflated.data(), inflated.size());
            else
                log("TMXMapInfo: the tiles of layer \"%s\" do not decompress", _layers.back()->_name.c_str());
        }
        // setLastLayerBlock copies the cells, so the decoded buffer still has to be freed here.
        std::free(decoded);
        return;
    }
    if (_layerAttribs & ATTRIB_CSV) {
        _storingCharacters = false;
        const std::size_t cells = lastLayerCells();
        if (cells == 0)
            return;
        auto* tiles = static_cast<std::uint32_t*>(std::calloc(cells, sizeof(std::uint32_t)));
        if (!tiles)
            return;
        std::size_t index = 0;
        std::size_t lineStart = 0;
        while (lineStart < text.size() && index < cells) {
            std::size_t lineEnd = text.find('\n', lineStart);
            if (lineEnd == std::string::npos)
                lineEnd = text.size();
            // Tokens at commas; a trailing comma gives no empty token.
            std::size_t tokenStart = lineStart;
            while (tokenStart < lineEnd && index < cells) {
                std::size_t tokenEnd = text.find(',', tokenStart);
                // The next comma may lie on a later line, so the token is cut at the line end.
                if (tokenEnd == std::string::npos || tokenEnd > lineEnd)
                    tokenEnd = lineEnd;
                const std::string token = text.substr(tokenStart, tokenEnd - tokenStart);
                // Unsigned parsing keeps gids with the top bit set, such as 2147483653; text that
                // does not start with a number gives 0, an empty cell.
                tiles[index++] = static_cast<std::uint32_t>(std::strtoul(token.c_str(), nullptr, 10));
                tokenStart = tokenEnd + 1;
            }
            lineStart = lineEnd + 1;
        }
        _layers.back()->replaceTiles(tiles);
        return;
    }
    _xmlTileIndex = 0;
}

} // namespace gx
