/*
 * Turns the start and end events of an XML parser into the map's layers, tilesets, object groups
 * and properties. onStartElement passes each known element to its handler, and the handlers treat
 * the last entry of a vector as the one being read, so children must arrive after their parent.
 * _parentElement says what a property or tile element belongs to, and _parentGID which tile. The
 * map element must come first, since groups and objects compute with its sizes. An external
 * tileset runs through the same handlers in a nested parse, with its first GID handed over in
 * _currentFirstGID.
 */
#include "tilemaps/TMXMapInfo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Log.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "tilemaps/TMXGid.h"

namespace gx {

namespace {

// Attributes as texts; a repeated name keeps its first value.
ValueMap attributeMap(const char** atts) {
    ValueMap attributes;
    if (!atts)
        return attributes;
    // Names and values alternate up to a null, so a last name without a value is dropped.
    for (int i = 0; atts[i] && atts[i + 1]; i += 2)
        attributes.emplace(atts[i], Value(atts[i + 1]));
    return attributes;
}

// The result refers into the map or to the shared null value, so it must not outlive the map. The
// NONE type of that null value lets callers tell a missing attribute from an empty one.
const Value& attribute(const ValueMap& attributes, const char* name) {
    auto it = attributes.find(name);
    return it == attributes.end() ? Value::Null : it->second;
}

std::string text(const ValueMap& attributes, const char* name) {
    return attribute(attributes, name).asString();
}

// Truncation of a float that may be out of the int range or NaN.
int truncated(double value) {
    // Converting an out-of-range float to int is undefined, hence the test first. It is written
    // negated because comparisons with NaN are false, which sends NaN to 0 too. Otherwise the
    // fraction is cut: 3.9 gives 3 and -3.9 gives -3.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return static_cast<int>(value);
}

// A point coordinate: the leading digits of the text plus the group offset, in ints.
int shifted(const std::string& part, float offset) {
    // The sum is made in long long because two large ints could overflow. Both parts lose their
    // fraction before they are added: "12.7" with an offset of 3.9 gives 12 + 3 = 15. A text
    // without leading digits counts as 0.
    const long long sum =
        static_cast<long long>(static_cast<int>(std::strtol(part.c_str(), nullptr, 10))) + truncated(offset);
    return static_cast<int>(sum);
}

} // namespace

// Elements with other names are ignored, but their children still arrive here and are handled as
// usual.
void TMXMapInfo::onStartElement(void* /*ctx*/, const char* name, const char** atts) {
    if (!name)
        return;
    const ValueMap attributes = attributeMap(atts);
    const std::string element = name;
    if (element == "map")
        startMap(attributes);
    else if (element == "tileset")
        startTileset(attributes);
    else if (element == "tile")
        startTile(attributes);
    else if (element == "layer")
        startLayer(attributes);
    else if (element == "objectgroup")
        startObjectGroup(attributes);
    else if (element == "tileoffset")
        startTileOffset(attributes);
    else if (element == "image")
        startImage(attributes);
    else if (element == "data")
        startData(attributes);
    else if (element == "object")
        startObject(attributes);
    else if (element == "property")
        startProperty(attributes);
    else if (element == "polygon")
        startPoints(attributes, "points");
    else if (element == "polyline")
        startPoints(attributes, "polylinePoints");
}

// An unknown or missing orientation, stagger axis or stagger index leaves the member at its
// earlier value.
void TMXMapInfo::startMap(const ValueMap& attributes) {
    const std::string orientation = text(attributes, "orientation");
    if (orientation == "orthogonal")
        _orientation = ORIENTATION_ORTHO;
    else if (orientation == "isometric")
        _orientation = ORIENTATION_ISO;
    else if (orientation == "hexagonal")
        _orientation = ORIENTATION_HEX;
    else if (orientation == "staggered")
        _orientation = ORIENTATION_STAGGERED;
    const std::string axis = text(attributes, "staggeraxis");
    if (axis == "x")
        _staggerAxis = STAGGERAXIS_X;
    else if (axis == "y")
        _staggerAxis = STAGGERAXIS_Y;
    const std::string index = text(attributes, "staggerindex");
    if (index == "odd")
        _staggerIndex = STAGGERINDEX_ODD;
    else if (index == "even")
        _staggerIndex = STAGGERINDEX_EVEN;
    _hexSideLength = truncated(attribute(attributes, "hexsidelength").asFloat());
    // Both sizes are needed later: startObjectGroup scales its offset by the tile size, and
    // startObject measures y from the map's full height.
    _mapSize = Size(attribute(attributes, "width").asFloat(), attribute(attributes, "height").asFloat());
    _tileSize =
        Size(attribute(attributes, "tilewidth").asFloat(), attribute(attributes, "tileheight").asFloat());
    _parentElement = PROPERTY_MAP;
}

void TMXMapInfo::startTileset(const ValueMap& attributes) {
    const std::string source = text(attributes, "source");
    if (!source.empty()) {
        _externalTilesetFilename = source;
        std::string path;
        // The source is relative to the folder of the map file: "maps/a.tmx" with "t.tsx" gives
        // "maps/t.tsx". Only a map name without a slash falls back to _resources.
        const std::size_t slash = _TMXFileName.rfind('/');
        if (slash != std::string::npos)
            path = _TMXFileName.substr(0, slash + 1) + source;
        else
            path = _resources + "/" + source;
        path = FileUtils::getInstance()->fullPathForFilename(path);
        // Both members must be set before the nested parse, because the tileset element inside
        // that document reads them. A negative first GID becomes 0.
        _currentFirstGID = std::max(attribute(attributes, "firstgid").asInt(), 0);
        _recordFirstGID = false;
        // What the nested document cannot give is simply missing.
        parseXMLFile(path);
        return;
    }
    auto* tileset = new (std::nothrow) TMXTilesetInfo();
    if (!tileset)
        return;
    tileset->_name = text(attributes, "name");
    if (_recordFirstGID) {
        tileset->_firstGid = std::max(attribute(attributes, "firstgid").asInt(), 0);
    } else {
        // This tileset comes from a nested document, so its first GID is the one the referring
        // element gave. It is cleared so that it serves one tileset only.
        tileset->_firstGid = _currentFirstGID;
        _currentFirstGID = 0;
    }
    tileset->_spacing = attribute(attributes, "spacing").asInt();
    tileset->_margin = attribute(attributes, "margin").asInt();
    tileset->_tileSize =
        Size(attribute(attributes, "tilewidth").asFloat(), attribute(attributes, "tileheight").asFloat());
    // The vector keeps its own reference, so the release drops just the one from the creation.
    _tilesets.pushBack(tileset);
    tileset->release();
}

// The element has two meanings. Inside a layer it is the next cell of a plain XML data block;
// elsewhere it describes a tile of the last tileset and opens it for properties.
void TMXMapInfo::startTile(const ValueMap& attributes) {
    if (_parentElement == PROPERTY_LAYER) {
        if (_layers.empty())
            return;
        TMXLayerInfo* layer = _layers.back();
        const std::size_t cells = lastLayerCells();
        // The cells are null when none were allocated, and tiles beyond the layer's size are
        // dropped rather than written past the end.
        if (!layer->_tiles || _xmlTileIndex < 0 || static_cast<std::size_t>(_xmlTileIndex) >= cells)
            return;
        // Read as unsigned because the top bits of a GID hold the flip flags.
        layer->_tiles[_xmlTileIndex] = attribute(attributes, "gid").asUnsignedInt();
        ++_xmlTileIndex;
        return;
    }
    if (_tilesets.empty())
        return;
    // Added as unsigned, so that a huge id wraps instead of overflowing a signed int. A first GID
    // of 1 and an id of 4 give GID 5.
    _parentGID = static_cast<int>(static_cast<unsigned>(_tilesets.back()->_firstGid) +
                                  static_cast<unsigned>(attribute(attributes, "id").asInt()));
    // startProperty adds only to an entry that exists, so it is made here. Being an assignment, it
    // also empties what an earlier element stored for the same GID.
    _tileProperties[_parentGID] = Value(ValueMap());
    _parentElement = PROPERTY_TILE;
}

void TMXMapInfo::startLayer(const ValueMap& attributes) {
    auto* layer = new (std::nothrow) TMXLayerInfo();
    if (!layer)
        return;
    layer->_name = text(attributes, "name");
    layer->_layerSize =
        Size(attribute(attributes, "width").asFloat(), attribute(attributes, "height").asFloat());
    const Value& visible = attribute(attributes, "visible");
    // A layer without the attribute is visible, so the missing case is told apart by type.
    layer->_visible = visible.getType() == Value::Type::NONE ? true : visible.asBool();
    const Value& opacity = attribute(attributes, "opacity");
    // The file gives opacity from 0 to 1 and the layer stores a byte: 0.5 becomes 127.5, cut to
    // 127. A missing opacity means fully opaque.
    layer->_opacity = opacity.getType() == Value::Type::NONE
                          ? 255
                          : static_cast<std::uint8_t>(truncated(255.0f * opacity.asFloat()));
    layer->_offset = Vec2(attribute(attributes, "x").asFloat(), attribute(attributes, "y").asFloat());
    _layers.pushBack(layer);
    layer->release();
    _parentElement = PROPERTY_LAYER;
    // The product is taken in double, as 100000 x 100000 tiles would not fit in 32 bits. A layer
    // over the limit stays in the list.
    const double width = layer->_layerSize.width;
    const double height = layer->_layerSize.height;
    if (width * height > double(kTMXMaxLayerCells))
        log("TMXMapInfo: layer \"%s\" of %g x %g tiles is larger than %llu cells; its tiles are left empty",
            layer->_name.c_str(), width, height, static_cast<unsigned long long>(kTMXMaxLayerCells));
}

void TMXMapInfo::startObjectGroup(const ValueMap& attributes) {
    auto* group = new (std::nothrow) TMXObjectGroup();
    if (!group)
        return;
    group->setGroupName(text(attributes, "name"));
    // The group's offset is written in tiles and kept in pixels: x = 2 with tiles 32 wide gives
    // 64.
    group->setPositionOffset(Vec2(attribute(attributes, "x").asFloat() * _tileSize.width,
                                  attribute(attributes, "y").asFloat() * _tileSize.height));
    _objectGroups.pushBack(group);
    group->release();
    _parentElement = PROPERTY_OBJECTGROUP;
}

void TMXMapInfo::startTileOffset(const ValueMap& attributes) {
    if (_tilesets.empty())
        return;
    _tilesets.back()->_tileOffset = Vec2(static_cast<float>(attribute(attributes, "x").asDouble()),
                                         static_cast<float>(attribute(attributes, "y").asDouble()));
}

// Keeps the path as written next to the one resolved against the map's folder. Without a folder
// and with empty _resources no slash is put in front, which would make the path absolute.
void TMXMapInfo::startImage(const ValueMap& attributes) {
    if (_tilesets.empty())
        return;
    TMXTilesetInfo* tileset = _tilesets.back();
    const std::string source = text(attributes, "source");
    tileset->_writtenSourceImage = source;
    const std::size_t slash = _TMXFileName.rfind('/');
    if (slash != std::string::npos)
        tileset->_sourceImage = _TMXFileName.substr(0, slash + 1) + source;
    else
        tileset->_sourceImage = _resources + (_resources.empty() ? "" : "/") + source;
}

void TMXMapInfo::startData(const ValueMap& attributes) {
    if (_layers.empty())
        return;
    const std::string encoding = text(attributes, "encoding");
    const std::string compression = text(attributes, "compression");
    // Each block is read by its own encoding, so a map may mix them.
    _layerAttribs = ATTRIB_NONE;
    _unknownCompression = false;
    // Cell counting and text collecting start afresh, so nothing of an earlier data block leaks
    // into this one.
    _xmlTileIndex = 0;
    _currentString.clear();
    TMXLayerInfo* layer = _layers.back();
    // Without an encoding the cells follow as tile elements, so zeroed cells are made now for
    // startTile to fill. Cells the file leaves out stay 0, and a failed allocation leaves null,
    // which startTile checks.
    if (encoding.empty()) {
        const std::size_t cells = lastLayerCells();
        layer->replaceTiles(cells ? static_cast<std::uint32_t*>(std::calloc(cells, sizeof(std::uint32_t)))
                                  : nullptr);
    } else if (encoding == "base64") {
        // The encoded tiles arrive as character data, so they are collected until the closing tag,
        // where endData runs.
        _layerAttribs |= ATTRIB_BASE64;
        _storingCharacters = true;
        if (compression == "gzip")
            _layerAttribs |= ATTRIB_GZIP;
        else if (compression == "zlib")
            _layerAttribs |= ATTRIB_ZLIB;
        else if (compression == "zstd")
            _layerAttribs |= ATTRIB_ZSTD;
        else if (!compression.empty()) {
            _unknownCompression = true;
            log("TMXMapInfo: layer \"%s\" uses the unknown compression \"%s\"; its tiles are left empty",
                layer->_name.c_str(), compression.c_str());
        }
    } else if (encoding == "csv") {
        _layerAttribs |= ATTRIB_CSV;
        _storingCharacters = true;
    }
}

void TMXMapInfo::startObject(const ValueMap& attributes) {
    if (_objectGroups.empty())
        return;
    TMXObjectGroup* group = _objectGroups.back();
    ValueMap object;
    // All six keys are always present, with a null value for a missing attribute. The width and
    // height are replaced by scaled numbers below.
    for (const char* key : {"name", "type", "width", "height", "gid", "id"})
        object[key] = attribute(attributes, key);
    const float scale = Director::currentContentScaleFactor();
    const Vec2 offset = group->getPositionOffset();
    const int x = attribute(attributes, "x").asInt();
    const int y = attribute(attributes, "y").asInt();
    const int height = attribute(attributes, "height").asInt();
    object["x"] = Value((offset.x + float(x)) / scale);
    // TMX measures y down from the top, while the stored y goes up from the bottom to the object's
    // lower edge. With a map 320 high, y = 64, height 32, no offset and scale 1, it is 320 - 64 -
    // 32 = 224.
    object["y"] = Value((_mapSize.height * _tileSize.height - float(y) - offset.y - float(height)) / scale);
    object["width"] = Value(float(attribute(attributes, "width").asInt()) / scale);
    object["height"] = Value(float(height) / scale);
    object["rotation"] = Value(attribute(attributes, "rotation").asDouble());
    group->getObjects().push_back(Value(std::move(object)));
    _parentElement = PROPERTY_OBJECT;
}

void TMXMapInfo::startProperty(const ValueMap& attributes) {
    const std::string name = text(attributes, "name");
    // A property without a value attribute is stored as null, so it differs from one with an empty
    // text.
    const Value value = attribute(attributes, "value").getType() == Value::Type::NONE
                            ? Value()
                            : Value(text(attributes, "value"));
    switch (_parentElement) {
    case PROPERTY_MAP:
        // emplace keeps the first value of a repeated name, here and for layers and groups.
        _properties.emplace(name, value);
        break;
    case PROPERTY_LAYER:
        if (!_layers.empty())
            _layers.back()->getProperties().emplace(name, value);
        break;
    case PROPERTY_OBJECTGROUP:
        if (!_objectGroups.empty())
            _objectGroups.back()->getProperties().emplace(name, value);
        break;
    case PROPERTY_OBJECT:
        // Assignment lets the last value win, and a property named like an attribute, such as "x",
        // replaces the value startObject computed.
        if (!_objectGroups.empty() && !_objectGroups.back()->getObjects().empty())
            _objectGroups.back()->getObjects().back().asValueMap()[name] = value;
        break;
    case PROPERTY_TILE: {
        auto it = _tileProperties.find(_parentGID);
        if (it != _tileProperties.end())
            it->second.asValueMap()[name] = value;
        break;
    }
    default:
        break;
    }
}

// Both shapes read the "points" attribute; the key only decides where the list is stored in the
// last object. Points get the group offset but are neither flipped nor divided by the content
// scale.
void TMXMapInfo::startPoints(const ValueMap& attributes, const char* key) {
    if (_objectGroups.empty() || _objectGroups.back()->getObjects().empty())
        return;
    TMXObjectGroup* group = _objectGroups.back();
    const std::string points = text(attributes, "points");
    if (points.empty())
        return;
    const Vec2 offset = group->getPositionOffset();
    ValueVector list;
    list.reserve(10);
    std::size_t start = 0;
    // When the text ends in a space, one more pass sees an empty point and skips it. Each pass
    // moves start beyond the separator, so the loop ends.
    while (start <= points.size()) {
        std::size_t end = points.find(' ', start);
        if (end == std::string::npos)
            end = points.size();
        const std::string point = points.substr(start, end - start);
        start = end + 1;
        if (point.empty())
            continue;
        ValueMap map;
        // A point without a comma gets an "x" and no "y". Anything after a second comma is
        // dropped: "1,2,3" gives x = 1 and y = 2.
        const std::size_t comma = point.find(',');
        map["x"] = Value(shifted(point.substr(0, comma), offset.x));
        if (comma != std::string::npos) {
            const std::size_t second = point.find(',', comma + 1);
            map["y"] = Value(shifted(point.substr(comma + 1, second - comma - 1), offset.y));
        }
        list.push_back(Value(std::move(map)));
    }
    _objectGroups.back()->getObjects().back().asValueMap()[key] = Value(list);
}

void TMXMapInfo::onEndElement(void* /*ctx*/, const char* name) {
    if (!name)
        return;
    const std::string element = name;
    if (element == "data") {
        endData();
    } else if (element == "map" || element == "layer" || element == "objectgroup" || element == "object") {
        // Without this reset a tile element after the layer would be taken for one of its cells,
        // and a late property would land on the closed element.
        _parentElement = PROPERTY_NONE;
    } else if (element == "tileset") {
        // Tilesets after an external one read their own firstgid again.
        _recordFirstGID = true;
    }
}

} // namespace gx
