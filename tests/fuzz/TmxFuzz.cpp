// The TMX map reader with one external tileset: the input is a map document, a zero byte
// and the tileset document, written as "map.tmx" and "tiles.tsx" in a scratch folder.
// Every cell of every layer block is read, so a block shorter than its layer shows under ASan.

#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzScratch.h"
#include "base/AutoreleasePool.h"
#include "tilemaps/TMXGid.h"
#include "tilemaps/TMXLayerInfo.h"
#include "tilemaps/TMXMapInfo.h"
#include "tilemaps/TMXObjectGroup.h"
#include "tilemaps/TMXTilesetInfo.h"

namespace {

std::uint64_t walk(gx::TMXMapInfo* info) {
    std::uint64_t seen = 0;
    if (!info)
        return seen;
    for (gx::TMXLayerInfo* layer : info->getLayers()) {
        const std::size_t cells = gx::tmxCellCount(layer->_layerSize.width, layer->_layerSize.height);
        if (layer->_tiles)
            for (std::size_t i = 0; i < cells; ++i)
                seen += layer->_tiles[i];
    }
    for (gx::TMXTilesetInfo* tileset : info->getTilesets()) {
        tileset->_imageSize = gx::Size(100, 60);
        seen += std::uint64_t(tileset->getRectForGID(std::uint32_t(seen) | 1).origin.x);
    }
    for (gx::TMXObjectGroup* group : info->getObjectGroups())
        seen += group->getObjects().size() + group->getObject("a").size();
    return seen;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(data, 0, size);
    const size_t mapSize = zero ? size_t(static_cast<const uint8_t*>(zero) - data) : size;
    const std::string map(bytes, mapSize);
    const std::string tileset = zero ? std::string(bytes + mapSize + 1, size - mapSize - 1) : std::string();
    const std::string mapPath = fuzzscratch::write("map.tmx", map.data(), map.size());
    fuzzscratch::write("tiles.tsx", tileset.data(), tileset.size());
    volatile std::uint64_t seen = 0;
    seen = seen + walk(gx::TMXMapInfo::create(mapPath));
    seen = seen + walk(gx::TMXMapInfo::createWithXML(map, fuzzscratch::folder()));
    gx::ReleasePoolManager::getInstance()->getCurrentPool()->clear();
    return 0;
}
