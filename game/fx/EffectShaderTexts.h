/*
 * Holds three vertex texts and one fragment text whose blocks are switched by defines. A shared
 * macro declares the vertex outputs, and the fragment text declares matching inputs under the same
 * defines, so a varying must be changed on both sides. The fragment stage discards below the
 * horizon, samples, multiplies by colour and mask, and lastly lets a rim variant replace the
 * result. Rim strength is the square of 1.25 minus the normal's z, clamped to 0..1: facing the
 * viewer gives 0.25 squared, 0.0625, and edge-on gives 1. The GX_ names are not declared here and
 * must be supplied when compiling.
 */
#pragma once

// The fixed texts of the effect programs; EffectPrograms puts define lines in front of them.
// Texture coordinates come from the texture-coordinate transform, which already maps the
// unit square onto images stored top row first, so no text flips V.
namespace fxshaders {

// The outputs every vertex text shares. Colour and normal outputs are written by each text
// under their defines, so every set of bits links.
#define GX_FX_VERTEX_OUTPUTS                                                                                 \
    "uniform vec2 u_uAxis;\n"                                                                                \
    "uniform vec2 u_vAxis;\n"                                                                                \
    "uniform vec2 u_uvOffset;\n"                                                                             \
    "varying mediump vec2 v_texcoordOut;\n"                                                                  \
    "#ifdef TEXTURE1_MASK\n"                                                                                 \
    "uniform vec2 u_uAxisMask;\n"                                                                            \
    "uniform vec2 u_vAxisMask;\n"                                                                            \
    "uniform vec2 u_uvOffsetMask;\n"                                                                         \
    "varying mediump vec2 v_texcoordOutMask;\n"                                                              \
    "#endif\n"                                                                                               \
    "#ifdef HAS_VERTEX_COLOR\n"                                                                              \
    "varying mediump vec4 v_colorOut;\n"                                                                     \
    "#endif\n"                                                                                               \
    "#ifdef HAS_NORMAL\n"                                                                                    \
    "varying vec3 v_normal;\n"                                                                               \
    "#endif\n"                                                                                               \
    "#ifdef HORIZON_KILL\n"                                                                                  \
    "uniform mat4 u_horizonMatrix;\n"                                                                        \
    "varying float clipDist;\n"                                                                              \
    "#endif\n"

// For plain meshes. Texture coordinates are offset + uAxis * u + vAxis * v: with offset (0.5, 0),
// axes (2, 0) and (0, 1), the point (0.25, 1) lands on (1, 1). Under UV_EXTEND the attribute has
// four parts, xy for the texture and zw for the mask, and both skip that transform, so they must
// arrive final. HAS_VERTEX_ALPHA copies alpha into all four channels, so the fragment stage fades
// colour and alpha together. clipDist is taken from the untransformed position, so u_horizonMatrix
// must start from model space; a negative y is discarded.
inline const char* const defaultVert = R"(
attribute vec4 a_position;
#ifdef UV_EXTEND
attribute vec4 a_texCoord;
#else
attribute vec2 a_texCoord;
#endif
#ifdef HAS_VERTEX_COLOR
attribute vec4 a_color;
#endif
#ifdef HAS_NORMAL
attribute vec3 a_normal;
#endif
)" GX_FX_VERTEX_OUTPUTS R"(
void main() {
    gl_Position = GX_MVPMatrix * a_position;
#ifdef HAS_NORMAL
    v_normal = normalize(GX_NormalMatrix * a_normal);
#endif
#ifdef UV_EXTEND
    v_texcoordOut = a_texCoord.xy;
#else
    v_texcoordOut = u_uvOffset + u_uAxis * a_texCoord.x + u_vAxis * a_texCoord.y;
#endif
#ifdef TEXTURE1_MASK
#ifdef UV_EXTEND
    v_texcoordOutMask = a_texCoord.zw;
#else
    v_texcoordOutMask = u_uvOffsetMask + u_uAxisMask * a_texCoord.x + u_vAxisMask * a_texCoord.y;
#endif
#endif
#ifdef HAS_VERTEX_COLOR
#ifdef HAS_VERTEX_ALPHA
    v_colorOut = vec4(a_color.a);
#else
    v_colorOut = a_color;
#endif
#endif
#ifdef HORIZON_KILL
    clipDist = (u_horizonMatrix * a_position).y;
#endif
}
)";

// Joint 0 always; each further joint only when the one before it was taken and its own
// weight passes its threshold.
inline const char* const skinnedVert = R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
#ifdef HAS_VERTEX_COLOR
attribute vec4 a_color;
#endif
#ifdef HAS_NORMAL
attribute vec3 a_normal;
#endif
const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];
)" GX_FX_VERTEX_OUTPUTS R"(
void addJoint(float weight, float joint, inout vec4 row0, inout vec4 row1, inout vec4 row2) {
    int index = int(joint) * 3;
    row0 += u_matrixPalette[index] * weight;
    row1 += u_matrixPalette[index + 1] * weight;
    row2 += u_matrixPalette[index + 2] * weight;
}

void main() {
    vec4 row0 = vec4(0.0);
    vec4 row1 = vec4(0.0);
    vec4 row2 = vec4(0.0);
    addJoint(a_blendWeight[0], a_blendIndex[0], row0, row1, row2);
    if (a_blendWeight[1] > 0.0) {
        addJoint(a_blendWeight[1], a_blendIndex[1], row0, row1, row2);
        if (a_blendWeight[2] > 0.005) {
            addJoint(a_blendWeight[2], a_blendIndex[2], row0, row1, row2);
            if (a_blendWeight[3] > 0.01)
                addJoint(a_blendWeight[3], a_blendIndex[3], row0, row1, row2);
        }
    }
    vec4 p = vec4(a_position, 1.0);
    vec4 position = vec4(dot(p, row0), dot(p, row1), dot(p, row2), 1.0);
#ifdef HAS_NORMAL
    vec4 n = vec4(a_normal, 0.0);
    v_normal = normalize(GX_NormalMatrix * vec3(dot(n, row0), dot(n, row1), dot(n, row2)));
#endif
    gl_Position = GX_MVPMatrix * position;
    v_texcoordOut = u_uvOffset + u_uAxis * a_texCoord.x + u_vAxis * a_texCoord.y;
#ifdef TEXTURE1_MASK
    v_texcoordOutMask = u_uvOffsetMask + u_uAxisMask * a_texCoord.x + u_vAxisMask * a_texCoord.y;
#endif
#ifdef HAS_VERTEX_COLOR
#ifdef HAS_VERTEX_ALPHA
    v_colorOut = vec4(a_color.a);
#else
    v_colorOut = a_color;
#endif
#endif
#ifdef HORIZON_KILL
    clipDist = (u_horizonMatrix * position).y;
#endif
}
)";

// A ring band: a_uvah is (u, v, angle, 1 on the upper ring or 0 on the lower); u_udhc is
// (up radius, down radius, height, fraction of the full turn). The band has no colour or
// normal of its own: those outputs are constant.
inline const char* const cylinderVert = R"(
attribute vec4 a_uvah;
uniform vec4 u_udhc;
)" GX_FX_VERTEX_OUTPUTS R"(
void main() {
    float angle = u_udhc.w * a_uvah.z;
    float width = a_uvah.w * u_udhc.x + (1.0 - a_uvah.w) * u_udhc.y;
    vec4 position = vec4(cos(angle) * width, a_uvah.w * u_udhc.z, sin(angle) * width, 1.0);
    gl_Position = GX_MVPMatrix * position;
    v_texcoordOut = u_uvOffset + u_uAxis * a_uvah.x + u_vAxis * a_uvah.y;
#ifdef TEXTURE1_MASK
    v_texcoordOutMask = u_uvOffsetMask + u_uAxisMask * a_uvah.x + u_vAxisMask * a_uvah.y;
#endif
#ifdef HAS_VERTEX_COLOR
    v_colorOut = vec4(1.0);
#endif
#ifdef HAS_NORMAL
    v_normal = vec3(0.0, 0.0, 1.0);
#endif
#ifdef HORIZON_KILL
    clipDist = (u_horizonMatrix * position).y;
#endif
}
)";

#undef GX_FX_VERTEX_OUTPUTS

// A rim variant ignores the texture; without a normal it takes the one facing the viewer.
inline const char* const effectFrag = R"(
varying mediump vec2 v_texcoordOut;
#ifdef HAS_VERTEX_COLOR
varying mediump vec4 v_colorOut;
#endif
#ifdef TEXTURE1_MASK
varying mediump vec2 v_texcoordOutMask;
uniform sampler2D u_textureMask;
#endif
#ifdef HAS_NORMAL
varying vec3 v_normal;
#endif
#ifdef HORIZON_KILL
varying float clipDist;
#endif
uniform vec4 u_color;
#ifdef RIM
uniform vec3 u_rimColor;
#endif

void main() {
#ifdef HORIZON_KILL
    if (clipDist < 0.0)
        discard;
#endif
#ifdef UV_REPEAT
    vec2 uv = fract(v_texcoordOut);
#else
    vec2 uv = v_texcoordOut;
#endif
    vec4 color = texture2D(GX_Texture0, uv);
#ifdef RGD
    color.a = texture2D(GX_Texture1, uv).r;
#endif
#ifdef COLOR_KILL
    if (color == vec4(0.0))
        discard;
#endif
#ifdef HAS_VERTEX_COLOR
    color *= u_color * v_colorOut;
#else
    color *= u_color;
#endif
#ifdef TEXTURE1_MASK
#ifdef UV_REPEAT
    color *= texture2D(u_textureMask, fract(v_texcoordOutMask)).r;
#else
    color *= texture2D(u_textureMask, v_texcoordOutMask).r;
#endif
#endif
#ifdef RIM
#ifdef HAS_NORMAL
    vec3 normal = v_normal;
#else
    vec3 normal = vec3(0.0, 0.0, 1.0);
#endif
    float rim = clamp(1.25 - dot(normal, vec3(0.0, 0.0, 1.0)), 0.0, 1.0);
#ifdef HAS_VERTEX_COLOR
    color = u_color * v_colorOut.a + rim * rim * vec4(u_rimColor, 1.0);
#else
    color = u_color + rim * rim * vec4(u_rimColor, 1.0);
#endif
#endif
    gl_FragColor = color;
}
)";

} // namespace fxshaders
