/*
 * Turns the flat object table of a keyed archive back into one nested value. The lower decode
 * finds the table and the root reference and gives both to a Decoder; there object() follows a
 * reference, value() sorts the entry it names by kind, and instance() sorts by class name.
 * Containers call object() again for their elements, one level deeper. The first failure writes
 * its reason and unwinds the whole recursion through false returns, so no partial tree reaches the
 * caller.
 */
#include "host/storage/KeyedArchive.h"

#include <vector>

#include "host/storage/PropertyList.h"

namespace host {

namespace {

// Serves a single decode, since the visit count is never reset. It keeps a reference to the table,
// so the archive has to outlive it.
class Decoder {
public:
    Decoder(const PropertyListValue::Array& objects, std::string* reason)
        : _objects(objects), _active(objects.size(), false), _reason(reason) {}

    bool object(const PropertyListValue& reference, int depth, PropertyListValue& out) {
        if (reference.kind() != PropertyListValue::Kind::Uid)
            return fail("a reference is not a UID");
        const uint64_t index = reference.uidIndex();
        // Has to come before the index is used on _active and _objects below, neither of which
        // checks its range.
        if (index >= _objects.size())
            return fail("reference " + std::to_string(index) + " lies outside the object table");
        // The root is at depth 0, so a chain reaching depth 64 is still read and the step to 65
        // fails. This bounds the recursion on the stack.
        if (depth > KeyedArchive::kMaxDepth)
            return fail("objects nest deeper than " + std::to_string(KeyedArchive::kMaxDepth) + " levels");
        // Depth alone does not bound the work, because a shared object is decoded again for each
        // reference to it. Five arrays that each name the next one ten times, the last naming a
        // string, are only six entries and depth 5, yet need 1 + 10 + 100 + 1000 + 10000 + 100000
        // = 111111 visits.
        if (++_visits > KeyedArchive::kMaxVisits)
            return fail("more than " + std::to_string(KeyedArchive::kMaxVisits) + " object visits");
        if (_active[index])
            return fail("object " + std::to_string(index) + " contains itself");
        // Marks objects on the path from the root to here, not all those seen so far. Clearing the
        // mark afterwards lets two siblings share an object, while one that leads back to itself
        // is refused.
        _active[index] = true;
        const bool ok = value(_objects[index], depth, out);
        _active[index] = false;
        return ok;
    }

private:
    using Kind = PropertyListValue::Kind;

    bool value(const PropertyListValue& stored, int depth, PropertyListValue& out) {
        switch (stored.kind()) {
        case Kind::String:
            // Only a table entry that is itself this text becomes the null value; the same text
            // inside an NSString instance goes through field() and stays text.
            out = stored.string() == "$null" ? PropertyListValue() : stored;
            return true;
        case Kind::Boolean:
        case Kind::Integer:
        case Kind::Float:
        case Kind::Double:
        case Kind::Data:
        case Kind::Date:
            out = stored;
            return true;
        case Kind::Dictionary:
            return instance(stored, depth, out);
        default:
            return fail(std::string("an object table entry is a ") +
                        PropertyListValue::kindName(stored.kind()));
        }
    }

    // An instance: its class record names what it is.
    bool instance(const PropertyListValue& stored, int depth, PropertyListValue& out) {
        // The class record is read straight from the table, because object() would take it for an
        // instance and look for a class in it in turn. That is why the index range is tested again
        // here.
        const PropertyListValue* classRef = stored.find("$class");
        if (classRef == nullptr || classRef->kind() != Kind::Uid || classRef->uidIndex() >= _objects.size())
            return fail("an instance has no class");
        const PropertyListValue* name = _objects[classRef->uidIndex()].find("$classname");
        if (name == nullptr || name->kind() != Kind::String)
            return fail("a class record has no name");
        const std::string& cls = name->string();
        if (cls == "NSDictionary" || cls == "NSMutableDictionary")
            return dictionary(stored, depth, out);
        // A set comes back as an array in stored order, with repeated elements kept.
        if (cls == "NSArray" || cls == "NSMutableArray" || cls == "NSSet" || cls == "NSMutableSet")
            return array(stored, depth, out);
        if (cls == "NSString" || cls == "NSMutableString")
            return field(stored, "NS.string", Kind::String, out);
        if (cls == "NSData" || cls == "NSMutableData")
            return field(stored, "NS.data", Kind::Data, out);
        if (cls == "NSDate") {
            const PropertyListValue* time = stored.find("NS.time");
            if (time == nullptr || !time->isNumber())
                return fail("a date has no time");
            // The number is passed on as stored, with no change of unit or epoch here.
            out = PropertyListValue::date(time->toDouble());
            return true;
        }
        return fail("objects of class " + cls + " are not read");
    }

    // The payload must sit in the instance itself: a UID in its place has the wrong kind and fails
    // instead of being followed.
    bool field(const PropertyListValue& stored, const char* key, Kind kind, PropertyListValue& out) {
        const PropertyListValue* value = stored.find(key);
        if (value == nullptr || value->kind() != kind)
            return fail(std::string("an instance lacks ") + key);
        out = *value;
        return true;
    }

    // The result points into the archive's own table. When it is null the reason is already
    // written, so callers just return false.
    const PropertyListValue::Array* references(const PropertyListValue& stored, const char* key) {
        const PropertyListValue* list = stored.find(key);
        if (list == nullptr || list->kind() != Kind::Array) {
            fail(std::string("an instance lacks ") + key);
            return nullptr;
        }
        return &list->array();
    }

    bool array(const PropertyListValue& stored, int depth, PropertyListValue& out) {
        const PropertyListValue::Array* items = references(stored, "NS.objects");
        if (items == nullptr)
            return false;
        PropertyListValue::Array result;
        result.reserve(items->size());
        for (const PropertyListValue& item : *items) {
            PropertyListValue decoded;
            if (!object(item, depth + 1, decoded))
                return false;
            // A null element keeps its slot, so positions in the result match those in the
            // archive.
            result.push_back(std::move(decoded));
        }
        out = PropertyListValue(std::move(result));
        return true;
    }

    bool dictionary(const PropertyListValue& stored, int depth, PropertyListValue& out) {
        const PropertyListValue::Array* keys = references(stored, "NS.keys");
        // The values are not looked up once the keys have failed, or a second failure would
        // overwrite the first reason.
        const PropertyListValue::Array* values = keys ? references(stored, "NS.objects") : nullptr;
        if (values == nullptr)
            return false;
        // Keys and values are paired by position, and the loop below indexes both lists with the
        // same i.
        if (keys->size() != values->size())
            return fail("a dictionary has " + std::to_string(keys->size()) + " keys and " +
                        std::to_string(values->size()) + " values");
        PropertyListValue::Dictionary result;
        for (std::size_t i = 0; i < keys->size(); ++i) {
            PropertyListValue key;
            PropertyListValue decoded;
            if (!object((*keys)[i], depth + 1, key) || !object((*values)[i], depth + 1, decoded))
                return false;
            // Tested after decoding, so a key may be a plain text entry or an NSString instance,
            // while "$null" has become the null value and is refused.
            if (key.kind() != Kind::String)
                return fail("a dictionary key is not a text");
            // When a key occurs twice, the later value replaces the earlier one.
            result[key.string()] = std::move(decoded);
        }
        out = PropertyListValue(std::move(result));
        return true;
    }

    bool fail(const std::string& why) {
        if (_reason != nullptr)
            *_reason = "keyed archive: " + why;
        return false;
    }

    const PropertyListValue::Array& _objects;
    // One flag for each table entry, set while that entry is being decoded.
    std::vector<bool> _active;
    std::size_t _visits = 0;
    std::string* _reason;
};

// Gives the same prefix as Decoder::fail to failures found before a Decoder exists.
bool failWith(std::string* reason, const char* why) {
    if (reason != nullptr)
        *reason = std::string("keyed archive: ") + why;
    return false;
}

} // namespace

bool KeyedArchive::decode(const PropertyListValue& archive, PropertyListValue& out, std::string* reason) {
    const PropertyListValue* objects = archive.find("$objects");
    const PropertyListValue* top = archive.find("$top");
    if (objects == nullptr || objects->kind() != PropertyListValue::Kind::Array)
        return failWith(reason, "no object table");
    const PropertyListValue* root = top != nullptr ? top->find("root") : nullptr;
    if (root == nullptr)
        return failWith(reason, "no root");
    // Decoding into a local leaves out unchanged on failure, and also lets out be the very value
    // passed as archive.
    PropertyListValue result;
    Decoder decoder(objects->array(), reason);
    if (!decoder.object(*root, 0, result))
        return false;
    out = std::move(result);
    return true;
}

bool KeyedArchive::decode(const void* bytes, std::size_t size, PropertyListValue& out, std::string* reason) {
    PropertyListValue archive;
    if (!PropertyList::parse(bytes, size, archive, reason))
        return false;
    return decode(archive, out, reason);
}

} // namespace host
