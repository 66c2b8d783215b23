/*
 * Reads property lists from memory or from a file and writes them back as XML. readFile loads the
 * whole file and hands it to parse, which looks at the first bytes to choose the binary or the XML
 * decoder. Writing goes the other way: writeFile turns the value into XML text, and
 * writeFileAtomically passes the bytes to a FileGate on the target's own folder. Nothing is kept
 * between calls.
 */
#include "host/storage/PropertyList.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/app/Failure.h"
#include "host/storage/FileGate.h"
#include "host/storage/PropertyListBinary.h"
#include "host/storage/PropertyListXml.h"

namespace host {

namespace {

// Reads errno, so it must run before another library call can change it.
std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

} // namespace

bool PropertyList::parse(const void* bytes, size_t size, PropertyListValue& out, std::string* reason) {
    const auto* data = static_cast<const uint8_t*>(bytes);
    if (!data || size == 0)
        return fail(reason, "empty property list");
    if (PropertyListBinary::isBinary(data, size))
        return PropertyListBinary::parse(data, size, out, reason);
    size_t first = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    // The test for 0 is needed because strchr also finds the terminating NUL of its list, so a
    // zero byte would pass as whitespace.
    while (first < size && data[first] != 0 && std::strchr(" \t\r\n", data[first]))
        ++first;
    if (first < size && (data[first] == '{' || data[first] == '(' || data[first] == '"'))
        return fail(reason, "text (OpenStep) property lists are not supported; use XML or binary");
    return PropertyListXml::parse(data, size, out, reason);
}

bool PropertyList::readFile(const std::string& path, PropertyListValue& out, std::string* reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(reason, systemError("cannot open", path));
    std::vector<uint8_t> bytes;
    struct stat info;
    // The size is only a hint to save reallocations. The loop below reads until end of file, so a
    // pipe or a file that grows still loads in full.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        bytes.reserve(size_t(info.st_size));
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The message is built before close, which may overwrite errno.
            const std::string why = systemError("cannot read", path);
            ::close(fd);
            return fail(reason, why);
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    std::string why;
    if (!parse(bytes.data(), bytes.size(), out, &why))
        return fail(reason, path + ": " + why);
    return true;
}

bool PropertyList::toXml(const PropertyListValue& value, std::string& out, std::string* reason) {
    return PropertyListXml::write(value, out, reason);
}

bool PropertyList::writeFile(const std::string& path, const PropertyListValue& value, std::string* reason,
                             mode_t mode) {
    std::string xml;
    // Serialise first: a value that cannot be written never touches the file.
    if (!toXml(value, xml, reason))
        return false;
    return writeFileAtomically(path, xml, mode, reason);
}

bool PropertyList::writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                                       std::string* reason) {
    const size_t slash = path.rfind('/');
    // "a.plist" gives ".", "/a.plist" gives "/", and "/x/a.plist" gives "/x".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (slash + 1 >= path.size() && slash != std::string::npos)
        return fail(reason, "cannot write to a folder path: " + path);
    // The file gate over the file's own folder: a temporary beside it renamed over it, and no
    // link followed at the name.
    return FileGate({folder}).writeFile(path, bytes.data(), bytes.size(), mode, reason);
}

} // namespace host
