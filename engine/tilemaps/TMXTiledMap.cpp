/*
 * Builds a map node from what TMXMapInfo reads out of a file or a text. The init functions obtain
 * that description, and buildWithMapInfo copies its sizes, groups and properties into the node. It
 * then has parseLayer make a child node for each visible layer and grows the content size to fit.
 * Later lookups search the children and the copied data, not the description.
 */
#include "tilemaps/TMXTiledMap.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "tilemaps/TMXGid.h"
#include "tilemaps/TMXLayer.h"
#include "tilemaps/TMXLayerInfo.h"
#include "tilemaps/TMXMapInfo.h"
#include "tilemaps/TMXTilesetInfo.h"

namespace gx {

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    auto* map = new (std::nothrow) TMXTiledMap();
    if (map && map->initWithTMXFile(tmxFile)) {
        map->autorelease();
        return map;
    }
    // Reached with null when the allocation failed, which delete accepts.
    delete map;
    return nullptr;
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
    auto* map = new (std::nothrow) TMXTiledMap();
    if (map && map->initWithXML(tmxString, resourcePath)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

TMXTiledMap::TMXTiledMap() = default;

TMXTiledMap::~TMXTiledMap() = default;

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    _tmxFile = tmxFile;
    // buildWithMapInfo only ever enlarges the size, so it must start from zero.
    setContentSize(Size());
    TMXMapInfo* mapInfo = TMXMapInfo::create(tmxFile);
    if (!mapInfo)
        return false;
    buildWithMapInfo(mapInfo);
    return true;
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
    _tmxFile = tmxString;
    setContentSize(Size());
    // An empty text has nothing to build from: the map stays without layers.
    if (TMXMapInfo* mapInfo = TMXMapInfo::createWithXML(tmxString, resourcePath))
        buildWithMapInfo(mapInfo);
    return true;
}

// Gives null when no tileset is found for the layer or its node cannot be made; the layer info
// then still owns its cells.
TMXLayer* TMXTiledMap::parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    TMXTilesetInfo* tileset = tmxTilesetForLayer(layerInfo, mapInfo);
    if (!tileset)
        return nullptr;
    TMXLayer* layer = TMXLayer::create(tileset, layerInfo, mapInfo);
    if (!layer)
        return nullptr;
    // The node frees the cells from now on.
    layerInfo->_ownTiles = false;
    layer->setupTiles();
    return layer;
}

void TMXTiledMap::buildWithMapInfo(TMXMapInfo* mapInfo) {
    _mapSize = mapInfo->getMapSize();
    _tileSize = mapInfo->getTileSize();
    _mapOrientation = mapInfo->getOrientation();
    _objectGroups = mapInfo->getObjectGroups();
    _properties = mapInfo->getProperties();
    _tileProperties = mapInfo->getTileProperties();
    int index = 0;
    for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
        // A hidden layer uses up no index: with visible, hidden, visible the indexes are 0 and 1.
        if (!layerInfo->_visible)
            continue;
        if (TMXLayer* child = parseLayer(layerInfo, mapInfo)) {
            Node::addChild(child, index, index);
            const Size& childSize = child->getContentSize();
            Size size = getContentSize();
            // Width and height grow separately, so layers of 320 x 100 and 200 x 160 give 320 x
            // 160.
            size.width = std::max(size.width, childSize.width);
            size.height = std::max(size.height, childSize.height);
            setContentSize(size);
        }
        // Counts layers whose node could not be made too, so the later ones keep their place.
        ++index;
    }
    _tmxLayerNum = index;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const {
    // Children need not be layers, so the cast filters out other nodes before the name is
    // compared.
    for (Node* child : _children)
        if (auto* layer = dynamic_cast<TMXLayer*>(child); layer && layer->getLayerName() == layerName)
            return layer;
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& groupName) const {
    for (TMXObjectGroup* group : _objectGroups)
        if (group && group->getGroupName() == groupName)
            return group;
    return nullptr;
}

Value TMXTiledMap::getProperty(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    return it == _properties.end() ? Value() : it->second;
}

Value TMXTiledMap::getPropertiesForGID(int gid) const {
    auto it = _tileProperties.find(gid);
    return it == _tileProperties.end() ? Value() : it->second;
}

std::string TMXTiledMap::getDescription() const {
    char text[96];
    std::snprintf(text, sizeof(text), "<TMXTiledMap | Tag = %d, Layers = %d", _tag,
                  static_cast<int>(_children.size()));
    return text;
}

} // namespace gx
