#pragma once

#include "nxf/base/Types.h"
#include "nxf/memory/CBytesBuffer.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace nxf {

class CException;

// The RMI value format: little-endian numbers, sizes in one byte (or 0xFF + int), strings as
// size + UTF-8 bytes. With the bit mark on, each number, size and string spends one mask bit
// and zero values are left out of the data. A packet is [mask length][mask bytes][data].
class CSerializeStream : public CBytesBuffer {
public:
    CSerializeStream();
    ~CSerializeStream() override;

    void clear() override;

    void write(byte value) { writeNumber(value, value == 0); }
    void write(bool value) { writeNumber(byte(value ? 1 : 0), !value); }
    void write(int16_t value) { writeNumber(value, value == 0); }
    void write(int32_t value) { writeNumber(value, value == 0); }
    void write(long64_t value) { writeNumber(value, value == 0); }
    // -0.0 counts as zero; NaN is written in full.
    void write(float value) { writeNumber(value, value == 0.0f); }
    void write(double value) { writeNumber(value, value == 0.0); }
    void write(const std::string& value) { writeBytes(value.data(), value.size()); }
    void write(const char* value) { writeBytes(value, std::strlen(value)); }
    void write(const std::wstring& value);
    // The text up to its first zero byte, then the code.
    void write(const CException& value);
    void writeSize(uint32_t n) {
        if (_useBitMark) {
            // The size's own bytes spend no mask bits.
            pushMarkBit(n == 0);
            if (n == 0)
                return;
        }
        if (n < 255)
            appendLittleEndian(static_cast<uint8_t>(n));
        else
            writeLongSize(n);
    }

    void read(byte& value);
    void read(bool& value);
    void read(int16_t& value);
    void read(int32_t& value);
    void read(long64_t& value);
    void read(float& value);
    void read(double& value);
    // Throws CSerializeException when the bytes are not UTF-8.
    void read(std::string& value);
    void read(std::wstring& value);
    void read(CException& value);
    uint32_t readSize();

    void setUseBitMark(bool on) { _useBitMark = on ? 1 : 0; }
    bool useBitMark() const { return _useBitMark != 0; }
    void writeMarkBit(bool bit) {
        if (_useBitMark)
            pushMarkBit(bit);
    }
    bool readMarkBit();
    // Ends a written packet's mask; a last byte holding only 0 bits is left out.
    void flushMarkBits();
    const char* maskData() const { return _mask.data(); }
    int32_t maskSize() const { return _mask.size(); }

    // Starts reading a packet appended to a cleared stream: takes its mask off the front.
    void parpareToRead();
    // Throws CSerializeException (10008) when fewer than n bytes remain.
    void checkReadLength(int64_t n, const char* reader) const {
        if (int64_t(_size) - _readPos < n)
            throwShortRead(reader);
    }

    const char* readPointer() const { return _data + _readPos; }
    int32_t readableSize() const { return _size - _readPos; }
    void skip(int32_t n) { _readPos += n; }
    int32_t readPos() const { return _readPos; }

    static bool isUtf8(const char* bytes, size_t length);

private:
    template <typename T> void writeNumber(T value, bool zero) {
        if (_useBitMark) {
            pushMarkBit(zero);
            // Zero or not is unpredictable in real data: when there is room, store the bytes
            // anyway and only advance past them for a non-zero value, without a branch.
            if (!_readOnly && int64_t(_size) + int64_t(sizeof(T)) < _capacity) {
                storeLittleEndian(_data + _size, value);
                _size += zero ? 0 : int32_t(sizeof(T));
                return;
            }
            if (zero)
                return;
        }
        appendLittleEndian(value);
    }
    template <typename T> void appendLittleEndian(T value) {
        reserve(int32_t(sizeof(T)));
        storeLittleEndian(_data + _size, value);
        _size += int32_t(sizeof(T));
    }
    template <typename T> static void storeLittleEndian(char* out, T value) {
        std::memcpy(out, &value, sizeof(T));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        for (size_t i = 0; i < sizeof(T) / 2; ++i)
            std::swap(out[i], out[sizeof(T) - 1 - i]);
#endif
    }
    template <typename T> void readLittleEndian(T& value, const char* reader) {
        checkReadLength(int64_t(sizeof(T)), reader);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        char bytes[sizeof(T)];
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = _data[_readPos + sizeof(T) - 1 - i];
        std::memcpy(&value, bytes, sizeof(T));
#else
        std::memcpy(&value, _data + _readPos, sizeof(T));
#endif
        _readPos += int32_t(sizeof(T));
    }

    void pushMarkBit(bool bit) {
        const uint8_t set = static_cast<uint8_t>(-static_cast<int>(bit)); // 0x00 or 0xFF
        _maskByte |= _maskBit & set;
        _maskUsed |= set & 1;
        _maskBit >>= 1;
        if (_maskBit == 0) {
            // Complete bytes are always kept, even when they hold only 0 bits.
            _mask.append(&_maskByte, 1);
            _maskByte = 0;
            _maskBit = 0x80;
        }
    }
    void writeBytes(const char* bytes, size_t length) {
        const uint32_t n = static_cast<uint32_t>(length);
        writeSize(n);
        append(bytes, int32_t(n));
    }
    void writeLongSize(uint32_t n);
    uint32_t readRawSize();
    [[noreturn]] void throwShortRead(const char* reader) const;

    int32_t _readPos = 0;
    uint8_t _useBitMark = 0;
    CBytesBuffer _mask;
    uint8_t _maskBit = 0x80;
    uint8_t _maskByte = 0;
    uint8_t _maskUsed = 0;
    int32_t _maskIndex = 0;
};

} // namespace nxf
