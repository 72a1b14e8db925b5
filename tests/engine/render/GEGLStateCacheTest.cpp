/*
 * Tests the layer that remembers GL state and drops calls that would change nothing. A test sets a
 * value through the cache, changes it with a raw GL call, repeats the cached call and reads GL to
 * see whether the call got through. Further tests cover the moments when remembered state must be
 * dropped: deleting an object, invalidating the cache and switching vertex-array objects. What the
 * cache remembers carries over from one call to the next, so the order of steps within a test
 * matters.
 */
#include "render/GEGLStateCache.h"

#include "GLTestFixture.h"

#include <GLES2/gl2ext.h>

using namespace ge;
using testsupport::GLTestFixture;

namespace {

// A minimal linked program made with plain GL, so these tests depend on nothing but the cache.
GLuint linkPlainProgram() {
    const char* vs = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
    const char* fs = "precision lowp float; void main() { gl_FragColor = vec4(1.0); }";
    GLuint program = glCreateProgram();
    // Each shader is deleted right after it is attached. GL only marks it then and frees it with
    // the program, so nothing is left for the caller but the program itself.
    for (auto [type, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
        GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    return program;
}

// The -1 start value keeps a failed query from looking like 0, which many of these checks expect.
GLint getInt(GLenum name) {
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// Attribute arrays belong to the bound vertex-array object, so the answer is for whichever object
// is bound at the time of the call.
bool attribEnabled(GLuint index) {
    GLint enabled = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    return enabled != 0;
}

class GEGLStateCacheTest : public GLTestFixture {};

} // namespace

// Each check changes GL behind the cache's back and then repeats the cached call: a skipped call leaves
// GL as it was changed, which shows that no redundant GL call was made.
TEST_F(GEGLStateCacheTest, UseProgramSkipsTheCurrentProgram) {
    GLuint p = linkPlainProgram(), q = linkPlainProgram();
    geGLUseProgram(p);
    EXPECT_EQ(getInt(GL_CURRENT_PROGRAM), GLint(p));
    glUseProgram(0);
    geGLUseProgram(p);
    EXPECT_EQ(getInt(GL_CURRENT_PROGRAM), 0) << "a repeated use reached GL";
    geGLUseProgram(q);
    EXPECT_EQ(getInt(GL_CURRENT_PROGRAM), GLint(q));
    // Neither program is current any more when it is deleted, so GL can free both at once.
    geGLUseProgram(0);
    geGLDeleteProgram(p);
    geGLDeleteProgram(q);
    EXPECT_TRUE(noGLError());
}

TEST_F(GEGLStateCacheTest, BlendFuncSkipsTheCachedPair) {
    geGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(getInt(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(getInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    glBlendFunc(GL_ZERO, GL_ZERO);
    geGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(getInt(GL_BLEND_SRC_RGB), GL_ZERO) << "a repeated blend function reached GL";
    // Either factor alone differing reaches GL.
    geGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(getInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(getInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    geGLBlendFunc(GL_SRC_ALPHA, GL_ONE);
    EXPECT_EQ(getInt(GL_BLEND_DST_RGB), GL_ONE);
}

TEST_F(GEGLStateCacheTest, BindTextureSkipsTheBoundNameAndDeleteForgetsIt) {
    GLuint t = 0;
    glGenTextures(1, &t);
    geGLBindTexture2D(t);
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), GLint(t));
    glBindTexture(GL_TEXTURE_2D, 0);
    geGLBindTexture2D(t);
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), 0) << "a repeated bind reached GL";

    geGLBindTexture2D(t);
    // The cache names t as bound although GL has 0. Deleting must drop that entry, or the next
    // bind of the same name would be skipped.
    geGLDeleteTexture(t);
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), 0);
    // A texture of the same name (ES 2 makes one on bind) must reach GL although the cache once held it.
    geGLBindTexture2D(t);
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), GLint(t));
    geGLDeleteTexture(t);
    EXPECT_TRUE(noGLError());
}

TEST_F(GEGLStateCacheTest, EnableTogglesBlendingOnlyOnChange) {
    // The steps depend on each other: each starts with the cache as the step before left it, so
    // the rows cannot be reordered. In the second row the cache says on, the call is skipped and
    // GL stays off as it was set directly.
    struct Case {
        int flags;
        bool behindTheBack; // GL's blending before the call, set directly
        bool expected;      // GL's blending after the call
    } cases[] = {
        {GE_GL_BLEND, false, true},     // unknown cache: reaches GL
        {GE_GL_BLEND, false, false},    // cached on: skipped
        {0, true, false},               // off: reaches GL
        {0, true, true},                // cached off: skipped
        {GE_GL_BLEND | 1, false, true}, // only the blend bit counts
        {~GE_GL_BLEND, false, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << index++);
        c.behindTheBack ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        geGLEnable(c.flags);
        EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.expected);
    }
}

TEST_F(GEGLStateCacheTest, EnableVertexAttribsChangesOnlyTheArraysThatDiffer) {
    geGLEnableVertexAttribs(kGEVertexAttribFlagPosColorTex);
    EXPECT_TRUE(attribEnabled(0) && attribEnabled(1) && attribEnabled(2));
    glDisableVertexAttribArray(1);
    geGLEnableVertexAttribs(kGEVertexAttribFlagPosColorTex);
    EXPECT_FALSE(attribEnabled(1)) << "a repeated enable reached GL";
    // Going from arrays 0, 1 and 2 to 0 and 2 leaves array 1 cached as off, which the next step
    // relies on.
    geGLEnableVertexAttribs(kGEVertexAttribFlagPosition | kGEVertexAttribFlagTexCoords);
    EXPECT_TRUE(attribEnabled(0));
    EXPECT_TRUE(attribEnabled(2));
    glEnableVertexAttribArray(1);
    geGLEnableVertexAttribs(kGEVertexAttribFlagPosition);
    EXPECT_TRUE(attribEnabled(0));
    EXPECT_TRUE(attribEnabled(1)) << "array 1 was cached off, so nothing should have been sent";
    EXPECT_FALSE(attribEnabled(2));
    geGLEnableVertexAttribs(kGEVertexAttribFlagNone);
    // Array 1 is left out because it was switched on directly and the cache, which has it as off,
    // does not touch it.
    EXPECT_FALSE(attribEnabled(0) || attribEnabled(2));
}

TEST_F(GEGLStateCacheTest, InvalidateMakesEveryNextCallReachGL) {
    GLuint p = linkPlainProgram();
    GLuint t = 0;
    glGenTextures(1, &t);
    geGLUseProgram(p);
    geGLBlendFunc(GL_ONE, GL_ONE);
    geGLBindTexture2D(t);
    geGLEnable(GE_GL_BLEND);
    geGLEnableVertexAttribs(kGEVertexAttribFlagNone);

    // Each setting is moved away from its cached value, so a call still skipped after the
    // invalidation would leave a wrong value behind. Array 0 is switched on because the cached
    // state is that none are.
    glUseProgram(0);
    glBlendFunc(GL_ZERO, GL_ZERO);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
    glEnableVertexAttribArray(0);

    geGLInvalidateStateCache();
    geGLUseProgram(p);
    geGLBlendFunc(GL_ONE, GL_ONE);
    geGLBindTexture2D(t);
    geGLEnable(GE_GL_BLEND);
    geGLEnableVertexAttribs(kGEVertexAttribFlagNone);
    EXPECT_EQ(getInt(GL_CURRENT_PROGRAM), GLint(p));
    EXPECT_EQ(getInt(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(getInt(GL_TEXTURE_BINDING_2D), GLint(t));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(attribEnabled(0));

    geGLUseProgram(0);
    geGLDeleteProgram(p);
    geGLDeleteTexture(t);
    EXPECT_TRUE(noGLError());
}

TEST_F(GEGLStateCacheTest, ArrayBufferBindingsAreCachedAndDeleteForgetsThem) {
    GLuint b = 0;
    glGenBuffers(1, &b);
    geGLBindBuffer(GL_ARRAY_BUFFER, b);
    EXPECT_EQ(getInt(GL_ARRAY_BUFFER_BINDING), GLint(b));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    geGLBindBuffer(GL_ARRAY_BUFFER, b);
    EXPECT_EQ(getInt(GL_ARRAY_BUFFER_BINDING), 0) << "a repeated bind reached GL";
    geGLBindBuffer(GL_ARRAY_BUFFER, b);
    // As with textures, the cache still names b here while GL has nothing bound. ES 2 creates a
    // buffer again when a deleted name is bound, so the next bind can be seen in GL.
    geGLDeleteBuffer(b);
    geGLBindBuffer(GL_ARRAY_BUFFER, b);
    EXPECT_EQ(getInt(GL_ARRAY_BUFFER_BINDING), GLint(b));
    // Element-array bindings belong to the vertex-array object and always reach GL.
    geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b);
    EXPECT_EQ(getInt(GL_ELEMENT_ARRAY_BUFFER_BINDING), GLint(b));
    geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    geGLBindBuffer(GL_ARRAY_BUFFER, 0);
    // The binds after the first delete created the buffer again under the same name, so it has to
    // be deleted a second time.
    geGLDeleteBuffer(b);
    EXPECT_TRUE(noGLError());
}

TEST_F(GEGLStateCacheTest, VertexArrayObjectsCarryTheirOwnAttributeArrays) {
    ASSERT_TRUE(geGLVertexArraysSupported()) << "Mesa's ES 2 context offers GL_OES_vertex_array_object";
    GLuint vao = geGLGenVertexArray();
    ASSERT_NE(vao, 0u);
    // The arrays are enabled on the default object first, so the cache holds them all as on when
    // the new object is bound.
    geGLEnableVertexAttribs(kGEVertexAttribFlagPosColorTex);
    geGLBindVertexArray(vao);
    EXPECT_EQ(getInt(GL_VERTEX_ARRAY_BINDING_OES), GLint(vao));
    // A fresh VAO has every array disabled: the cache must not assume the default VAO's arrays.
    geGLEnableVertexAttribs(kGEVertexAttribFlagPosColorTex);
    EXPECT_TRUE(attribEnabled(0) && attribEnabled(1) && attribEnabled(2));
    // The two objects now differ: vao has array 0 alone, the default object has all three. Array 1
    // therefore shows which set is in force after each switch.
    geGLEnableVertexAttribs(kGEVertexAttribFlagPosition);
    geGLBindVertexArray(0);
    EXPECT_TRUE(attribEnabled(1)) << "the default VAO keeps its own arrays";
    geGLBindVertexArray(vao);
    EXPECT_FALSE(attribEnabled(1));
    // Deleting the bound object makes GL go back to object 0. The cache must follow, or the
    // disabling call below would be judged by the deleted object's arrays.
    geGLDeleteVertexArray(vao);
    EXPECT_EQ(getInt(GL_VERTEX_ARRAY_BINDING_OES), 0);
    geGLEnableVertexAttribs(kGEVertexAttribFlagNone);
    EXPECT_FALSE(attribEnabled(0) || attribEnabled(1) || attribEnabled(2));
    EXPECT_TRUE(noGLError());
}

TEST_F(GEGLStateCacheTest, ClientArraysAreEnabledOnTheDefaultVertexArrayObject) {
    ASSERT_TRUE(geGLVertexArraysSupported());
    GLuint vao = geGLGenVertexArray();
    GLuint b = 0;
    glGenBuffers(1, &b);
    // Both bindings get in the way of client arrays: with a buffer bound, GL takes an attribute
    // pointer as an offset into that buffer. geGLEnableClientVertexAttribs() has to reset both
    // before it enables the arrays.
    geGLBindVertexArray(vao);
    geGLBindBuffer(GL_ARRAY_BUFFER, b);
    geGLEnableClientVertexAttribs(kGEVertexAttribFlagPosition | kGEVertexAttribFlagTexCoords);
    EXPECT_EQ(getInt(GL_VERTEX_ARRAY_BINDING_OES), 0);
    EXPECT_EQ(getInt(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_TRUE(attribEnabled(0));
    EXPECT_FALSE(attribEnabled(1));
    EXPECT_TRUE(attribEnabled(2));
    geGLBindVertexArray(vao);
    EXPECT_FALSE(attribEnabled(0) || attribEnabled(1) || attribEnabled(2)) << "the object left bound was changed";
    geGLDeleteVertexArray(vao);
    geGLDeleteBuffer(b);
    EXPECT_TRUE(noGLError());
}

TEST_F(GEGLStateCacheTest, VertexArraysSwitchedOffGiveThePlainPath) {
    geGLSetVertexArraysAllowed(false);
    EXPECT_FALSE(geGLVertexArraysSupported());
    EXPECT_EQ(geGLGenVertexArray(), 0u);
    // The name 5 was never generated here, so a bind that reached GL would raise an error. With
    // the feature switched off, bind and delete must do nothing.
    geGLBindVertexArray(5);
    geGLDeleteVertexArray(5);
    EXPECT_TRUE(noGLError());
    // The switch is global, so it is turned on again for the tests that run later.
    geGLSetVertexArraysAllowed(true);
    EXPECT_TRUE(geGLVertexArraysSupported());
}
