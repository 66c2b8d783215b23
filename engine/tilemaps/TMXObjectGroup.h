#pragma once

#include <string>

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Vec2.h"

namespace gx {

// An object group of a TMX map: named objects, each a map of its attributes and properties.
class TMXObjectGroup : public Ref {
public:
    TMXObjectGroup() = default;
    ~TMXObjectGroup() override = default;

    const std::string& getGroupName() const { return _groupName; }
    void setGroupName(const std::string& groupName) { _groupName = groupName; }
    const Vec2& getPositionOffset() const { return _positionOffset; }
    void setPositionOffset(const Vec2& offset) { _positionOffset = offset; }

    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    // A null value when the name is absent.
    Value getProperty(const std::string& propertyName) const;

    ValueVector& getObjects() { return _objects; }
    void setObjects(const ValueVector& objects) { _objects = objects; }
    // The first object whose "name" is the text; an empty map when none is.
    ValueMap getObject(const std::string& objectName) const;

protected:
    std::string _groupName;
    Vec2 _positionOffset;
    ValueMap _properties;
    ValueVector _objects;
};

} // namespace gx
