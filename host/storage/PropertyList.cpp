#include "host/storage/PropertyList.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/storage/PropertyListBinary.h"
#include "host/storage/PropertyListXml.h"

namespace host {

namespace {

bool setError(std::string* error, const std::string& message) {
    if (error)
        *error = message;
    return false;
}

std::string systemError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

bool PropertyList::parse(const void* bytes, size_t size, PropertyListValue& out, std::string* error) {
    const auto* data = static_cast<const uint8_t*>(bytes);
    if (!data || size == 0)
        return setError(error, "empty property list");
    std::string reason;
    if (PropertyListBinary::isBinary(data, size)) {
        if (!PropertyListBinary::parse(data, size, out, reason))
            return setError(error, reason);
        return true;
    }
    size_t first = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (first < size && data[first] != 0 && std::strchr(" \t\r\n", data[first]))
        ++first;
    if (first < size && (data[first] == '{' || data[first] == '(' || data[first] == '"'))
        return setError(error, "text (OpenStep) property lists are not supported; use XML or binary");
    if (!PropertyListXml::parse(data, size, out, reason))
        return setError(error, reason);
    return true;
}

bool PropertyList::readFile(const std::string& path, PropertyListValue& out, std::string* error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return setError(error, systemError("cannot open", path));
    std::vector<uint8_t> bytes;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        bytes.reserve(size_t(info.st_size));
    uint8_t buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const std::string reason = systemError("cannot read", path);
            ::close(fd);
            return setError(error, reason);
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    std::string reason;
    if (!parse(bytes.data(), bytes.size(), out, &reason))
        return setError(error, path + ": " + reason);
    return true;
}

bool PropertyList::toXml(const PropertyListValue& value, std::string& out, std::string* error) {
    std::string reason;
    if (!PropertyListXml::write(value, out, reason))
        return setError(error, reason);
    return true;
}

bool PropertyList::writeFile(const std::string& path, const PropertyListValue& value, std::string* error,
                             mode_t mode) {
    std::string xml;
    // Serialise first: a value that cannot be written never touches the file.
    if (!toXml(value, xml, error))
        return false;
    return writeFileAtomically(path, xml, mode, error);
}

bool PropertyList::writeFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                                       std::string* error) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return setError(error, "cannot write to a folder path: " + path);
    // A hidden temporary in the target's own folder, so the rename stays on one file system.
    std::string temp = folder + "/." + name + ".XXXXXX";
    std::vector<char> templ(temp.begin(), temp.end());
    templ.push_back('\0');
    const int fd = ::mkostemp(templ.data(), O_CLOEXEC);
    if (fd < 0)
        return setError(error, systemError("cannot create a temporary file for", path));
    temp = templ.data();
    std::string reason;
    if (::fchmod(fd, mode) != 0)
        reason = systemError("cannot set the mode of", temp);
    else if (!writeAll(fd, bytes.data(), bytes.size()))
        reason = systemError("cannot write", temp);
    else if (::fsync(fd) != 0)
        reason = systemError("cannot sync", temp);
    if (::close(fd) != 0 && reason.empty())
        reason = systemError("cannot close", temp);
    if (reason.empty() && ::rename(temp.c_str(), path.c_str()) != 0)
        reason = systemError("cannot replace", path);
    if (!reason.empty()) {
        ::unlink(temp.c_str());
        return setError(error, reason);
    }
    // Make the rename itself durable; a failure here leaves a complete file either way.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace host
