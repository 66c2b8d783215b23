/*
 * Gives scripts typed writes and reads over a binary stream. Writes cut script numbers down to the
 * width of the field and append to the stream's own data. Typed reads go to the attached source,
 * and readOrReport() turns a stream exception into a script error plus a zero value, so no
 * CException from a read reaches the scripts. readBin() instead replaces the shared stream's own
 * data with a file.
 */
#include "game/rmi/CLuaNxeSerializestream.h"

#include <cmath>
#include <limits>

#include "game/rmi/LuaRmiScript.h"
#include "io/FileUtils.h"
#include "nxf/base/CException.h"
#include "nxf/util/CTranscoder.h"

namespace {

// Both slashes separate segments, and only a whole segment counts: "a/../b" is refused although it
// stays inside, while "a..b/c" passes. An empty path is refused too.
bool climbsOrIsAbsolute(const std::string& path) {
    if (path.empty() || path[0] == '/' || gx::FileUtils::getInstance()->isAbsolutePath(path))
        return true;
    std::string::size_type start = 0;
    // The end itself is a valid start: "a/" leaves an empty last segment at position 2, which
    // compare() accepts. After the last segment start is size + 1, which ends the loop.
    while (start <= path.size()) {
        std::string::size_type end = path.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

CLuaNxeSerializestream* CLuaNxeSerializestream::getInstance(bool clear) {
    // Never freed: replies may reach it while the process ends.
    static CLuaNxeSerializestream* shared = new CLuaNxeSerializestream;
    if (clear)
        shared->clear();
    return shared;
}

void CLuaNxeSerializestream::clear() {
    nxf::CSerializeStream::clear();
    _source = nullptr;
}

// Reads decode from the source, so it has to follow the mode. A source attached later does not get
// it from setSource().
void CLuaNxeSerializestream::setUseBitMark(bool on) {
    nxf::CSerializeStream::setUseBitMark(on);
    if (_source != nullptr)
        _source->setUseBitMark(on);
}

int64_t CLuaNxeSerializestream::toLong64(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double; everything at or beyond it saturates.
    constexpr double kLimit = 9223372036854775808.0;
    // The limits are tested before the cast, which is undefined for a double out of range: 1e19
    // gives the maximum, and -2.9 simply becomes -2.
    if (value >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

void CLuaNxeSerializestream::writeByte(int64_t value) {
    // Keeps the low 8 bits, so 300 goes out as 44.
    write(static_cast<nxf::byte>(value & 0xFF));
}

void CLuaNxeSerializestream::writeBool(bool value) {
    write(value);
}

void CLuaNxeSerializestream::writeShort(int64_t value) {
    // Keeps the low 16 bits and takes them as signed: 40000 becomes -25536.
    write(static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)));
}

void CLuaNxeSerializestream::writeInt(int64_t value) {
    // Keeps the low 32 bits, so scripts may pass unsigned values too: 3000000000 is written as
    // -1294967296, the same bits.
    write(static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFF)));
}

void CLuaNxeSerializestream::writeLong64(double value) {
    write(static_cast<nxf::long64_t>(toLong64(value)));
}

void CLuaNxeSerializestream::writeFloat(double value) {
    write(static_cast<float>(value));
}

void CLuaNxeSerializestream::writeDouble(double value) {
    write(value);
}

void CLuaNxeSerializestream::writeSize(int64_t value) {
    // A negative size wraps: -1 becomes 4294967295.
    nxf::CSerializeStream::writeSize(static_cast<uint32_t>(value & 0xFFFFFFFF));
}

void CLuaNxeSerializestream::writeString(const std::string& value) {
    write(value);
}

void CLuaNxeSerializestream::writeWString(const std::string& utf8) {
    write(nxf::CTranscoder::utf8s2utf16s(utf8));
}

void CLuaNxeSerializestream::writeDate(int64_t value) {
    writeInt(value);
}

void CLuaNxeSerializestream::writeException(const std::string& text, int64_t code) {
    write(text);
    writeInt(code);
}

template <typename T> T CLuaNxeSerializestream::readFromSource(T zero) {
    if (_source == nullptr)
        return zero;
    // A read that throws may have changed the value already, so a failure answers the untouched
    // zero instead.
    T value = zero;
    return readOrReport([&] { _source->read(value); }) ? value : zero;
}

bool CLuaNxeSerializestream::readOrReport(const std::function<void()>& read) {
    // Code and text are copied out because the exception object ends with its catch block, before
    // raiseError() runs. Other exception types pass through.
    int code = 0;
    std::string text;
    try {
        read();
        return true;
    } catch (const nxf::CException& e) {
        code = e.code;
        text = e.text;
    }
    // Reported outside the handler: the script error unwinds through the scripts' own frames.
    LuaRmiScript::raiseError(code, text);
    return false;
}

int CLuaNxeSerializestream::readByte() {
    return readFromSource<nxf::byte>(0);
}

bool CLuaNxeSerializestream::readBool() {
    return readFromSource<bool>(false);
}

int CLuaNxeSerializestream::readShort() {
    return readFromSource<int16_t>(0);
}

int CLuaNxeSerializestream::readInt() {
    return readFromSource<int32_t>(0);
}

double CLuaNxeSerializestream::readLong64() {
    // A double is exact only up to 2^53: 9007199254740993 reaches the script as 9007199254740992.
    return static_cast<double>(readFromSource<nxf::long64_t>(0));
}

float CLuaNxeSerializestream::readFloat() {
    return readFromSource<float>(0.0f);
}

double CLuaNxeSerializestream::readDouble() {
    return readFromSource<double>(0.0);
}

uint32_t CLuaNxeSerializestream::readSize() {
    if (_source == nullptr)
        return 0;
    uint32_t value = 0;
    return readOrReport([&] { value = _source->readSize(); }) ? value : 0;
}

std::string CLuaNxeSerializestream::readString() {
    return readFromSource<std::string>(std::string());
}

std::string CLuaNxeSerializestream::readWString() {
    // Reading and converting can fail separately. When the conversion fails, the string has
    // already been consumed from the source.
    const std::wstring wide = readFromSource<std::wstring>(std::wstring());
    std::string text;
    return readOrReport([&] { text = nxf::CTranscoder::utf16s2utf8s(wide); }) ? text : std::string();
}

int CLuaNxeSerializestream::readDate() {
    return readInt();
}

void CLuaNxeSerializestream::readException() {
    std::string text;
    int32_t code = 0;
    // Takes the fields in the order writeException() writes them, text before code.
    readOrReport([&] {
        read(text);
        read(code);
    });
}

bool CLuaNxeSerializestream::readBin(const std::string& path) {
    if (climbsOrIsAbsolute(path))
        return false;
    gx::FileUtils* files = gx::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty() || !files->isFileExist(fullPath))
        return false;
    const gx::Data data = files->getDataFromFile(fullPath);
    // append() takes a 32-bit length. Larger files are turned away before the clear, so the stream
    // still holds its old data.
    if (data.getSize() > std::numeric_limits<int32_t>::max())
        return false;
    // The source stays: a handler may still be reading its message.
    CLuaNxeSerializestream* shared = getInstance(false);
    // The qualified call bypasses the override, which would detach the source as well.
    shared->nxf::CSerializeStream::clear();
    if (!data.isNull())
        shared->append(data.getBytes(), static_cast<int32_t>(data.getSize()));
    return true;
}
