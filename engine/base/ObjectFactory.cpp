/*
 * Maps class names to creators: building a TInfo with a name stores a copy of it in the single
 * factory, and getTypeInfo looks that copy up.
 */
#include "base/ObjectFactory.h"

namespace gx {

ObjectFactory::TInfo::TInfo() = default;

ObjectFactory::TInfo::TInfo(const std::string& type, Instance ins) : _class(type), _fun(ins) {
    // The map's copy is made by the copy constructor, which does not register, so this does not
    // recurse.
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TInfo::TInfo(const std::string& type, InstanceFunc ins) : _class(type), _func(std::move(ins)) {
    ObjectFactory::getInstance()->registerType(*this);
}

ObjectFactory::TInfo::TInfo(const TInfo& t) = default;

ObjectFactory::TInfo::~TInfo() {
    _class.clear();
    _fun = nullptr;
    _func = nullptr;
}

ObjectFactory::TInfo& ObjectFactory::TInfo::operator=(const TInfo& t) = default;

ObjectFactory* ObjectFactory::getInstance() {
    // Registrations run from static initialisers in any order: the factory is made by
    // whichever comes first.
    static ObjectFactory* factory = new ObjectFactory();
    return factory;
}

ObjectFactory::~ObjectFactory() = default;

void ObjectFactory::registerType(const TInfo& t) {
    _typeMap.emplace(t._class, t);
}

const ObjectFactory::TInfo* ObjectFactory::getTypeInfo(const std::string& type) const {
    auto it = _typeMap.find(type);
    // The pointer stays valid as more types register, since an unordered_map does not move its
    // elements on a rehash.
    return it == _typeMap.end() ? nullptr : &it->second;
}

} // namespace gx
