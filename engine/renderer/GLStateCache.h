#pragma once

namespace gx {

class Texture2D;

namespace GL {

// Vertex attribute bits for enableVertexAttribs: bit n stands for attribute location n.
enum {
    VERTEX_ATTRIB_FLAG_NONE = 0,
    VERTEX_ATTRIB_FLAG_POSITION = 1 << 0,
    VERTEX_ATTRIB_FLAG_COLOR = 1 << 1,
    VERTEX_ATTRIB_FLAG_TEX_COORD = 1 << 2,
    VERTEX_ATTRIB_FLAG_NORMAL = 1 << 6,
    VERTEX_ATTRIB_FLAG_POS_COLOR_TEX =
        VERTEX_ATTRIB_FLAG_POSITION | VERTEX_ATTRIB_FLAG_COLOR | VERTEX_ATTRIB_FLAG_TEX_COORD,
};

// Texture units the cache keeps a binding for.
constexpr int MAX_TEXTURE_UNITS = 16;

// Forgets the cached state, so that the next calls reach GL (a new or reset context).
// The model-view and projection stacks of a living Director start afresh too. The
// active texture unit is kept: it is still what GL has.
void invalidateStateCache();

// Forgets the program, textures, active unit, blend factors and enabled attributes after
// code outside the engine drew (a script), keeping the matrix stacks: the next calls reach
// GL. The attributes must have been disabled in GL.
void forgetState();

// Deletes the program, forgetting it first when it is the current one.
void deleteProgram(unsigned program);
// Makes the program current unless it already is.
void useProgram(unsigned program);

// Sets the GL blend factors; the call is skipped when the cached pair is the same.
// (GL_ONE, GL_ZERO) turns blending off instead.
void blendFunc(unsigned sfactor, unsigned dfactor);
// Forgets the cached blend factors, after blending was switched on or off directly, so
// that the next blendFunc reaches GL (a cached "off" would otherwise keep it on).
void invalidateBlendFunc();

// Binds a 2D texture on unit 0.
void bindTexture2D(unsigned textureId);
// Binds a 2D texture on a unit (0 to 15), activating that unit only when needed.
void bindTexture2DN(unsigned textureUnit, unsigned textureId);
// The texture on unit 0 and, when it carries a separate alpha texture, that on unit 1.
void bindTexture2DWithAlpha(Texture2D* texture);
// As bindTexture2DN on another target (cube maps); the per-unit entries are shared.
void bindTextureN(unsigned textureUnit, unsigned textureId, unsigned textureType);
// Forgets the texture on every unit that holds it, then deletes it.
void deleteTexture(unsigned textureId);

// Looks up the GL's GL_OES_vertex_array_object entry points once; false when it has none.
bool loadVertexArrayFunctions();
// A new vertex array object, 0 without the entry points.
unsigned genVertexArray();
// Unbinds it first when it is the bound one; 0 is ignored.
void deleteVertexArray(unsigned vaoId);
// Reaches GL only while the configuration allows vertex array objects
// (Configuration::supportsShareableVAO) and the name differs from the bound one.
void bindVAO(unsigned vaoId);
// Enables exactly the attributes whose bits are set, touching only those that change.
void enableVertexAttribs(unsigned flags);

// Hook for state that follows the projection; nothing on this platform.
void notifyProjectionChanged();

} // namespace GL
} // namespace gx
