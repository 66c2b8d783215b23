/*
 * Keeps a registry of sprite frames by name, filled from sprite-sheet dictionaries that hold a
 * "frames" map and may hold a "metadata" map. The public add calls read a sheet, the path overload
 * of addSpriteFramesWithDictionary loads its texture, and the texture overload builds one frame
 * per entry through frameFromEntry. Three members are shared: frames by name, aliases that store
 * frame names, and the plist names already read. Adding a sheet leaves a frame whose name is
 * taken, while reloading replaces it. A recorded plist name blocks another read, so removals that
 * clear those names let dropped frames be restored by adding the sheet again.
 */
#include "2d/SpriteFrameCache.h"

#include "2d/PolygonInfo.h"
#include "2d/SpriteFrame.h"
#include "base/Log.h"
#include "base/RefPtr.h"
#include "director/Director.h"
#include "io/FileUtils.h"
#include "math/GeometryStrings.h"
#include "renderer/Image.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "io/MissingFile.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace gx {

namespace {

SpriteFrameCache* s_instance = nullptr;

// Asked of the director at each call and not stored, so no stale pointer is kept here.
TextureCache* frameTextureCache() {
    return Director::getInstance()->getTextureCache();
}

// Returns a reference into the map, or the shared null value for a missing key, so lookups can be
// chained without a check. The reference lasts only as long as the map entry, so the dictionary
// must outlive its use.
const Value& entry(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? Value::Null : it->second;
}

bool isMap(const Value& value) {
    return value.getType() == Value::Type::MAP;
}

// Sheets name the pixel format their texture should be loaded with.
bool pixelFormatNamed(const std::string& name, PixelFormat* format) {
    // Built once, on the first call. Two names may share a format, as "RGB5A1" and "RGBA5551" do.
    // An unknown name leaves *format as the caller set it.
    static const std::unordered_map<std::string, PixelFormat> formats = {
        {"RGBA8888", PixelFormat::RGBA8888}, {"RGBA4444", PixelFormat::RGBA4444},
        {"RGB5A1", PixelFormat::RGB5A1},     {"RGBA5551", PixelFormat::RGB5A1},
        {"RGB565", PixelFormat::RGB565},     {"A8", PixelFormat::A8},
        {"ALPHA", PixelFormat::A8},          {"I8", PixelFormat::I8},
        {"AI88", PixelFormat::AI88},         {"ALPHA_INTENSITY", PixelFormat::AI88},
        {"RGB888", PixelFormat::RGB888},
    };
    auto it = formats.find(name);
    if (it == formats.end())
        return false;
    *format = it->second;
    return true;
}

// One frame built from its entry in a sheet of the given format; null for unknown formats.
SpriteFrame* frameFromEntry(const ValueMap& e, int format, Texture2D* texture) {
    // The format decides how an entry is spelled: 0 has one number per key, 1 and 2 pack rects and
    // points into strings, and 3 uses strings under different key names.
    switch (format) {
    case 0: {
        const Rect rect(entry(e, "x").asFloat(), entry(e, "y").asFloat(), entry(e, "width").asFloat(),
                        entry(e, "height").asFloat());
        const Vec2 offset(entry(e, "offsetX").asFloat(), entry(e, "offsetY").asFloat());
        // The sign is dropped, so an originalWidth of -64 counts as 64.
        const Size original(std::abs(entry(e, "originalWidth").asInt()),
                            std::abs(entry(e, "originalHeight").asInt()));
        return SpriteFrame::createWithTexture(texture, rect, false, offset, original);
    }
    case 1:
    case 2: {
        // A "rotated" key is honoured in format 2 only; in format 1 it is ignored.
        const bool rotated = format == 2 && entry(e, "rotated").asBool();
        return SpriteFrame::createWithTexture(texture, RectFromString(entry(e, "frame").asString()), rotated,
                                              PointFromString(entry(e, "offset").asString()),
                                              SizeFromString(entry(e, "sourceSize").asString()));
    }
    case 3: {
        const Size spriteSize = SizeFromString(entry(e, "spriteSize").asString());
        const Rect textureRect = RectFromString(entry(e, "textureRect").asString());
        // Only the position comes from textureRect; the size is spriteSize. With textureRect
        // {{10,20},{40,30}} and spriteSize {32,28} the frame covers 32 by 28 at (10,20).
        return SpriteFrame::createWithTexture(texture, Rect(textureRect.origin, spriteSize),
                                              entry(e, "textureRotated").asBool(),
                                              PointFromString(entry(e, "spriteOffset").asString()),
                                              SizeFromString(entry(e, "spriteSourceSize").asString()));
    }
    default:
        // Callers test for null and register no frame for the entry.
        return nullptr;
    }
}

// A sheet without a metadata map counts as format 0.
int formatOf(const ValueMap& dictionary) {
    const Value& metadata = entry(dictionary, "metadata");
    return isMap(metadata) ? entry(metadata.asValueMap(), "format").asInt() : 0;
}

// Integers cut at every single space; each piece reads like strtol (no digits give 0).
std::vector<int> integerList(const std::string& text) {
    std::vector<int> numbers;
    size_t start = 0;
    for (;;) {
        // Two spaces in a row enclose an empty piece, which reads as 0: "12 7" gives 12 and 7, but
        // "12  7" gives 12, 0 and 7. The result is never an empty list, since even empty text
        // yields a single 0.
        const size_t end = text.find(' ', start);
        const std::string piece =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        numbers.push_back(static_cast<int>(std::strtol(piece.c_str(), nullptr, 10)));
        if (end == std::string::npos)
            return numbers;
        start = end + 1;
    }
}

// The mesh a sheet gives a frame: positions in points from the sprite's top-left pixel
// corner, texture coordinates over the texture size the sheet names in its metadata (the
// texture's own pixel size when it names none). False, with the frame untouched, when the
// lists do not fit together (a short list or an index past the vertices).
bool setSheetPolygon(SpriteFrame* frame, const ValueMap& e, Texture2D* texture, const Size& sheetSize,
                     const std::string& name) {
    const std::vector<int> vertices = integerList(entry(e, "vertices").asString());
    const std::vector<int> uvs = integerList(entry(e, "verticesUV").asString());
    const std::vector<int> triangles = integerList(entry(e, "triangles").asString());
    // Coordinates come in x, y pairs and an odd last number is dropped: 7 numbers make 3 vertices.
    const size_t count = vertices.size() / 2;
    // Both sides must be positive, or the pair is ignored and the texture's own pixel size is
    // used.
    const bool named = sheetSize.width > 0 && sheetSize.height > 0;
    const float textureWide = named ? sheetSize.width : static_cast<float>(texture->getPixelsWide());
    const float textureHigh = named ? sheetSize.height : static_cast<float>(texture->getPixelsHigh());
    // Indices are stored as unsigned short, so 65536 vertices is the most they can address. The
    // texture size must be positive because it divides the coordinates below. Surplus texture
    // coordinates are tolerated and never read.
    bool fits =
        count > 0 && uvs.size() / 2 >= count && count <= 0x10000 && textureWide > 0 && textureHigh > 0;
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    // All checks finish before anything is allocated or written to the frame.
    for (int index : triangles)
        fits = fits && index >= 0 && static_cast<size_t>(index) < count;
    if (!fits) {
        log("SpriteFrameCache: the polygon of frame '%s' does not fit its lists; the frame keeps its quad",
            name.c_str());
        return false;
    }
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Size source = SizeFromString(entry(e, "spriteSourceSize").asString());
    TrianglesCommand::Triangles mesh;
    mesh.vertCount = static_cast<int>(count);
    mesh.indexCount = static_cast<int>(triangles.size());
    mesh.verts = new V3F_C4B_T2F[count];
    mesh.indices = new unsigned short[triangles.size()];
    for (size_t i = 0; i < count; ++i) {
        V3F_C4B_T2F& v = mesh.verts[i];
        // Sheet y runs down from the top and sprite y runs up from the bottom, so y is taken from
        // the source height before pixels become points. With a height of 100 and a scale of 2,
        // the sheet point (10, 30) becomes (5, 35).
        v.vertices = Vec3(static_cast<float>(vertices[2 * i]) / scale,
                          (source.height - static_cast<float>(vertices[2 * i + 1])) / scale, 0.0f);
        v.colors = Color4B(255, 255, 255, 255);
        // Texture coordinates are not flipped, only divided: 256 in a sheet 512 wide gives 0.5.
        v.texCoords = Tex2F(static_cast<float>(uvs[2 * i]) / textureWide,
                            static_cast<float>(uvs[2 * i + 1]) / textureHigh);
    }
    for (size_t i = 0; i < triangles.size(); ++i)
        mesh.indices[i] = static_cast<unsigned short>(triangles[i]);
    PolygonInfo info;
    info.triangles = mesh; // a fresh record owns what it is given
    info.setRect(Rect(0.0f, 0.0f, source.width, source.height));
    frame->setPolygonInfo(info);
    return true;
}

} // namespace

// Created on first use. After destroyInstance the next call builds a new, empty cache, so a
// pointer from before must not be kept.
SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!s_instance) {
        s_instance = new (std::nothrow) SpriteFrameCache();
        s_instance->init();
    }
    return s_instance;
}

// Gives up the reference held here; anyone who retained the object still has it, but getInstance
// no longer returns it.
void SpriteFrameCache::destroyInstance() {
    if (s_instance)
        s_instance->release();
    s_instance = nullptr;
}

// Reserving changes capacity only, so a second call keeps frames and aliases. Only the record of
// sheets read is emptied, and reading one again then skips the names still present.
bool SpriteFrameCache::init() {
    _spriteFrames.reserve(20);
    _spriteFramesAliases.reserve(20);
    _loadedFileNames.clear();
    return true;
}

// A metadata name is resolved against the plist's full path, while the fallback is derived from
// the name as the caller gave it: "ui/menu.plist" gives "ui/menu.png" and "menu" gives "menu.png".
std::string SpriteFrameCache::texturePathFor(const std::string& plist, const std::string& fullPath,
                                             ValueMap& dictionary) const {
    const Value& metadata = entry(dictionary, "metadata");
    if (isMap(metadata)) {
        const std::string name = entry(metadata.asValueMap(), "textureFileName").asString();
        if (!name.empty())
            return FileUtils::getInstance()->fullPathFromRelativeFile(name, fullPath);
    }
    const std::string::size_type dot = plist.rfind('.');
    if (dot == std::string::npos)
        return plist + ".png";
    return plist.substr(0, dot) + ".png";
}

// Sheets are recorded under the exact string passed in, so the same file reached by two spellings
// is read twice; the second read finds its frame names taken. The path is resolved before the
// loaded check, so a vanished file is noted even for a sheet already read.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty())
        MissingFile::note(plist, "property list", "SpriteFrameCache::addSpriteFramesWithFile");
    if (fullPath.empty() || isSpriteFramesWithFileLoaded(plist))
        return;
    ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    if (addSpriteFramesWithDictionary(dictionary, texturePathFor(plist, fullPath, dictionary)))
        _loadedFileNames.insert(plist);
}

// Here the loaded check comes first, so a repeated call does no file lookup. An unresolved path
// does not end the call: it is the empty dictionary that makes the callee log and return false,
// leaving the plist unrecorded.
void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    if (isSpriteFramesWithFileLoaded(plist))
        return;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty())
        MissingFile::note(plist, "property list", "SpriteFrameCache");
    ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    if (addSpriteFramesWithDictionary(dictionary, textureFileName))
        _loadedFileNames.insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (isSpriteFramesWithFileLoaded(plist))
        return;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty())
        MissingFile::note(plist, "property list", "SpriteFrameCache");
    ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    // Returning before the insert keeps the plist unrecorded, so a later call with a texture can
    // still load it. Past this point it is recorded for any dictionary that is not empty, as the
    // texture overload returns no result.
    if (dictionary.empty() || !texture)
        return;
    addSpriteFramesWithDictionary(dictionary, texture);
    _loadedFileNames.insert(plist);
}

// There is no file name to record, so each call parses the content again; frames already present
// are kept.
void SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& content, Texture2D* texture) {
    ValueMap dictionary = FileUtils::getInstance()->getValueMapFromData(content.data(), int(content.size()));
    addSpriteFramesWithDictionary(dictionary, texture);
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return _loadedFileNames.count(plist) != 0;
}

// True when the sheet was read and its texture loaded: only then is it recorded as loaded,
// so a failed read is tried again next time.
bool SpriteFrameCache::addSpriteFramesWithDictionary(ValueMap& dictionary, const std::string& texturePath) {
    // Tested before the texture is touched, so an unreadable sheet loads no image.
    if (dictionary.empty()) {
        log("SpriteFrameCache: sprite sheet for '%s' could not be read", texturePath.c_str());
        return false;
    }
    PixelFormat format = PixelFormat::AUTO;
    const Value& metadata = entry(dictionary, "metadata");
    Texture2D* texture = nullptr;
    if (isMap(metadata) &&
        pixelFormatNamed(entry(metadata.asValueMap(), "pixelFormat").asString(), &format)) {
        // The default format is a setting shared by all texture loading. It is put back right
        // after addImage, before the null check below, so a failed load cannot leave it changed
        // for the next image.
        const PixelFormat previous = Texture2D::getDefaultAlphaPixelFormat();
        Texture2D::setDefaultAlphaPixelFormat(format);
        texture = frameTextureCache()->addImage(texturePath);
        Texture2D::setDefaultAlphaPixelFormat(previous);
    } else {
        texture = frameTextureCache()->addImage(texturePath);
    }
    if (!texture) {
        log("SpriteFrameCache: texture '%s' could not be loaded", texturePath.c_str());
        return false;
    }
    addSpriteFramesWithDictionary(dictionary, texture);
    return true;
}

void SpriteFrameCache::addSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture) {
    const Value& frames = entry(dictionary, "frames");
    if (!isMap(frames))
        return;
    const int format = formatOf(dictionary);
    const Value& metadata = entry(dictionary, "metadata");
    // A zero size makes setSheetPolygon fall back on the texture's own pixel size.
    const Size sheetSize =
        isMap(metadata) ? SizeFromString(entry(metadata.asValueMap(), "size").asString()) : Size();
    // The sheet's image, decoded at the first nine-patch frame and freed after the last.
    RefPtr<Image> sheetImage;
    // Kept apart from the image pointer so that a failed decode is tried and logged once per call,
    // not for every nine-patch frame.
    bool sheetImageTried = false;
    for (const auto& item : frames.asValueMap()) {
        // A taken name skips the whole entry, including its aliases, so a frame registered earlier
        // wins. Aliases are not consulted here: a frame may be added under a name that is already
        // an alias.
        if (getSpriteFrameByNameOnly(item.first) || !isMap(item.second))
            continue;
        const ValueMap& e = item.second.asValueMap();
        SpriteFrame* frame = frameFromEntry(e, format, texture);
        if (!frame)
            continue;
        if (format == 3) {
            const Value& aliases = entry(e, "aliases");
            // An alias stores the frame's name and not its pointer, so it still works after the
            // frame is replaced and finds nothing once the frame is erased. A repeated alias is
            // overwritten by the latest one.
            if (aliases.getType() == Value::Type::VECTOR)
                for (const Value& alias : aliases.asValueVector())
                    _spriteFramesAliases[alias.asString()] = Value(item.first);
            const Value& anchor = entry(e, "anchor");
            // Without an anchor string the frame keeps the anchor it was created with.
            if (anchor.getType() == Value::Type::STRING)
                frame->setAnchorPoint(PointFromString(anchor.asString()));
            // The result is not needed: a polygon that does not fit leaves the frame as a quad,
            // and it is registered all the same.
            if (entry(e, "vertices").getType() == Value::Type::STRING)
                setSheetPolygon(frame, e, texture, sheetSize, item.first);
        }
        if (NinePatchImageParser::isNinePatchImage(item.first)) {
            if (!sheetImageTried) {
                sheetImageTried = true;
                const std::string path = frameTextureCache()->getTextureFilePath(texture);
                auto image = RefPtr<Image>::adopt(new (std::nothrow) Image());
                if (image && image->initWithImageFile(path))
                    sheetImage = image;
                else
                    log("SpriteFrameCache: the image '%s' of nine-patch frames could not be read",
                        path.c_str());
            }
            if (sheetImage) {
                // Cap insets are read from image pixels inside the frame's own area. They are
                // stored with the texture, keyed by the frame, which is why
                // removeUnusedSpriteFrames has to take them out there.
                NinePatchImageParser parser(sheetImage.get(), frame->getRectInPixels(), frame->isRotated());
                texture->addSpriteFrameCapInset(frame, parser.parseCapInset());
            }
        }
        _spriteFrames[item.first].reset(frame);
    }
}

// Ignores aliases, so the adding code can tell a real frame from another name for one.
SpriteFrame* SpriteFrameCache::getSpriteFrameByNameOnly(const std::string& name) const {
    auto it = _spriteFrames.find(name);
    return it == _spriteFrames.end() ? nullptr : it->second.get();
}

// Replaces a frame of the same name, unlike adding a sheet, which keeps it. Sheets added later
// will not override this frame.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    _spriteFrames[name].reset(frame);
}

// A frame's own name wins over an alias with the same text. An alias is followed for one step
// only: if "a" points to "b" and "b" is itself just an alias, "a" gives null.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    if (SpriteFrame* frame = getSpriteFrameByNameOnly(name))
        return frame;
    auto alias = _spriteFramesAliases.find(name);
    if (alias == _spriteFramesAliases.end())
        return nullptr;
    const std::string target = alias->second.asString();
    return target.empty() ? nullptr : getSpriteFrameByNameOnly(target);
}

// All three are emptied together; a plist name left behind would stop its sheet from being read
// again.
void SpriteFrameCache::removeSpriteFrames() {
    _spriteFrames.clear();
    _spriteFramesAliases.clear();
    _loadedFileNames.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = _spriteFrames.begin(); it != _spriteFrames.end();) {
        SpriteFrame* frame = it->second.get();
        // A count of 1 means the map holds the only reference, so nobody else is using the frame.
        if (frame && frame->getReferenceCount() == 1) {
            // Must come before the erase, which drops the last reference and destroys the frame;
            // the texture would otherwise keep an entry keyed by a dead frame.
            if (Texture2D* texture = frame->getTexture())
                texture->removeSpriteFrameCapInset(frame);
            // The erase returns the next position, so the iterator advances by hand only when the
            // frame stays.
            it = _spriteFrames.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    // Frames do not remember their sheet, so every sheet becomes readable again. Reading one
    // restores its missing frames and skips those still present.
    if (removed)
        _loadedFileNames.clear();
}

// Accepts a frame name or an alias, and here the alias is looked up first. Removing by alias
// erases the target frame and that one alias; other aliases of the same frame stay and find
// nothing until the frame returns.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    if (name.empty())
        return;
    auto alias = _spriteFramesAliases.find(name);
    const std::string target = alias == _spriteFramesAliases.end() ? std::string() : alias->second.asString();
    if (!target.empty()) {
        _spriteFrames.erase(target);
        _spriteFramesAliases.erase(alias);
    } else {
        _spriteFrames.erase(name);
    }
    // As in removeUnusedSpriteFrames, the sheet of origin is not known, so the whole set is
    // cleared.
    _loadedFileNames.clear();
}

// Reads the plist again to learn which names to drop, so the file must still be readable; if the
// dictionary is empty, the frames and the loaded mark both stay. Matching is by name, so a frame
// added by hand under a listed name goes too.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty())
        MissingFile::note(plist, "property list", "SpriteFrameCache");
    ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    if (dictionary.empty())
        return;
    removeSpriteFramesFromDictionary(dictionary);
    _loadedFileNames.erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string& content) {
    ValueMap dictionary = FileUtils::getInstance()->getValueMapFromData(content.data(), int(content.size()));
    if (!dictionary.empty())
        removeSpriteFramesFromDictionary(dictionary);
}

// Only frames are erased. Aliases of the sheet remain and resolve to null until their targets are
// added again.
void SpriteFrameCache::removeSpriteFramesFromDictionary(ValueMap& dictionary) {
    const Value& frames = entry(dictionary, "frames");
    if (!isMap(frames))
        return;
    std::vector<std::string> names;
    for (const auto& item : frames.asValueMap())
        if (_spriteFrames.count(item.first))
            names.push_back(item.first);
    for (const std::string& name : names)
        _spriteFrames.erase(name);
}

// Matches by texture pointer, whatever sheet or call the frame came from.
void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    for (auto it = _spriteFrames.begin(); it != _spriteFrames.end();) {
        if (it->second && it->second->getTexture() == texture)
            it = _spriteFrames.erase(it);
        else
            ++it;
    }
}

bool SpriteFrameCache::reloadTexture(const std::string& plist) {
    if (!isSpriteFramesWithFileLoaded(plist))
        return false;
    // Unmarked first and marked again only at the end, so a failed texture reload leaves the sheet
    // open to a normal add.
    _loadedFileNames.erase(plist);
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plist);
    if (fullPath.empty())
        MissingFile::note(plist, "property list", "SpriteFrameCache");
    ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    const std::string texturePath = texturePathFor(plist, fullPath, dictionary);
    // The texture is renewed before the frames, which are then built against the texture held
    // under the same path. If none is found there, the old frames stay and the call still
    // succeeds.
    if (!frameTextureCache()->reloadTexture(texturePath))
        return false;
    if (Texture2D* texture = frameTextureCache()->getTextureForKey(texturePath))
        reloadSpriteFramesWithDictionary(dictionary, texture);
    _loadedFileNames.insert(plist);
    return true;
}

void SpriteFrameCache::reloadSpriteFramesWithDictionary(ValueMap& dictionary, Texture2D* texture) {
    const Value& frames = entry(dictionary, "frames");
    if (!isMap(frames))
        return;
    const int format = formatOf(dictionary);
    for (const auto& item : frames.asValueMap()) {
        if (!isMap(item.second))
            continue;
        const ValueMap& e = item.second.asValueMap();
        // Aliases are added or redirected, never removed: one that the new dictionary no longer
        // lists keeps its old target.
        if (format == 3) {
            const Value& aliases = entry(e, "aliases");
            if (aliases.getType() == Value::Type::VECTOR)
                for (const Value& alias : aliases.asValueVector())
                    _spriteFramesAliases[alias.asString()] = Value(item.first);
        }
        // The map gets a new frame object, while holders of the old one keep it unchanged. If the
        // entry cannot be built, the name stays absent.
        _spriteFrames.erase(item.first);
        if (SpriteFrame* frame = frameFromEntry(e, format, texture))
            _spriteFrames[item.first].reset(frame);
    }
}

} // namespace gx
