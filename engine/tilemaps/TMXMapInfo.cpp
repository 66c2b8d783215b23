/*
 * Creates a map description and runs its documents through a SAX parser, with the object itself as
 * the delegator that receives the elements. Both init methods first reset the parsing state in
 * internalInit, then hand a path or a text to the matching parse method. Documents read from files
 * go on a stack of open paths, which stops cycles and deep nesting. tmxTilesetForLayer works on
 * the finished model and picks one tileset from a layer's cells.
 */
#include "tilemaps/TMXMapInfo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#include "base/Log.h"
#include "io/FileUtils.h"
#include "tilemaps/TMXGid.h"
#include "io/MissingFile.h"

namespace gx {

namespace {

// External tilesets nest no deeper than this below the map document.
constexpr std::size_t kMaxDocumentDepth = 8;

} // namespace

TMXMapInfo* TMXMapInfo::create(const std::string& tmxFile) {
    auto* info = new (std::nothrow) TMXMapInfo();
    if (info && info->initWithTMXFile(tmxFile)) {
        info->autorelease();
        return info;
    }
    // The object is not autoreleased yet, so a failed one is deleted directly; after a failed
    // allocation this deletes null, which does nothing.
    delete info;
    return nullptr;
}

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
    auto* info = new (std::nothrow) TMXMapInfo();
    if (info && info->initWithXML(tmxString, resourcePath)) {
        info->autorelease();
        return info;
    }
    delete info;
    return nullptr;
}

TMXMapInfo::TMXMapInfo() = default;

TMXMapInfo::~TMXMapInfo() = default;

void TMXMapInfo::internalInit(const std::string& tmxFileName, const std::string& resourcePath) {
    // An empty argument leaves the stored path as it was, so initWithXML does not touch the file
    // name, nor initWithTMXFile the resource folder.
    if (!tmxFileName.empty())
        _TMXFileName = FileUtils::getInstance()->fullPathForFilename(tmxFileName);
    if (!resourcePath.empty())
        _resources = resourcePath;
    _objectGroups.reserve(4);
    _currentString.clear();
    _storingCharacters = false;
    _layerAttribs = ATTRIB_NONE;
    _parentElement = PROPERTY_NONE;
    _currentFirstGID = -1;
}

bool TMXMapInfo::initWithTMXFile(const std::string& tmxFile) {
    internalInit(tmxFile, "");
    if (_TMXFileName.empty()) {
        MissingFile::note(tmxFile, "tile map", "TMXTiledMap");
        return false;
    }
    return parseXMLFile(_TMXFileName);
}

bool TMXMapInfo::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
    internalInit("", resourcePath);
    return parseXMLString(tmxString);
}

bool TMXMapInfo::parseXMLFile(const std::string& xmlFilename) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(xmlFilename);
    if (std::find(_openDocuments.begin(), _openDocuments.end(), fullPath) != _openDocuments.end()) {
        log("TMXMapInfo: \"%s\" names itself through its tilesets; not read again", xmlFilename.c_str());
        return false;
    }
    // The map is checked with 0 documents open and its tilesets with 1, so 8 nested levels pass
    // and a ninth, met with 9 open, is refused.
    if (_openDocuments.size() > kMaxDocumentDepth) {
        log("TMXMapInfo: tilesets nest deeper than %zu documents at \"%s\"; not read", kMaxDocumentDepth,
            xmlFilename.c_str());
        return false;
    }
    XmlSaxParser parser;
    if (!parser.init("UTF-8"))
        return false;
    parser.setDelegator(this);
    _openDocuments.push_back(fullPath);
    // A document that is not well-formed still gives what could be read of it.
    const Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
    if (fullPath.empty())
        MissingFile::note(xmlFilename, "tile set", "TMXTiledMap");
    bool result = false;
    if (!data.isNull() && data.getSize() > 0) {
        parser.parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
        result = true;
    }
    // Only documents still being read stay listed, so two tilesets may name the same document one
    // after the other.
    _openDocuments.pop_back();
    return result;
}

bool TMXMapInfo::parseXMLString(const std::string& xmlString) {
    if (xmlString.empty())
        return false;
    XmlSaxParser parser;
    if (!parser.init("UTF-8"))
        return false;
    parser.setDelegator(this);
    parser.parse(xmlString.data(), xmlString.size());
    return true;
}

void TMXMapInfo::onText(void* /*ctx*/, const char* s, int len) {
    // A SAX parser may deliver one run of text in several pieces, so they are joined here until
    // endData takes the whole string.
    if (_storingCharacters && s && len > 0)
        _currentString.append(s, static_cast<std::size_t>(len));
}

TMXTilesetInfo* tmxTilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    const std::size_t cells = tmxCellCount(layerInfo->_layerSize.width, layerInfo->_layerSize.height);
    if (!layerInfo->_tiles || cells == 0)
        return nullptr;
    auto& tilesets = mapInfo->getTilesets();
    for (auto it = tilesets.rbegin(); it != tilesets.rend(); ++it) {
        TMXTilesetInfo* tileset = *it;
        for (std::size_t index = 0; index < cells; ++index) {
            const std::uint32_t gid = layerInfo->_tiles[index];
            // The flag bits are masked off before comparing. Only the lower bound is tested, which
            // relies on tilesets in rising order of first gid: with first gids 1 and 101, cells 5
            // and 120 choose the second, cells 5 and 7 the first.
            if (gid != 0 && int(gid & kTMXTileGidMask) >= tileset->_firstGid)
                return tileset;
        }
    }
    return nullptr;
}

} // namespace gx
