#pragma once

#include <cstdint>
#include <string>

#include <uthash.h>

#include "base/Clonable.h"
#include "base/Ref.h"

namespace gx {

// One entry of a __Dictionary. The string key is kept whole, whatever its length.
class DictElement {
public:
    const char* getStrKey() const { return _strKey.c_str(); }
    intptr_t getIntKey() const { return _intKey; }
    Ref* getObject() const { return _object; }
    // The next element in insertion order, or null.
    const DictElement* next() const { return static_cast<const DictElement*>(hh.next); }

private:
    friend class __Dictionary;
    DictElement(const std::string& key, Ref* object) : _strKey(key), _object(object) {}
    DictElement(intptr_t key, Ref* object) : _intKey(key), _object(object) {}

    std::string _strKey;
    intptr_t _intKey = 0;
    Ref* _object;

public:
    UT_hash_handle hh;
};

// A reference-counted hash table of objects under string or integer keys, iterated in
// insertion order. The first setObject decides the key kind for good. A failed
// allocation inside the table ends the process with exit status -1.
class __Dictionary : public Ref, public Clonable {
public:
    enum class DictType { UNKNOWN = 0, STRING_KEY = 1, INT_KEY = 2 };

    // Autoreleased, empty.
    static __Dictionary* create();

    ~__Dictionary() override;

    // Replacing an object moves its key to the end of the iteration order.
    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, intptr_t key);
    Ref* objectForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);

    unsigned int count() const;
    DictType getType() const { return _dictType; }
    // The first element in insertion order, or null; walk on with DictElement::next.
    const DictElement* firstElement() const { return _elements; }

    __Dictionary* clone() const override;

private:
    __Dictionary() = default;
    void addElement(DictElement* element);
    void removeElement(DictElement* element);

    DictElement* _elements = nullptr;
    DictType _dictType = DictType::UNKNOWN;
};

} // namespace gx
