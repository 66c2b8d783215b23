/*
 * Decodes a binary property list held in memory into a tree of values. parse checks the version,
 * then a Reader takes the sizes and the offset table position from the trailer and decodes
 * recursively from the top object. object looks up a reference in the offset table and dispatches
 * on the marker byte; containers call back into it for their children. The bounds set up in run
 * must be in place before any object is decoded, since the later checks rely on them. The budgets
 * and the active flags are shared by the whole recursion.
 */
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
// Bounds the recursion between object and container, and with it the use of the native stack. The
// top object has depth 0, so depth 512 still decodes and 513 fails.
constexpr int kMaxDepth = 512;

// Shared objects are legal, but a small file must not expand into gigabytes: decoding
// stops past a node and byte budget that grows with the file's size. Every element of an
// array costs at least one byte of the file, so only nested sharing comes near it.
constexpr uint64_t kMinNodeBudget = uint64_t(1) << 18;
// With the factors in run, the node budget leaves its minimum once a file is larger than 32 KiB (8
// nodes per byte), and the byte budget once it is larger than 4 MiB (16 bytes per byte).
constexpr uint64_t kMinByteBudget = uint64_t(64) << 20;

class Reader {
public:
    Reader(const uint8_t* bytes, size_t size, std::string* reason)
        : _bytes(bytes), _size(size), _reason(reason) {}

    bool run(PropertyListValue& out) {
        // At least 40 bytes are needed; with fewer, the subtraction below could wrap or the
        // trailer could overlap the header.
        if (_size < kHeaderSize + kTrailerSize)
            return fail("binary property list is shorter than its header and trailer");
        const size_t trailer = _size - kTrailerSize;
        _offsetSize = _bytes[trailer + 6];
        _refSize = _bytes[trailer + 7];
        _count = readUInt(trailer + 8, 8);
        _top = readUInt(trailer + 16, 8);
        _tableOffset = readUInt(trailer + 24, 8);
        if (_offsetSize < 1 || _offsetSize > 8 || _refSize < 1 || _refSize > 8)
            return fail("binary property list trailer has an invalid offset or reference size");
        if (_count == 0 || _top >= _count)
            return fail("binary property list trailer has an invalid object count or top object");
        // Dividing the room left avoids the overflow that _count * _offsetSize could have. With
        // the trailer at 100, the table at 80 and 2-byte offsets, at most 10 objects pass. The
        // test against trailer comes first so that the subtraction cannot wrap.
        if (_tableOffset < kHeaderSize || _tableOffset > trailer ||
            _count > (trailer - _tableOffset) / _offsetSize)
            return fail("binary property list offset table lies outside the file");
        _objectsEnd = size_t(_tableOffset);
        _nodeBudget = uint64_t(_size) * 8 > kMinNodeBudget ? uint64_t(_size) * 8 : kMinNodeBudget;
        _byteBudget = uint64_t(_size) * 16 > kMinByteBudget ? uint64_t(_size) * 16 : kMinByteBudget;
        // One flag per object. The table check above has already limited _count to less than the
        // file's size, so a forged count cannot ask for a huge allocation.
        _active.assign(size_t(_count), 0);
        return object(_top, 0, out);
    }

private:
    bool fail(const std::string& message) { return host::fail(_reason, message); }

    // Reads a big-endian number, so the bytes 01 02 give 258. It checks no bounds: the caller must
    // have shown that the bytes exist, and width must not exceed 8.
    uint64_t readUInt(size_t pos, unsigned width) const {
        uint64_t value = 0;
        for (unsigned i = 0; i < width; ++i)
            value = (value << 8) | _bytes[pos + i];
        return value;
    }

    // True when `length` bytes from `pos` lie inside the object area.
    bool fits(size_t pos, uint64_t length) const { return pos <= _objectsEnd && length <= _objectsEnd - pos; }

    // Takes one node and the given payload bytes from the budgets. An object is charged again each
    // time it is reached, which is how repeated expansion of shared objects is caught.
    bool charge(uint64_t bytes) {
        if (_nodeBudget == 0 || bytes > _byteBudget)
            return fail("binary property list expands beyond its size limit (too many shared objects)");
        --_nodeBudget;
        _byteBudget -= bytes;
        return true;
    }

    // Object length from the marker's low nibble, or from the integer that follows a 0xF.
    bool length(size_t pos, uint64_t& count, size_t& content) {
        const uint8_t nibble = _bytes[pos] & 0x0F;
        if (nibble != 0x0F) {
            count = nibble;
            content = pos + 1;
            return true;
        }
        if (!fits(pos + 1, 1))
            return fail("binary property list object length is cut off");
        // The bytes 5F 11 01 00 show the long form: nibble F, then marker 0x11 for a 2-byte
        // integer, so count is 256 and content is pos + 4. Markers 0x10 to 0x13 are accepted, that
        // is widths of 1, 2, 4 and 8 bytes.
        const uint8_t marker = _bytes[pos + 1];
        if ((marker & 0xF0) != 0x10 || (marker & 0x0F) > 3)
            return fail("binary property list object length is not an integer");
        const unsigned width = 1u << (marker & 0x0F);
        if (!fits(pos + 2, width))
            return fail("binary property list object length is cut off");
        count = readUInt(pos + 2, width);
        content = pos + 2 + width;
        return true;
    }

    // The caller has already checked that the reference bytes lie inside the object area. Refusing
    // numbers from _count up keeps the later lookups in the offset table and in _active within
    // bounds.
    bool reference(size_t pos, uint64_t& ref) {
        ref = readUInt(pos, _refSize);
        if (ref >= _count)
            return fail("binary property list refers to object " + std::to_string(ref) + " of " +
                        std::to_string(_count));
        return true;
    }

    // Decodes one object into out. ref must be below _count, which run checks for the top object
    // and reference for the others. Results are not cached, so an object that is referred to twice
    // is decoded twice.
    bool object(uint64_t ref, int depth, PropertyListValue& out) {
        if (depth > kMaxDepth)
            return fail("binary property list nests deeper than " + std::to_string(kMaxDepth) + " levels");
        // With the table at 80 and 2-byte offsets, object 3 has its entry in bytes 86 and 87.
        const uint64_t offset = readUInt(size_t(_tableOffset + ref * _offsetSize), _offsetSize);
        // After this check the marker byte at pos can be read; the bytes behind it still need
        // their own check with fits.
        if (offset < kHeaderSize || offset >= _objectsEnd)
            return fail("binary property list object " + std::to_string(ref) +
                        " lies outside the object area");
        const size_t pos = size_t(offset);
        const uint8_t marker = _bytes[pos];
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
            // Other markers of this group leave the switch and are reported as an unknown type
            // below.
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
        case 0x8: {
            // 1 to 16 bytes; keyed archives index their object table with them.
            const unsigned width = (marker & 0x0F) + 1u;
            if (!charge(0) || !fits(pos + 1, width))
                return fail("binary property list UID is cut off");
            if (width > 8)
                return fail("binary property list UID does not fit in 64 bits");
            out = PropertyListValue::uid(readUInt(pos + 1, width));
            return true;
        }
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
        // readUInt builds the number independently of the machine's byte order; memcpy then
        // reinterprets its bits as a double without breaking the aliasing rules.
        const uint64_t bits = readUInt(pos, 8);
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    bool integer(size_t pos, PropertyListValue& out) {
        const unsigned power = _bytes[pos] & 0x0F;
        if (power > 4)
            return fail("binary property list integer has an invalid width");
        // Powers 0 to 4 give widths of 1, 2, 4, 8 and 16 bytes.
        const unsigned width = 1u << power;
        if (!fits(pos + 1, width))
            return fail("binary property list integer is cut off");
        if (width <= 4) { // 1, 2 and 4 byte integers are unsigned
            out = PropertyListValue(int64_t(readUInt(pos + 1, width)));
        } else if (width == 8) {
            // Eight bytes are taken as signed: all FF gives -1, while a single FF byte in the
            // branch above gives 255.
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
        const uint8_t marker = _bytes[pos];
        if (marker == 0x22) {
            if (!fits(pos + 1, 4))
                return fail("binary property list real is cut off");
            const uint32_t bits = uint32_t(readUInt(pos + 1, 4));
            float value;
            std::memcpy(&value, &bits, sizeof value);
            // Goes in as a float, so the value keeps the Float kind instead of becoming a Double.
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
        const uint8_t kind = _bytes[pos] >> 4;
        uint64_t count = 0;
        size_t content = 0;
        if (!length(pos, count, content))
            return false;
        // Keeps count * 2 below from wrapping around to a small size that would pass the bounds
        // check.
        if (kind == 0x6 && count > (uint64_t(1) << 62))
            return fail("binary property list string is cut off");
        const uint64_t size = kind == 0x6 ? count * 2 : count; // UTF-16 counts units
        if (!fits(content, size))
            return fail(kind == 0x4 ? "binary property list data is cut off"
                                    : "binary property list string is cut off");
        // Charged after the bounds check and before the copy, so the budget stops repeated
        // expansion before more memory is used.
        if (!charge(size))
            return false;
        const uint8_t* p = _bytes + content;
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
            // Only a starting size: a UTF-16 unit takes 2 bytes here but can need 3 in UTF-8, and
            // the string grows if it has to.
            result.reserve(size_t(size));
            for (uint64_t i = 0; i < count; ++i) {
                uint32_t unit = uint32_t(p[2 * i] << 8 | p[2 * i + 1]);
                if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count) {
                    const uint32_t next = uint32_t(p[2 * i + 2] << 8 | p[2 * i + 3]);
                    if (next >= 0xDC00 && next <= 0xDFFF) {
                        // The units D83D DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
                        // step of i skips the low surrogate just used.
                        appendUtf8(result, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                        ++i;
                        continue;
                    }
                }
                // Catches a high surrogate at the end or before something other than a low one,
                // and a low surrogate that no high one precedes.
                if (unit >= 0xD800 && unit <= 0xDFFF)
                    return fail("binary property list string holds an unpaired UTF-16 surrogate");
                appendUtf8(result, unit);
            }
        }
        out = PropertyListValue(std::move(result));
        return true;
    }

    bool container(uint64_t ref, size_t pos, int depth, PropertyListValue& out) {
        const bool isDictionary = (_bytes[pos] >> 4) == 0xD;
        uint64_t count = 0;
        size_t content = 0;
        if (!length(pos, count, content))
            return false;
        const uint64_t refs = isDictionary ? 2 : 1;
        // Dividing first means the product in the second test cannot overflow. With 100 bytes left
        // and 2-byte references, an array may have 50 items and a dictionary 25 pairs. length
        // leaves content no further than _objectsEnd, so the subtraction cannot wrap.
        if (count > (_objectsEnd - content) / _refSize / refs || !fits(content, count * refs * _refSize))
            return fail("binary property list container is cut off");
        if (!charge(0))
            return false;
        // A set flag means this container is still being decoded further up the call chain, so it
        // contains itself.
        if (_active[size_t(ref)])
            return fail("binary property list object graph has a cycle");
        _active[size_t(ref)] = 1;
        const bool ok =
            isDictionary ? dictionary(content, count, depth, out) : array(content, count, depth, out);
        // Cleared once the children are done, because the same container may legally appear again
        // elsewhere in the tree.
        _active[size_t(ref)] = 0;
        return ok;
    }

    bool array(size_t content, uint64_t count, int depth, PropertyListValue& out) {
        PropertyListValue::Array items;
        items.reserve(size_t(count));
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t child;
            if (!reference(size_t(content + i * _refSize), child))
                return false;
            // The child is decoded in place. The reference from back stays valid because items
            // does not change until that call returns.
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
            // All key references come first, then all value references. With 2 pairs and 1-byte
            // references, the keys are at content + 0 and + 1 and their values at + 2 and + 3.
            if (!reference(size_t(content + i * _refSize), keyRef) ||
                !reference(size_t(content + (count + i) * _refSize), valueRef))
                return false;
            PropertyListValue key, value;
            if (!object(keyRef, depth + 1, key))
                return false;
            if (key.kind() != PropertyListValue::Kind::String)
                return fail("binary property list dictionary key is not a string");
            if (!object(valueRef, depth + 1, value))
                return false;
            // When a key occurs twice, the later pair replaces the earlier one.
            entries[key.string()] = std::move(value);
        }
        out = PropertyListValue(std::move(entries));
        return true;
    }

    const uint8_t* _bytes;
    size_t _size;
    std::string* _reason;
    unsigned _offsetSize = 0;
    unsigned _refSize = 0;
    uint64_t _count = 0;
    uint64_t _top = 0;
    uint64_t _tableOffset = 0;
    // Equals the offset table's position, so no object can extend into the table or the trailer.
    size_t _objectsEnd = 0;
    uint64_t _nodeBudget = 0;
    uint64_t _byteBudget = 0;
    std::vector<uint8_t> _active; // objects on the current decoding path
};

} // namespace

// Leaves the version digits out, so a list of another version reaches parse and gets its version
// error instead of going to the XML reader.
bool PropertyListBinary::isBinary(const uint8_t* bytes, size_t size) {
    return size >= 6 && std::memcmp(bytes, "bplist", 6) == 0;
}

bool PropertyListBinary::parse(const uint8_t* bytes, size_t size, PropertyListValue& out,
                               std::string* reason) {
    if (size < kHeaderSize || std::memcmp(bytes, "bplist00", kHeaderSize) != 0) {
        return fail(reason, "not a binary property list of version 00");
    }
    // Decoding goes into a local value, so out keeps its old content on failure.
    Reader reader(bytes, size, reason);
    PropertyListValue result;
    if (!reader.run(result))
        return false;
    out = std::move(result);
    return true;
}

} // namespace host
