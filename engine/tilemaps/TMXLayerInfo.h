#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Size.h"
#include "math/Vec2.h"

namespace gx {

// One tile layer of a TMX map as read: its cells and how it is shown.
class TMXLayerInfo : public Ref {
public:
    TMXLayerInfo() = default;
    ~TMXLayerInfo() override;

    ValueMap& getProperties() { return _properties; }
    void setProperties(ValueMap properties) { _properties = std::move(properties); }

    // Frees the block when owned, then takes `tiles` (from malloc) as owned.
    void replaceTiles(std::uint32_t* tiles);

    ValueMap _properties;
    std::string _name;
    // In tiles.
    Size _layerSize;
    // Exactly width x height cells from malloc, or null.
    std::uint32_t* _tiles = nullptr;
    bool _visible = true;
    std::uint8_t _opacity = 255;
    // While set, the destructor frees the tiles; a layer node that takes them clears it
    // (and the pointer).
    bool _ownTiles = true;
    // In tiles, as written.
    Vec2 _offset;
};

} // namespace gx
