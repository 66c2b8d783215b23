#pragma once

#include <string>
#include <vector>

#include "base/BindingAnnotations.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "base/Vector.h"
#include "io/SAXParser.h"
#include "math/Size.h"
#include "tilemaps/TMXLayerInfo.h"
#include "tilemaps/TMXObjectGroup.h"
#include "tilemaps/TMXTilesetInfo.h"

namespace gx {

// Reads a TMX map document, and the external tileset documents it names, into the parsed
// model both tile-map nodes build from. TMXMapInfo.cpp holds creation and the accessors,
// TMXMapInfoElements.cpp the element handlers and TMXMapInfoData.cpp the layer data decoders.
class TMXMapInfo : public Ref, public SAXDelegator {
public:
    enum Orientation {
        ORIENTATION_ORTHO = 0,
        ORIENTATION_HEX = 1,
        ORIENTATION_ISO = 2,
        ORIENTATION_STAGGERED = 3
    };
    enum StaggerAxis { STAGGERAXIS_X = 0, STAGGERAXIS_Y = 1 };
    enum StaggerIndex { STAGGERINDEX_ODD = 0, STAGGERINDEX_EVEN = 1 };
    enum ParentElement {
        PROPERTY_NONE = 0,
        PROPERTY_MAP = 1,
        PROPERTY_LAYER = 2,
        PROPERTY_OBJECTGROUP = 3,
        PROPERTY_OBJECT = 4,
        PROPERTY_TILE = 5,
    };
    enum LayerAttrib {
        ATTRIB_NONE = 1,
        ATTRIB_BASE64 = 2,
        ATTRIB_GZIP = 4,
        ATTRIB_ZLIB = 8,
        ATTRIB_CSV = 16,
        // Read besides the documented flags: current editors write zstd.
        ATTRIB_ZSTD = 32,
    };

    // Null when the file cannot be read.
    static TMXMapInfo* create(const std::string& tmxFile);
    // Null for an empty text; `resourcePath` is the folder image and tileset paths are under.
    static TMXMapInfo* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    TMXMapInfo();
    ~TMXMapInfo() override;

    GX_SCRIPT_SAFE("reads a map description into this one; maps made from it keep their own layers")
    bool initWithTMXFile(const std::string& tmxFile);
    GX_SCRIPT_SAFE("reads a map description into this one; maps made from it keep their own layers")
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
    bool parseXMLFile(const std::string& xmlFilename);
    bool parseXMLString(const std::string& xmlString);

    void onStartElement(void* ctx, const char* name, const char** atts) override;
    void onEndElement(void* ctx, const char* name) override;
    void onText(void* ctx, const char* s, int len) override;

    int getOrientation() const { return _orientation; }
    void setOrientation(int orientation) { _orientation = orientation; }
    int getStaggerAxis() const { return _staggerAxis; }
    void setStaggerAxis(int staggerAxis) { _staggerAxis = staggerAxis; }
    int getStaggerIndex() const { return _staggerIndex; }
    void setStaggerIndex(int staggerIndex) { _staggerIndex = staggerIndex; }
    int getHexSideLength() const { return _hexSideLength; }
    void setHexSideLength(int hexSideLength) { _hexSideLength = hexSideLength; }
    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& mapSize) { _mapSize = mapSize; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& tileSize) { _tileSize = tileSize; }
    Vector<TMXLayerInfo*>& getLayers() { return _layers; }
    void setLayers(const Vector<TMXLayerInfo*>& layers) { _layers = layers; }
    Vector<TMXTilesetInfo*>& getTilesets() { return _tilesets; }
    void setTilesets(const Vector<TMXTilesetInfo*>& tilesets) { _tilesets = tilesets; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
    int getParentElement() const { return _parentElement; }
    void setParentElement(int element) { _parentElement = element; }
    int getParentGID() const { return _parentGID; }
    void setParentGID(int gid) { _parentGID = gid; }
    // The encoding flags of the last "data" element read.
    int getLayerAttribs() const { return _layerAttribs; }
    void setLayerAttribs(int attribs) { _layerAttribs = attribs; }
    bool isStoringCharacters() const { return _storingCharacters; }
    void setStoringCharacters(bool storingCharacters) { _storingCharacters = storingCharacters; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    ValueMapIntKey& getTileProperties() { return _tileProperties; }
    void setTileProperties(const ValueMapIntKey& tileProperties) { _tileProperties = tileProperties; }
    const std::string& getCurrentString() const { return _currentString; }
    void setCurrentString(const std::string& currentString) { _currentString = currentString; }
    const std::string& getTMXFileName() const { return _TMXFileName; }
    void setTMXFileName(const std::string& fileName) { _TMXFileName = fileName; }
    const std::string& getExternalTilesetFileName() const { return _externalTilesetFilename; }

protected:
    void internalInit(const std::string& tmxFileName, const std::string& resourcePath);

    // Element starts, one per name.
    void startMap(const ValueMap& attributes);
    void startTileset(const ValueMap& attributes);
    void startTile(const ValueMap& attributes);
    void startLayer(const ValueMap& attributes);
    void startObjectGroup(const ValueMap& attributes);
    void startTileOffset(const ValueMap& attributes);
    void startImage(const ValueMap& attributes);
    void startData(const ValueMap& attributes);
    void startObject(const ValueMap& attributes);
    void startProperty(const ValueMap& attributes);
    void startPoints(const ValueMap& attributes, const char* key);
    void endData();

    // The folder part of a path written in the document: the map file's folder, or the
    // resource folder of a map given as text.
    std::string resolvePath(const std::string& written, bool alwaysSlash) const;
    // The cell count of the last layer when it may have a block; 0 (logged) when too large.
    std::size_t lastLayerCells() const;
    // Takes `bytes` as the last layer's cells: padded with empty cells or cut to the layer.
    void setLastLayerBlock(const unsigned char* bytes, std::size_t length);

    int _orientation = ORIENTATION_ORTHO;
    int _staggerAxis = STAGGERAXIS_Y;
    int _staggerIndex = STAGGERINDEX_EVEN;
    int _hexSideLength = 0;
    Size _mapSize;
    Size _tileSize;
    Vector<TMXLayerInfo*> _layers;
    Vector<TMXTilesetInfo*> _tilesets;
    Vector<TMXObjectGroup*> _objectGroups;
    int _parentElement = PROPERTY_NONE;
    int _parentGID = 0;
    int _layerAttribs = 0;
    bool _storingCharacters = false;
    ValueMap _properties;
    int _xmlTileIndex = 0;
    std::string _TMXFileName;
    std::string _resources;
    std::string _currentString;
    ValueMapIntKey _tileProperties;
    int _currentFirstGID = -1;
    bool _recordFirstGID = true;
    std::string _externalTilesetFilename;
    // The current "data" element names a compression this reader does not know.
    bool _unknownCompression = false;
    // Full paths of the documents being read, outermost first: a tileset document that
    // names one of them, or nests too deep, is not read.
    std::vector<std::string> _openDocuments;
};

// The last tileset of the map that holds a non-empty cell of the layer, or null: the one
// both tile maps draw the layer with.
TMXTilesetInfo* tmxTilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

} // namespace gx
