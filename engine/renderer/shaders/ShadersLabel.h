#pragma once

// GLSL ES 1.00 fragment sources of the label programs; their vertex source is the
// position-texture-colour one.

namespace gx {
namespace shaders {

// Distance-field glyphs: the edge is the 0.5 contour of the alpha channel.
inline const char* const labelDistanceFieldNormalFrag = R"(#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(GX_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.5 - 0.04, 0.5 + 0.04, dist) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

inline const char* const labelDistanceFieldGlowFrag = R"(#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(GX_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

inline const char* const labelNormalFrag = R"(#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(GX_Texture0, v_texCoord).a);
}
)";

// One glyph texture, three passes: the font alpha sits in alpha, the outline alpha in red.
// Outline and shadow follow the vertex alpha only, not the vertex colour.
inline const char* const labelOutlineFrag = R"(#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform vec4 u_effectColor;
uniform vec4 u_textColor;
uniform int u_effectType;

void main()
{
    vec4 glyph = texture2D(GX_Texture0, v_texCoord);
    float fontAlpha = glyph.a;
    float outlineAlpha = glyph.r;
    if (u_effectType == 0)
        gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * fontAlpha);
    else if (u_effectType == 1)
        gl_FragColor = v_fragmentColor.a * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha * (1.0 - fontAlpha));
    else
        gl_FragColor = v_fragmentColor.a * vec4(u_effectColor.rgb, u_effectColor.a * outlineAlpha);
}
)";

} // namespace shaders
} // namespace gx
