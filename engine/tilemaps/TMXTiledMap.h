#pragma once

#include <cstdint>
#include <string>

#include "2d/Node.h"
#include "base/BindingAnnotations.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "math/Size.h"
#include "tilemaps/TMXObjectGroup.h"

namespace gx {

class TMXLayer;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

// A TMX map shown as one child layer node per visible tile layer, with the map's object
// groups, properties and per-tile properties for scripts.
class TMXTiledMap : public Node {
public:
    // Null when the file cannot be read.
    static TMXTiledMap* create(const std::string& tmxFile);
    // A map without layers for a text the reader cannot use.
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    TMXTiledMap();
    ~TMXTiledMap() override;

    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithTMXFile(const std::string& tmxFile);
    GX_SCRIPT_BEFORE_USE("initialises a node a script made with new")
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

    // The first layer node of that name, or null.
    TMXLayer* getLayer(const std::string& layerName) const;
    // The first object group of that name, or null.
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
    // A null value when the map has no such property.
    Value getProperty(const std::string& propertyName) const;
    // The properties of a tile, a null value when it has none.
    Value getPropertiesForGID(int gid) const;

    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& mapSize) { _mapSize = mapSize; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& tileSize) { _tileSize = tileSize; }
    int getMapOrientation() const { return _mapOrientation; }
    void setMapOrientation(int orientation) { _mapOrientation = orientation; }
    const Vector<TMXObjectGroup*>& getObjectGroups() const { return _objectGroups; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    // The file name as given, or the whole text of a map made from text.
    const std::string& getResourceFile() const { return _tmxFile; }
    // Visible layers, those without a node included.
    int getLayerNum() const { return _tmxLayerNum; }

    std::string getDescription() const override;

protected:
    TMXLayer* parseLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    void buildWithMapInfo(TMXMapInfo* mapInfo);

    Size _mapSize;
    Size _tileSize;
    int _mapOrientation = 0;
    Vector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
    std::string _tmxFile;
    int _tmxLayerNum = 0;
};

} // namespace gx
