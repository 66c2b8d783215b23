#pragma once

#include <cstdint>
#include <string>

#include "base/Ref.h"
#include "renderer/BlendFunc.h"
#include "renderer/RenderState.h"

namespace gx {

// Blending, culling, front face and depth state. The bits say which states this block
// sets; some setters record the engine's usual value by clearing their bit (blending
// and depth testing are on by default), the others by the value itself.
class RenderState::StateBlock : public Ref {
public:
    enum Bit : std::int64_t {
        BLEND = 1,
        BLEND_FUNC = 2,
        CULL_FACE = 4,
        DEPTH_TEST = 8,
        DEPTH_WRITE = 16,
        DEPTH_FUNC = 32,
        CULL_FACE_SIDE = 64,
        FRONT_FACE = 2048,
    };

    // Autoreleased, with the default values and no bits.
    static StateBlock* create();
    // The block that mirrors the GL state; null outside initialize/finalize.
    static StateBlock* getDefault();

    // restore(own bits), then bindNoRestore.
    void bind();
    // Issues the GL calls for the states this block sets and the GL state lacks, and
    // records them in the default block.
    void bindNoRestore();
    // Puts back to the default value every state the default block records as changed,
    // except those in overrideBits.
    static void restore(std::int64_t overrideBits);

    // One line of a material file's render state; unknown keys are ignored.
    void setState(const std::string& key, const std::string& value);

    void setBlend(bool enabled);
    void setBlendFunc(const BlendFunc& blendFunc);
    void setBlendSrc(unsigned blendSrc);
    void setBlendDst(unsigned blendDst);
    void setCullFace(bool enabled);
    void setCullFaceSide(unsigned side);
    void setFrontFace(unsigned winding);
    void setDepthTest(bool enabled);
    void setDepthWrite(bool enabled);
    void setDepthFunction(unsigned func);

    bool getBlend() const { return _blendEnabled; }
    BlendFunc getBlendFunc() const { return {_blendSrc, _blendDst}; }
    bool getCullFace() const { return _cullFaceEnabled; }
    unsigned getCullFaceSide() const { return _cullFaceSide; }
    unsigned getFrontFace() const { return _frontFace; }
    bool getDepthTest() const { return _depthTestEnabled; }
    bool getDepthWrite() const { return _depthWriteEnabled; }
    unsigned getDepthFunction() const { return _depthFunction; }
    std::int64_t getBits() const { return _bits; }

    // Constant: pass hashes depend on program and texture only.
    std::uint32_t getHash() const { return 0x12345678u; }
    bool isDirty() const { return true; }

private:
    friend class RenderState;

    StateBlock() = default;
    void setBit(std::int64_t bit, bool set) { _bits = set ? (_bits | bit) : (_bits & ~bit); }
    void copyInto(StateBlock* target) const;

    bool _cullFaceEnabled = false;
    bool _depthTestEnabled = true;
    bool _depthWriteEnabled = false;
    unsigned _depthFunction = 0x0201; // GL_LESS
    bool _blendEnabled = true;
    unsigned _blendSrc = 1;          // GL_ONE
    unsigned _blendDst = 0;          // GL_ZERO
    unsigned _cullFaceSide = 0x0405; // GL_BACK
    unsigned _frontFace = 0x0901;    // GL_CCW
    std::int64_t _bits = 0;
};

} // namespace gx
