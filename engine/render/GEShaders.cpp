/*
 * Holds the GLSL texts as raw string constants, which the shader cache pairs into programs. Vertex
 * texts transform the position and pass colour or texture coordinates on through varyings, whose
 * names must match those in the fragment text they are linked with.
 */
#include "render/GEShaders.h"

namespace ge {

const char* const kGEShaderPositionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Fragment shaders have no default float precision in GLSL ES, hence the precision line.
const char* const kGEShaderPositionTextureColorFrag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

// The test reads the texture's own alpha, before the vertex colour is applied, so fading a sprite
// does not change its cut-out shape. The comparison includes equality: a threshold of 0 still
// discards fully transparent texels.
const char* const kGEShaderPositionTextureColorAlphaTestFrag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alpha_value;
void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    if (texColor.a <= u_alpha_value) {
        discard;
    }
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* const kGEShaderPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_fragmentColor;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* const kGEShaderPositionColorFrag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

const char* const kGEShaderPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const kGEShaderPositionTextureFrag = R"(
precision lowp float;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const char* const kGEShaderPositionTextureUColorFrag = R"(
precision lowp float;
uniform vec4 u_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * u_color;
}
)";

// An alpha-only texture samples as black, so the colour comes from the vertex and the texel scales
// just the alpha: vertex alpha 0.5 with texel alpha 0.5 gives 0.25, with rgb unchanged.
const char* const kGEShaderPositionTextureA8ColorFrag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(u_texture, v_texCoord).a);
}
)";

// The colour is one uniform for the whole draw, so no colour attribute is needed. gl_PointSize has
// an effect only when points are drawn.
const char* const kGEShaderPositionUColorVert = R"(
attribute vec4 a_position;
uniform mat4 u_MVPMatrix;
uniform vec4 u_color;
uniform float u_pointSize;
varying lowp vec4 v_fragmentColor;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

const char* const kGEShaderPositionUColorFrag = R"(
precision lowp float;
varying vec4 v_fragmentColor;
void main() {
    gl_FragColor = v_fragmentColor;
}
)";

} // namespace ge
