#pragma once
// GEShaderCache: the single cache of GL programs by key. On first use it builds the seven built-in
// programs; programForKey hands them out without transferring ownership (callers that keep one retain
// it). The cache holds one reference to every program and lives until purgeSharedShaderCache.

#include "base/GEObject.h"

#include <string>

namespace ge {

class GEDictionary;
class GEGLProgram;

// Keys of the built-in programs.
constexpr const char* kGEShader_PositionTextureColor = "ShaderPositionTextureColor";
constexpr const char* kGEShader_PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
constexpr const char* kGEShader_PositionColor = "ShaderPositionColor";
constexpr const char* kGEShader_PositionTexture = "ShaderPositionTexture";
constexpr const char* kGEShader_PositionTexture_uColor = "ShaderPositionTexture_uColor";
constexpr const char* kGEShader_PositionTextureA8Color = "ShaderPositionTextureA8Color";
constexpr const char* kGEShader_Position_uColor = "ShaderPosition_uColor";

// Types of the built-in programs, in the order they are built.
enum {
    kGEShaderType_PositionTextureColor = 0,
    kGEShaderType_PositionTextureColorAlphaTest = 1,
    kGEShaderType_PositionColor = 2,
    kGEShaderType_PositionTexture = 3,
    kGEShaderType_PositionTexture_uColor = 4,
    kGEShaderType_PositionTextureA8Color = 5,
    kGEShaderType_Position_uColor = 6,
    kGEShaderType_MAX = 7,
};

class GEShaderCache : public GEObject {
public:
    GEShaderCache();
    ~GEShaderCache() override;
    GEShaderCache(const GEShaderCache&) = delete;
    GEShaderCache& operator=(const GEShaderCache&) = delete;

    // The single cache; the first call builds it and its built-in programs (a GL context must be current).
    static GEShaderCache* sharedShaderCache();
    // Releases the single cache and its programs; the next sharedShaderCache builds everything again.
    static void purgeSharedShaderCache();

    bool init();
    // Builds the seven built-in programs and stores them under their keys. A program that fails to
    // build is logged and stored all the same (inert, see GEGLProgram), and the result is false.
    bool loadDefaultShaders();
    // Sources, attributes, link and uniforms of built-in `type` into `program`; false (logged) when it
    // does not build or the type is unknown.
    bool loadDefaultShader(GEGLProgram* program, int type);

    // The program stored under `key`, or null.
    GEGLProgram* programForKey(const std::string& key) const;
    // The program that draws what `program` draws when every vertex colour is white and fully opaque, without
    // reading the colours: the texture-only program for the textured-and-coloured one (the same pixels, as
    // the colour multiplies by one, for less work per pixel and per vertex); null for any other program.
    GEGLProgram* untintedVariantOf(const GEGLProgram* program) const;
    // The program to draw quads of `program` with: its untinted variant when it has one and `untinted()`
    // (asked only then) answers that every vertex colour is white and fully opaque; else `program`.
    template <typename Untinted> GEGLProgram* programForQuads(GEGLProgram* program, Untinted&& untinted) const {
        GEGLProgram* variant = untintedVariantOf(program);
        return variant != nullptr && untinted() ? variant : program;
    }
    // Stores a program of the caller's under `key` (retained; an earlier program of that key is released).
    void addProgram(GEGLProgram* program, const std::string& key);

private:
    GEDictionary* m_pPrograms = nullptr;
    // The programs stored under kGEShader_PositionTextureColor and kGEShader_PositionTexture (not owned).
    GEGLProgram* m_textureColour = nullptr;
    GEGLProgram* m_textureOnly = nullptr;
};

} // namespace ge
