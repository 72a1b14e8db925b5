/*
 * Tests shader programs and the shared cache that builds them, from compiling and linking through
 * uniforms to the pixels they draw. A program is fetched by key, made current with use(), given
 * its matrix by setUniformsForBuiltins() and its other values by the setters, and then draws from
 * client arrays. Uniform values pass through a cache in each program, which the tests expose by
 * changing GL directly and then repeating a set. The matrix stacks, the current program and the
 * shader cache are shared state, so tests set the matrices they need and the fixture purges the
 * cache after each one.
 */
#include "render/GEGLProgram.h"

#include "GLTestFixture.h"
#include "render/GEGLStateCache.h"
#include "render/GEMatrixStack.h"
#include "render/GEShaderCache.h"
#include "render/GEShaders.h"

#include <string>

using namespace ge;
using testsupport::GLTestFixture;
using testsupport::pixelNear;
using testsupport::RGBA;

namespace {

// Starts from -1, so a query that wrote nothing cannot pass for 0, which means that no program is
// current.
GLint currentProgram() {
    GLint value = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    return value;
}

// Reads the value GL holds rather than the one the program has cached, which is how a skipped set
// is told from a sent one. GL writes as many floats as the uniform has (4 for a vec4, 16 for a
// mat4) whatever count says, so a smaller count would overrun the vector. An entry still at -99
// was not written.
std::vector<float> uniformFloats(GLuint program, GLint location, int count) {
    std::vector<float> values(count, -99.0f);
    glGetUniformfv(program, location, values.data());
    return values;
}

// Sets the projection to the 800 x 480 window in pixels and the model-view to the identity.
void loadPixelOrtho() {
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, GLTestFixture::kWidth, 0, GLTestFixture::kHeight, -1024, 1024);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
}

// Builds a program from sources with the position attribute only, as a user of the class would.
GEGLProgram* buildProgram(const char* vertex, const char* fragment, bool* initOk, bool* linkOk) {
    // The caller owns the returned program and must release it. The later steps run even after a
    // failed compile, so that the failure tests go through them too.
    GEGLProgram* program = new GEGLProgram();
    *initOk = program->initWithShaderSources(vertex, fragment);
    // An attribute location takes effect at the next link, so the attribute is added before
    // link().
    program->addAttribute(kGEAttributeNamePosition, kGEVertexAttribPosition);
    *linkOk = program->link();
    // Uniform locations exist only once a program has been linked, so they are looked up after
    // link().
    program->updateUniforms();
    return program;
}

class GEGLProgramTest : public GLTestFixture {
protected:
    // Purging comes before the error check, so that an error raised while deleting the programs
    // fails the test that caused it. It also makes the next test build its programs afresh.
    void TearDown() override {
        GEShaderCache::purgeSharedShaderCache();
        EXPECT_TRUE(noGLError());
    }
};

} // namespace

TEST_F(GEGLProgramTest, TheSevenBuiltInProgramsCompileAndLinkByKey) {
    // The three flags say which inputs the linked program must really use. An input that a shader
    // declares but does not use may be dropped by the linker and would then be reported as
    // missing.
    struct Case {
        const char* key;
        bool color, texCoord, sampler;
        std::vector<const char*> extraUniforms;
    } cases[] = {
        {"ShaderPositionTextureColor", true, true, true, {}},
        {"ShaderPositionTextureColorAlphaTest", true, true, true, {"u_alpha_value"}},
        {"ShaderPositionColor", true, false, false, {}},
        {"ShaderPositionTexture", false, true, true, {}},
        {"ShaderPositionTexture_uColor", false, true, true, {"u_color"}},
        {"ShaderPositionTextureA8Color", true, true, true, {}},
        {"ShaderPosition_uColor", false, false, false, {"u_color", "u_pointSize"}},
    };
    // The capture spans the first request for the cache in this test, because that is when the
    // programs are built.
    testing::internal::CaptureStdout();
    GEShaderCache* cache = GEShaderCache::sharedShaderCache();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "") << "building the built-in programs logged something";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        GEGLProgram* program = cache->programForKey(c.key);
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(program->isLinked());
        GLint linked = GL_FALSE;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        GLuint name = program->getProgram();
        // Position, colour and texture coordinate have the fixed locations 0, 1 and 2, so one
        // vertex setup serves all the programs. GL answers -1 for an attribute that the program
        // does not use.
        EXPECT_EQ(glGetAttribLocation(name, "a_position"), 0);
        EXPECT_EQ(glGetAttribLocation(name, "a_color"), c.color ? 1 : -1);
        EXPECT_EQ(glGetAttribLocation(name, "a_texCoord"), c.texCoord ? 2 : -1);
        EXPECT_GE(program->getUniformLocationMVPMatrix(), 0);
        EXPECT_EQ(program->getUniformLocationMVPMatrix(), glGetUniformLocation(name, "u_MVPMatrix"));
        if (c.sampler) {
            ASSERT_GE(program->getUniformLocationSampler(), 0);
            // GL gives a sampler unit 0 by default, and -1 here makes sure that the 0 compared
            // below was really read from GL.
            GLint unit = -1;
            glGetUniformiv(name, program->getUniformLocationSampler(), &unit);
            EXPECT_EQ(unit, 0) << "u_texture samples texture unit 0";
        } else {
            EXPECT_EQ(program->getUniformLocationSampler(), -1);
        }
        for (const char* uniform : c.extraUniforms) {
            EXPECT_GE(program->getUniformLocationForName(uniform), 0) << uniform;
        }
    }
    // An unknown key gives null rather than a substitute program, so callers have to check the
    // result. Asking for the cache again must return the same object, not a rebuilt one.
    EXPECT_EQ(cache->programForKey("ShaderUnknown"), nullptr);
    EXPECT_EQ(GEShaderCache::sharedShaderCache(), cache);
}

TEST_F(GEGLProgramTest, PurgeDeletesTheProgramsAndTheNextCacheBuildsThemAgain) {
    GEShaderCache* first = GEShaderCache::sharedShaderCache();
    GLuint oldName = first->programForKey(kGEShader_PositionColor)->getProgram();
    // GL puts off deleting a program that is current. Without this step the name could still be
    // valid after the purge and the check below would fail.
    geGLUseProgram(0);
    GEShaderCache::purgeSharedShaderCache();
    EXPECT_FALSE(glIsProgram(oldName)) << "the purged cache's programs must be deleted in GL";

    GEShaderCache* second = GEShaderCache::sharedShaderCache();
    // Going through all the keys shows that the second cache is complete, not just that the one
    // program deleted above came back.
    for (const char* key : {kGEShader_PositionTextureColor, kGEShader_PositionTextureColorAlphaTest,
                            kGEShader_PositionColor, kGEShader_PositionTexture, kGEShader_PositionTexture_uColor,
                            kGEShader_PositionTextureA8Color, kGEShader_Position_uColor}) {
        SCOPED_TRACE(key);
        GEGLProgram* program = second->programForKey(key);
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(program->isLinked());
        EXPECT_EQ(program->retainCount(), 1u) << "the cache holds the only reference";
    }
}

TEST_F(GEGLProgramTest, FailedCompileOrLinkIsReportedAndLeavesAnInertProgram) {
    const char* goodVertex = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
    const char* goodFragment = "precision lowp float; void main() { gl_FragColor = vec4(1.0); }";
    // initOk covers compiling alone. The first two cases fail there, while the last two pass it
    // and fail in link(): mismatched varyings are each valid in their own shader, and a null
    // source leaves a stage out, which ES 2 does not accept at link time. Assigning the integer 1
    // to gl_FragColor is an error because GLSL ES has no implicit conversion.
    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        bool initOk;
        const char* logged;
    } cases[] = {
        {"vertex syntax error", "void main() { gl_Position = ; }", goodFragment, false,
         "vertex shader does not compile"},
        {"fragment type error", goodVertex, "precision lowp float; void main() { gl_FragColor = 1; }", false,
         "fragment shader does not compile"},
        {"varying types differ",
         "attribute vec4 a_position; varying vec2 v; void main() { v = a_position.xy; "
         "gl_Position = a_position; }",
         "precision lowp float; varying vec3 v; void main() { gl_FragColor = vec4(v, 1.0); }", true, "does not link"},
        {"no fragment shader", goodVertex, nullptr, true, "does not link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // linkOk starts as true although failure is expected, so the false checked below must have
        // come from link().
        bool initOk = true, linkOk = true;
        testing::internal::CaptureStdout();
        GEGLProgram* program = buildProgram(c.vertex, c.fragment, &initOk, &linkOk);
        std::string log = testing::internal::GetCapturedStdout();
        EXPECT_EQ(initOk, c.initOk);
        EXPECT_FALSE(linkOk);
        EXPECT_FALSE(program->isLinked());
        EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        EXPECT_NE(log.find("error"), std::string::npos) << "GL's info log belongs in the log:\n" << log;
        // An inert program unbinds every program instead of drawing with a wrong one, and its setters
        // leave no GL error behind.
        geGLUseProgram(GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionColor)->getProgram());
        // A working program was made current just before, so the 0 read next can only come from
        // use() unbinding it.
        program->use();
        EXPECT_EQ(currentProgram(), 0);
        program->setUniformsForBuiltins();
        // With no program current, a glUniform call raises GL_INVALID_OPERATION. The error check
        // after this line therefore shows that the setters of an inert program send nothing.
        program->setUniformLocationWith1i(0, 5);
        EXPECT_TRUE(noGLError());
        program->release();
    }
}

TEST_F(GEGLProgramTest, UniformCacheSkipsRepeatedValuesAndSendsChangedOnes) {
    GEGLProgram* program = GEShaderCache::sharedShaderCache()->programForKey(kGEShader_Position_uColor);
    ASSERT_NE(program, nullptr);
    GLuint name = program->getProgram();
    GLint color = program->getUniformLocationForName(kGEUniformColor);
    ASSERT_GE(color, 0);

    const float red[4] = {1, 0, 0, 1};
    program->setUniformLocationWith4fv(color, red, 1);
    EXPECT_EQ(uniformFloats(name, color, 4), std::vector<float>({1, 0, 0, 1}));
    // Changed behind the cache's back: a repeated set must not reach GL, a changed one must.
    program->use();
    glUniform4f(color, 0, 0, 0, 0);
    program->setUniformLocationWith4fv(color, red, 1);
    EXPECT_EQ(uniformFloats(name, color, 4), std::vector<float>({0, 0, 0, 0})) << "a repeated set reached GL";
    // Only alpha differs from the cached red, so a comparison that stopped before the fourth float
    // would wrongly skip this set.
    const float halfRed[4] = {1, 0, 0, 0.5f};
    program->setUniformLocationWith4fv(color, halfRed, 1);
    EXPECT_EQ(uniformFloats(name, color, 4), std::vector<float>({1, 0, 0, 0.5f}));

    GLint pointSize = program->getUniformLocationForName(kGEUniformPointSize);
    program->setUniformLocationWith1f(pointSize, 4);
    // The raw call reaches this program because the setters before it left it current. GL now
    // holds 1 and the cache 4: setting 4 again is skipped and leaves 1, while setting 5 is sent.
    glUniform1f(pointSize, 1);
    program->setUniformLocationWith1f(pointSize, 4);
    EXPECT_EQ(uniformFloats(name, pointSize, 1)[0], 1.0f);
    program->setUniformLocationWith1f(pointSize, 5);
    EXPECT_EQ(uniformFloats(name, pointSize, 1)[0], 5.0f);
}

TEST_F(GEGLProgramTest, BuiltinsSendProjectionTimesModelviewOnlyWhenItChanges) {
    GEGLProgram* program = GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionColor);
    GLuint name = program->getProgram();
    GLint mvp = program->getUniformLocationMVPMatrix();
    loadPixelOrtho();
    // The translation makes the model-view differ from the identity, so sending the projection
    // alone, or multiplying in the wrong order, gives another matrix.
    kmGLTranslatef(10, 20, 0);
    program->setUniformsForBuiltins();

    kmMat4 projection, modelview, expected;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelview);
    // The projection stands on the left, so a vertex is moved first and projected second. The
    // point (0, 0) moves to (10, 20), and its x becomes 10 x 2 / 800 - 1 = -0.975 in clip space.
    kmMat4Multiply(&expected, &projection, &modelview);
    EXPECT_EQ(uniformFloats(name, mvp, 16), std::vector<float>(expected.mat, expected.mat + 16));

    program->use();
    // The stacks cannot produce an all-zero matrix here, so zeros that are still there after the
    // next call prove that it was skipped.
    kmMat4 zero = {};
    glUniformMatrix4fv(mvp, 1, GL_FALSE, zero.mat);
    program->setUniformsForBuiltins();
    EXPECT_EQ(uniformFloats(name, mvp, 16), std::vector<float>(16, 0.0f)) << "an unchanged matrix reached GL";
    // One pixel changes a single entry of the product by 2 / 800 = 0.0025, and even that must
    // count as a new matrix.
    kmGLTranslatef(1, 0, 0);
    program->setUniformsForBuiltins();
    EXPECT_NE(uniformFloats(name, mvp, 16), std::vector<float>(16, 0.0f)) << "a changed matrix did not reach GL";
}

TEST_F(GEGLProgramTest, EachProgramKeepsItsOwnUniformCache) {
    // No shader is needed here: updateUniformLocation() is tested on its own. It returns true when
    // the value differs from the one stored for that location and has to be sent, and false when
    // it can be skipped.
    GEGLProgram a, b;
    const int value = 7, other = 8;
    // Location numbers repeat across programs; the cache belongs to the program.
    EXPECT_TRUE(a.updateUniformLocation(0, &value, sizeof(value)));
    EXPECT_TRUE(b.updateUniformLocation(0, &value, sizeof(value)));
    EXPECT_FALSE(a.updateUniformLocation(0, &value, sizeof(value)));
    EXPECT_TRUE(a.updateUniformLocation(0, &other, sizeof(other)));
    EXPECT_FALSE(b.updateUniformLocation(0, &value, sizeof(value)));
    // The same bytes under another size are another value.
    const float four[4] = {0, 0, 0, 0};
    // Location 0 of b last held a 4-byte integer and now gets 16 bytes, so the stored entry has to
    // take on the new size as well. The repeat on the next line shows that it did.
    EXPECT_TRUE(b.updateUniformLocation(0, four, sizeof(four)));
    EXPECT_FALSE(b.updateUniformLocation(0, four, sizeof(four)));
}

TEST_F(GEGLProgramTest, ASetterReachesItsOwnProgramWhileAnotherIsCurrent) {
    GEShaderCache* cache = GEShaderCache::sharedShaderCache();
    GEGLProgram* textured = cache->programForKey(kGEShader_PositionTexture_uColor);
    GEGLProgram* plain = cache->programForKey(kGEShader_Position_uColor);
    GLint texturedColor = textured->getUniformLocationForName(kGEUniformColor);
    GLint plainColor = plain->getUniformLocationForName(kGEUniformColor);
    const float blue[4] = {0, 0, 1, 1}, green[4] = {0, 1, 0, 1};
    plain->setUniformLocationWith4fv(plainColor, green, 1);
    // With plain current, a setter that did not switch programs would write blue to the wrong
    // program. The setter makes its own program current and leaves it so, which callers must allow
    // for before they draw.
    plain->use();
    textured->setUniformLocationWith4fv(texturedColor, blue, 1);
    EXPECT_EQ(currentProgram(), GLint(textured->getProgram()));
    EXPECT_EQ(uniformFloats(textured->getProgram(), texturedColor, 4), std::vector<float>({0, 0, 1, 1}));
    EXPECT_EQ(uniformFloats(plain->getProgram(), plainColor, 4), std::vector<float>({0, 1, 0, 1}));
}

TEST_F(GEGLProgramTest, ATriangleInPositionColorIsDrawnWhereItsVerticesSay) {
    clear(0, 0, 1);
    loadPixelOrtho();
    GEGLProgram* program = GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionColor);
    geGLEnable(0);
    program->use();
    program->setUniformsForBuiltins();
    geGLEnableVertexAttribs(kGEVertexAttribFlagPosition | kGEVertexAttribFlagColor);
    // These arrays stay in client memory and GL reads them at glDrawArrays, so they must live
    // until then. Two floats are given per vertex; GL fills in z = 0 and w = 1.
    const float positions[] = {100, 100, 300, 100, 200, 300};
    const float colors[] = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    glVertexAttribPointer(kGEVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(kGEVertexAttribColor, 4, GL_FLOAT, GL_FALSE, 0, colors);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    geGLEnableVertexAttribs(kGEVertexAttribFlagNone);

    EXPECT_EQ(readPixel(200, 166), (RGBA{255, 0, 0, 255})) << "centre of the triangle";
    EXPECT_EQ(readPixel(110, 105), (RGBA{255, 0, 0, 255})) << "near the lower-left vertex";
    EXPECT_EQ(readPixel(50, 50), (RGBA{0, 0, 255, 255})) << "outside, below left";
    // This point is inside the triangle's bounding box but not the triangle: at height 290 the
    // right edge is at x = 300 - (290 - 100) / 2 = 205.
    EXPECT_EQ(readPixel(290, 290), (RGBA{0, 0, 255, 255})) << "outside, beside the apex";
    EXPECT_EQ(readPixel(200, 310), (RGBA{0, 0, 255, 255})) << "above the apex";
}

// Each built-in program draws a 20 x 20 square (blending off) from a vertex colour, a 1 x 1 texture and
// its own uniforms; the pixel read back shows the program's colour formula.
TEST_F(GEGLProgramTest, EachBuiltInProgramComputesItsFragmentColour) {
    // Inputs a program does not use are left at zero. Textured colours multiply channel by
    // channel: {255, 128, 255} times {255, 255, 0} gives {255, 128, 0}. With an alpha value of
    // 0.5, a texel alpha of 64 (about 0.25) is discarded, so the background of nines is expected.
    // The A8 program takes its colour from the vertex and only alpha from the texel, so the red
    // texel leaves no trace.
    struct Case {
        const char* key;
        RGBA vertexColor, texel;
        float uniformColor[4];
        float alphaValue;
        RGBA expected;
    } cases[] = {
        {kGEShader_PositionTextureColor, {255, 128, 255, 255}, {255, 255, 0, 255}, {}, 0, {255, 128, 0, 255}},
        {kGEShader_PositionTextureColorAlphaTest, {255, 255, 255, 255}, {0, 255, 0, 255}, {}, 0.5f, {0, 255, 0, 255}},
        {kGEShader_PositionTextureColorAlphaTest, {255, 255, 255, 255}, {0, 255, 0, 64}, {}, 0.5f, {9, 9, 9, 9}},
        {kGEShader_PositionColor, {10, 200, 30, 255}, {0, 0, 0, 0}, {}, 0, {10, 200, 30, 255}},
        {kGEShader_PositionTexture, {0, 0, 0, 0}, {40, 80, 120, 255}, {}, 0, {40, 80, 120, 255}},
        {kGEShader_PositionTexture_uColor, {0, 0, 0, 0}, {255, 255, 255, 255}, {0.5f, 1, 0, 1}, 0, {128, 255, 0, 255}},
        {kGEShader_PositionTextureA8Color, {0, 255, 0, 255}, {255, 0, 0, 128}, {}, 0, {0, 255, 0, 128}},
        {kGEShader_Position_uColor, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 1}, 0, {255, 255, 0, 255}},
    };
    GEShaderCache* cache = GEShaderCache::sharedShaderCache();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    geGLBindTexture2D(texture);
    // The default minifying filter needs mipmaps. With level 0 alone the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    loadPixelOrtho();
    geGLEnable(0);

    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " expecting " << c.expected);
        // Nine is a background that no drawn colour in the table matches, alpha included, so a
        // discarded square can be told from one drawn black.
        clear(9 / 255.0f, 9 / 255.0f, 9 / 255.0f, 9 / 255.0f);
        // The upload goes to the texture bound before the loop and replaces the previous case's
        // texel. With a single texel, any texture coordinate gives the same colour.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &c.texel);
        GEGLProgram* program = cache->programForKey(c.key);
        ASSERT_NE(program, nullptr);
        program->use();
        program->setUniformsForBuiltins();
        // Both values are set for all programs, including those without these uniforms. The
        // setters must then do nothing harmful, which the error check at the end of the loop
        // confirms.
        program->setUniformLocationWith4fv(program->getUniformLocationForName(kGEUniformColor), c.uniformColor, 1);
        program->setUniformLocationWith1f(program->getUniformLocationForName(kGEUniformAlphaTestValue), c.alphaValue);

        // The strip order is lower left, lower right, upper left, upper right, which makes two
        // triangles covering x from 390 to 410 and y from 230 to 250.
        const float positions[] = {390, 230, 410, 230, 390, 250, 410, 250};
        const float texCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
        const RGBA colors[] = {c.vertexColor, c.vertexColor, c.vertexColor, c.vertexColor};
        geGLEnableVertexAttribs(kGEVertexAttribFlagPosColorTex);
        glVertexAttribPointer(kGEVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, 0, positions);
        // GL_TRUE scales the bytes to the range 0 to 1, so 255 arrives as 1.0 and 128 as about
        // 0.502. Without it the shader would get values up to 255.
        glVertexAttribPointer(kGEVertexAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
        glVertexAttribPointer(kGEVertexAttribTexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        geGLEnableVertexAttribs(kGEVertexAttribFlagNone);

        // One step of tolerance is allowed because 0.5 x 255 = 127.5 may be rounded either way.
        EXPECT_TRUE(pixelNear(readPixel(400, 240), c.expected, 1));
        EXPECT_EQ(readPixel(380, 240), (RGBA{9, 9, 9, 9})) << "outside the square";
        EXPECT_TRUE(noGLError());
    }
    // The texture is deleted through the state cache so that the cache does not go on naming it as
    // bound.
    geGLDeleteTexture(texture);
}

TEST_F(GEGLProgramTest, UniformColourProgramSizesPointsFromItsUniform) {
    GEGLProgram* program = GEShaderCache::sharedShaderCache()->programForKey(kGEShader_Position_uColor);
    loadPixelOrtho();
    geGLEnable(0);
    const float white[4] = {1, 1, 1, 1};
    // The point sits on the centre of pixel (400, 240), so it spreads evenly. At size 9 it reaches
    // 4.5 to each side, from 396 to 405 in x, which includes pixel 403; at size 1 it covers pixel
    // 400 alone.
    const float point[] = {400.5f, 240.5f};
    for (float size : {1.0f, 9.0f}) {
        SCOPED_TRACE(testing::Message() << "point size " << size);
        clear(0, 0, 0);
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4fv(program->getUniformLocationForName(kGEUniformColor), white, 1);
        program->setUniformLocationWith1f(program->getUniformLocationForName(kGEUniformPointSize), size);
        geGLEnableVertexAttribs(kGEVertexAttribFlagPosition);
        glVertexAttribPointer(kGEVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, 0, point);
        glDrawArrays(GL_POINTS, 0, 1);
        geGLEnableVertexAttribs(kGEVertexAttribFlagNone);
        EXPECT_EQ(readPixel(400, 240), (RGBA{255, 255, 255, 255}));
        EXPECT_EQ(readPixel(403, 243) == (RGBA{255, 255, 255, 255}), size > 1);
    }
}
