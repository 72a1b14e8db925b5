#pragma once
// GLSL ES 1.00 sources of the seven built-in programs that the shader cache builds. Every vertex shader
// places "a_position" with "u_MVPMatrix"; colours travel at low precision, texture coordinates at medium.
// Static texts, owned by the engine.

namespace ge {

extern const char* const kGEShaderPositionTextureColorVert;
extern const char* const kGEShaderPositionTextureColorFrag;

// The alpha-test and A8 programs use kGEShaderPositionTextureColorVert, the uniform-colour texture
// program kGEShaderPositionTextureVert.
extern const char* const kGEShaderPositionTextureColorAlphaTestFrag;

extern const char* const kGEShaderPositionColorVert;
extern const char* const kGEShaderPositionColorFrag;

extern const char* const kGEShaderPositionTextureVert;
extern const char* const kGEShaderPositionTextureFrag;

extern const char* const kGEShaderPositionTextureUColorFrag;

extern const char* const kGEShaderPositionTextureA8ColorFrag;

extern const char* const kGEShaderPositionUColorVert;
extern const char* const kGEShaderPositionUColorFrag;

} // namespace ge
