/*
 * Assembles GLSL text for meshes, particles, sky and terrain from string macros and raw literals
 * joined at compile time. The macros hold the skinning, the light varyings and the lighting sum,
 * so static and skinned vertex sources feed the same fragment sources through equally named
 * varyings. Both stages of a lit program need the same light counts and the same
 * USE_NORMAL_MAPPING setting, or their varyings no longer match. The GX_ matrices and texture
 * samplers are used without being declared, so their declarations must stand in front. The macros
 * are undefined at the end, leaving only the strings to including code.
 */
#pragma once

// GLSL ES 1.00 sources of the 3D programs. The lit sources expect the light-count macros
// MAX_DIRECTIONAL_LIGHT_NUM, MAX_POINT_LIGHT_NUM and MAX_SPOT_LIGHT_NUM (and optionally
// USE_NORMAL_MAPPING) in front of them.

namespace gx {
namespace shaders {

// Shader text laid out as GLSL, not as C++.
// clang-format off

// A palette of 60 joints, three vec4 rows of a 3 x 4 matrix each. Joint 1 always counts;
// joints 2 to 4 only while their weights stay above 0.
#define GX_SKINNING_PALETTE                                                                               \
    "attribute vec4 a_blendWeight;\n"                                                                    \
    "attribute vec4 a_blendIndex;\n"                                                                     \
    "\n"                                                                                                 \
    "const int SKINNING_JOINT_COUNT = 60;\n"                                                             \
    "uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];\n"                                          \
    "\n"                                                                                                 \
    "vec4 skinRow0;\n"                                                                                   \
    "vec4 skinRow1;\n"                                                                                   \
    "vec4 skinRow2;\n"                                                                                   \
    "\n"                                                                                                 \
    "void addJoint(float weight, float joint)\n"                                                         \
    "{\n"                                                                                                \
    "    int row = int(joint) * 3;\n"                                                                    \
    "    skinRow0 += u_matrixPalette[row] * weight;\n"                                                   \
    "    skinRow1 += u_matrixPalette[row + 1] * weight;\n"                                               \
    "    skinRow2 += u_matrixPalette[row + 2] * weight;\n"                                               \
    "}\n"                                                                                                \
    "\n"                                                                                                 \
    "void buildSkinRows()\n"                                                                             \
    "{\n"                                                                                                \
    "    skinRow0 = vec4(0.0);\n"                                                                        \
    "    skinRow1 = vec4(0.0);\n"                                                                        \
    "    skinRow2 = vec4(0.0);\n"                                                                        \
    "    addJoint(a_blendWeight[0], a_blendIndex[0]);\n"                                                 \
    "    if (a_blendWeight[1] > 0.0) {\n"                                                                \
    "        addJoint(a_blendWeight[1], a_blendIndex[1]);\n"                                             \
    "        if (a_blendWeight[2] > 0.0) {\n"                                                            \
    "            addJoint(a_blendWeight[2], a_blendIndex[2]);\n"                                         \
    "            if (a_blendWeight[3] > 0.0)\n"                                                          \
    "                addJoint(a_blendWeight[3], a_blendIndex[3]);\n"                                     \
    "        }\n"                                                                                        \
    "    }\n"                                                                                            \
    "}\n"                                                                                                \
    "\n"                                                                                                 \
    "vec4 skinPoint(vec3 p)\n"                                                                           \
    "{\n"                                                                                                \
    "    vec4 q = vec4(p, 1.0);\n"                                                                       \
    "    return vec4(dot(q, skinRow0), dot(q, skinRow1), dot(q, skinRow2), 1.0);\n"                     \
    "}\n"                                                                                                \
    "\n"                                                                                                 \
    "vec3 skinDirection(vec3 d)\n"                                                                       \
    "{\n"                                                                                                \
    "    vec4 q = vec4(d, 0.0);\n"                                                                       \
    "    return vec3(dot(q, skinRow0), dot(q, skinRow1), dot(q, skinRow2));\n"                           \
    "}\n"

// Unlit, unskinned mesh vertices. a_position is a vec4 although a mesh may supply three
// components: GL fills the missing w with 1, which the translation in the matrix needs. The second
// texture coordinate is turned over here, so 0.25 in the mesh samples at 0.75 and 1 samples at 0.
// A coordinate outside 0 to 1 is turned as well: 1.25 becomes -0.25, which repeat wrapping reads
// at 0.75. Fragment sources that read TextureCoordOut get the turned value and must not turn it
// again.
inline const char* const position3DTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;

void main()
{
    gl_Position = GX_MVPMatrix * a_position;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

inline const char* const skinPosition3DTextureVert = "attribute vec3 a_position;\n"
                                                     "attribute vec2 a_texCoord;\n" GX_SKINNING_PALETTE R"(
varying vec2 TextureCoordOut;

void main()
{
    buildSkinRows();
    gl_Position = GX_MVPMatrix * skinPoint(a_position);
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// What the lit vertex sources hand the fragment stage: light vectors in eye space, or in
// the tangent frame when normal mapping.
#define GX_LIT_VERTEX_INTERFACE                                                                           \
    "#if MAX_POINT_LIGHT_NUM > 0\n"                                                                      \
    "uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];\n"                                    \
    "varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];\n"                                 \
    "#endif\n"                                                                                           \
    "#if MAX_SPOT_LIGHT_NUM > 0\n"                                                                       \
    "uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];\n"                                      \
    "varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];\n"                                   \
    "#ifdef USE_NORMAL_MAPPING\n"                                                                        \
    "uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];\n"                                     \
    "varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];\n"                                           \
    "#endif\n"                                                                                           \
    "#endif\n"                                                                                           \
    "#ifdef USE_NORMAL_MAPPING\n"                                                                        \
    "#if MAX_DIRECTIONAL_LIGHT_NUM > 0\n"                                                                \
    "uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];\n"                               \
    "varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];\n"                                     \
    "#endif\n"                                                                                           \
    "#else\n"                                                                                            \
    "varying vec3 v_normal;\n"                                                                           \
    "#endif\n"                                                                                           \
    "varying vec2 TextureCoordOut;\n"                                                                    \
    "\n"                                                                                                 \
    "vec3 tangentFrame(vec3 v, vec3 t, vec3 b, vec3 n)\n"                                                \
    "{\n"                                                                                                \
    "    return vec3(dot(v, t), dot(v, b), dot(v, n));\n"                                                \
    "}\n"                                                                                                \
    "\n"                                                                                                 \
    "void passLights(vec4 eyePosition, vec3 normal, vec3 tangent, vec3 binormal)\n"                      \
    "{\n"                                                                                                \
    "#ifdef USE_NORMAL_MAPPING\n"                                                                        \
    "    vec3 n = normalize(GX_NormalMatrix * normal);\n"                                                \
    "    vec3 t = normalize(GX_NormalMatrix * tangent);\n"                                               \
    "    vec3 b = normalize(GX_NormalMatrix * binormal);\n"                                              \
    "#if MAX_DIRECTIONAL_LIGHT_NUM > 0\n"                                                                \
    "    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i)\n"                                          \
    "        v_dirLightDirection[i] = tangentFrame(u_DirLightSourceDirection[i], t, b, n);\n"            \
    "#endif\n"                                                                                           \
    "#if MAX_POINT_LIGHT_NUM > 0\n"                                                                      \
    "    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)\n"                                                \
    "        v_vertexToPointLightDirection[i] =\n"                                                       \
    "            tangentFrame(u_PointLightSourcePosition[i] - eyePosition.xyz, t, b, n);\n"              \
    "#endif\n"                                                                                           \
    "#if MAX_SPOT_LIGHT_NUM > 0\n"                                                                       \
    "    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {\n"                                               \
    "        v_vertexToSpotLightDirection[i] =\n"                                                        \
    "            tangentFrame(u_SpotLightSourcePosition[i] - eyePosition.xyz, t, b, n);\n"               \
    "        v_spotLightDirection[i] = tangentFrame(u_SpotLightSourceDirection[i], t, b, n);\n"          \
    "    }\n"                                                                                            \
    "#endif\n"                                                                                           \
    "#else\n"                                                                                            \
    "#if MAX_POINT_LIGHT_NUM > 0\n"                                                                      \
    "    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i)\n"                                                \
    "        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - eyePosition.xyz;\n"      \
    "#endif\n"                                                                                           \
    "#if MAX_SPOT_LIGHT_NUM > 0\n"                                                                       \
    "    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i)\n"                                                 \
    "        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - eyePosition.xyz;\n"        \
    "#endif\n"                                                                                           \
    "    v_normal = GX_NormalMatrix * normal;\n"                                                         \
    "#endif\n"                                                                                           \
    "}\n"

// Lets one passLights call compile with and without normal mapping. Without it, tangent and
// binormal become zero constants that passLights never reads, so the mesh needs no such
// attributes. With it, the mesh must supply both: an attribute left unset would give the same
// vector at every vertex, and a zero vector has no defined result in normalize. a_position is left
// out because the static source declares it as a vec4 and the skinned one as a vec3. The macro has
// to precede main, as GLSL wants names declared before use.
#define GX_LIT_VERTEX_ATTRIBUTES                                                                          \
    "attribute vec2 a_texCoord;\n"                                                                       \
    "attribute vec3 a_normal;\n"                                                                         \
    "#ifdef USE_NORMAL_MAPPING\n"                                                                        \
    "attribute vec3 a_tangent;\n"                                                                        \
    "attribute vec3 a_binormal;\n"                                                                       \
    "#else\n"                                                                                            \
    "const vec3 a_tangent = vec3(0.0);\n"                                                                \
    "const vec3 a_binormal = vec3(0.0);\n"                                                               \
    "#endif\n"

// The transformed position serves both the light vectors and gl_Position, so light positions must
// be given in the space GX_MVMatrix maps to. A light at (0, 5, -10) seen from a vertex at (0, 0,
// -10) gives (0, 5, 0). That vector is passed on at full length because the fragment stage derives
// the range fade from it. With normal mapping, the dot products with t, b and n restate it in the
// surface's frame: a vector along n becomes (0, 0, 1), the direction a flat normal map texel of
// (0.5, 0.5, 1) decodes to.
inline const char* const positionNormal3DTextureVert = "attribute vec4 a_position;\n" GX_LIT_VERTEX_ATTRIBUTES
    GX_LIT_VERTEX_INTERFACE R"(
void main()
{
    vec4 eyePosition = GX_MVMatrix * a_position;
    passLights(eyePosition, a_normal, a_tangent, a_binormal);
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = GX_PMatrix * eyePosition;
}
)";

// Skinning happens in model space, before GX_MVMatrix, and buildSkinRows must come first because
// skinPoint and skinDirection both read its rows. Directions go in with w = 0, which drops the
// joint's translation: a joint shifted by 4 along x moves the point (1, 0, 0) to (5, 0, 0) but
// leaves the direction (1, 0, 0) alone. Blended rows may change a direction's length, which the
// later normalize calls make up for. Without normal mapping, the tangent and binormal are zero
// constants and stay zero. The varyings equal those of the static source, so the same lit fragment
// sources fit both.
inline const char* const skinPositionNormal3DTextureVert = "attribute vec3 a_position;\n" GX_LIT_VERTEX_ATTRIBUTES
    GX_SKINNING_PALETTE GX_LIT_VERTEX_INTERFACE R"(
void main()
{
    buildSkinRows();
    vec4 eyePosition = GX_MVMatrix * skinPoint(a_position);
    passLights(eyePosition, skinDirection(a_normal), skinDirection(a_tangent), skinDirection(a_binormal));
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = GX_PMatrix * eyePosition;
}
)";

// Ambient plus diffuse from every light; point and spot lights fade to nothing at their
// range, spot lights also across the cone between the outer and inner angles.
#define GX_LIT_FRAGMENT_LIGHTING                                                                          \
    "#if MAX_DIRECTIONAL_LIGHT_NUM > 0\n"                                                                \
    "uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];\n"                                   \
    "#ifdef USE_NORMAL_MAPPING\n"                                                                        \
    "varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];\n"                                     \
    "#else\n"                                                                                            \
    "uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];\n"                               \
    "#endif\n"                                                                                           \
    "#endif\n"                                                                                           \
    "#if MAX_POINT_LIGHT_NUM > 0\n"                                                                      \
    "uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];\n"                                       \
    "uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];\n"                               \
    "varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];\n"                                 \
    "#endif\n"                                                                                           \
    "#if MAX_SPOT_LIGHT_NUM > 0\n"                                                                       \
    "uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];\n"                                         \
    "uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];\n"                                \
    "uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];\n"                                \
    "uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];\n"                                 \
    "varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];\n"                                   \
    "#ifdef USE_NORMAL_MAPPING\n"                                                                        \
    "varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];\n"                                           \
    "#else\n"                                                                                            \
    "uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];\n"                                     \
    "#endif\n"                                                                                           \
    "#endif\n"                                                                                           \
    "#if MAX_DIRECTIONAL_LIGHT_NUM > 0 || MAX_POINT_LIGHT_NUM > 0 || MAX_SPOT_LIGHT_NUM > 0\n"           \
    "#define GX_HAS_LIGHTS 1\n"                                                                          \
    "#endif\n"                                                                                           \
    "#ifdef USE_NORMAL_MAPPING\n"                                                                        \
    "uniform sampler2D u_normalTex;\n"                                                                   \
    "#else\n"                                                                                            \
    "varying vec3 v_normal;\n"                                                                           \
    "#endif\n"                                                                                           \
    "uniform vec3 u_AmbientLightSourceColor;\n"                                                          \
    "uniform vec4 u_color;\n"                                                                            \
    "varying vec2 TextureCoordOut;\n"                                                                    \
    "\n"                                                                                                 \
    "vec3 diffuse(vec3 normal, vec3 toLight, vec3 color)\n"                                              \
    "{\n"                                                                                                \
    "    return max(dot(normal, toLight), 0.0) * color;\n"                                               \
    "}\n"                                                                                                \
    "\n"                                                                                                 \
    "float rangeAttenuation(vec3 toLight, float rangeInverse)\n"                                         \
    "{\n"                                                                                                \
    "    vec3 d = toLight * rangeInverse;\n"                                                             \
    "    return clamp(1.0 - dot(d, d), 0.0, 1.0);\n"                                                     \
    "}\n"                                                                                                \
    "\n"                                                                                                 \
    "vec3 lighting()\n"                                                                                  \
    "{\n"                                                                                                \
    "#ifdef USE_NORMAL_MAPPING\n"                                                                        \
    "    vec3 normal = normalize(2.0 * texture2D(u_normalTex, TextureCoordOut).xyz - 1.0);\n"            \
    "#else\n"                                                                                            \
    "    vec3 normal = normalize(v_normal);\n"                                                           \
    "#endif\n"                                                                                           \
    "    vec3 combined = u_AmbientLightSourceColor;\n"                                                   \
    "#if MAX_DIRECTIONAL_LIGHT_NUM > 0\n"                                                                \
    "    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {\n"                                        \
    "#ifdef USE_NORMAL_MAPPING\n"                                                                        \
    "        vec3 direction = normalize(v_dirLightDirection[i]);\n"                                      \
    "#else\n"                                                                                            \
    "        vec3 direction = normalize(u_DirLightSourceDirection[i]);\n"                                \
    "#endif\n"                                                                                           \
    "        combined += diffuse(normal, -direction, u_DirLightSourceColor[i]);\n"                       \
    "    }\n"                                                                                            \
    "#endif\n"                                                                                           \
    "#if MAX_POINT_LIGHT_NUM > 0\n"                                                                      \
    "    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {\n"                                              \
    "        vec3 toLight = v_vertexToPointLightDirection[i];\n"                                         \
    "        float attenuation = rangeAttenuation(toLight, u_PointLightSourceRangeInverse[i]);\n"        \
    "        combined += diffuse(normal, normalize(toLight), u_PointLightSourceColor[i]) * attenuation;\n" \
    "    }\n"                                                                                            \
    "#endif\n"                                                                                           \
    "#if MAX_SPOT_LIGHT_NUM > 0\n"                                                                       \
    "    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {\n"                                               \
    "        vec3 toLight = v_vertexToSpotLightDirection[i];\n"                                          \
    "        float attenuation = rangeAttenuation(toLight, u_SpotLightSourceRangeInverse[i]);\n"         \
    "#ifdef USE_NORMAL_MAPPING\n"                                                                        \
    "        vec3 axis = normalize(v_spotLightDirection[i]);\n"                                          \
    "#else\n"                                                                                            \
    "        vec3 axis = normalize(u_SpotLightSourceDirection[i]);\n"                                    \
    "#endif\n"                                                                                           \
    "        vec3 unitToLight = normalize(toLight);\n"                                                   \
    "        float cone = smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i],\n" \
    "                                dot(unitToLight, -axis));\n"                                        \
    "        combined += diffuse(normal, unitToLight, u_SpotLightSourceColor[i]) * attenuation * cone;\n" \
    "    }\n"                                                                                            \
    "#endif\n"                                                                                           \
    "    return combined;\n"                                                                             \
    "}\n"

inline const char* const positionNormal3DColorFrag = GX_LIT_FRAGMENT_LIGHTING R"(
void main()
{
#ifdef GX_HAS_LIGHTS
    gl_FragColor = u_color * vec4(lighting(), 1.0);
#else
    gl_FragColor = u_color;
#endif
}
)";

// The same lighting, multiplied into a texture. The range fade is 1 minus the squared share of the
// range: at distance 5 with an inverse range of 0.1 it is 1 - 0.25 = 0.75, and from distance 10 on
// it is 0. It needs the light vector before normalisation, so that call takes toLight as it
// arrives. The spot cone compares cosines, so the outer value must be below the inner one;
// smoothstep is undefined otherwise. With outer 0.5 and inner 0.9, a cosine of 0.7 lies halfway
// and gives 0.5, while 0.5 or less gives 0.
inline const char* const positionNormal3DTextureFrag = GX_LIT_FRAGMENT_LIGHTING R"(
void main()
{
#ifdef GX_HAS_LIGHTS
    gl_FragColor = texture2D(GX_Texture0, TextureCoordOut) * u_color * vec4(lighting(), 1.0);
#else
    gl_FragColor = texture2D(GX_Texture0, TextureCoordOut) * u_color;
#endif
}
)";

// Flat colour with no light and no texture. It declares no varyings, so it can follow the mesh
// vertex sources above: GLSL lets a vertex stage write varyings that the fragment stage does not
// declare. The value goes out as given, alpha included, so a u_color of (1, 0, 0, 0.5) reaches
// blending unchanged. No float precision is stated, and GLSL ES has no default one for fragment
// shaders, so the text placed in front must set it; without that, the u_color declaration does not
// compile on GL ES.
inline const char* const color3DFrag = R"(
uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)";

// The unlit counterpart of positionNormal3DTextureFrag, for vertex sources that write
// TextureCoordOut. The coordinate has already been turned over in the vertex stage, so it is used
// as it comes; turning it again would take 0.75 back to the mesh's 0.25 and show the image upside
// down. u_color scales the texel channel by channel, alpha included: a texel of 0.8 under a tint
// of 0.5 gives 0.4, and a tint of (1, 1, 1, 1) leaves the texture as it is. A uniform that is
// never set is 0 in GL and would draw nothing but zeros.
inline const char* const texture3DFrag = R"(
varying vec2 TextureCoordOut;

uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(GX_Texture0, TextureCoordOut) * u_color;
}
)";

// Particles arrive in world space: projection only.
inline const char* const particle3DVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

varying vec2 TextureCoordOut;
varying vec4 ColorOut;

void main()
{
    ColorOut = a_color;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = GX_PMatrix * a_position;
}
)";

// For particles without a texture, fed by particle3DVert. ColorOut is the vertex colour
// interpolated across the triangle, so corners of different colour blend into each other. u_color
// is one value for the whole draw and scales every particle in it: a vertex alpha of 0.5 under a
// u_color alpha of 0.5 leaves 0.25. The vertex source also writes TextureCoordOut, which this
// source leaves undeclared; that is allowed, while reading a varying the vertex stage does not
// declare would fail to link. Renaming ColorOut therefore has to be done in both particle fragment
// sources and in the vertex source.
inline const char* const particle3DColorFrag = R"(
varying vec4 ColorOut;

uniform vec4 u_color;

void main()
{
    gl_FragColor = ColorOut * u_color;
}
)";

// Multiplies three factors channel by channel: the texel, the interpolated particle colour and the
// tint of the draw. A white, opaque texel leaves the particle's own colour, and a zero in one
// factor blanks that channel whatever the others hold. With a texel alpha of 0.5, a particle alpha
// of 0.5 and a tint alpha of 1, the result is 0.25. The texture coordinate was turned over by
// particle3DVert in the same way as for meshes, so a mesh and a particle using the same image
// agree on which way is up.
inline const char* const particle3DTextureFrag = R"(
varying vec2 TextureCoordOut;
varying vec4 ColorOut;

uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(GX_Texture0, TextureCoordOut) * ColorOut * u_color;
}
)";

// The box sits at the far plane; the camera rotation turns its corners into lookup directions.
inline const char* const skyboxVert = R"(
uniform mat4 u_cameraRot;

attribute vec3 a_position;

varying vec3 v_reflect;

void main()
{
    v_reflect = (u_cameraRot * vec4(a_position, 1.0)).xyz;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// A cube map lookup depends on direction alone, so v_reflect needs no normalize: (2, 0, -2) reads
// the same texel as (1, 0, -1). The vertex stage adds w = 1 before rotating, so u_cameraRot must
// carry no translation, or the directions would shift. It also writes x and y straight to clip
// space, where the mesh has to span -1 to 1 to cover the viewport. Depth comes out as 1, the far
// end, so over a depth buffer cleared to 1 the test must accept equal values; GL_LESS would reject
// the whole sky.
inline const char* const skyboxFrag = R"(
uniform samplerCube u_Env;
uniform vec4 u_color;

varying vec3 v_reflect;

void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// Feeds terrainFrag. The normal is passed on without GX_NormalMatrix, so u_lightDir has to be
// given in the terrain's own space. Texture coordinates are not turned over here, unlike in the
// mesh sources. The fragment stage uses them as they are for the alpha and light maps and scales
// them for the detail textures: with a detail size of 32, coordinate 0.5 samples at 16, which
// relies on repeat wrapping. The fourth detail layer is weighted by 1 minus the map's alpha, so a
// map texel of (1, 0, 0, 1) shows the first layer alone.
inline const char* const terrainVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    gl_Position = GX_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

// One texture, or four detail textures blended by an alpha map, lit by one direction and
// an optional light map.
inline const char* const terrainFrag = R"(precision mediump float;

uniform vec3 u_lightDir;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];

varying vec2 v_texCoord;
varying vec3 v_normal;

void main()
{
    vec4 lightColor = vec4(1.0);
    if (u_has_light_map > 0)
        lightColor = texture2D(u_lightMap, v_texCoord);
    float lightFactor = dot(-u_lightDir, v_normal);
    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor * lightFactor;
    } else {
        vec4 blend = texture2D(u_alphaMap, v_texCoord);
        vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blend.r
                   + texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blend.g
                   + texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blend.b
                   + texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - blend.a);
        gl_FragColor = vec4(color.rgb * lightColor.rgb * lightFactor, 1.0);
    }
}
)";

#undef GX_LIT_FRAGMENT_LIGHTING
#undef GX_LIT_VERTEX_ATTRIBUTES
#undef GX_LIT_VERTEX_INTERFACE
#undef GX_SKINNING_PALETTE

// clang-format on

} // namespace shaders
} // namespace gx
