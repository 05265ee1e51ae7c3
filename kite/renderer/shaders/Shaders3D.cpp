// The 3D programs: unlit, skinned and lit (with the light counts given by the
// MAX_*_LIGHT_NUM macros put in front of the lit sources). Texture
// coordinates are flipped vertically, as mesh files store them.
#include "renderer/shaders/BuiltinShaders.h"

namespace kite {
namespace shaders {

// Skinning: u_matrixPalette holds three rows of four floats per joint, for
// 60 joints. The first weight always applies; each further weight applies
// only while every weight before it (and itself) is above 0.
const char* const skinning = R"(
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;

const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];

vec4 skinRow1;
vec4 skinRow2;
vec4 skinRow3;

void addJoint(float weight, float joint)
{
    int row = int(joint) * 3;
    skinRow1 += u_matrixPalette[row] * weight;
    skinRow2 += u_matrixPalette[row + 1] * weight;
    skinRow3 += u_matrixPalette[row + 2] * weight;
}

void computeSkinRows()
{
    skinRow1 = vec4(0.0);
    skinRow2 = vec4(0.0);
    skinRow3 = vec4(0.0);
    addJoint(a_blendWeight[0], a_blendIndex[0]);
    if (a_blendWeight[1] > 0.0) {
        addJoint(a_blendWeight[1], a_blendIndex[1]);
        if (a_blendWeight[2] > 0.0) {
            addJoint(a_blendWeight[2], a_blendIndex[2]);
            if (a_blendWeight[3] > 0.0) {
                addJoint(a_blendWeight[3], a_blendIndex[3]);
            }
        }
    }
}

vec4 skinPosition(vec3 position)
{
    vec4 p = vec4(position, 1.0);
    return vec4(dot(p, skinRow1), dot(p, skinRow2), dot(p, skinRow3), 1.0);
}

vec3 skinNormal(vec3 normal)
{
    vec4 n = vec4(normal, 0.0);
    return vec3(dot(n, skinRow1), dot(n, skinRow2), dot(n, skinRow3));
}
)";

// Varyings shared by the lit stages: directions from the vertex to each
// point and spot light (eye space) and the eye-space normal.
const char* const lightVaryings = R"(
varying mediump vec2 v_texCoord;
#if (MAX_POINT_LIGHT_NUM > 0)
varying mediump vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
varying mediump vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
varying mediump vec3 v_normal;
#endif
)";

// Vertex half of the lit stage: light positions are only needed here.
const char* const lightVertex = R"(
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
#endif

void passLighting(vec4 ePosition, vec3 normal)
{
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        v_vertexToPointLightDirection[i] = u_PointLightSourcePosition[i] - ePosition.xyz;
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        v_vertexToSpotLightDirection[i] = u_SpotLightSourcePosition[i] - ePosition.xyz;
    }
#endif
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
    v_normal = KT_NormalMatrix * normal;
#endif
}
)";

// Fragment half of the lit stage: the light sum starts at the ambient
// colour; each light adds its colour scaled by the diffuse term and its
// attenuation (range for point and spot lights, cone for spot lights).
const char* const lightFragment = R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
#endif
uniform vec3 u_AmbientLightSourceColor;
uniform vec4 u_color;

vec3 diffuseLight(vec3 normal, vec3 toLight, vec3 lightColor, float attenuation)
{
    return lightColor * max(dot(normal, toLight), 0.0) * attenuation;
}

vec4 lighting()
{
    vec4 sum = vec4(u_AmbientLightSourceColor, 1.0);
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
    vec3 normal = normalize(v_normal);
#endif
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        vec3 direction = normalize(u_DirLightSourceDirection[i] * 2.0);
        sum.xyz += diffuseLight(normal, -direction, u_DirLightSourceColor[i], 1.0);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 scaled = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        sum.xyz += diffuseLight(normal, normalize(v_vertexToPointLightDirection[i]), u_PointLightSourceColor[i],
                                attenuation);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 scaled = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        vec3 toLight = normalize(v_vertexToSpotLightDirection[i]);
        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i] * 2.0);
        float cone = smoothstep(u_SpotLightSourceOuterAngleCos[i], u_SpotLightSourceInnerAngleCos[i],
                                dot(spotDirection, -toLight));
        sum.xyz += diffuseLight(normal, toLight, u_SpotLightSourceColor[i], attenuation * cone);
    }
#endif
    return sum;
}

vec4 lit(vec4 color)
{
#if ((MAX_DIRECTIONAL_LIGHT_NUM > 0) || (MAX_POINT_LIGHT_NUM > 0) || (MAX_SPOT_LIGHT_NUM > 0))
    return color * lighting();
#else
    return color;
#endif
}
)";

const char* const position3DVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;

varying mediump vec2 v_texCoord;

void main()
{
    gl_Position = KT_MVPMatrix * a_position;
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

const char* const position3DFrag = R"(
uniform vec4 u_color;

void main()
{
    gl_FragColor = u_color;
}
)";

const char* const positionTexture3DFrag = R"(
varying mediump vec2 v_texCoord;

uniform vec4 u_color;

void main()
{
    gl_FragColor = texture2D(KT_Texture0, v_texCoord) * u_color;
}
)";

// After `skinning`.
const char* const skinPositionTexture3DVert = R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;

varying mediump vec2 v_texCoord;

void main()
{
    computeSkinRows();
    gl_Position = KT_MVPMatrix * skinPosition(a_position);
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// After `lightVaryings` and `lightVertex`.
const char* const positionNormal3DVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

void main()
{
    vec4 ePosition = KT_MVMatrix * a_position;
    passLighting(ePosition, a_normal);
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = KT_PMatrix * ePosition;
}
)";

// After `lightVaryings` and `lightFragment`.
const char* const positionNormal3DFrag = R"(
void main()
{
    gl_FragColor = lit(u_color);
}
)";

// After `lightVaryings` and `lightFragment`.
const char* const positionNormalTexture3DFrag = R"(
void main()
{
    gl_FragColor = lit(texture2D(KT_Texture0, v_texCoord) * u_color);
}
)";

// After `skinning`, `lightVaryings` and `lightVertex`.
const char* const skinPositionNormalTexture3DVert = R"(
attribute vec3 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;

void main()
{
    computeSkinRows();
    vec4 ePosition = KT_MVMatrix * skinPosition(a_position);
    passLighting(ePosition, skinNormal(a_normal));
    v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = KT_PMatrix * ePosition;
}
)";

} // namespace shaders
} // namespace kite

