/*
 * Holds GLSL pieces that are joined into whole shaders, with #ifdef blocks picking the optional
 * parts. The joining order matters: skinningRows must stand before skinSkinnedVertMain and
 * shadowSkinnedVert, which call its functions, and shadowMain before either shadow vertex text,
 * which calls flattened. skinningRows declares a_position as vec3 and the static texts as vec4, so
 * the two kinds cannot share a shader. The GX_ names are used but not declared, and the fragment
 * texts set no default float precision, so on GLES the text in front has to bring both.
 */
#pragma once

// The fixed texts of the skin programs; SkinPrograms puts define lines in front of them.
// Every vertex text flips V, so the fragment texts read images stored top row first.
namespace skinshaders {

// The blended three rows of the bone palette: joint 0 always, each further joint only when
// the one before it was taken and its own weight passes its threshold.
inline const char* const skinningRows = R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

void addJoint(float weight, float joint, inout vec4 row0, inout vec4 row1, inout vec4 row2) {
    int index = int(joint) * 3;
    row0 += u_matrixPalette[index] * weight;
    row1 += u_matrixPalette[index + 1] * weight;
    row2 += u_matrixPalette[index + 2] * weight;
}

void blendedRows(out vec4 row0, out vec4 row1, out vec4 row2) {
    row0 = vec4(0.0);
    row1 = vec4(0.0);
    row2 = vec4(0.0);
    addJoint(a_blendWeight[0], a_blendIndex[0], row0, row1, row2);
    if (a_blendWeight[1] > 0.0) {
        addJoint(a_blendWeight[1], a_blendIndex[1], row0, row1, row2);
        if (a_blendWeight[2] > 0.005) {
            addJoint(a_blendWeight[2], a_blendIndex[2], row0, row1, row2);
            if (a_blendWeight[3] > 0.01)
                addJoint(a_blendWeight[3], a_blendIndex[3], row0, row1, row2);
        }
    }
}

vec4 blended(vec4 value, vec4 row0, vec4 row1, vec4 row2, float w) {
    return vec4(dot(value, row0), dot(value, row1), dot(value, row2), w);
}
)";

// A mesh that supplies three floats for the vec4 a_position gets w = 1 from GL, so the matrix
// translation applies. SPECULAR must be defined for both stages or for neither, because the
// fragment text reads the Normal varying.
inline const char* const skinStaticVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;
#ifdef SPECULAR
attribute vec3 a_normal;
varying vec3 Normal;
#endif

void main() {
    gl_Position = GX_MVPMatrix * a_position;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
#ifdef SPECULAR
    Normal = normalize(GX_NormalMatrix * a_normal);
#endif
}
)";

// The position enters with w = 1 so that the last component of the blended rows moves it, the
// normal with w = 0 so that it does not. Weights are not rescaled after small ones are skipped:
// 0.6, 0.396 and 0.004 blend with a sum of 0.996.
inline const char* const skinSkinnedVertMain = R"(
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;
#ifdef SPECULAR
attribute vec3 a_normal;
varying vec3 Normal;
#endif

void main() {
    vec4 row0;
    vec4 row1;
    vec4 row2;
    blendedRows(row0, row1, row2);
    gl_Position = GX_MVPMatrix * blended(vec4(a_position, 1.0), row0, row1, row2, 1.0);
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
#ifdef SPECULAR
    vec4 normal = blended(vec4(a_normal, 0.0), row0, row1, row2, 0.0);
    Normal = normalize(GX_NormalMatrix * normal.xyz);
#endif
}
)";

// The 0.7 alpha test looks at the texel before u_color, so fading a model does not change its
// cut-out. A flow row is (u factor, v factor, offset): (1, 0, 0.25) moves u by 0.25. The mask is
// multiplied in before the squaring, so under USE_FLOW_LIGHT a mask of 0.5 counts as 0.25. Flow
// adds to all four channels, specular light to rgb alone. The exponent in dirPow.w must be above
// zero, as pow(0, 0) is undefined in GLSL.
inline const char* const skinFrag = R"(
varying vec2 TextureCoordOut;
uniform vec4 u_color;
#ifdef RGD
uniform sampler2D u_alphaTexture;
#endif
#ifdef USE_WRITE
uniform float u_whiteRate;
#endif
#ifdef USE_FLOW
uniform vec3 u_flowURotOffset;
uniform vec3 u_flowVRotOffset;
uniform sampler2D u_flow;
uniform vec4 u_flowColor;
#ifdef USE_FLOW_MASK
uniform sampler2D u_flowMask;
#endif
#endif
#ifdef USE_FLOW2
uniform vec3 u_flowURotOffset2;
uniform vec3 u_flowVRotOffset2;
uniform sampler2D u_flow2;
uniform vec4 u_flowColor2;
#ifdef USE_FLOW_MASK2
uniform sampler2D u_flowMask2;
#endif
#endif
#ifdef SPECULAR
varying vec3 Normal;
uniform vec4 u_lightDirPow1;
uniform vec4 u_lightDirPow2;
uniform vec4 u_lightDirPow3;
uniform vec3 u_lightColor1;
uniform vec3 u_lightColor2;
uniform vec3 u_lightColor3;
uniform sampler2D u_specularTexture;

vec3 specularOf(vec4 dirPow, vec3 color) {
    return pow(max(0.0, dot(Normal, dirPow.xyz)), dirPow.w) * color;
}
#endif

void main() {
    vec2 uv = TextureCoordOut;
#ifdef RGD
    vec4 color = vec4(texture2D(GX_Texture0, uv).rgb, texture2D(u_alphaTexture, uv).r);
#else
    vec4 color = texture2D(GX_Texture0, uv);
#endif
#ifdef USE_ALPHA
    if (color.a < 0.7)
        discard;
#endif
#ifdef USE_WRITE
    color.rgb = mix(color.rgb, vec3(1.0), u_whiteRate * color.a);
#endif
    vec4 result = color * u_color;
#ifdef USE_FLOW
    vec3 flowAt = vec3(uv, 1.0);
    vec4 flow = texture2D(u_flow, vec2(dot(flowAt, u_flowURotOffset), dot(flowAt, u_flowVRotOffset))) * u_flowColor;
#ifdef USE_FLOW_MASK
    flow *= texture2D(u_flowMask, uv);
#endif
#ifdef USE_FLOW_LIGHT
    flow *= flow;
#endif
    result += flow;
#endif
#ifdef USE_FLOW2
    vec4 flow2 = texture2D(u_flow2, vec2(dot(flowAt, u_flowURotOffset2), dot(flowAt, u_flowVRotOffset2))) * u_flowColor2;
#ifdef USE_FLOW_MASK2
    flow2 *= texture2D(u_flowMask2, uv);
#endif
#ifdef USE_FLOW_LIGHT2
    flow2 *= flow2;
#endif
    result += flow2;
#endif
#ifdef SPECULAR
    vec3 light = specularOf(u_lightDirPow1, u_lightColor1) + specularOf(u_lightDirPow2, u_lightColor2) +
                 specularOf(u_lightDirPow3, u_lightColor3);
    result.rgb += light * texture2D(u_specularTexture, uv).rgb;
#endif
    gl_FragColor = result;
}
)";

// Planar shadow: the position sheared along the ground and flattened onto it.
inline const char* const shadowMain = R"(
uniform mat4 u_matrixShadowPre;
uniform vec2 u_shadowYScale;
#ifdef CLIP
varying float RealY;
#endif
#ifdef USE_ALPHA
attribute vec2 a_texCoord;
varying vec2 TextureCoordOut;
#endif

vec4 flattened(vec4 position) {
    vec4 p = u_matrixShadowPre * position;
    p.x += u_shadowYScale.x * p.y;
    p.z += u_shadowYScale.y * p.y;
#ifdef CLIP
    RealY = p.y;
#endif
    p.y = 0.0;
#ifdef USE_ALPHA
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
#endif
    return GX_MVPMatrix * p;
}
)";

inline const char* const shadowStaticVert = R"(
attribute vec4 a_position;

void main() {
    gl_Position = flattened(a_position);
}
)";

// Bones are applied before the flattening, since the shear depends on the posed height of the
// vertex.
inline const char* const shadowSkinnedVert = R"(
void main() {
    vec4 row0;
    vec4 row1;
    vec4 row2;
    blendedRows(row0, row1, row2);
    gl_Position = flattened(blended(vec4(a_position, 1.0), row0, row1, row2, 1.0));
}
)";

// RealY is the height before flattening; without the discard, parts below the ground would still
// show, since their y has become 0 as well. RGD picks the channel for the 0.7 cut and matters only
// together with USE_ALPHA. The sampler is spelled u_aplhaTexture, and lookups must match that.
inline const char* const shadowFrag = R"(
#ifdef CLIP
varying float RealY;
#endif
#ifdef USE_ALPHA
varying vec2 TextureCoordOut;
uniform sampler2D u_aplhaTexture;
#endif

void main() {
#ifdef CLIP
    if (RealY < 0.0)
        discard;
#endif
#ifdef USE_ALPHA
    vec4 texel = texture2D(u_aplhaTexture, TextureCoordOut);
#ifdef RGD
    if (texel.r < 0.7)
        discard;
#else
    if (texel.a < 0.7)
        discard;
#endif
#endif
    gl_FragColor = vec4(1.0);
}
)";

// The ripple grows as uv.y falls. At 1, rate is 0 and the result is the reflection alone; at 0,
// rate is 0.12 and ra is (1 - 0.96) * 1.5 = 0.06, so u_color makes up 94 percent. uv.y must not
// pass 1, because pow of a negative base is undefined.
inline const char* const waterFrag = R"(
varying vec2 TextureCoordOut;
uniform float u_flowOffset;
uniform float u_gatherRate;
uniform vec4 u_color;
uniform sampler2D u_reflect;

void main() {
    vec2 uv = TextureCoordOut;
    vec2 normal = texture2D(GX_Texture0, vec2(uv.x, uv.y + u_flowOffset)).xy * 2.0 - 1.0;
    float rate = 0.12 * pow(1.0 - uv.y, 1.5);
    vec2 colorAt = vec2(uv.x + normal.x * rate + (uv.x - 0.5) * u_gatherRate * rate, uv.y + normal.y * rate);
    vec4 color = texture2D(GX_Texture1, colorAt);
    float ra = min(1.0, (1.0 - 8.0 * rate) * 1.5);
    gl_FragColor = mix(u_color, color, ra);
}
)";

inline const char* const clipVert = R"(
attribute vec4 a_position;

void main() {
    gl_Position = GX_MVPMatrix * a_position;
}
)";

// Constant white: which pixels are covered is the whole result, so no varying is needed from
// clipVert.
inline const char* const clipFrag = R"(
void main() {
    gl_FragColor = vec4(1.0);
}
)";

} // namespace skinshaders
