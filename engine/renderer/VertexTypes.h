#pragma once

#include "base/Types.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace gx {

// Vertex records handed to GL as they lie in memory: no padding, fixed attribute offsets.

struct Tex2F {
    float u = 0.0f;
    float v = 0.0f;

    Tex2F() = default;
    Tex2F(float uu, float vv) : u(uu), v(vv) {}
};

// Position at byte 0, colour at 12, texture coordinates at 16; 24 bytes.
struct V3F_C4B_T2F {
    Vec3 vertices;
    Color4B colors;
    Tex2F texCoords;
};

// Corners in the order the quad index pattern expects: triangles tl-bl-tr and br-tr-bl.
struct V3F_C4B_T2F_Quad {
    V3F_C4B_T2F tl;
    V3F_C4B_T2F bl;
    V3F_C4B_T2F tr;
    V3F_C4B_T2F br;
};

// Position at byte 0, colour at 8, texture coordinates at 12; 20 bytes.
struct V2F_C4B_T2F {
    Vec2 vertices;
    Color4B colors;
    Tex2F texCoords;
};

struct V2F_C4B_T2F_Triangle {
    V2F_C4B_T2F a;
    V2F_C4B_T2F b;
    V2F_C4B_T2F c;
};

static_assert(sizeof(V3F_C4B_T2F) == 24, "V3F_C4B_T2F is handed to GL as 24 bytes");
static_assert(sizeof(V3F_C4B_T2F_Quad) == 96, "a quad is four packed vertices");
static_assert(sizeof(V2F_C4B_T2F) == 20, "V2F_C4B_T2F is handed to GL as 20 bytes");

} // namespace gx
