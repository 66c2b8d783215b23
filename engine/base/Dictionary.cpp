/*
 * Maps string or integer keys to reference-counted objects through a uthash table of elements. The
 * first setObject() fixes the key type; after that a setter with the other type logs and does
 * nothing. addElement() and removeElement() work as a pair, so that each linked element holds one
 * reference to its object.
 */
#include "base/Dictionary.h"

#include "base/Log.h"

namespace gx {

namespace {
// An object's copy, or null when it cannot copy itself.
Ref* cloneOf(Ref* object) {
    auto* clonable = dynamic_cast<Clonable*>(object);
    return clonable != nullptr ? dynamic_cast<Ref*>(clonable->clone()) : nullptr;
}
} // namespace

__Dictionary* __Dictionary::create() {
    auto* dictionary = new __Dictionary();
    dictionary->autorelease();
    return dictionary;
}

__Dictionary::~__Dictionary() {
    // Each removal moves the head on to a remaining element, and it becomes null after the last
    // one.
    while (_elements != nullptr) {
        removeElement(_elements);
    }
}

// The key must not be in the table yet, as uthash does not look for duplicates; the setters remove
// the old element first.
void __Dictionary::addElement(DictElement* element) {
    element->_object->retain();
    if (_dictType == DictType::STRING_KEY) {
        // The table points at the key bytes inside the element's own string, so that string must
        // not change while the element is linked.
        HASH_ADD_KEYPTR(hh, _elements, element->_strKey.data(), element->_strKey.size(), element);
    } else {
        HASH_ADD(hh, _elements, _intKey, sizeof(element->_intKey), element);
    }
}

void __Dictionary::removeElement(DictElement* element) {
    // Unlinked before the release, so a dying object's destructor sees the table consistent.
    HASH_DEL(_elements, element);
    element->_object->release();
    delete element;
}

void __Dictionary::setObject(Ref* object, const std::string& key) {
    if (_dictType == DictType::UNKNOWN) {
        _dictType = DictType::STRING_KEY;
    }
    if (_dictType != DictType::STRING_KEY) {
        log("__Dictionary: string key \"%s\" refused, the dictionary has integer keys", key.c_str());
        return;
    }
    DictElement* found = nullptr;
    HASH_FIND(hh, _elements, key.data(), key.size(), found);
    if (found != nullptr && found->_object == object) {
        return;
    }
    // Both held across the swap: either may be the other's only owner.
    object->retain();
    Ref* old = found != nullptr ? found->_object : nullptr;
    if (old != nullptr) {
        old->retain();
        // The replacement is a new element added at the end, so the key also moves to the end of
        // the iteration order.
        removeElement(found);
    }
    addElement(new DictElement(key, object));
    if (old != nullptr) {
        // The old object may die here, when the table already holds its successor.
        old->release();
    }
    object->release();
}

void __Dictionary::setObject(Ref* object, intptr_t key) {
    if (_dictType == DictType::UNKNOWN) {
        _dictType = DictType::INT_KEY;
    }
    if (_dictType != DictType::INT_KEY) {
        log("__Dictionary: integer key %ld refused, the dictionary has string keys", static_cast<long>(key));
        return;
    }
    DictElement* found = nullptr;
    // Integer keys are hashed and compared as raw bytes, so the size given here must match the one
    // addElement() uses.
    HASH_FIND(hh, _elements, &key, sizeof(key), found);
    if (found != nullptr && found->_object == object) {
        return;
    }
    // Holds both objects across the swap, as the string version does.
    object->retain();
    Ref* old = found != nullptr ? found->_object : nullptr;
    if (old != nullptr) {
        old->retain();
        removeElement(found);
    }
    addElement(new DictElement(key, object));
    if (old != nullptr) {
        old->release();
    }
    object->release();
}

Ref* __Dictionary::objectForKey(const std::string& key) const {
    if (_dictType != DictType::STRING_KEY) {
        return nullptr;
    }
    DictElement* found = nullptr;
    HASH_FIND(hh, _elements, key.data(), key.size(), found);
    // The pointer is borrowed: no reference is added for the caller.
    return found != nullptr ? found->_object : nullptr;
}

void __Dictionary::removeObjectForKey(const std::string& key) {
    if (_dictType != DictType::STRING_KEY) {
        return;
    }
    DictElement* found = nullptr;
    HASH_FIND(hh, _elements, key.data(), key.size(), found);
    if (found != nullptr) {
        removeElement(found);
    }
}

unsigned int __Dictionary::count() const {
    return HASH_COUNT(_elements);
}

__Dictionary* __Dictionary::clone() const {
    __Dictionary* copy = create();
    for (const DictElement* element = _elements; element != nullptr; element = element->next()) {
        Ref* objectCopy = cloneOf(element->_object);
        // Objects that cannot be cloned are left out, so the copy may have fewer entries than the
        // source.
        if (objectCopy == nullptr) {
            continue;
        }
        if (_dictType == DictType::STRING_KEY) {
            copy->setObject(objectCopy, element->_strKey);
        } else {
            copy->setObject(objectCopy, element->_intKey);
        }
    }
    return copy;
}

} // namespace gx
