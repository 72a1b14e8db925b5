/*
 * Builds a GL program from shader sources and filters its uniform uploads. The expected order is
 * initWithShaderSources, addAttribute for each attribute, link, then updateUniforms; after that,
 * use and the setters work. Setters go through mustSend, which compares the value with the bytes
 * last recorded for that location and skips the GL call when they are equal. An unlinked program
 * ignores setters and makes program 0 current.
 */
#include "render/GEGLProgram.h"

#include "base/GELog.h"
#include "render/GEMatrixStack.h"

#include <cstring>
#include <string>

namespace ge {

namespace {

// The info log of a shader or a program, read with the matching pair of GL getters.
std::string infoLog(GLuint object, void (*getParameter)(GLuint, GLenum, GLint*),
                    void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*)) {
    GLint length = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null, so 1 means an empty log; 0 also covers a
    // getter that wrote nothing.
    if (length <= 1) {
        return "(no info log)";
    }
    std::string log(static_cast<size_t>(length), '\0');
    getLog(object, length, nullptr, &log[0]);
    // Cuts the terminating null, and anything after it, off the string.
    log.resize(std::strlen(log.c_str()));
    return log;
}

} // namespace

GEGLProgram::GEGLProgram() = default;

GEGLProgram::~GEGLProgram() {
    deleteShaders();
    if (m_uProgram != 0) {
        geGLDeleteProgram(m_uProgram);
    }
}

bool GEGLProgram::initWithShaderSources(const char* vertexSource, const char* fragmentSource) {
    // Reinitialising drops the old program together with its cached values, which would otherwise
    // suppress uploads that the new program needs.
    if (m_uProgram != 0) {
        deleteShaders();
        geGLDeleteProgram(m_uProgram);
        m_uniformCache.clear();
        m_linked = false;
    }
    m_uProgram = glCreateProgram();
    if (m_uProgram == 0) {
        GELog("GEGLProgram: glCreateProgram failed (no current GL context?)");
        return false;
    }
    // A failure in the vertex shader does not stop the fragment shader from being compiled, so one
    // run logs the errors of both. A null source is skipped and does not count as a failure.
    bool ok = true;
    if (vertexSource && !compileShader(&m_uVertShader, GL_VERTEX_SHADER, vertexSource)) {
        ok = false;
    }
    if (fragmentSource && !compileShader(&m_uFragShader, GL_FRAGMENT_SHADER, fragmentSource)) {
        ok = false;
    }
    if (m_uVertShader != 0) {
        glAttachShader(m_uProgram, m_uVertShader);
    }
    if (m_uFragShader != 0) {
        glAttachShader(m_uProgram, m_uFragShader);
    }
    return ok;
}

bool GEGLProgram::compileShader(GLuint* shader, GLenum type, const char* source) {
    if (!source) {
        return false;
    }
    *shader = glCreateShader(type);
    if (*shader == 0) {
        GELog("GEGLProgram: glCreateShader failed");
        return false;
    }
    glShaderSource(*shader, 1, &source, nullptr);
    glCompileShader(*shader);
    GLint status = GL_FALSE;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    // The failed shader object stays in *shader; deleteShaders frees it later.
    if (status != GL_TRUE) {
        GELog("GEGLProgram: the %s shader does not compile:\n%s\n%s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
              infoLog(*shader, glGetShaderiv, glGetShaderInfoLog).c_str(), source);
        return false;
    }
    return true;
}

// GL applies a binding at the next link, so this must be called before link().
void GEGLProgram::addAttribute(const char* name, GLuint index) {
    if (m_uProgram != 0) {
        glBindAttribLocation(m_uProgram, index, name);
    }
}

bool GEGLProgram::link() {
    if (m_uProgram == 0) {
        GELog("GEGLProgram: link without a program (initWithShaderSources failed or was not called)");
        return false;
    }
    glLinkProgram(m_uProgram);
    // Done whether or not the link succeeded. GL only marks an attached shader for deletion and
    // frees it once it is no longer attached.
    deleteShaders();
    GLint status = GL_FALSE;
    glGetProgramiv(m_uProgram, GL_LINK_STATUS, &status);
    m_linked = status == GL_TRUE;
    if (!m_linked) {
        GELog("GEGLProgram: program %u does not link:\n%s", m_uProgram,
              infoLog(m_uProgram, glGetProgramiv, glGetProgramInfoLog).c_str());
    }
    return m_linked;
}

void GEGLProgram::deleteShaders() {
    if (m_uVertShader != 0) {
        glDeleteShader(m_uVertShader);
        m_uVertShader = 0;
    }
    if (m_uFragShader != 0) {
        glDeleteShader(m_uFragShader);
        m_uFragShader = 0;
    }
}

void GEGLProgram::updateUniforms() {
    if (!m_linked) {
        return;
    }
    m_uniformMVPMatrix = glGetUniformLocation(m_uProgram, kGEUniformMVPMatrix);
    m_uniformSampler = glGetUniformLocation(m_uProgram, kGEUniformSampler);
    // Makes the program current before the sampler is pointed at texture unit 0. A program without
    // that sampler has location -1, which the setter ignores.
    use();
    setUniformLocationWith1i(m_uniformSampler, 0);
}

void GEGLProgram::use() {
    geGLUseProgram(m_linked ? m_uProgram : 0);
}

GLint GEGLProgram::getUniformLocationForName(const char* name) const {
    if (!m_linked || !name) {
        return -1;
    }
    return glGetUniformLocation(m_uProgram, name);
}

// Returns true when the value is new and has been recorded. Setting the integer 0 twice at one
// location gives true, then false. The comparison is by bytes, so 0.0 and -0.0 count as different.
bool GEGLProgram::updateUniformLocation(GLint location, const void* bytes, unsigned int byteCount) {
    const unsigned char* begin = static_cast<const unsigned char*>(bytes);
    auto found = m_uniformCache.find(location);
    if (found == m_uniformCache.end()) {
        m_uniformCache.emplace(location, std::vector<unsigned char>(begin, begin + byteCount));
        return true;
    }
    std::vector<unsigned char>& stored = found->second;
    if (stored.size() == byteCount && std::memcmp(stored.data(), bytes, byteCount) == 0) {
        return false;
    }
    // A different byte count (another setter on the same location) is a new value too.
    stored.assign(begin, begin + byteCount);
    return true;
}

bool GEGLProgram::mustSend(GLint location, const void* bytes, unsigned int byteCount) {
    // The order of the tests matters: the cache is touched last, so a value that cannot be sent is
    // not recorded as sent. After a true result the caller must issue the glUniform call, because
    // the cache already holds the value.
    if (!m_linked || location < 0 || !updateUniformLocation(location, bytes, byteCount)) {
        return false;
    }
    // glUniform reaches the current program, so this program is made current first; otherwise the value
    // would land in another program while this cache recorded it as sent.
    use();
    return true;
}

void GEGLProgram::setUniformLocationWith1i(GLint location, GLint value) {
    if (mustSend(location, &value, sizeof(value))) {
        glUniform1i(location, value);
    }
}

void GEGLProgram::setUniformLocationWith1f(GLint location, GLfloat value) {
    if (mustSend(location, &value, sizeof(value))) {
        glUniform1f(location, value);
    }
}

void GEGLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* values, GLsizei count) {
    // `count` is in 4-float vectors: a count of 2 compares and stores 32 bytes.
    if (values && count > 0 && mustSend(location, values, sizeof(GLfloat) * 4 * static_cast<unsigned int>(count))) {
        glUniform4fv(location, count, values);
    }
}

void GEGLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrices, GLsizei count) {
    if (matrices && count > 0 &&
        mustSend(location, matrices, sizeof(GLfloat) * 16 * static_cast<unsigned int>(count))) {
        glUniformMatrix4fv(location, count, GL_FALSE, matrices);
    }
}

void GEGLProgram::setUniformsForBuiltins() {
    kmMat4 projection, modelview, mvp;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelview);
    // Projection times model-view, so a vertex goes through the model-view first. With unchanged
    // matrices the product matches the cached bytes and nothing is uploaded.
    kmMat4Multiply(&mvp, &projection, &modelview);
    setUniformLocationWithMatrix4fv(m_uniformMVPMatrix, mvp.mat, 1);
}

} // namespace ge
