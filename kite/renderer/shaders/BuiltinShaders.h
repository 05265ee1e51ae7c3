// The GLSL ES 1.00 sources of the engine's built-in shader programs, one
// vertex and one fragment stage per program (some stages are shared, and
// many are put together from shared pieces, joined in the order the program
// cache lists them).
//
// Each source is the body that kite::GLProgram compiles behind its precision
// header and built-in uniform preamble (KT_PMatrix, KT_MVPMatrix,
// KT_Texture0, ...), so none of them declares those uniforms. The lit 3D
// programs expect the light-count macros (MAX_DIRECTIONAL_LIGHT_NUM,
// MAX_POINT_LIGHT_NUM, MAX_SPOT_LIGHT_NUM) in front of them. Each program's
// own uniforms are declared in one stage only, so the stages' differing
// default precisions never meet at link time (the preamble's uniforms, which
// both stages declare, are given one precision by kite::GLProgram).
//
// The texts are static constants that live for the whole process.
#pragma once

namespace kite {
namespace shaders {

// 2D: position, texture coordinates and colour. The stages marked "after
// textureColorVaryings" go behind that piece, which declares the colour and
// texture-coordinate varyings they pass or read.
extern const char* const textureColorVaryings;              // v_fragmentColor, v_texCoord
extern const char* const positionTextureColorVert;          // MVP; after textureColorVaryings
extern const char* const positionTextureColorNoMVPVert;     // projection only; after textureColorVaryings
extern const char* const positionTextureColorFrag;          // after textureColorVaryings
extern const char* const positionTextureColorAlphaTestFrag; // after textureColorVaryings
extern const char* const positionColorVert;
extern const char* const positionColorFrag;                 // positionUColorVert's fragment stage too
extern const char* const positionColorNoMVPFrag;            // after textureColorVaryings
extern const char* const positionTextureVert;               // positionTextureUColorFrag's vertex stage too
extern const char* const positionTextureFrag;
extern const char* const positionTextureUColorFrag;
extern const char* const positionTextureA8ColorFrag;        // after textureColorVaryings
extern const char* const positionUColorVert;
extern const char* const positionLengthTextureColorVert;
extern const char* const positionLengthTextureColorFrag;

// Labels (vertex stage: positionTextureColorVert); each after
// textureColorVaryings.
extern const char* const labelDistanceFieldNormalFrag;
extern const char* const labelDistanceFieldGlowFrag;
extern const char* const labelNormalFrag;
extern const char* const labelOutlineFrag;

// 3D. Skinned and lit stages are put together from pieces, in the order
// given beside each main part: the shared pieces declare the attributes,
// uniforms, varyings and functions the main parts use.
extern const char* const skinning;      // skinning attributes, palette and helpers
extern const char* const lightVaryings; // texture coordinates, light directions, normal
extern const char* const lightVertex;   // light positions and passLighting()
extern const char* const lightFragment; // light colours, u_color and lit()
extern const char* const position3DVert;
extern const char* const position3DFrag;
extern const char* const positionTexture3DFrag;
extern const char* const skinPositionTexture3DVert;       // after skinning
extern const char* const positionNormal3DVert;           // after lightVaryings, lightVertex
extern const char* const positionNormal3DFrag;           // after lightVaryings, lightFragment
extern const char* const positionNormalTexture3DFrag;    // after lightVaryings, lightFragment
extern const char* const skinPositionNormalTexture3DVert; // after skinning, lightVaryings, lightVertex

} // namespace shaders
} // namespace kite
