/*
 * Remembers the program, textures, blending, attribute arrays and vertex array object last set
 * through these functions, and skips GL calls that would change nothing. This works only if such
 * changes go through here; after code that calls GL directly, the remembered values must be
 * invalidated. Deleting a program or texture also clears its remembered name, because GL may give
 * the same name to a new object. The state is plain globals without locking, so it belongs to the
 * thread that owns the GL context.
 */
#include "renderer/GLStateCache.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "base/Log.h"
#include "director/Director.h"
#include "renderer/Configuration.h"
#include "renderer/StateBlock.h"
#include "renderer/Texture2D.h"

namespace gx {
namespace GL {

namespace {

// All bits set: a value no GL call has been given, so the next call always reaches GL.
constexpr unsigned kUnknown = 0xFFFFFFFFu;

unsigned s_currentProgram = kUnknown;
// Indexed by texture unit, holding the name last bound there.
unsigned s_boundTextures[MAX_TEXTURE_UNITS] = {kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                               kUnknown, kUnknown, kUnknown, kUnknown, kUnknown, kUnknown,
                                               kUnknown, kUnknown, kUnknown, kUnknown};
unsigned s_blendSource = kUnknown;
unsigned s_blendDest = kUnknown;
unsigned s_activeTexture = kUnknown;
// Bit i is set while attribute array i is enabled. Zero matches a fresh context, where all arrays
// are disabled.
unsigned s_attributeFlags = 0;
unsigned s_vao = 0;

// Extension entry points: the ES 2 library does not export them by name.
PFNGLBINDVERTEXARRAYOESPROC s_bindVertexArray = nullptr;
PFNGLGENVERTEXARRAYSOESPROC s_genVertexArrays = nullptr;
PFNGLDELETEVERTEXARRAYSOESPROC s_deleteVertexArrays = nullptr;

// Material passes read blending from the default render state block, so it follows GL.
void applyBlend(unsigned sfactor, unsigned dfactor) {
    RenderState::StateBlock* recorded = RenderState::StateBlock::getDefault();
    // With ONE and ZERO the source simply replaces the destination, so blending can be switched
    // off for the same picture.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        glDisable(GL_BLEND);
        if (recorded)
            recorded->setBlend(false);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(sfactor, dfactor);
        if (recorded) {
            recorded->setBlend(true);
            recorded->setBlendSrc(sfactor);
            recorded->setBlendDst(dfactor);
        }
    }
}

} // namespace

// Marks the program, textures and blending as unknown, so the next request for each reaches GL
// even if it repeats the last one.
void invalidateStateCache() {
    // Asking for the Director here would create one during teardown.
    if (Director::exists())
        Director::getInstance()->resetMatrixStack();
    s_currentProgram = kUnknown;
    for (unsigned& texture : s_boundTextures)
        texture = kUnknown;
    invalidateBlendFunc();
    s_attributeFlags = 0;
    s_vao = 0;
}

// Makes no GL call and leaves the Director alone. Unlike invalidateStateCache it forgets the
// active texture unit as well.
void forgetState() {
    s_currentProgram = kUnknown;
    for (unsigned& texture : s_boundTextures)
        texture = kUnknown;
    s_activeTexture = kUnknown;
    invalidateBlendFunc();
    s_attributeFlags = 0;
    s_vao = 0;
}

void deleteProgram(unsigned program) {
    // Without this, a new program that GL gives the same name would be taken for the current one
    // and glUseProgram skipped.
    if (program == s_currentProgram)
        s_currentProgram = kUnknown;
    glDeleteProgram(program);
}

void useProgram(unsigned program) {
    if (program == s_currentProgram)
        return;
    s_currentProgram = program;
    glUseProgram(program);
}

void blendFunc(unsigned sfactor, unsigned dfactor) {
    if (sfactor == s_blendSource && dfactor == s_blendDest)
        return;
    s_blendSource = sfactor;
    s_blendDest = dfactor;
    applyBlend(sfactor, dfactor);
}

void invalidateBlendFunc() {
    s_blendSource = kUnknown;
    s_blendDest = kUnknown;
}

void bindTexture2D(unsigned textureId) {
    bindTexture2DN(0, textureId);
}

void bindTexture2DN(unsigned textureUnit, unsigned textureId) {
    bindTextureN(textureUnit, textureId, GL_TEXTURE_2D);
}

// The colour texture goes to unit 0 and its alpha to unit 1. Without a second texture, unit 1
// keeps what it had. The texture must not be null.
void bindTexture2DWithAlpha(Texture2D* texture) {
    bindTexture2DN(0, texture->getName());
    const unsigned alphaName = texture->getAlphaTextureName();
    if (alphaName != 0)
        bindTexture2DN(1, alphaName);
}

void bindTextureN(unsigned textureUnit, unsigned textureId, unsigned textureType) {
    if (textureUnit >= unsigned(MAX_TEXTURE_UNITS)) {
        log("GL::bindTexture: texture unit %u is past the %d the cache keeps", textureUnit,
            MAX_TEXTURE_UNITS);
        return;
    }
    // Returns before glActiveTexture, so after a skipped bind another unit may be active. Code
    // that goes on to call GL on the bound texture can't rely on this unit being selected.
    if (s_boundTextures[textureUnit] == textureId)
        return;
    s_boundTextures[textureUnit] = textureId;
    const unsigned unit = GL_TEXTURE0 + textureUnit;
    if (unit != s_activeTexture) {
        s_activeTexture = unit;
        glActiveTexture(unit);
    }
    glBindTexture(textureType, textureId);
}

void deleteTexture(unsigned textureId) {
    // One texture may be bound on several units, so the whole table is searched.
    for (unsigned& texture : s_boundTextures) {
        if (texture == textureId)
            texture = kUnknown;
    }
    glDeleteTextures(1, &textureId);
}

// All three functions or none: the bind pointer doubles as the success flag and is cleared if
// either of the others is absent. After a failure the next call looks them up again.
bool loadVertexArrayFunctions() {
    if (!s_bindVertexArray) {
        s_bindVertexArray =
            reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress("glBindVertexArrayOES"));
        s_genVertexArrays =
            reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
        s_deleteVertexArrays =
            reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(eglGetProcAddress("glDeleteVertexArraysOES"));
        if (!s_genVertexArrays || !s_deleteVertexArrays)
            s_bindVertexArray = nullptr;
    }
    return s_bindVertexArray != nullptr;
}

// Returns 0 if the functions can't be loaded; deleteVertexArray ignores that value.
unsigned genVertexArray() {
    GLuint name = 0;
    if (loadVertexArrayFunctions())
        s_genVertexArrays(1, &name);
    return name;
}

void deleteVertexArray(unsigned vaoId) {
    if (vaoId == 0 || !loadVertexArrayFunctions())
        return;
    // Unbound before deletion, so that the cache and GL agree that object 0 is current.
    if (vaoId == s_vao) {
        s_bindVertexArray(0);
        s_vao = 0;
    }
    s_deleteVertexArrays(1, &vaoId);
}

// Does not load the functions itself, so it has no effect until loadVertexArrayFunctions has
// succeeded, for instance through genVertexArray.
void bindVAO(unsigned vaoId) {
    if (!Configuration::getInstance()->supportsShareableVAO() || vaoId == s_vao || !s_bindVertexArray)
        return;
    s_bindVertexArray(vaoId);
    s_vao = vaoId;
}

void enableVertexAttribs(unsigned flags) {
    // Enabled arrays belong to the bound vertex array object, and the remembered flags describe
    // object 0, so that one must be current first.
    bindVAO(0);
    for (unsigned i = 0; i < 16; ++i) {
        const unsigned bit = 1u << i;
        // Only bits that differ cause a GL call: going from 0b0111 to 0b0101 disables array 1 and
        // touches nothing else. Attributes 0 to 15 are covered.
        if ((flags & bit) == (s_attributeFlags & bit))
            continue;
        if (flags & bit)
            glEnableVertexAttribArray(i);
        else
            glDisableVertexAttribArray(i);
    }
    s_attributeFlags = flags;
}

void notifyProjectionChanged() {}

} // namespace GL
} // namespace gx
