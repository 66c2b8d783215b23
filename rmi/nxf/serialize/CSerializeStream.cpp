/*
 * Reads typed values back from a little-endian byte buffer and holds the longer write paths.
 * parpareToRead first loads a bit mask stored in front of the values; with bit marks on, each
 * number or size then takes one mark, where 1 means zero with no bytes stored and 0 means the
 * bytes follow. The read position and the mask position advance side by side, so values must be
 * read in the order they were written.
 */
#include "nxf/serialize/CSerializeStream.h"

#include "nxf/base/CException.h"
#include "nxf/base/ExceptionCodes.h"
#include "nxf/util/CTranscoder.h"

namespace nxf {

namespace {

// These names go to the length checks, and throwShortRead puts the one it is given into the
// exception's text.
constexpr const char* kReadByte = "CSerializeStream::read(byte& bt)";
constexpr const char* kReadShort = "CSerializeStream::read(short& sl)";
constexpr const char* kReadInt = "CSerializeStream::read(int& lv)";
constexpr const char* kReadLong = "CSerializeStream::read(long64_t& ll)";
constexpr const char* kReadFloat = "CSerializeStream::read(float& fl)";
constexpr const char* kReadDouble = "CSerializeStream::read(double& fl)";
constexpr const char* kReadString = "CSerializeStream::read(std::string& str)";
constexpr const char* kPrepareToRead = "CSerializeStream::parpareToRead()";
// The line that peers' logs have always shown for a short read.
constexpr int kShortReadLine = 867;

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

} // namespace

CSerializeStream::CSerializeStream() : CBytesBuffer(kInitialCapacity), _mask(kInitialCapacity) {}

CSerializeStream::~CSerializeStream() {
    if (_readOnly)
        return;
    // Destructors are noexcept by default, so an escaping exception would end the process.
    try {
        clear();
    } catch (...) {
    }
}

void CSerializeStream::clear() {
    _readPos = 0;
    _mask.clear();
    _maskBit = 0x80;
    _maskByte = 0;
    _maskUsed = 0;
    _maskIndex = 0;
    // Bit marks go off as well; a stream reused after clear needs them switched on again.
    _useBitMark = 0;
    CBytesBuffer::clear();
}

void CSerializeStream::flushMarkBits() {
    // A pending byte of zeros is left out, since readMarkBit answers 0 past the end of the mask
    // anyway.
    if (_maskUsed && _maskByte != 0)
        _mask.append(&_maskByte, 1);
    _maskByte = 0;
    _maskUsed = 0;
    _maskBit = 0x80;
}

bool CSerializeStream::readMarkBit() {
    if (!_useBitMark || _maskIndex >= _mask.size())
        return false; // a mask that ran out reads as 0 bits
    const bool bit = (_maskByte & _maskBit) != 0;
    // Bits run from the top down: 0xA0 gives 1, 0, 1 and then five zeros.
    _maskBit >>= 1;
    if (_maskBit == 0) {
        _maskBit = 0x80;
        ++_maskIndex;
        if (_maskIndex < _mask.size())
            _maskByte = static_cast<uint8_t>(_mask.data()[_maskIndex]);
    }
    return bit;
}

void CSerializeStream::writeLongSize(uint32_t n) {
    reserve(5);
    // A size of 300 becomes FF 2C 01 00 00.
    _data[_size] = static_cast<char>(0xFF);
    storeLittleEndian(_data + _size + 1, n);
    _size += 5;
}

void CSerializeStream::write(const std::wstring& value) {
    write(CTranscoder::utf16s2utf8s(value));
}

void CSerializeStream::write(const CException& value) {
    write(value.text.c_str());
    write(value.code);
}

// Takes no mark bit, which parpareToRead relies on because its mask is not loaded yet. Byte 05
// gives 5, and FF 2C 01 00 00 gives 300.
uint32_t CSerializeStream::readRawSize() {
    checkReadLength(1, kReadByte);
    const uint8_t first = static_cast<uint8_t>(_data[_readPos]);
    if (first != 0xFF) {
        ++_readPos;
        return first;
    }
    // Checked before anything is consumed, so a short read leaves the position alone.
    checkReadLength(5, kReadInt);
    ++_readPos;
    uint32_t n;
    readLittleEndian(n, kReadInt);
    return n;
}

uint32_t CSerializeStream::readSize() {
    if (readMarkBit())
        return 0;
    return readRawSize();
}

void CSerializeStream::read(byte& value) {
    if (readMarkBit())
        value = 0;
    else
        readLittleEndian(value, kReadByte);
}

void CSerializeStream::read(bool& value) {
    byte b;
    // Going through the byte reader makes a bool take one mark too, and a set mark reads as false.
    read(b);
    value = b != 0;
}

void CSerializeStream::read(int16_t& value) {
    if (readMarkBit())
        value = 0;
    else
        readLittleEndian(value, kReadShort);
}

void CSerializeStream::read(int32_t& value) {
    if (readMarkBit())
        value = 0;
    else
        readLittleEndian(value, kReadInt);
}

void CSerializeStream::read(long64_t& value) {
    if (readMarkBit())
        value = 0;
    else
        readLittleEndian(value, kReadLong);
}

void CSerializeStream::read(float& value) {
    if (readMarkBit())
        value = 0.0f;
    else
        readLittleEndian(value, kReadFloat);
}

void CSerializeStream::read(double& value) {
    if (readMarkBit())
        value = 0.0;
    else
        readLittleEndian(value, kReadDouble);
}

void CSerializeStream::read(std::string& value) {
    const uint32_t n = readSize();
    // Both a set mark and a stored size of 0 lead here.
    if (n == 0) {
        value.clear();
        return;
    }
    checkReadLength(n, kReadString);
    const char* bytes = _data + _readPos;
    _readPos += int32_t(n);
    // The bytes stay consumed even when they are refused.
    if (!isUtf8(bytes, n))
        throw CSerializeException(kTextStringNotUtf8);
    value.assign(bytes, n);
}

void CSerializeStream::read(std::wstring& value) {
    std::string text;
    read(text);
    value = CTranscoder::utf8s2utf16s(text);
}

void CSerializeStream::read(CException& value) {
    read(value.text);
    read(value.code);
}

void CSerializeStream::parpareToRead() {
    const uint32_t n = readRawSize();
    checkReadLength(n, kPrepareToRead);
    // Emptied even when n is 0, so that no marks of an earlier message remain; the empty mask then
    // reads as 0 bits.
    _mask.resize(0);
    if (n > 0) {
        _mask.append(_data + _readPos, int32_t(n));
        _readPos += int32_t(n);
        // readMarkBit loads only the bytes after the first, so the first one has to be loaded
        // here.
        _maskByte = static_cast<uint8_t>(_mask.data()[0]);
    }
    _maskBit = 0x80;
    _maskIndex = 0;
}

void CSerializeStream::throwShortRead(const char* reader) const {
    throw CSerializeException(std::string("CSerializeStream::checkReadLength ") + reader + " " + __FILE__ +
                              ":" + std::to_string(kShortReadLine));
}

// Steps from lead byte to lead byte and checks that enough continuation bytes follow. Two- and
// three-byte sequences are not tested for shortest form; a continuation byte in lead position or a
// lead above F4 is refused.
bool CSerializeStream::isUtf8(const char* text, size_t length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The loop keeps i below length, so this unsigned subtraction cannot wrap.
        const size_t left = length - i - 1;
        if (lead >= 0xC0 && lead <= 0xDF) {
            if (left < 1)
                return true; // a cut sequence at the very end is let through
            if (!isContinuation(p[i + 1]))
                return false;
            i += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            // E4 B8 at the very end passes here, as left is 1.
            if (left < 2)
                return true;
            if (!isContinuation(p[i + 1]) || !isContinuation(p[i + 2]))
                return false;
            i += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // Only complete, shortest-form characters from U+10000 to U+10FFFF.
            if (left < 3 || !isContinuation(p[i + 1]) || !isContinuation(p[i + 2]) ||
                !isContinuation(p[i + 3]))
                return false;
            // F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF, so F0 8F and F4 90 fall just
            // outside.
            if ((lead == 0xF0 && p[i + 1] < 0x90) || (lead == 0xF4 && p[i + 1] > 0x8F))
                return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace nxf
