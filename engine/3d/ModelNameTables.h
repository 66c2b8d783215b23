#pragma once

#include <string>

namespace gx {

// The names by which model files give GL types and wrap modes, vertex attributes and
// texture usages. Exact, case-sensitive comparisons; constant tables, any thread.
class ModelNameTables {
public:
    // GL_BYTE .. GL_FLOAT, "REPEAT", "CLAMP"; 0 for any other name.
    static unsigned glTypeFromName(const std::string& name);
    // "VERTEX_ATTRIB_POSITION" .. "VERTEX_ATTRIB_BINORMAL" as the engine's attribute
    // locations; -1 for any other name.
    static int vertexAttribFromName(const std::string& name);
    // "NONE" .. "REFLECTION" as TextureData::Usage values; 0 for any other name.
    static int textureUsageFromName(const std::string& name);
};

} // namespace gx
