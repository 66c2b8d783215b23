/*
 * Finds, reads and writes the game's files on Linux, and converts between host property lists and
 * the engine's Value trees. Reading parses a list and turns it into Values recursively; writing
 * converts the other way, makes the XML text in memory and only then writes the file. Relative
 * names are looked up in the application bundle, absolute ones directly in the file system. Failed
 * reads give empty containers and failed writes give false.
 */
#include "platform/FileUtilsLinux.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <dirent.h>
#include <sys/stat.h>

#include "base/Log.h"
#include "host/storage/Bundle.h"
#include "host/storage/Paths.h"
#include "host/storage/PropertyList.h"

namespace gx {

// Defines the base class's factory, so this file decides which FileUtils the engine gets.
FileUtils* FileUtils::createPlatformInstance() {
    return new FileUtilsLinux();
}

namespace {

// Converts a whole tree by calling itself for each dictionary entry and array item, so the depth
// of the recursion is the nesting depth of the list.
Value toValue(const host::PropertyListValue& object) {
    using Kind = host::PropertyListValue::Kind;
    switch (object.kind()) {
    case Kind::String:
        return Value(object.string());
    case Kind::Boolean:
        return Value(object.toBool());
    case Kind::Float:
        return Value(object.toFloat());
    case Kind::Double:
        return Value(object.toDouble());
    case Kind::Integer: {
        // The number's 32-bit int value: the low 32 bits, as a cast of the integer gives.
        const uint64_t bits =
            object.isUnsignedLarge() ? object.toUInt64() : static_cast<uint64_t>(object.toInt64());
        // Larger numbers wrap: 4294967297 is 2^32 + 1, whose low 32 bits give 1. Negative ones
        // survive: -1 is all ones in 64 bits, and its low half is -1 again.
        return Value(static_cast<int>(static_cast<uint32_t>(bits)));
    }
    case Kind::Dictionary: {
        ValueMap map;
        for (const auto& entry : object.dictionary()) {
            map.emplace(entry.first, toValue(entry.second));
        }
        return Value(std::move(map));
    }
    case Kind::Array: {
        ValueVector vector;
        vector.reserve(object.array().size());
        for (const auto& item : object.array()) {
            vector.push_back(toValue(item));
        }
        return Value(vector);
    }
    default:
        // A kind without a counterpart becomes a null Value, so the entry keeps its key or its
        // place in the array.
        return Value::Null;
    }
}

// The reverse of toValue, but not an exact one: a BYTE is stored as a plain integer and so loses
// its own type.
host::PropertyListValue toPropertyList(const Value& value) {
    switch (value.getType()) {
    case Value::Type::BYTE:
        return host::PropertyListValue(static_cast<int>(value.asByte()));
    case Value::Type::INTEGER:
        return host::PropertyListValue(value.asInt());
    case Value::Type::UNSIGNED:
        // Widened to 64 bits so that values above 2147483647 stay positive: 3000000000 is stored
        // as it is. toValue, which keeps 32 bits, would read that number back as -1294967296.
        return host::PropertyListValue(static_cast<int64_t>(value.asUnsignedInt()));
    case Value::Type::FLOAT:
        return host::PropertyListValue(value.asFloat());
    case Value::Type::DOUBLE:
        return host::PropertyListValue(value.asDouble());
    case Value::Type::BOOLEAN:
        return host::PropertyListValue(value.asBool());
    case Value::Type::STRING:
        return host::PropertyListValue(value.asString());
    case Value::Type::VECTOR: {
        host::PropertyListValue::Array items;
        for (const auto& item : value.asValueVector()) {
            items.push_back(toPropertyList(item));
        }
        return host::PropertyListValue(std::move(items));
    }
    case Value::Type::MAP: {
        host::PropertyListValue::Dictionary entries;
        for (const auto& entry : value.asValueMap()) {
            entries.emplace(entry.first, toPropertyList(entry.second));
        }
        return host::PropertyListValue(std::move(entries));
    }
    default:
        return host::PropertyListValue(); // a property list cannot hold it: the write fails
    }
}

// A root that is not a dictionary gives an empty map, the same result as an empty dictionary.
ValueMap toValueMap(const host::PropertyListValue& root) {
    ValueMap map;
    if (root.kind() == host::PropertyListValue::Kind::Dictionary) {
        for (const auto& entry : root.dictionary()) {
            map.emplace(entry.first, toValue(entry.second));
        }
    }
    return map;
}

} // namespace

FileUtilsLinux::FileUtilsLinux() : _bundle(new host::Bundle(host::Bundle::mainPath())) {}

FileUtilsLinux::~FileUtilsLinux() = default;

std::string FileUtilsLinux::getWritablePath() const {
    // A stored path wins and is returned unchanged, without a check for a closing slash.
    std::string stored = storedWritablePath();
    if (!stored.empty()) {
        return stored;
    }
    const std::string documents = host::Paths::documentsDirectory();
    // The slash lets callers append a file name directly. An unknown directory stays empty,
    // because a lone "/" would name the root of the file system.
    return documents.empty() ? std::string() : documents + "/";
}

// Loads the bytes and leaves the parsing to getValueMapFromData; a file that yields no data gives
// an empty map.
ValueMap FileUtilsLinux::getValueMapFromFile(const std::string& filename) {
    Data data = getDataFromFile(filename);
    if (data.isNull()) {
        return ValueMap();
    }
    return getValueMapFromData(reinterpret_cast<const char*>(data.getBytes()),
                               static_cast<int>(data.getSize()));
}

ValueMap FileUtilsLinux::getValueMapFromData(const char* filedata, int filesize) {
    host::PropertyListValue root;
    // The size is tested before the cast, since a negative int would turn into a huge size_t.
    if (filedata == nullptr || filesize <= 0 ||
        !host::PropertyList::parse(filedata, static_cast<size_t>(filesize), root)) {
        return ValueMap();
    }
    return toValueMap(root);
}

// Unlike the map version, this resolves the name itself and lets the property list reader open the
// file. A missing file, a parse error and a root that is not an array all give an empty vector.
ValueVector FileUtilsLinux::getValueVectorFromFile(const std::string& filename) {
    const std::string fullPath = fullPathForFilename(filename);
    host::PropertyListValue root;
    if (fullPath.empty() || !host::PropertyList::readFile(fullPath, root) ||
        root.kind() != host::PropertyListValue::Kind::Array) {
        return ValueVector();
    }
    ValueVector vector;
    for (const auto& item : root.array()) {
        vector.push_back(toValue(item));
    }
    return vector;
}

bool FileUtilsLinux::writeToFile(ValueMap& dict, const std::string& fullPath) {
    return writeValueMapToFile(dict, fullPath);
}

bool FileUtilsLinux::writeValueMapToFile(ValueMap& dict, const std::string& fullPath) {
    // Null values have no property list form and would fail the whole write, so they are dropped
    // first. This changes the caller's map, not a copy.
    compactValueMap(dict);
    host::PropertyListValue::Dictionary entries;
    for (const auto& entry : dict) {
        entries.emplace(entry.first, toPropertyList(entry.second));
    }
    std::string xml;
    // The text is complete before the file is touched, so a failed conversion leaves an existing
    // file as it was.
    if (!host::PropertyList::toXml(host::PropertyListValue(std::move(entries)), xml)) {
        return false;
    }
    return writeFileAtomically(reinterpret_cast<const unsigned char*>(xml.data()), xml.size(),
                               getSuitableFOpen(fullPath));
}

// The vector is const and is not compacted: one NONE item, at whatever depth, makes the write
// fail, where writeValueMapToFile would drop it.
bool FileUtilsLinux::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) {
    host::PropertyListValue::Array items;
    for (const auto& item : vecData) {
        items.push_back(toPropertyList(item));
    }
    std::string xml;
    if (!host::PropertyList::toXml(host::PropertyListValue(std::move(items)), xml)) {
        return false;
    }
    return writeFileAtomically(reinterpret_cast<const unsigned char*>(xml.data()), xml.size(),
                               getSuitableFOpen(fullPath));
}

// Removes NONE entries at every depth of nested maps and vectors. Containers that become empty
// stay: a map with a = NONE and b = {c = NONE} ends as b = {}.
void FileUtilsLinux::compactValueMap(ValueMap& valueMap) const {
    for (auto it = valueMap.begin(); it != valueMap.end();) {
        const Value::Type type = it->second.getType();
        if (type == Value::Type::NONE) {
            // erase returns the next entry, so the loop must skip its own ++it or it would pass
            // over one.
            it = valueMap.erase(it);
            continue;
        }
        if (type == Value::Type::MAP) {
            compactValueMap(it->second.asValueMap());
        } else if (type == Value::Type::VECTOR) {
            compactValueVector(it->second.asValueVector());
        }
        ++it;
    }
}

// Later items move up when one is removed: [1, NONE, 2] becomes [1, 2], so the 2 goes from index 2
// to index 1.
void FileUtilsLinux::compactValueVector(ValueVector& valueVector) const {
    for (auto it = valueVector.begin(); it != valueVector.end();) {
        const Value::Type type = it->getType();
        if (type == Value::Type::NONE) {
            it = valueVector.erase(it);
            continue;
        }
        if (type == Value::Type::MAP) {
            compactValueMap(it->asValueMap());
        } else if (type == Value::Type::VECTOR) {
            compactValueVector(it->asValueVector());
        }
        ++it;
    }
}

bool FileUtilsLinux::isFileExistInternal(const std::string& filename) const {
    if (filename.empty()) {
        return false;
    }
    if (filename[0] == '/') {
        struct stat st;
        // stat succeeds for folders as well, so an absolute path to a folder counts as existing.
        return stat(filename.c_str(), &st) == 0;
    }
    const size_t slash = filename.rfind('/');
    if (slash == std::string::npos) {
        return !_bundle->pathForResource(filename).empty();
    }
    // The bundle takes name and folder apart, and the folder keeps its slash: "a/b/c.png" is
    // looked up as "c.png" in "a/b/".
    return !_bundle->pathForResource(filename.substr(slash + 1), filename.substr(0, slash + 1)).empty();
}

std::string FileUtilsLinux::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                               const std::string& filename) const {
    if (directory.empty() || directory[0] != '/') {
        return _bundle->pathForResource(filename, directory);
    }
    // The two parts are joined without a separator, so an absolute directory must end in a slash:
    // "/data" and "a.png" would give "/dataa.png". An empty result means that nothing was found.
    const std::string path = directory + filename;
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? path : std::string();
}

uint64_t FileUtilsLinux::getAvailableSize() const {
    uint64_t bytes = 0;
    std::string reason;
    if (!host::Paths::availableSpace(bytes, &reason)) {
        logToSystem("Error Obtaining System Memory Info: Domain = %s, Code = %ldd", reason.c_str(),
                    static_cast<long>(errno));
        // Zero stands for a failed query too, so a caller cannot tell it from a full disk.
        return 0;
    }
    return bytes;
}

std::string FileUtilsLinux::getResExInfo() const {
    return _bundle->identifier();
}

// Appends one number, one flag and one path per entry, so the three vectors stay in step when they
// start with equal lengths. The recursion shares the counter, which numbers a folder before its
// contents: a folder a holding b, followed by c, gives 0, 1 and 2. The order within a folder is
// whatever readdir returns.
void FileUtilsLinux::walkDirectory(const std::string& dirPath, std::vector<int>& numbers,
                                   std::vector<bool>& isDirectory, std::vector<std::string>& paths,
                                   bool recursive, int* counter) const {
    std::string base = dirPath;
    if (base.empty() || base.back() != '/') {
        base += '/';
    }
    DIR* dir = opendir(base.c_str());
    if (dir == nullptr) {
        // A folder that cannot be opened adds nothing and does not stop the walk around it.
        return;
    }
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        const std::string path = base + entry->d_name;
        bool directory = entry->d_type == DT_DIR;
        bool link = entry->d_type == DT_LNK;
        struct stat st;
        // Some file systems leave the type to lstat.
        if (entry->d_type == DT_UNKNOWN && lstat(path.c_str(), &st) == 0) {
            directory = S_ISDIR(st.st_mode);
            link = S_ISLNK(st.st_mode);
        }
        // A link is listed as what it points to, but never entered: a link to a folder
        // above it would make the walk endless.
        if (link) {
            // stat follows the link, where lstat above does not. A link whose target is gone is
            // still listed, as a non-folder.
            directory = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        numbers.push_back((*counter)++);
        isDirectory.push_back(directory);
        paths.push_back(path);
        if (directory && recursive && !link) {
            // The current folder stays open during this call, so a walk holds one open directory
            // per level of depth.
            walkDirectory(path, numbers, isDirectory, paths, recursive, counter);
        }
    }
    closedir(dir);
}

} // namespace gx
