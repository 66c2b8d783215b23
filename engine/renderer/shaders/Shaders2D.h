#pragma once

// GLSL ES 1.00 sources of the 2D programs. No version line: they default to 100. The
// program adds the precision header and the "GX_" uniform declarations in front.

namespace gx {
namespace shaders {

// The block that pins a low float precision on GL ES; the precision switch removes it.
inline const char* const lowPrecisionBlock = "#ifdef GL_ES\nprecision lowp float;\n#endif\n";

// Position, texture coordinates and colour, through the model-view-projection matrix.
inline const char* const positionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_Position = GX_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// As above for vertices already in world space: projection only.
inline const char* const positionTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_Position = GX_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

inline const char* const positionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

varying vec4 v_fragmentColor;

void main()
{
    gl_Position = GX_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// Points whose size rides in the first texture coordinate; the colour is premultiplied.
inline const char* const positionColorPointSizeVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;

uniform float u_alpha;

varying vec4 v_fragmentColor;

void main()
{
    gl_Position = GX_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    float alpha = a_color.a * u_alpha;
    v_fragmentColor = vec4(a_color.rgb * alpha, alpha);
}
)";

inline const char* const positionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying vec2 v_texCoord;

void main()
{
    gl_Position = GX_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

inline const char* const positionUColorVert = R"(
attribute vec4 a_position;

uniform vec4 u_color;
uniform float u_pointSize;

varying vec4 v_fragmentColor;

void main()
{
    gl_Position = GX_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Texture coordinates spelled a_texcoord: the circle shader reads them as a position
// inside the unit circle.
inline const char* const positionLengthTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;

uniform float u_alpha;

varying vec4 v_color;
varying vec2 v_texcoord;

void main()
{
    gl_Position = GX_MVPMatrix * a_position;
    float alpha = a_color.a * u_alpha;
    v_color = vec4(a_color.rgb * alpha, alpha);
    v_texcoord = a_texcoord;
}
)";

inline const char* const cameraClearVert = R"(
uniform float depth;

attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

varying vec2 v_texCoord;
varying vec4 v_color;

void main()
{
    gl_Position = vec4(a_position.xy, depth, 1.0);
    v_texCoord = a_texCoord;
    v_color = a_color;
}
)";

inline const char* const layerRadialGradientVert = R"(
attribute vec4 a_position;

varying vec4 v_position;

void main()
{
    gl_Position = GX_MVPMatrix * a_position;
    v_position = a_position;
}
)";

inline const char* const positionTextureColorFrag = R"(#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = v_fragmentColor * texture2D(GX_Texture0, v_texCoord);
}
)";

inline const char* const positionTextureColorAlphaTestFrag = R"(#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

uniform float GX_alpha_value;

void main()
{
    vec4 texel = texture2D(GX_Texture0, v_texCoord);
    if (texel.a <= GX_alpha_value)
        discard;
    gl_FragColor = texel * v_fragmentColor;
}
)";

inline const char* const positionColorFrag = R"(#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

inline const char* const positionTextureFrag = R"(#ifdef GL_ES
precision lowp float;
#endif

varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(GX_Texture0, v_texCoord);
}
)";

inline const char* const positionTextureUColorFrag = R"(#ifdef GL_ES
precision lowp float;
#endif

uniform vec4 u_color;

varying vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(GX_Texture0, v_texCoord) * u_color;
}
)";

// Alpha-only textures tint the vertex colour.
inline const char* const positionTextureA8ColorFrag = R"(#ifdef GL_ES
precision lowp float;
#endif

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(GX_Texture0, v_texCoord).a);
}
)";

// A solid disc inside the unit circle of texture space.
inline const char* const positionLengthTextureColorFrag = R"(#ifdef GL_ES
precision lowp float;
#endif

#ifdef GL_ES
varying mediump vec4 v_color;
varying mediump vec2 v_texcoord;
#else
varying vec4 v_color;
varying vec2 v_texcoord;
#endif

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// The circle source after the precision switch: the stage default precision throughout.
inline const char* const positionLengthTextureColorHighPrecisionFrag = R"(
varying vec4 v_color;
varying vec2 v_texcoord;

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

inline const char* const greyScaleFrag = R"(precision mediump float;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 c = v_fragmentColor * texture2D(GX_Texture0, v_texCoord);
    float grey = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

// The colour of an ETC texture, its alpha taken from the red channel of a second texture.
inline const char* const etc1ColorFrag = R"(precision mediump float;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 texel = vec4(texture2D(GX_Texture0, v_texCoord).rgb, texture2D(GX_Texture1, v_texCoord).r);
    gl_FragColor = v_fragmentColor * texel;
}
)";

inline const char* const etc1GreyFrag = R"(precision mediump float;

varying vec4 v_fragmentColor;
varying vec2 v_texCoord;

void main()
{
    vec4 texel = vec4(texture2D(GX_Texture0, v_texCoord).rgb, texture2D(GX_Texture1, v_texCoord).r);
    texel.rgb *= texel.a;
    vec4 c = v_fragmentColor * texel;
    float grey = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

inline const char* const positionTextureAlphaUColorFrag = R"(#ifdef GL_ES
precision lowp float;
#endif

uniform vec4 u_color;

varying vec2 v_texCoord;

void main()
{
    vec4 texel = vec4(texture2D(GX_Texture0, v_texCoord).rgb, texture2D(GX_Texture1, v_texCoord).r);
    gl_FragColor = texel * u_color;
}
)";

inline const char* const cameraClearFrag = R"(
varying vec2 v_texCoord;
varying vec4 v_color;

void main()
{
    gl_FragColor = v_color;
}
)";

// Start colour inside the expanded radius, a blend towards the end colour out to the
// radius, nothing beyond it.
inline const char* const layerRadialGradientFrag = R"(#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#endif

uniform vec4 u_startColor;
uniform vec4 u_endColor;
uniform vec2 u_center;
uniform float u_radius;
uniform float u_expand;

varying vec4 v_position;

void main()
{
    float d = distance(v_position.xy, u_center) / u_radius;
    if (d <= u_expand)
        gl_FragColor = u_startColor;
    else if (d <= 1.0)
        gl_FragColor = mix(u_startColor, u_endColor, (d - u_expand) / (1.0 - u_expand));
    else
        gl_FragColor = vec4(0.0);
}
)";

} // namespace shaders
} // namespace gx
