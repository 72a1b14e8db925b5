#pragma once
// GEGLProgram: one GL shader program with its two built-in uniform locations ("u_MVPMatrix", "u_texture")
// and a cache of the values last sent to each uniform, so that repeated sets never reach GL. The object
// owns its GL program and deletes it (through the GL state cache) when it is destroyed. Build order:
// initWithShaderSources, addAttribute for each attribute, link, updateUniforms; each failure is logged
// with GL's info log and returns false. A program that did not link is inert: use() unbinds every
// program (nothing draws with a wrong one) and its uniform setters do nothing.

#include "base/GEObject.h"
#include "render/GEGLStateCache.h"

#include <GLES2/gl2.h>

#include <unordered_map>
#include <vector>

namespace ge {

// Attribute and uniform names shared by every built-in program.
constexpr const char* kGEAttributeNamePosition = "a_position";
constexpr const char* kGEAttributeNameColor = "a_color";
constexpr const char* kGEAttributeNameTexCoord = "a_texCoord";
constexpr const char* kGEUniformMVPMatrix = "u_MVPMatrix";
constexpr const char* kGEUniformSampler = "u_texture";
constexpr const char* kGEUniformAlphaTestValue = "u_alpha_value";
constexpr const char* kGEUniformColor = "u_color";
constexpr const char* kGEUniformPointSize = "u_pointSize";

class GEGLProgram : public GEObject {
public:
    GEGLProgram();
    ~GEGLProgram() override;
    GEGLProgram(const GEGLProgram&) = delete;
    GEGLProgram& operator=(const GEGLProgram&) = delete;

    // Creates the program and compiles and attaches each source that is not null. False, with GL's
    // info log in the log, when the program cannot be created or a source does not compile.
    bool initWithShaderSources(const char* vertexSource, const char* fragmentSource);
    // Binds an attribute name to an index; takes effect at link().
    void addAttribute(const char* name, GLuint index);
    // Links and deletes the shaders. False, with GL's info log in the log, when the link fails.
    bool link();
    // Looks up the built-in uniform locations, makes the program current and points "u_texture" at
    // texture unit 0. Does nothing for a program that did not link.
    void updateUniforms();
    void use();

    // True once link() succeeded.
    bool isLinked() const { return m_linked; }
    GLuint getProgram() const { return m_uProgram; }
    // The location of a uniform of this program, -1 when it has none (or did not link).
    GLint getUniformLocationForName(const char* name) const;
    GLint getUniformLocationMVPMatrix() const { return m_uniformMVPMatrix; }
    GLint getUniformLocationSampler() const { return m_uniformSampler; }

    // Stores `bytes` as the value of `location`; false when they equal the stored value (nothing
    // changes), true when the value is new or different.
    bool updateUniformLocation(GLint location, const void* bytes, unsigned int byteCount);

    // Each setter reaches GL only when the value changed, and then makes the program current first.
    void setUniformLocationWith1i(GLint location, GLint value);
    void setUniformLocationWith1f(GLint location, GLfloat value);
    void setUniformLocationWith4fv(GLint location, const GLfloat* values, GLsizei count);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, GLsizei count);
    // Sends projection x model-view (the tops of the matrix stacks) to "u_MVPMatrix".
    void setUniformsForBuiltins();

    // Creates a shader of `type` into *shader and compiles `source`; false (logged with GL's info log)
    // when it does not compile, and false without touching *shader when `source` is null.
    bool compileShader(GLuint* shader, GLenum type, const char* source);

private:
    void deleteShaders();
    // Whether a setter must reach GL: the program linked, the location exists and the value changed. When
    // true, the program has been made current.
    bool mustSend(GLint location, const void* bytes, unsigned int byteCount);

    GLuint m_uProgram = 0;
    GLuint m_uVertShader = 0;
    GLuint m_uFragShader = 0;
    GLint m_uniformMVPMatrix = -1;
    GLint m_uniformSampler = -1;
    bool m_linked = false;
    std::unordered_map<GLint, std::vector<unsigned char>> m_uniformCache;
};

} // namespace ge
