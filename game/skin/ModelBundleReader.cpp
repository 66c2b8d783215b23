#include "game/skin/ModelBundleReader.h"

#include "base/Data.h"
#include "base/Log.h"
#include "io/FileUtils.h"
#include "io/ZipFile.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr std::uint32_t kPickBoxSection = 200;
constexpr std::uint32_t kModelBoxSection = 201;
// The smallest encodings: a reference has an id of at least one byte; a pick box may have
// an empty name.
constexpr size_t kReferenceBytes = 4 + 1 + 4 + 4;
constexpr size_t kPickBoxBytes = 4 + 6 * 4 + 16 * 4;

// Whole fields only: the byte cursor counts a cut-off element as read.
bool readWhole(gx::BundleReader& reader, void* destination, size_t size, size_t count) {
    if (count > static_cast<size_t>(reader.bytesLeft()) / size)
        return false;
    return reader.read(destination, static_cast<ssize_t>(size), static_cast<ssize_t>(count)) ==
           static_cast<ssize_t>(count);
}

bool readU32(gx::BundleReader& reader, std::uint32_t& value) {
    return readWhole(reader, &value, 4, 1);
}

bool readFloats(gx::BundleReader& reader, float* values, size_t count) {
    return readWhole(reader, values, 4, count);
}

// An archive is opened from the end of its central directory (or the zip64 locator before
// it), whose signature lies within the last 64 KiB and 22 bytes, the longest archive comment
// and the record itself. Bytes without either signature there never open as an archive.
bool mayBeArchive(const unsigned char* bytes, size_t size) {
    constexpr size_t kSearched = 0xFFFF + 22 + 20;
    const size_t from = size > kSearched ? size - kSearched : 0;
    for (size_t i = from; i + 4 <= size; ++i)
        if (bytes[i] == 'P' && bytes[i + 1] == 'K' &&
            ((bytes[i + 2] == 5 && bytes[i + 3] == 6) || (bytes[i + 2] == 6 && bytes[i + 3] == 7)))
            return true;
    return false;
}

bool refused(const std::string& path, const char* why) {
    gx::log("ModelBundleReader: %s: %s", path.c_str(), why);
    return false;
}

} // namespace

bool ModelBundleReader::load(const std::string& path) {
    if (path.empty())
        return false;
    if (path == _path)
        return true;
    setModelRelativePath(path);
    _isBinary = true;
    const bool loaded = loadPackedBinary(path);
    _path = loaded ? path : std::string();
    return loaded;
}

bool ModelBundleReader::loadPackedBinary(const std::string& path) {
    clear();
    _binaryBuffer = gx::FileUtils::getInstance()->getDataFromFile(path);
    if (_binaryBuffer.isNull()) {
        clear();
        return refused(path, "no data");
    }
    // A file is packed exactly when it opens as an archive; then its first entry is the
    // model, taken only when it reads whole with a matching checksum and its declared size
    // passes the engine's inflate limit (checked before anything is allocated). The archive
    // reader works on a copy of the bytes, so a file that cannot be one is not offered.
    std::unique_ptr<gx::ZipFile> archive;
    if (mayBeArchive(_binaryBuffer.getBytes(), static_cast<size_t>(_binaryBuffer.getSize())))
        archive = gx::ZipFile::createWithBuffer(_binaryBuffer.getBytes(),
                                                static_cast<size_t>(_binaryBuffer.getSize()));
    const std::string first = archive ? archive->getFirstFilename() : std::string();
    if (!first.empty()) {
        ssize_t size = 0;
        unsigned char* bytes = archive->getFileData(first, &size);
        if (bytes == nullptr) {
            clear();
            return refused(path, "the archive's first entry cannot be read whole");
        }
        // The packed bytes go as soon as the unpacked ones replace them.
        _binaryBuffer.clear();
        _binaryBuffer.fastSet(bytes, size);
    }
    archive.reset();

    _binaryReader.init(reinterpret_cast<const char*>(_binaryBuffer.getBytes()), _binaryBuffer.getSize());
    static const char kMagic[4] = {'C', '3', 'B', '\0'};
    char magic[4];
    if (!readWhole(_binaryReader, magic, 1, 4) || std::memcmp(magic, kMagic, 4) != 0) {
        clear();
        return refused(path, "not a binary model file");
    }
    unsigned char version[2];
    if (!readWhole(_binaryReader, version, 1, 2)) {
        clear();
        return refused(path, "no version");
    }
    _version = std::to_string(version[0]) + "." + std::to_string(version[1]);
    std::uint32_t count = 0;
    if (!readU32(_binaryReader, count)) {
        clear();
        return refused(path, "no reference count");
    }
    if (count > static_cast<size_t>(_binaryReader.bytesLeft()) / kReferenceBytes) {
        clear();
        return refused(path, "reference count beyond the file");
    }
    _references.assign(count, Reference());
    for (Reference& reference : _references) {
        reference.id = _binaryReader.readString();
        if (reference.id.empty() || !readU32(_binaryReader, reference.type) ||
            !readU32(_binaryReader, reference.offset)) {
            clear();
            return refused(path, "broken reference table");
        }
    }
    return true;
}

bool ModelBundleReader::readPickBoxes(std::vector<gx::AABB>& boxes, std::vector<std::string>& names,
                                      std::vector<gx::Mat4>& matrices) {
    if (!_isBinary || _version != "0.8")
        return true;
    const Reference* section = findReference(kPickBoxSection, "");
    if (section == nullptr || section->offset > static_cast<size_t>(_binaryReader.length()))
        return true;
    std::uint32_t count = 0;
    if (!readU32(_binaryReader, count))
        return refused(_path, "pick boxes: no count");
    if (count > static_cast<size_t>(_binaryReader.bytesLeft()) / kPickBoxBytes)
        return refused(_path, "pick boxes: count beyond the file");
    boxes.resize(count);
    names.resize(count);
    matrices.resize(count, gx::Mat4::IDENTITY);
    for (std::uint32_t i = 0; i < count; ++i) {
        names[i] = _binaryReader.readString();
        float corners[6];
        if (!readFloats(_binaryReader, corners, 6) || !readFloats(_binaryReader, matrices[i].m, 16))
            return refused(_path, "pick boxes: short box");
        boxes[i].set(gx::Vec3(corners[0], corners[1], corners[2]),
                     gx::Vec3(corners[3], corners[4], corners[5]));
    }
    return true;
}

bool ModelBundleReader::readModelBox(bool& present, gx::Mat4& matrix) {
    if (!_isBinary || _version != "0.8")
        return true;
    const Reference* section = findReference(kModelBoxSection, "");
    if (section == nullptr || section->offset > static_cast<size_t>(_binaryReader.length()))
        return true;
    std::uint32_t flag = 0;
    if (!readU32(_binaryReader, flag))
        return refused(_path, "model box: no flag");
    if (flag == 0)
        return true;
    float corners[6];
    gx::Mat4 stored;
    if (!readFloats(_binaryReader, corners, 6) || !readFloats(_binaryReader, stored.m, 16))
        return refused(_path, "model box: short box");
    const gx::Vec3 a(corners[0], corners[1], corners[2]);
    const gx::Vec3 b(corners[3], corners[4], corners[5]);
    stored.translate((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
    stored.scale(b.x - a.x, b.y - a.y, b.z - a.z);
    matrix = stored;
    present = true;
    return true;
}
