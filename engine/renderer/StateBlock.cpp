/*
 * Applies blend, cull, front-face and depth state to GL. Each block holds values plus bits naming
 * the states it sets, and s_default is one more block that mirrors what GL holds. A material line
 * goes through setState to a setter, which stores the value and updates its bit. bind then resets
 * the states that are marked in the mirror but not set by this block, and issues calls for its own
 * states only where they differ from the mirror. The mirror lives from initialize to finalize;
 * outside that span binding does nothing.
 */
#include "renderer/StateBlock.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cctype>

#include "renderer/GLStateCache.h"

namespace gx {

namespace {

RenderState::StateBlock* s_default = nullptr;

struct Name {
    const char* name;
    unsigned value;
};

// The enumerated values of a material file, compared in upper case; `fallback` for the rest.
unsigned lookUp(const std::string& value, const Name* names, size_t count, unsigned fallback) {
    // Only the value is upper-cased, so table names must be written in upper case: "src_alpha"
    // becomes "SRC_ALPHA" and matches. Taking each byte as unsigned char keeps toupper defined for
    // bytes above 127.
    std::string upper = value;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    for (size_t i = 0; i < count; ++i) {
        if (upper == names[i].name)
            return names[i].value;
    }
    return fallback;
}

// A name missing from this table becomes GL_ONE in setState, for source and destination alike.
const Name kBlendFactors[] = {
    {"ZERO", GL_ZERO},
    {"ONE", GL_ONE},
    {"SRC_COLOR", GL_SRC_COLOR},
    {"ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR},
    {"DST_COLOR", GL_DST_COLOR},
    {"ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
    {"SRC_ALPHA", GL_SRC_ALPHA},
    {"ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
    {"DST_ALPHA", GL_DST_ALPHA},
    {"ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
    {"CONSTANT_ALPHA", GL_CONSTANT_ALPHA},
    {"ONE_MINUS_CONSTANT_ALPHA", GL_ONE_MINUS_CONSTANT_ALPHA},
    {"SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
};
const Name kCullFaceSides[] = {{"BACK", GL_BACK}, {"FRONT", GL_FRONT}, {"FRONT_AND_BACK", GL_FRONT_AND_BACK}};
const Name kFrontFaces[] = {{"CW", GL_CW}, {"CCW", GL_CCW}};
const Name kDepthFunctions[] = {
    {"NEVER", GL_NEVER},     {"LESS", GL_LESS},         {"EQUAL", GL_EQUAL},   {"LEQUAL", GL_LEQUAL},
    {"GREATER", GL_GREATER}, {"NOTEQUAL", GL_NOTEQUAL}, {"GEQUAL", GL_GEQUAL}, {"ALWAYS", GL_ALWAYS},
};

// N comes from the table itself, so adding an entry needs no count to be updated.
template <size_t N> unsigned lookUp(const std::string& value, const Name (&names)[N], unsigned fallback) {
    return lookUp(value, names, N, fallback);
}

void enable(GLenum capability, bool enabled) {
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

} // namespace

void RenderState::initialize() {
    // A second call keeps the existing mirror; a new one would lose the record of what GL holds.
    if (!s_default)
        s_default = new StateBlock();
}

void RenderState::finalize() {
    if (s_default)
        s_default->release();
    // Cleared so that later restore and bindNoRestore calls return without touching GL, and a
    // later initialize creates a new mirror.
    s_default = nullptr;
}

RenderState::StateBlock* RenderState::StateBlock::create() {
    auto* block = new StateBlock();
    block->autorelease();
    return block;
}

RenderState::StateBlock* RenderState::StateBlock::getDefault() {
    return s_default;
}

void RenderState::StateBlock::bind() {
    // Restoring first matters for states at their usual value: a block with blending on has no
    // BLEND bit, so bindNoRestore alone would leave blending off after a block that turned it off.
    restore(_bits);
    bindNoRestore();
}

void RenderState::StateBlock::bindNoRestore() {
    // Values are compared with the mirror, not with GL, so code that calls GL directly must update
    // the default block too, or a needed call is skipped here.
    StateBlock* recorded = s_default;
    if (!recorded)
        return;
    // The blend function goes first: the state cache turns blending on with any pair but
    // (ONE, ZERO), which would undo a block that turns blending off.
    if ((_bits & BLEND_FUNC) && (_blendSrc != recorded->_blendSrc || _blendDst != recorded->_blendDst)) {
        GL::blendFunc(_blendSrc, _blendDst);
        recorded->_blendSrc = _blendSrc;
        recorded->_blendDst = _blendDst;
    }
    if ((_bits & BLEND) && _blendEnabled != recorded->_blendEnabled) {
        enable(GL_BLEND, _blendEnabled);
        recorded->_blendEnabled = _blendEnabled;
    }
    if ((_bits & CULL_FACE) && _cullFaceEnabled != recorded->_cullFaceEnabled) {
        enable(GL_CULL_FACE, _cullFaceEnabled);
        recorded->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & CULL_FACE_SIDE) && _cullFaceSide != recorded->_cullFaceSide) {
        glCullFace(_cullFaceSide);
        recorded->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & FRONT_FACE) && _frontFace != recorded->_frontFace) {
        glFrontFace(_frontFace);
        recorded->_frontFace = _frontFace;
    }
    if ((_bits & DEPTH_TEST) && _depthTestEnabled != recorded->_depthTestEnabled) {
        enable(GL_DEPTH_TEST, _depthTestEnabled);
        recorded->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & DEPTH_WRITE) && _depthWriteEnabled != recorded->_depthWriteEnabled) {
        glDepthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
        recorded->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & DEPTH_FUNC) && _depthFunction != recorded->_depthFunction) {
        glDepthFunc(_depthFunction);
        recorded->_depthFunction = _depthFunction;
    }
    // Bits are merged even where the value already matched and no call was made, so a later
    // restore covers these states. With 4 recorded and 32 bound, the mirror ends at 36.
    recorded->_bits |= _bits;
}

void RenderState::StateBlock::restore(std::int64_t overrideBits) {
    StateBlock* recorded = s_default;
    // Stops when each recorded bit is also in overrideBits. With 12 recorded (CULL_FACE and
    // DEPTH_TEST) and 4 overridden, 12 & ~4 leaves 8, so only depth testing is put back and 4
    // stays recorded.
    if (!recorded || (recorded->_bits & ~overrideBits) == 0)
        return;
    auto due = [recorded, overrideBits](std::int64_t bit) {
        return (recorded->_bits & bit) && !(overrideBits & bit);
    };
    if (due(BLEND)) {
        glEnable(GL_BLEND);
        recorded->_blendEnabled = true;
        recorded->_bits &= ~BLEND;
    }
    if (due(BLEND_FUNC)) {
        // The cache mirrors "blending off" into this block; the factors are recorded after.
        GL::blendFunc(GL_ONE, GL_ZERO);
        recorded->_blendSrc = GL_ONE;
        recorded->_blendDst = GL_ZERO;
        recorded->_bits &= ~BLEND_FUNC;
    }
    if (due(CULL_FACE)) {
        glDisable(GL_CULL_FACE);
        recorded->_cullFaceEnabled = false;
        recorded->_bits &= ~CULL_FACE;
    }
    if (due(CULL_FACE_SIDE)) {
        glCullFace(GL_BACK);
        recorded->_cullFaceSide = GL_BACK;
        recorded->_bits &= ~CULL_FACE_SIDE;
    }
    if (due(FRONT_FACE)) {
        glFrontFace(GL_CCW);
        recorded->_frontFace = GL_CCW;
        recorded->_bits &= ~FRONT_FACE;
    }
    if (due(DEPTH_TEST)) {
        glEnable(GL_DEPTH_TEST);
        recorded->_depthTestEnabled = true;
        recorded->_bits &= ~DEPTH_TEST;
    }
    if (due(DEPTH_WRITE)) {
        glDepthMask(GL_FALSE);
        recorded->_depthWriteEnabled = false;
        recorded->_bits &= ~DEPTH_WRITE;
    }
    if (due(DEPTH_FUNC)) {
        glDepthFunc(GL_LESS);
        recorded->_depthFunction = GL_LESS;
        recorded->_bits &= ~DEPTH_FUNC;
    }
}

void RenderState::StateBlock::setState(const std::string& key, const std::string& value) {
    // Booleans take "true" exactly; enumerations are compared in upper case.
    if (key == "blend")
        setBlend(value == "true");
    else if (key == "blendSrc")
        setBlendSrc(lookUp(value, kBlendFactors, GL_ONE));
    else if (key == "blendDst")
        setBlendDst(lookUp(value, kBlendFactors, GL_ONE));
    else if (key == "cullFace")
        setCullFace(value == "true");
    else if (key == "cullFaceSide")
        setCullFaceSide(lookUp(value, kCullFaceSides, GL_BACK));
    else if (key == "frontFace")
        setFrontFace(lookUp(value, kFrontFaces, GL_CCW));
    else if (key == "depthTest")
        setDepthTest(value == "true");
    else if (key == "depthWrite")
        setDepthWrite(value == "true");
    else if (key == "depthFunc")
        setDepthFunction(lookUp(value, kDepthFunctions, GL_LESS));
}

void RenderState::StateBlock::setBlend(bool enabled) {
    _blendEnabled = enabled;
    setBit(BLEND, !enabled);
}

// Each setter recomputes the shared BLEND_FUNC bit from both factors, so the bit is final only
// after the second. Going from (SRC_ALPHA, ONE_MINUS_SRC_ALPHA) to (ONE, ZERO), it stays set after
// the source changes and clears once the destination is ZERO.
void RenderState::StateBlock::setBlendFunc(const BlendFunc& blendFunc) {
    setBlendSrc(blendFunc.src);
    setBlendDst(blendFunc.dst);
}

void RenderState::StateBlock::setBlendSrc(unsigned blendSrc) {
    _blendSrc = blendSrc;
    setBit(BLEND_FUNC, !(_blendSrc == GL_ONE && _blendDst == GL_ZERO));
}

void RenderState::StateBlock::setBlendDst(unsigned blendDst) {
    _blendDst = blendDst;
    setBit(BLEND_FUNC, !(_blendSrc == GL_ONE && _blendDst == GL_ZERO));
}

void RenderState::StateBlock::setCullFace(bool enabled) {
    _cullFaceEnabled = enabled;
    setBit(CULL_FACE, enabled);
}

// Independent of CULL_FACE: the side goes to GL even while culling is off, and takes effect once
// culling is enabled.
void RenderState::StateBlock::setCullFaceSide(unsigned side) {
    _cullFaceSide = side;
    setBit(CULL_FACE_SIDE, side != GL_BACK);
}

void RenderState::StateBlock::setFrontFace(unsigned winding) {
    _frontFace = winding;
    setBit(FRONT_FACE, winding != GL_CCW);
}

void RenderState::StateBlock::setDepthTest(bool enabled) {
    _depthTestEnabled = enabled;
    setBit(DEPTH_TEST, !enabled);
}

// The usual value here is off, so the bit is set for true, the opposite of setDepthTest.
void RenderState::StateBlock::setDepthWrite(bool enabled) {
    _depthWriteEnabled = enabled;
    setBit(DEPTH_WRITE, enabled);
}

void RenderState::StateBlock::setDepthFunction(unsigned func) {
    _depthFunction = func;
    setBit(DEPTH_FUNC, func != GL_LESS);
}

// The bits travel with the values, because a bit without its value would make bind apply the wrong
// state. The target's reference count is not touched.
void RenderState::StateBlock::copyInto(StateBlock* target) const {
    target->_cullFaceEnabled = _cullFaceEnabled;
    target->_depthTestEnabled = _depthTestEnabled;
    target->_depthWriteEnabled = _depthWriteEnabled;
    target->_depthFunction = _depthFunction;
    target->_blendEnabled = _blendEnabled;
    target->_blendSrc = _blendSrc;
    target->_blendDst = _blendDst;
    target->_cullFaceSide = _cullFaceSide;
    target->_frontFace = _frontFace;
    target->_bits = _bits;
}

} // namespace gx
