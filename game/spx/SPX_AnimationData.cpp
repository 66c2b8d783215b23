/*
 * Parses the binary SPX format into the records of one animation set. loadFile finds and reads the
 * file and hands the bytes to loadData, which wraps them in an input and turns an exception from
 * readAll into a result code. The sections carry no offsets, so images, tiles, frames and actions
 * must be read strictly in that order, each reader leaving the position where the next begins.
 * Once they are in, the name index is built and each tile is tied to its image. A failure leaves
 * the records read so far in the set.
 */
#include "game/spx/SPX_AnimationData.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "game/spx/IO_Exception.h"
#include "game/spx/SPX_DataInput.h"
#include "game/spx/SPX_MemoryInput.h"
#include "game/spx/SPX_TileElement.h"
#include "io/FileUtils.h"
#include "io/MissingFile.h"

namespace {

constexpr int kMagic = 0x53505833; // "SPX3"
constexpr int kLongestText = 127;

// The fewest bytes one record of each list takes, so that a count that cannot fit in what is
// left of the file is refused before the list is sized.
constexpr int kImageBytes = 7;
// A tile of kind 2 without rectangles: kind byte, two-byte image id and two-byte clip count make
// 5. Kind 1 takes 11, so 5 is the lower bound for both.
constexpr int kTileBytes = 5;
constexpr int kRectBytes = 8;
// Four bytes of id, eight of bounds and two two-byte counts, with both lists empty.
constexpr int kFrameBytes = 16;
constexpr int kElementBytes = 14;
// One byte of name length, one of delay mode, eight of rectangle, two of transform and two of
// entry count. Versions 13 and 14 add more, which this minimum leaves out.
constexpr int kActionBytes = 14;
constexpr int kKeyPointBytes = 10;

// The product is taken in long long, so a large count times the record size cannot overflow. With
// 100 bytes left and 8-byte records, a count of 12 passes (96) and 13 does not (104).
bool fits(SPX_DataInput& in, int count, int recordBytes) {
    if (count < 0)
        return false;
    const long long left = static_cast<long long>(in.length()) - in.tell();
    return static_cast<long long>(count) * recordBytes <= left;
}

SPX_Rect readRect(SPX_DataInput& in) {
    SPX_Rect rect;
    rect.x1 = static_cast<float>(in.readShort());
    rect.y1 = static_cast<float>(in.readShort());
    rect.x2 = static_cast<float>(in.readShort());
    rect.y2 = static_cast<float>(in.readShort());
    return rect;
}

// A text of the given length; false when the length is outside 0..127 or the data ends.
bool readText(SPX_DataInput& in, int length, std::string* text) {
    if (length < 0 || length > kLongestText)
        return false;
    unsigned char buffer[kLongestText + 1] = {};
    if (length > 0 && in.readBytes(buffer, length) != length)
        return false;
    text->assign(reinterpret_cast<const char*>(buffer), static_cast<size_t>(length));
    return true;
}

} // namespace

const char* const SPX_AnimationData::kImageLoadedEvent = "image_async_norepeat_key";
const char* const SPX_AnimationData::kAllImagesLoadedEvent = "spx_data_all_image_loaded_key";

int SPX_AnimationData::loadFile(const std::string& name) {
    gx::FileUtils* files = gx::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(name);
    if (fullPath.empty()) {
        gx::MissingFile::note(name, "SPX animation", "SPX_Sprite");
        return kNotFound;
    }
    ssize_t size = 0;
    unsigned char* bytes = files->getFileData(files->getSuitableFOpen(fullPath), "rb", &size);
    // Takes the buffer before the checks, so each return below frees it; the records keep copies,
    // not pointers into it.
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(bytes, &std::free);
    if (bytes == nullptr || size <= 0 || size > 0x7fffffff)
        return kUnreadable;
    const int result = loadData(bytes, static_cast<int>(size));
    // Set only on success, to the logical name rather than the full path: imagePath takes its
    // folder from it, and SPX_DataCache::purgeIdleData passes over sets without one.
    if (result == kLoaded)
        fileName = name;
    return result;
}

int SPX_AnimationData::loadData(const unsigned char* data, int length) {
    SPX_MemoryInput memory;
    SPX_DataInput in;
    if (!memory.setData(data, length) || !in.setInput(&memory))
        return kUnreadable;
    try {
        return readAll(in);
    } catch (...) {
        // IO_Exception when the data ends early, bad_alloc and anything else alike.
        return kUnreadable;
    }
}

int SPX_AnimationData::readAll(SPX_DataInput& in) {
    if (in.readInt() != kMagic)
        return kBadHeader;
    const int version = in.readByte();
    if (version < 10 || version > 14)
        return kBadHeader;
    int result = readImages(in);
    if (result == kLoaded)
        result = readTiles(in);
    if (result == kLoaded)
        result = readFrames(in);
    if (result == kLoaded)
        result = readActions(in, version);
    if (result != kLoaded)
        return result;

    // When two actions share a name, the later one wins, as its index overwrites the earlier.
    actionIndexByName.clear();
    for (size_t i = 0; i < actions.size(); ++i)
        actionIndexByName[actions[i].name] = static_cast<int>(i);
    if (version == 14)
        fileBounds = readRect(in);

    // Tiles name their image by id; the position in images is looked up once here, and the first
    // match counts if ids repeat. With image ids 7 and 9, a tile with imageId 9 gets imageIndex 1.
    for (SPX_RecordList& tile : tiles) {
        tile.imageIndex = -1;
        for (size_t i = 0; i < images.size(); ++i) {
            if (images[i].id == tile.imageId) {
                tile.imageIndex = static_cast<int>(i);
                break;
            }
        }
        if (tile.imageIndex < 0)
            return kUnknownImage;
    }

    // Only a full eight-byte trailer holding the little-endian value 1 sets the flag.
    if (in.tell() < in.length()) {
        static const unsigned char kTrailer[8] = {1, 0, 0, 0, 0, 0, 0, 0};
        unsigned char trailer[8] = {};
        if (in.readBytes(trailer, 8) == 8 && std::memcmp(trailer, kTrailer, 8) == 0)
            trailerFlag = true;
    }
    return kLoaded;
}

int SPX_AnimationData::readImages(SPX_DataInput& in) {
    const int count = in.readShort();
    if (!fits(in, count, kImageBytes))
        return kUnreadable;
    images.resize(static_cast<size_t>(count));
    for (SPX_Image& image : images) {
        image.id = in.readShort();
        image.valueA = in.readShort();
        image.valueB = in.readShort();
        if (!readText(in, in.readByte(), &image.name))
            return kUnreadable;
    }
    return kLoaded;
}

int SPX_AnimationData::readTiles(SPX_DataInput& in) {
    const int count = in.readShort();
    if (!fits(in, count, kTileBytes))
        return kUnreadable;
    tiles.resize(static_cast<size_t>(count));
    for (SPX_RecordList& tile : tiles) {
        tile.kind = in.readByte();
        tile.imageId = in.readShort();
        if (tile.kind == 1) {
            tile.grid1 = in.readShort();
            tile.grid2 = in.readShort();
            tile.grid3 = in.readShort();
            tile.grid4 = in.readShort();
            // No rectangles are stored for this kind, so clips stays empty: 4 and 3 give a
            // clipCount of 12.
            tile.clipCount = tile.grid3 * tile.grid4;
        } else if (tile.kind == 2) {
            tile.clipCount = in.readShort();
            if (!fits(in, tile.clipCount, kRectBytes))
                return kUnreadable;
            tile.clips.resize(static_cast<size_t>(tile.clipCount));
            for (SPX_Rect& clip : tile.clips)
                clip = readRect(in);
        } else {
            // The size of an unknown kind cannot be told, so there is no way to find the next
            // record and the load ends.
            return kBadKind;
        }
    }
    return kLoaded;
}

int SPX_AnimationData::readFrames(SPX_DataInput& in) {
    const int count = in.readShort();
    if (!fits(in, count, kFrameBytes))
        return kUnreadable;
    frames.resize(static_cast<size_t>(count));
    for (SPX_Frame& frame : frames) {
        frame.id = in.readInt();
        frame.bounds = readRect(in);
        const int elementCount = in.readShort();
        if (!fits(in, elementCount, kElementBytes))
            return kUnreadable;
        frame.elements.reserve(static_cast<size_t>(elementCount));
        for (int i = 0; i < elementCount; ++i) {
            if (in.readByte() != 1)
                return kBadKind;
            // A failed allocation here gives kNoMemory; a failing resize or reserve throws instead
            // and comes out of loadData as kUnreadable.
            std::unique_ptr<SPX_TileElement> element(new (std::nothrow) SPX_TileElement);
            if (!element)
                return kNoMemory;
            element->value = in.readInt();
            element->tileIndex = in.readShort();
            element->clipIndex = in.readShort();
            element->flag = in.readByte();
            element->x = static_cast<float>(in.readShort());
            element->y = static_cast<float>(in.readShort());
            frame.elements.push_back(std::move(element));
        }
        const int rectCount = in.readShort();
        if (!fits(in, rectCount, kRectBytes))
            return kUnreadable;
        frame.collisionRects.resize(static_cast<size_t>(rectCount));
        for (SPX_Rect& rect : frame.collisionRects)
            rect = readRect(in);
    }
    return kLoaded;
}

int SPX_AnimationData::readActions(SPX_DataInput& in, int version) {
    const int count = in.readShort();
    if (!fits(in, count, kActionBytes))
        return kUnreadable;
    actions.resize(static_cast<size_t>(count));
    for (SPX_Action& action : actions) {
        if (!readText(in, in.readByte(), &action.name))
            return kUnreadable;
        const int delayMode = in.readByte();
        action.rect = readRect(in);
        action.transform = in.readShort();
        const int entryCount = in.readShort();
        // An entry is a two-byte frame index, followed by a four-byte delay only in delay mode 1;
        // in other modes delay keeps the default of SPX_FrameEntry.
        if (!fits(in, entryCount, delayMode == 1 ? 6 : 2))
            return kUnreadable;
        action.entries.assign(static_cast<size_t>(entryCount), SPX_FrameEntry());
        for (SPX_FrameEntry& entry : action.entries) {
            entry.frameIndex = in.readShort();
            if (delayMode == 1)
                entry.delay = in.readInt();
        }
        if (version == 14)
            action.bounds = readRect(in);
        if (version >= 13) {
            const int keyCount = in.readShort();
            // A negative count means no key points here, unlike the other lists, where fits
            // refuses it.
            if (keyCount > 0 && !fits(in, keyCount, kKeyPointBytes))
                return kUnreadable;
            for (int i = 0; i < keyCount; ++i) {
                std::string key;
                if (!readText(in, in.readShort(), &key))
                    return kUnreadable;
                // Cuts the key at its first zero byte, so a padded field still matches a lookup by
                // plain text: five bytes holding "run" and two zeros become "run". A repeated key
                // keeps the last point.
                key.resize(std::strlen(key.c_str()));
                const int x = in.readInt();
                const int y = in.readInt();
                action.keyPoints[key] = {x, y};
            }
        }
    }
    return kLoaded;
}

int SPX_AnimationData::getActionIndex(const char* name) const {
    if (name == nullptr)
        return -1;
    const auto found = actionIndexByName.find(name);
    return found == actionIndexByName.end() ? -1 : found->second;
}

// The folder keeps its slash: fileName "fx/hero.spx" and image "a.png" give "fx/a.png", and a
// fileName without a slash gives just "a.png". An index past the end gives an empty path.
std::string SPX_AnimationData::imagePath(size_t index) const {
    const size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
    return index < images.size() ? folder + images[index].name : std::string();
}
