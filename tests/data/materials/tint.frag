varying vec2 v_texCoord;
uniform vec4 u_tint;
uniform float u_strength;
uniform sampler2D u_diffuse;

void main() {
#ifdef FLAT
    gl_FragColor = u_tint;
#else
    gl_FragColor = texture2D(u_diffuse, v_texCoord) * u_tint * u_strength;
#endif
}
