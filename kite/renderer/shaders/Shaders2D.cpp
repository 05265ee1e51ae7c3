// The 2D programs. Fragment stages carry colour at low precision and texture
// coordinates at medium precision, which is plenty for 8-bit targets.
#include "renderer/shaders/BuiltinShaders.h"

namespace kite {
namespace shaders {

// The varyings between the position-texture-colour vertex stages and the
// fragment stages they feed (the 2D ones here and the label ones): one text
// for both sides, so that they cannot disagree.
const char* const textureColorVaryings = R"(
varying lowp vec4 v_fragmentColor;
varying mediump vec2 v_texCoord;
)";

// After `textureColorVaryings`.
const char* const positionTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// For vertices the renderer has already moved into view space. After
// `textureColorVaryings`.
const char* const positionTextureColorNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;

void main()
{
    gl_Position = KT_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// After `textureColorVaryings`.
const char* const positionTextureColorFrag = R"(
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(KT_Texture0, v_texCoord);
}
)";

// KT_alpha_value is never set, so texels with alpha 0 are dropped. After
// `textureColorVaryings`.
const char* const positionTextureColorAlphaTestFrag = R"(
uniform float KT_alpha_value;

void main()
{
    vec4 texel = texture2D(KT_Texture0, v_texCoord);
    if (texel.a <= KT_alpha_value) {
        discard;
    }
    gl_FragColor = texel * v_fragmentColor;
}
)";

const char* const positionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// Also the fragment stage of the uniform-colour program.
const char* const positionColorFrag = R"(
varying lowp vec4 v_fragmentColor;

void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Paired with positionTextureColorNoMVPVert: the texture coordinates are
// passed along but not sampled. After `textureColorVaryings`.
const char* const positionColorNoMVPFrag = R"(
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// Also the vertex stage of the uniform-colour texture program.
const char* const positionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* const positionTextureFrag = R"(
varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(KT_Texture0, v_texCoord);
}
)";

const char* const positionTextureUColorFrag = R"(
uniform vec4 u_color;

varying mediump vec2 v_texCoord;

void main()
{
    gl_FragColor = texture2D(KT_Texture0, v_texCoord) * u_color;
}
)";

// Alpha-only textures: the colour comes from the vertices, coverage from
// the texel's alpha. After `textureColorVaryings`.
const char* const positionTextureA8ColorFrag = R"(
void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb, v_fragmentColor.a * texture2D(KT_Texture0, v_texCoord).a);
}
)";

// One colour for the whole primitive; points take their size from
// u_pointSize. "aVertex" is bound to location 0 as well, for callers that
// use that name. The fragment stage is positionColorFrag.
const char* const positionUColorVert = R"(
attribute vec4 a_position;

uniform vec4 u_color;
uniform float u_pointSize;

varying lowp vec4 v_fragmentColor;

void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Round dots and line caps of the draw node: texture coordinates give the
// offset from the centre in units of the radius, and fragments outside the
// unit circle are cleared. Colours arrive straight and leave premultiplied.
const char* const positionLengthTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;

varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;

void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = KT_MVPMatrix * a_position;
}
)";

const char* const positionLengthTextureColorFrag = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;

void main()
{
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

} // namespace shaders
} // namespace kite
