/*
 * Compiles, links and stores the built-in GL programs, then hands them out by key. The first
 * sharedShaderCache call creates the instance, gives it a dictionary and runs a table of sources
 * through loadDefaultShader, one row per type. addProgram puts each result in the dictionary,
 * which holds the reference, and also remembers two of them as plain pointers, so that
 * untintedVariantOf can answer without a string lookup. Programs made by callers enter through the
 * same addProgram.
 */
#include "render/GEShaderCache.h"

#include "base/GEDictionary.h"
#include "base/GELog.h"
#include "render/GEGLProgram.h"
#include "render/GEShaders.h"

namespace ge {

namespace {

GEShaderCache* s_sharedShaderCache = nullptr;

// One built-in program: key, sources and the attributes bound before linking.
struct BuiltinProgram {
    const char* key;
    const char* vertexSource;
    const char* fragmentSource;
    unsigned int attributes; // kGEVertexAttribFlag bits
};

// Indexed by type, so the rows must stay in the order of the kGEShaderType enum: type 3 has to
// find PositionTexture in the fourth row. A missing row would still compile and leave null
// pointers at the end.
const BuiltinProgram kBuiltins[kGEShaderType_MAX] = {
    {kGEShader_PositionTextureColor, kGEShaderPositionTextureColorVert, kGEShaderPositionTextureColorFrag,
     kGEVertexAttribFlagPosColorTex},
    {kGEShader_PositionTextureColorAlphaTest, kGEShaderPositionTextureColorVert,
     kGEShaderPositionTextureColorAlphaTestFrag, kGEVertexAttribFlagPosColorTex},
    {kGEShader_PositionColor, kGEShaderPositionColorVert, kGEShaderPositionColorFrag,
     kGEVertexAttribFlagPosition | kGEVertexAttribFlagColor},
    {kGEShader_PositionTexture, kGEShaderPositionTextureVert, kGEShaderPositionTextureFrag,
     kGEVertexAttribFlagPosition | kGEVertexAttribFlagTexCoords},
    {kGEShader_PositionTexture_uColor, kGEShaderPositionTextureVert, kGEShaderPositionTextureUColorFrag,
     kGEVertexAttribFlagPosition | kGEVertexAttribFlagTexCoords},
    {kGEShader_PositionTextureA8Color, kGEShaderPositionTextureColorVert, kGEShaderPositionTextureA8ColorFrag,
     kGEVertexAttribFlagPosColorTex},
    {kGEShader_Position_uColor, kGEShaderPositionUColorVert, kGEShaderPositionUColorFrag, kGEVertexAttribFlagPosition},
};

} // namespace

GEShaderCache::GEShaderCache() = default;

GEShaderCache::~GEShaderCache() {
    if (m_pPrograms) {
        m_pPrograms->release();
    }
}

GEShaderCache* GEShaderCache::sharedShaderCache() {
    if (!s_sharedShaderCache) {
        s_sharedShaderCache = new GEShaderCache();
        s_sharedShaderCache->init();
        // The result is ignored here: the cache is handed out even if a program failed to build.
        s_sharedShaderCache->loadDefaultShaders();
    }
    return s_sharedShaderCache;
}

void GEShaderCache::purgeSharedShaderCache() {
    if (s_sharedShaderCache) {
        GEShaderCache* cache = s_sharedShaderCache;
        // Cleared before the release, so that code reached from the destructor does not find a
        // dying cache.
        s_sharedShaderCache = nullptr;
        cache->release();
    }
}

bool GEShaderCache::init() {
    if (!m_pPrograms) {
        m_pPrograms = new GEDictionary();
    }
    return true;
}

bool GEShaderCache::loadDefaultShaders() {
    bool all = true;
    for (int type = 0; type < kGEShaderType_MAX; ++type) {
        GEGLProgram* program = new GEGLProgram();
        if (!loadDefaultShader(program, type)) {
            all = false;
        }
        addProgram(program, kBuiltins[type].key);
        // Drops the reference from new; the one taken by the dictionary keeps the program alive.
        program->release();
    }
    return all;
}

bool GEShaderCache::loadDefaultShader(GEGLProgram* program, int type) {
    // Must come before the table is indexed with the type.
    if (!program || type < 0 || type >= kGEShaderType_MAX) {
        GELog("GEShaderCache: unknown built-in program type %d", type);
        return false;
    }
    const BuiltinProgram& builtin = kBuiltins[type];
    if (!program->initWithShaderSources(builtin.vertexSource, builtin.fragmentSource)) {
        GELog("GEShaderCache: \"%s\" does not compile", builtin.key);
        return false;
    }
    // Attribute locations take effect at link time, so the names are bound between compiling and
    // link().
    if (builtin.attributes & kGEVertexAttribFlagPosition) {
        program->addAttribute(kGEAttributeNamePosition, kGEVertexAttribPosition);
    }
    if (builtin.attributes & kGEVertexAttribFlagColor) {
        program->addAttribute(kGEAttributeNameColor, kGEVertexAttribColor);
    }
    if (builtin.attributes & kGEVertexAttribFlagTexCoords) {
        program->addAttribute(kGEAttributeNameTexCoord, kGEVertexAttribTexCoords);
    }
    if (!program->link()) {
        GELog("GEShaderCache: \"%s\" does not link", builtin.key);
        return false;
    }
    // Uniform locations exist only once a program has linked.
    program->updateUniforms();
    return true;
}

GEGLProgram* GEShaderCache::programForKey(const std::string& key) const {
    return m_pPrograms ? static_cast<GEGLProgram*>(m_pPrograms->objectForKey(key)) : nullptr;
}

GEGLProgram* GEShaderCache::untintedVariantOf(const GEGLProgram* program) const {
    // The null test matters before loading, when m_textureColour is null too and would match a
    // null program.
    return program && program == m_textureColour ? m_textureOnly : nullptr;
}

void GEShaderCache::addProgram(GEGLProgram* program, const std::string& key) {
    if (!program) {
        GELog("GEShaderCache: refused a null program for \"%s\"", key.c_str());
        return;
    }
    // Makes the dictionary if there is none yet, and otherwise changes nothing.
    init();
    m_pPrograms->setObject(program, key);
    // The dictionary holds them: kept here for the lookup every sprite draw makes.
    if (key == kGEShader_PositionTextureColor) {
        m_textureColour = program;
    } else if (key == kGEShader_PositionTexture) {
        m_textureOnly = program;
    }
}

} // namespace ge
