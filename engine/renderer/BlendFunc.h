#pragma once

namespace gx {

// A GL blend factor pair. (GL_ONE, GL_ZERO) means blending is off.
struct BlendFunc {
    unsigned src;
    unsigned dst;

    static const BlendFunc DISABLE;
    static const BlendFunc ALPHA_PREMULTIPLIED;
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;
    static const BlendFunc ADDITIVE;

    bool operator==(const BlendFunc& other) const { return src == other.src && dst == other.dst; }
    bool operator!=(const BlendFunc& other) const { return !(*this == other); }
};

} // namespace gx
