#pragma once

#include <string>

#include "renderer/Material.h"

namespace gx {

class GLProgramState;

// Ready-made materials for 3D models over the program cache's built-in 3D programs, and
// materials read from files, cached by full path. Callers always get clones to change freely.
class Sprite3DMaterial : public Material {
public:
    enum class MaterialType : int {
        PLAIN_TEXTURE = 0,
        PLAIN_COLOR = 1,
        PER_VERTEX_LIGHT = 2,
        LIT_TEXTURE = 3,
        LIT_COLOR = 4,
        LIT_NORMAL_MAP = 5,
        USER = 6,
    };

    // (Re)builds the eight built-in materials.
    static void createBuiltInMaterial();
    // A clone of the built-in of that kind (skinned where the kind has one); null, with a
    // log line, for a kind without one or an empty slot.
    static Sprite3DMaterial* createBuiltInMaterial(MaterialType type, bool skinned);
    // A clone of the material read from the file, read once per full path; null, with a
    // log line, when the file cannot make a material.
    static Sprite3DMaterial* createWithFilename(const std::string& path);
    // Kind USER, one technique drawing with the state; null without one.
    static Sprite3DMaterial* createWithGLStateProgram(GLProgramState* programState);
    static void releaseBuiltInMaterial();
    static void releaseCachedMaterial();

    MaterialType getMaterialType() const { return _type; }

    // Deep copy of the same class and kind; autoreleased.
    Sprite3DMaterial* clone() const override;

private:
    Sprite3DMaterial() = default;

    MaterialType _type = MaterialType::PLAIN_TEXTURE;
};

} // namespace gx
