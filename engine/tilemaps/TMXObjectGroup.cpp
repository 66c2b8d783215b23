/*
 * Looks up a group's properties and objects by name and returns copies, so changing a result does
 * not change the group.
 */
#include "tilemaps/TMXObjectGroup.h"

namespace gx {

Value TMXObjectGroup::getProperty(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    return it == _properties.end() ? Value() : it->second;
}

ValueMap TMXObjectGroup::getObject(const std::string& objectName) const {
    for (const Value& object : _objects) {
        const ValueMap& map = object.asValueMap();
        auto name = map.find("name");
        // Objects without a "name" entry are passed over.
        if (name != map.end() && name->second.asString() == objectName)
            return map;
    }
    return ValueMap();
}

} // namespace gx
