// Fragment stages of the label programs; their vertex stage is the 2D
// position-texture-colour one, and each goes behind `textureColorVaryings`,
// which declares the colour and texture coordinates they read.
#include "renderer/shaders/BuiltinShaders.h"

namespace kite {
namespace shaders {

// Distance-field glyphs: the texel's alpha is the distance to the outline,
// 0.5 on the edge; a narrow smooth step around it gives anti-aliased edges.
const char* const labelDistanceFieldNormalFrag = R"(
uniform vec4 u_textColor;

void main()
{
    vec4 texel = texture2D(KT_Texture0, v_texCoord);
    float alpha = smoothstep(0.46, 0.54, texel.a) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// Distance-field glyphs with a glow: outside the edge the effect colour
// fades out with the distance.
const char* const labelDistanceFieldGlowFrag = R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    float dist = texture2D(KT_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, dist);
    float mu = smoothstep(0.5, 1.0, sqrt(dist));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

// Plain glyph coverage in the texel's alpha, tinted with the text colour.
const char* const labelNormalFrag = R"(
uniform vec4 u_textColor;

void main()
{
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, u_textColor.a * texture2D(KT_Texture0, v_texCoord).a);
}
)";

// Outlined glyphs: alpha holds the glyph, red the outline around it.
const char* const labelOutlineFrag = R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;

void main()
{
    vec4 texel = texture2D(KT_Texture0, v_texCoord);
    float fontAlpha = texel.a;
    float outlineAlpha = texel.r;
    if (outlineAlpha > 0.0) {
        vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);
        gl_FragColor = v_fragmentColor * vec4(color.rgb, max(fontAlpha, outlineAlpha) * color.a);
    } else {
        discard;
    }
}
)";

} // namespace shaders
} // namespace kite
