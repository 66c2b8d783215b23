/*
 * Turns names into integers by a linear scan of constant tables, each lookup choosing its own
 * table and its own value for a miss.
 */
#include "3d/ModelNameTables.h"

namespace gx {

namespace {

struct NamedValue {
    const char* name;
    int value;
};

const NamedValue kGLTypes[] = {
    {"GL_BYTE", 0x1400},           {"GL_UNSIGNED_BYTE", 0x1401}, {"GL_SHORT", 0x1402},
    {"GL_UNSIGNED_SHORT", 0x1403}, {"GL_INT", 0x1404},           {"GL_UNSIGNED_INT", 0x1405},
    {"GL_FLOAT", 0x1406},          {"REPEAT", 0x2901},           {"CLAMP", 0x812F}, // GL_CLAMP_TO_EDGE
};

// Position is 0 here, so a miss has to be reported as -1.
const NamedValue kVertexAttribs[] = {
    {"VERTEX_ATTRIB_POSITION", 0},   {"VERTEX_ATTRIB_COLOR", 1},        {"VERTEX_ATTRIB_TEX_COORD", 2},
    {"VERTEX_ATTRIB_TEX_COORD1", 3}, {"VERTEX_ATTRIB_TEX_COORD2", 4},   {"VERTEX_ATTRIB_TEX_COORD3", 5},
    {"VERTEX_ATTRIB_NORMAL", 6},     {"VERTEX_ATTRIB_BLEND_WEIGHT", 7}, {"VERTEX_ATTRIB_BLEND_INDEX", 8},
    {"VERTEX_ATTRIB_TANGENT", 9},    {"VERTEX_ATTRIB_BINORMAL", 10},
};

// Values start at 1, which leaves 0 free to mean an unknown name.
const NamedValue kTextureUsages[] = {
    {"NONE", 1},      {"DIFFUSE", 2}, {"EMISSIVE", 3}, {"AMBIENT", 4},      {"SPECULAR", 5},
    {"SHININESS", 6}, {"NORMAL", 7},  {"BUMP", 8},     {"TRANSPARENCY", 9}, {"REFLECTION", 10},
};

// N is deduced from the array, so an added row is searched without a count to update. The first
// match wins: "NORMAL" in the usage table gives 7, while "normal" falls through to otherwise.
template <size_t N> int lookUp(const NamedValue (&table)[N], const std::string& name, int otherwise) {
    for (const NamedValue& entry : table)
        if (name == entry.name)
            return entry.value;
    return otherwise;
}

} // namespace

unsigned ModelNameTables::glTypeFromName(const std::string& name) {
    return static_cast<unsigned>(lookUp(kGLTypes, name, 0));
}

int ModelNameTables::vertexAttribFromName(const std::string& name) {
    return lookUp(kVertexAttribs, name, -1);
}

int ModelNameTables::textureUsageFromName(const std::string& name) {
    return lookUp(kTextureUsages, name, 0);
}

} // namespace gx
