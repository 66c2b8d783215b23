#pragma once

#include <string>

#include "base/Ref.h"

namespace gx {

class EffectBase;
class GLProgram;

// Names the program of an effect mask and uploads the active effect's uniforms at draw
// time for the EffectBase that owns it.
class EffectType : public Ref {
public:
    explicit EffectType(const EffectBase* owner) : _owner(owner) {}

    // "effect_program_<bit>_<append type>" for the first of white, grey, colour matrix and
    // edge in the mask; without one, the plain sprite program of the append type.
    static std::string getEffectProgramName(int mask, int appendType);

    // The uniforms of the effect that draws; the program must be in use. Locations are
    // asked for by name each time and values go through the program's cache.
    void applyEffectUniforms(GLProgram* program) const;

private:
    const EffectBase* _owner; // not retained: the owner holds this
};

} // namespace gx
