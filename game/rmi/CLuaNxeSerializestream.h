#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "nxf/serialize/CSerializeStream.h"

// The scripts' stream. Writes go into its own data; reads come from a source stream (a
// reply or pushed message being handled), never from its own data. One shared instance
// writes every script call and reads every reply. Main thread only.
class CLuaNxeSerializestream : public nxf::CSerializeStream {
public:
    // The shared stream; with clear it is emptied and its source detached first.
    static CLuaNxeSerializestream* getInstance(bool clear = true);

    CLuaNxeSerializestream() = default;

    void setSource(nxf::CSerializeStream* source) { _source = source; }
    nxf::CSerializeStream* getSource() const { return _source; }
    // Empties the stream and detaches the source.
    void clear() override;

    // Bit-mark mode for this stream and its source.
    void setUseBitMark(bool on);

    void writeByte(int64_t value);
    void writeBool(bool value);
    void writeShort(int64_t value);
    void writeInt(int64_t value);
    // Truncated toward zero; saturated at the 64-bit limits; NaN writes 0.
    void writeLong64(double value);
    void writeFloat(double value);
    void writeDouble(double value);
    void writeSize(int64_t value);
    void writeString(const std::string& value);
    // UTF-8 text, checked through the wide form; throws nxf::CLangException when invalid.
    void writeWString(const std::string& utf8);
    void writeDate(int64_t value);
    void writeException(const std::string& text, int64_t code);

    // Each read answers the zero value without a source, and after a failed read, which
    // is reported to the scripts as an error value.
    int readByte();
    bool readBool();
    int readShort();
    int readInt();
    double readLong64();
    float readFloat();
    double readDouble();
    uint32_t readSize();
    std::string readString();
    // The wide string back in UTF-8.
    std::string readWString();
    int readDate();
    // Reads a text and an int from this stream's own data and drops them.
    void readException();

    // Loads the file into the shared stream's own data; false (the stream untouched) when
    // the path is absolute, climbs with "..", or names no readable file.
    static bool readBin(const std::string& path);

    // Converts a script number the way the 64-bit write does.
    static int64_t toLong64(double value);

private:
    template <typename T> T readFromSource(T zero);
    // Runs the read; a failure is reported to the scripts and answers false.
    static bool readOrReport(const std::function<void()>& read);

    nxf::CSerializeStream* _source = nullptr;
};
