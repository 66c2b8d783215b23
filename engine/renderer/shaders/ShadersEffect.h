#pragma once

// GLSL ES 1.00 fragment sources of the sprite effects. Each is built with AT0 (a plain
// texture) or AT3 (alpha in the red channel of a second texture) defined; AT1 reads one
// texture holding the colour in its left half and the alpha in the red of its right half.

namespace gx {
namespace shaders {

// Shader text laid out as GLSL, not as C++.
// clang-format off

#define GX_EFFECT_TEXEL                                                                                   \
    "vec4 texel(vec2 uv)\n"                                                                              \
    "{\n"                                                                                                \
    "#if defined(AT1)\n"                                                                                 \
    "    return vec4(texture2D(GX_Texture0, vec2(uv.x * 0.5, uv.y)).rgb,\n"                              \
    "                texture2D(GX_Texture0, vec2(uv.x * 0.5 + 0.5, uv.y)).r);\n"                         \
    "#elif defined(AT3)\n"                                                                               \
    "    return vec4(texture2D(GX_Texture0, uv).rgb, texture2D(GX_Texture1, uv).r);\n"                   \
    "#else\n"                                                                                            \
    "    return texture2D(GX_Texture0, uv);\n"                                                           \
    "#endif\n"                                                                                           \
    "}\n"

#define GX_EFFECT_PROLOGUE                                                                                \
    "#ifdef GL_ES\nprecision lowp float;\n#endif\n"                                                      \
    "\n"                                                                                                 \
    "varying vec4 v_fragmentColor;\n"                                                                    \
    "varying vec2 v_texCoord;\n"                                                                         \
    "\n" GX_EFFECT_TEXEL

// Bit 2: blends the colour towards white by the rate, where the texel is not transparent.
inline const char* const effectWhiteFrag = GX_EFFECT_PROLOGUE R"(
uniform float s_whiteRate;

void main()
{
    vec4 t = texel(v_texCoord);
    if (s_whiteRate > 0.0 && t.a > 0.0)
        t.rgb = mix(t.rgb, vec3(1.0), s_whiteRate * t.a);
    gl_FragColor = v_fragmentColor * t;
}
)";

// Bit 4: luminance of the tinted texel.
inline const char* const effectGreyFrag = GX_EFFECT_PROLOGUE R"(
void main()
{
    vec4 c = v_fragmentColor * texel(v_texCoord);
    float grey = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

// Bit 8: a 3 x 3 colour matrix, one row per output channel.
inline const char* const effectColorMatrixFrag = GX_EFFECT_PROLOGUE R"(
uniform vec3 s_colorMatrixR;
uniform vec3 s_colorMatrixG;
uniform vec3 s_colorMatrixB;

void main()
{
    vec4 t = texel(v_texCoord);
    gl_FragColor = v_fragmentColor * vec4(dot(s_colorMatrixR, t.rgb), dot(s_colorMatrixG, t.rgb),
                                          dot(s_colorMatrixB, t.rgb), t.a);
}
)";

// Bit 1: outline, glows and blur from rings of alpha samples around the texel.
inline const char* const effectEdgeFrag = GX_EFFECT_PROLOGUE R"(
uniform vec2 s_radius;
uniform vec4 s_border;
uniform vec3 s_color;
uniform float s_intensity;
uniform int s_type;

float alphaAt(vec2 offset)
{
    vec2 uv = v_texCoord + offset * s_radius;
#if defined(AT1)
    uv = clamp(uv, 0.0, 1.0);
    return texture2D(GX_Texture0, vec2(uv.x * 0.5 + 0.5, uv.y)).r;
#elif defined(AT3)
    return texture2D(GX_Texture1, uv).r;
#else
    return texture2D(GX_Texture0, uv).a;
#endif
}

// Eight samples on a circle of radius r, at 22.5 degrees off the axes.
float ring(float r)
{
    float a = 0.3826 * r;
    float b = 0.9238 * r;
    float sum = alphaAt(vec2(-a, b)) + alphaAt(vec2(a, -b)) + alphaAt(vec2(a, b)) + alphaAt(vec2(-a, -b))
              + alphaAt(vec2(-b, a)) + alphaAt(vec2(b, -a)) + alphaAt(vec2(-b, -a)) + alphaAt(vec2(b, a));
    return sum * 0.125;
}

void main()
{
    float g;
    if (s_type == 4)
        g = ring(0.5) * 0.66 + ring(1.0) * 0.34;
    else
        g = ring(1.0) * 0.4 + ring(2.0) * 0.3 + ring(3.0) * 0.2 + ring(4.0) * 0.1;
    g *= s_intensity;

    vec2 uv = v_texCoord;
#if defined(AT1)
    uv = clamp(uv, 0.0, 1.0);
#endif
    vec4 t = texel(uv);
    if (t.a > 0.0)
        t.rgb = mix(s_color * g, t.rgb * t.a, t.a);
    else if (g > 0.0)
        t.rgb = s_color * g;
    t.a = min(1.0, max(g, t.a));
    gl_FragColor = v_fragmentColor * t;
}
)";

#undef GX_EFFECT_PROLOGUE
#undef GX_EFFECT_TEXEL

// clang-format on

} // namespace shaders
} // namespace gx
