#include "host/storage/PropertyListBinary.h"
#include "host/app/Failure.h"
#include "host/text/Utf8.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace host {

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kTrailerSize = 32;
constexpr int kMaxDepth = 512;

// Shared objects are legal, but a small file must not expand into gigabytes: decoding
// stops past a node and byte budget that grows with the file's size. Every element of an
// array costs at least one byte of the file, so only nested sharing comes near it.
constexpr uint64_t kMinNodeBudget = uint64_t(1) << 18;
constexpr uint64_t kMinByteBudget = uint64_t(64) << 20;

class Reader {
public:
    Reader(const uint8_t* bytes, size_t size, std::string* reason)
        : bytes_(bytes), size_(size), reason_(reason) {}

    bool run(PropertyListValue& out) {
        if (size_ < kHeaderSize + kTrailerSize)
            return fail("binary property list is shorter than its header and trailer");
        const size_t trailer = size_ - kTrailerSize;
        offsetSize_ = bytes_[trailer + 6];
        refSize_ = bytes_[trailer + 7];
        count_ = readUInt(trailer + 8, 8);
        top_ = readUInt(trailer + 16, 8);
        tableOffset_ = readUInt(trailer + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
            return fail("binary property list trailer has an invalid offset or reference size");
        if (count_ == 0 || top_ >= count_)
            return fail("binary property list trailer has an invalid object count or top object");
        if (tableOffset_ < kHeaderSize || tableOffset_ > trailer ||
            count_ > (trailer - tableOffset_) / offsetSize_)
            return fail("binary property list offset table lies outside the file");
        objectsEnd_ = size_t(tableOffset_);
        nodeBudget_ = uint64_t(size_) * 8 > kMinNodeBudget ? uint64_t(size_) * 8 : kMinNodeBudget;
        byteBudget_ = uint64_t(size_) * 16 > kMinByteBudget ? uint64_t(size_) * 16 : kMinByteBudget;
        active_.assign(size_t(count_), 0);
        return object(top_, 0, out);
    }

private:
    bool fail(const std::string& message) { return host::fail(reason_, message); }

    uint64_t readUInt(size_t pos, unsigned width) const {
        uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i)
            value = (value << 8) | bytes_[pos + i];
        return value;
    }

    // True when `length` bytes from `pos` lie inside the object area.
    bool fits(size_t pos, uint64_t length) const { return pos <= objectsEnd_ && length <= objectsEnd_ - pos; }

    bool charge(uint64_t bytes) {
        if (nodeBudget_ == 0 || bytes > byteBudget_)
            return fail("binary property list expands beyond its size limit (too many shared objects)");
        --nodeBudget_;
        byteBudget_ -= bytes;
        return true;
    }

    // Object length from the marker's low nibble, or from the integer that follows a 0xF.
    bool length(size_t pos, uint64_t& count, size_t& content) {
        const uint8_t nibble = bytes_[pos] & 0x0F;
        if (nibble != 0x0F) {
            count = nibble;
            content = pos + 1;
            return true;
        }
        if (!fits(pos + 1, 1))
            return fail("binary property list object length is cut off");
        const uint8_t marker = bytes_[pos + 1];
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return fail("binary property list object length is not an integer");
        const unsigned width = 1u << (marker & 0x0F);
        if (!fits(pos + 2, width))
            return fail("binary property list object length is cut off");
        count = readUInt(pos + 2, width);
        content = pos + 2 + width;
        return true;
    }

    bool reference(size_t pos, uint64_t& ref) {
        ref = readUInt(pos, refSize_);
        if (ref >= count_)
            return fail("binary property list refers to object " + std::to_string(ref) + " of " +
                        std::to_string(count_));
        return true;
    }

    bool object(uint64_t ref, int depth, PropertyListValue& out) {
        if (depth > kMaxDepth)
            return fail("binary property list nests deeper than " + std::to_string(kMaxDepth) + " levels");
        const uint64_t offset = readUInt(size_t(tableOffset_ + ref * offsetSize_), offsetSize_);
        if (offset < kHeaderSize || offset >= objectsEnd_)
            return fail("binary property list object " + std::to_string(ref) +
                        " lies outside the object area");
        const size_t pos = size_t(offset);
        const uint8_t marker = bytes_[pos];
        switch (marker >> 4) {
        case 0x0:
            if (!charge(0))
                return false;
            if (marker == 0x00) {
                out = PropertyListValue();
                return true;
            }
            if (marker == 0x08 || marker == 0x09) {
                out = PropertyListValue(marker == 0x09);
                return true;
            }
            break;
        case 0x1:
            return charge(0) && integer(pos, out);
        case 0x2:
            return charge(0) && real(pos, out);
        case 0x3:
            if (marker != 0x33)
                break;
            if (!charge(0) || !fits(pos + 1, 8))
                return fail("binary property list date is cut off");
            out = PropertyListValue::date(readDouble(pos + 1));
            return true;
        case 0x4:
        case 0x5:
        case 0x6:
            return text(pos, out);
        case 0x8:
            return fail("binary property list holds a UID object, which is not supported");
        case 0xA:
        case 0xD:
            return container(ref, pos, depth, out);
        default:
            break;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X", marker);
        return fail(std::string("binary property list has an unknown object type ") + hex);
    }

    double readDouble(size_t pos) const {
        const uint64_t bits = readUInt(pos, 8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    bool integer(size_t pos, PropertyListValue& out) {
        const unsigned power = bytes_[pos] & 0x0F;
        if (power > 4)
            return fail("binary property list integer has an invalid width");
        const unsigned width = 1u << power;
        if (!fits(pos + 1, width))
            return fail("binary property list integer is cut off");
        if (width <= 4) { // 1, 2 and 4 byte integers are unsigned
            out = PropertyListValue(int64_t(readUInt(pos + 1, width)));
        } else if (width == 8) {
            out = PropertyListValue(int64_t(readUInt(pos + 1, 8)));
        } else {
            // 16 bytes: what fits in 64 bits, i.e. unsigned values up to 2^64-1 or a sign extension.
            const uint64_t high = readUInt(pos + 1, 8);
            const uint64_t low = readUInt(pos + 9, 8);
            if (high == 0)
                out = PropertyListValue::unsignedInteger(low);
            else if (high == ~uint64_t(0) && (low >> 63) != 0)
                out = PropertyListValue(int64_t(low));
            else
                return fail("binary property list integer does not fit in 64 bits");
        }
        return true;
    }

    bool real(size_t pos, PropertyListValue& out) {
        const uint8_t marker = bytes_[pos];
        if (marker == 0x22) {
            if (!fits(pos + 1, 4))
                return fail("binary property list real is cut off");
            const uint32_t bits = uint32_t(readUInt(pos + 1, 4));
            float value;
            std::memcpy(&value, &bits, sizeof value);
            out = PropertyListValue(value);
            return true;
        }
        if (marker == 0x23) {
            if (!fits(pos + 1, 8))
                return fail("binary property list real is cut off");
            out = PropertyListValue(readDouble(pos + 1));
            return true;
        }
        return fail("binary property list real has an invalid width");
    }

    bool text(size_t pos, PropertyListValue& out) {
        const uint8_t kind = bytes_[pos] >> 4;
        uint64_t count;
        size_t content;
        if (!length(pos, count, content))
            return false;
        if (kind == 0x6 && count > (uint64_t(1) << 62))
            return fail("binary property list string is cut off");
        const uint64_t size = kind == 0x6 ? count * 2 : count; // UTF-16 counts units
        if (!fits(content, size))
            return fail(kind == 0x4 ? "binary property list data is cut off"
                                    : "binary property list string is cut off");
        if (!charge(size))
            return false;
        const uint8_t* p = bytes_ + content;
        if (kind == 0x4) {
            out = PropertyListValue(PropertyListValue::Bytes(p, p + size));
            return true;
        }
        std::string result;
        if (kind == 0x5) {
            for (uint64_t i = 0; i < size; ++i)
                if (p[i] >= 0x80)
                    return fail("binary property list ASCII string holds a non-ASCII byte");
            result.assign(reinterpret_cast<const char*>(p), size_t(size));
        } else {
            result.reserve(size_t(size));
            for (uint64_t i = 0; i < count; ++i) {
                uint32_t unit = uint32_t(p[2 * i] << 8 | p[2 * i + 1]);
                if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
                    const uint32_t next = uint32_t(p[2 * i + 2] << 8 | p[2 * i + 3]);
                    if (next >= 0xDC00 && next <= 0xDFFF) {
                        appendUtf8(result, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                        ++i;
                        continue;
                    }
                }
                if (unit >= 0xD800 && unit <= 0xDFFF)
                    return fail("binary property list string holds an unpaired UTF-16 surrogate");
                appendUtf8(result, unit);
            }
        }
        out = PropertyListValue(std::move(result));
        return true;
    }

    bool container(uint64_t ref, size_t pos, int depth, PropertyListValue& out) {
        const bool isDictionary = (bytes_[pos] >> 4) == 0xD;
        uint64_t count;
        size_t content;
        if (!length(pos, count, content))
            return false;
        const uint64_t refs = isDictionary ? 2 : 1;
        if (count > (objectsEnd_ - content) / refSize_ / refs || !fits(content, count * refs * refSize_))
            return fail("binary property list container is cut off");
        if (!charge(0))
            return false;
        if (active_[size_t(ref)])
            return fail("binary property list object graph has a cycle");
        active_[size_t(ref)] = 1;
        const bool ok =
            isDictionary ? dictionary(content, count, depth, out) : array(content, count, depth, out);
        active_[size_t(ref)] = 0;
        return ok;
    }

    bool array(size_t content, uint64_t count, int depth, PropertyListValue& out) {
        PropertyListValue::Array items;
        items.reserve(size_t(count));
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t child;
            if (!reference(size_t(content + i * refSize_), child))
                return false;
            items.emplace_back();
            if (!object(child, depth + 1, items.back()))
                return false;
        }
        out = PropertyListValue(std::move(items));
        return true;
    }

    bool dictionary(size_t content, uint64_t count, int depth, PropertyListValue& out) {
        PropertyListValue::Dictionary entries;
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t keyRef, valueRef;
            if (!reference(size_t(content + i * refSize_), keyRef) ||
                !reference(size_t(content + (count + i) * refSize_), valueRef))
                return false;
            PropertyListValue key, value;
            if (!object(keyRef, depth + 1, key))
                return false;
            if (key.kind() != PropertyListValue::Kind::String)
                return fail("binary property list dictionary key is not a string");
            if (!object(valueRef, depth + 1, value))
                return false;
            entries[key.string()] = std::move(value);
        }
        out = PropertyListValue(std::move(entries));
        return true;
    }

    const uint8_t* bytes_;
    size_t size_;
    std::string* reason_;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    uint64_t count_ = 0;
    uint64_t top_ = 0;
    uint64_t tableOffset_ = 0;
    size_t objectsEnd_ = 0;
    uint64_t nodeBudget_ = 0;
    uint64_t byteBudget_ = 0;
    std::vector<uint8_t> active_; // objects on the current decoding path
};

} // namespace

bool PropertyListBinary::isBinary(const uint8_t* bytes, size_t size) {
    return size >= 6 && std::memcmp(bytes, "bplist", 6) == 0;
}

bool PropertyListBinary::parse(const uint8_t* bytes, size_t size, PropertyListValue& out,
                               std::string* reason) {
    if (size < kHeaderSize || std::memcmp(bytes, "bplist00", kHeaderSize) != 0) {
        return fail(reason, "not a binary property list of version 00");
    }
    Reader reader(bytes, size, reason);
    PropertyListValue result;
    if (!reader.run(result))
        return false;
    out = std::move(result);
    return true;
}

} // namespace host
