/*
 * Tests the quad-drawing particle system in a GL context: the index, vertex, colour and
 * texture-coordinate arrays it builds, how they grow, what one frame draws and which texture a
 * property list gives it. The fixture joins the director to a view and a temporary resource
 * folder, while two helpers build a texture of known alpha kind and a system whose particles hold
 * still. A test typically adds a particle by hand, calls update, which writes corners and colours
 * into the quads, and then reads the arrays or the rendered pixels. Reading before that update
 * would show old quads.
 */
#include "particles/GEParticleSystemQuad.h"

#include "../platform/ImageFixtures.h"
#include "../platform/TestView.h"
#include "GLTestFixture.h"
#include "ParticlePlists.h"
#include "TestSupport.h"
#include "base/GEFileUtils.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "platform/GEImage.h"
#include "render/GEGLStateCache.h"
#include "render/GETexture2D.h"
#include "render/GETextureCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ge;
using namespace particletest;
using testsupport::pixelNear;
using testsupport::RGBA;

namespace {

// A texture that reports another texture's GL name, as a reloaded texture would.
class AliasTexture : public GETexture2D {
public:
    // No image is ever loaded into this object, so it shares the name of the other texture but has
    // an empty content size.
    explicit AliasTexture(GLuint name) : m_alias(name) {}
    GLuint getName() const override { return m_alias; }

private:
    GLuint m_alias;
};

class ParticleSystemQuadTest : public testsupport::GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        // A fixed seed makes the random variances repeat from run to run.
        std::srand(11);
        m_director = GEDirector::sharedDirector();
        m_view = new testsupport::TestView(kWidth, kHeight);
        // The base SetUp has to come first, because the director and the textures made later work
        // with GL.
        m_director->setOpenGLView(m_view);
        GEFileUtils::sharedFileUtils()->setResourceRoot(m_dir.path());
    }
    void TearDown() override {
        // The director holds the raw view pointer, so it is purged while the view still exists.
        m_director->purgeDirector();
        delete m_view;
    }

    // A texture of w × h pixels of one RGBA colour, premultiplied or not; the test owns it.
    GETexture2D* solidTexture(int w, int h, std::vector<uint8_t> rgba, bool premultiplied) {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < w * h; ++i) {
            pixels.insert(pixels.end(), rgba.begin(), rgba.end());
        }
        GEImage image;
        if (premultiplied) { // decoded images with an alpha channel are premultiplied
            const std::string png = imagefixtures::encodeRgbaPng(w, h, pixels);
            EXPECT_TRUE(image.initWithImageData(png.data(), static_cast<int>(png.size())));
        } else {
            EXPECT_TRUE(image.initWithRawData(pixels.data(), static_cast<int>(pixels.size()), w, h, 8));
        }
        GETexture2D* texture = new GETexture2D();
        EXPECT_TRUE(texture->initWithImage(&image));
        // Checked here because the blend function and the colour premultiplication that tests
        // expect depend on this flag.
        EXPECT_EQ(texture->hasPremultipliedAlpha(), premultiplied);
        return texture;
    }

    // A quad system of `capacity` that emits nothing by itself: particles come from addParticle, live
    // 10 s, keep size `size`, spin `rotation` and colour `color`, and stay where they were emitted.
    GEParticleSystemQuad* still(unsigned int capacity, float size, float rotation, const geColor4F& color) {
        GEParticleSystemQuad* system = GEParticleSystemQuad::createWithTotalParticles(capacity);
        EXPECT_NE(system, nullptr);
        system->setLife(10.0f);
        system->setDuration(kGEParticleDurationInfinity);
        system->setStartSize(size);
        // This constant makes the end size follow the start size. Spin and colour get the same
        // value at both ends instead, so their change per second is zero.
        system->setEndSize(kGEParticleStartSizeEqualToEndSize);
        system->setStartSpin(rotation);
        system->setEndSpin(rotation);
        system->setStartColor(color);
        system->setEndColor(color);
        // Grouped particles are drawn in the node's own coordinates without correction for
        // movement, so expected corners follow from the source position alone.
        system->setPositionType(kGEPositionTypeGrouped);
        return system;
    }

    // Runs `scene` and draws one frame through the director.
    void drawFrame(GEScene* scene) {
        // Only the first frame of a test starts the scene here. With a scene already running, the
        // caller must have queued the new one with replaceScene, and the main loop makes the
        // switch.
        if (!m_director->getRunningScene()) {
            m_director->runWithScene(scene);
        }
        static_cast<GEDisplayLinkDirector*>(m_director)->mainLoop();
    }

    GEDirector* m_director = nullptr;
    testsupport::TestView* m_view = nullptr;
    testsupport::TempDir m_dir;
};

::testing::AssertionResult vertexNear(const geV3F_C4B_T2F& vertex, float x, float y) {
    // Corners pass through sine and cosine when rotated, so they are compared with a tolerance of
    // a thousandth.
    if (std::fabs(vertex.vertices.x - x) > 1e-3f || std::fabs(vertex.vertices.y - y) > 1e-3f) {
        return ::testing::AssertionFailure()
               << "got (" << vertex.vertices.x << ", " << vertex.vertices.y << "), expected (" << x << ", " << y << ")";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult colorIs(const geColor4B& c, int r, int g, int b, int a) {
    // The match is exact because truncation itself is under test: a rounded 128 in place of 127
    // must fail.
    if (c.r != r || c.g != g || c.b != b || c.a != a) {
        return ::testing::AssertionFailure()
               << "got (" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << "), expected ("
               << r << ", " << g << ", " << b << ", " << a << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(ParticleSystemQuadTest, QuadsHoldIndicesCornersColoursAndTextureCoordinates) {
    // Indices: two triangles per quad.
    GEParticleSystemQuad* four = GEParticleSystemQuad::createWithTotalParticles(4);
    ASSERT_NE(four, nullptr);
    // Quad i uses vertices 4i to 4i + 3, and its second triangle runs backwards over the shared
    // edge. Quad 2 therefore gives 8, 9, 10 and 11, 10, 9; four quads need 24 indices.
    const std::vector<GLushort> expectedIndices = {0, 1, 2,  3,  2,  1, 4,  5,  6,  7,  6,  5,
                                                   8, 9, 10, 11, 10, 9, 12, 13, 14, 15, 14, 13};
    EXPECT_EQ(std::vector<GLushort>(four->getIndices(), four->getIndices() + 24), expectedIndices);

    // Corners: size 10 at (100, 50); positive rotation turns the square clockwise.
    struct Corners {
        float rotation;
        float bl[2], br[2], tr[2], tl[2];
    };
    // Half of size 10 puts the corners 5 from the centre. A clockwise quarter turn takes the
    // offset (x, y) to (y, -x), so the bottom left corner (-5, -5) becomes (-5, 5), which is (95,
    // 55).
    const std::vector<Corners> cases = {
        {0.0f, {95, 45}, {105, 45}, {105, 55}, {95, 55}},
        {90.0f, {95, 55}, {95, 45}, {105, 45}, {105, 55}},
        {180.0f, {105, 55}, {95, 55}, {95, 45}, {105, 45}},
    };
    for (const Corners& c : cases) {
        SCOPED_TRACE(c.rotation);
        GEParticleSystemQuad* system = still(4, 10.0f, c.rotation, {1, 1, 1, 1});
        system->setSourcePosition(GEPoint(100, 50));
        ASSERT_TRUE(system->addParticle());
        // A step of zero seconds writes the quad without ageing the particle or emitting another.
        system->update(0.0f);
        const geV3F_C4B_T2F_Quad& quad = system->getQuads()[0];
        EXPECT_TRUE(vertexNear(quad.bl, c.bl[0], c.bl[1]));
        EXPECT_TRUE(vertexNear(quad.br, c.br[0], c.br[1]));
        EXPECT_TRUE(vertexNear(quad.tr, c.tr[0], c.tr[1]));
        EXPECT_TRUE(vertexNear(quad.tl, c.tl[0], c.tl[1]));
    }

    // Colours: truncated bytes, premultiplied by alpha when the opacity modifies the colour.
    GEParticleSystemQuad* tinted = still(4, 10.0f, 0.0f, {1.0f, 0.5f, 0.0f, 0.5f});
    ASSERT_TRUE(tinted->addParticle());
    tinted->setOpacityModifyRGB(true);
    tinted->update(0.0f);
    // Red is 1.0 × 0.5 × 255 = 127.5, cut to 127, and green is 0.5 × 0.5 × 255 = 63.75, cut to 63.
    // With the flag off below, alpha no longer scales them: 255 and 127.
    EXPECT_TRUE(colorIs(tinted->getQuads()[0].tr.colors, 127, 63, 0, 127));
    tinted->setOpacityModifyRGB(false);
    tinted->update(0.0f);
    EXPECT_TRUE(colorIs(tinted->getQuads()[0].bl.colors, 255, 127, 0, 127));

    // Texture coordinates: (0, 0, 32, 32) points of a 64 x 64 texture, on every quad of the capacity.
    GETexture2D* texture = solidTexture(64, 64, {255, 255, 255, 255}, false);
    tinted->setTextureWithRect(texture, GERect(0, 0, 32, 32));
    for (unsigned int i = 0; i < 4; ++i) {
        const geV3F_C4B_T2F_Quad& quad = tinted->getQuads()[i];
        // The v coordinate is 0 at the top corners and grows downwards; 32 of 64 gives 0.5. No
        // update is needed in between, since setting the texture rewrites the coordinates at once.
        EXPECT_EQ(quad.tl.texCoords.u, 0.0f);
        EXPECT_EQ(quad.tl.texCoords.v, 0.0f);
        EXPECT_EQ(quad.br.texCoords.u, 0.5f);
        EXPECT_EQ(quad.br.texCoords.v, 0.5f);
        EXPECT_EQ(quad.tr.texCoords.u, 0.5f);
        EXPECT_EQ(quad.bl.texCoords.v, 0.5f);
    }
    // A texture with the same GL name keeps the current object; only the coordinates change.
    AliasTexture* alias = new AliasTexture(texture->getName());
    // Textures are compared by GL name, so this call does not swap the object, yet it still takes
    // the rectangle from the texture passed in.
    tinted->setTexture(alias);
    EXPECT_EQ(tinted->getTexture(), texture);
    EXPECT_EQ(tinted->getQuads()[3].br.texCoords.u, 0.0f) << "the alias has no content, so its rectangle is empty";
    tinted->setTexture(texture);
    // Passing the real texture again restores its full rectangle, so the far corner is back at 1.
    EXPECT_EQ(tinted->getQuads()[3].br.texCoords.u, 1.0f);
    alias->release();
    texture->release();
    EXPECT_TRUE(noGLError());
}

TEST_F(ParticleSystemQuadTest, ChangingTheTotalReallocatesOnlyToGrow) {
    GETexture2D* texture = solidTexture(8, 8, {255, 255, 255, 255}, false);
    GEParticleSystemQuad* system = still(50, 4.0f, 0.0f, {1, 1, 1, 1});
    // The right half of the texture gives u from 0.5 to 1. Quads left at zero or showing the whole
    // texture would fail the checks on the new quads below.
    system->setTextureWithRect(texture, GERect(4, 0, 4, 8));
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(system->addParticle());
    }
    system->update(0.0f);

    system->setTotalParticles(100);
    EXPECT_EQ(system->getTotalParticles(), 100u);
    // The last new quad starts at vertex 99 × 4 = 396, and its fourth index is 399, so the indices
    // were extended along with the quads.
    EXPECT_EQ(system->getIndices()[99 * 6 + 3], 99 * 4 + 3);
    EXPECT_EQ(system->getQuads()[99].tl.texCoords.u, 0.5f) << "new quads show the texture rectangle too";
    EXPECT_EQ(system->getQuads()[99].br.texCoords.u, 1.0f);
    EXPECT_EQ(system->getParticleCount(), 10u);
    // Growing wipes the particle memory but leaves the count at 10. Wiped particles have no life
    // left, so even a zero step removes them.
    system->update(0.0f);
    EXPECT_EQ(system->getParticleCount(), 0u) << "the wiped particles expire on the next update";

    const geV3F_C4B_T2F_Quad* quads = system->getQuads();
    system->setTotalParticles(20);
    EXPECT_EQ(system->getQuads(), quads) << "shrinking keeps the arrays";
    // One second at this rate owes 1000 particles and none expires within its 10 s, so the new
    // total of 20 is what stops emission.
    system->setEmissionRate(1000.0f);
    system->update(1.0f);
    EXPECT_EQ(system->getParticleCount(), 20u);

    testing::internal::CaptureStdout();
    system->setTotalParticles(1u << 30);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("more than 16384"), std::string::npos);
    // Indices are 16-bit and a quad takes four vertices: 16384 × 4 = 65536, exactly the range 0 to
    // 65535.
    EXPECT_EQ(system->getTotalParticles(), kGEParticleMaxTotal);
    texture->release();
    EXPECT_TRUE(noGLError());
}

TEST_F(ParticleSystemQuadTest, OneParticleDrawsInOneCallInItsPremultipliedColour) {
    // Drawn both from a vertex-array object and, where the extension is off, from plain buffers.
    for (bool vertexArrays : {true, false}) {
        SCOPED_TRACE(vertexArrays ? "vertex-array object" : "plain buffers");
        // The switch is global and is set before the system is created, so each pass builds its
        // buffers in the mode it tests.
        geGLSetVertexArraysAllowed(vertexArrays);
        GETexture2D* texture = solidTexture(4, 4, {255, 255, 255, 255}, true);
        GEParticleSystemQuad* system = still(8, 20.0f, 0.0f, {1.0f, 0.5f, 0.0f, 0.5f});
        system->setTexture(texture);
        // The test gives up its reference here, so the drawing below relies on the one the system
        // holds.
        texture->release();
        // A premultiplied texture under the default blend turns on colour premultiplication, and
        // the source factor GL_ONE then adds the colour without multiplying by alpha again.
        EXPECT_TRUE(system->isOpacityModifyRGB());
        EXPECT_EQ(system->getBlendFunc(), (geBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
        system->setPosition(200, 100);
        ASSERT_TRUE(system->addParticle());

        GEScene* scene = GEScene::create();
        scene->addChild(system);
        // On the second pass a scene is already running, so the new one is queued here and takes
        // over inside drawFrame.
        if (m_director->getRunningScene()) {
            m_director->replaceScene(scene);
        }
        system->update(0.0f); // writes and uploads the quad before the scene starts running
        // The counter is global and other drawing adds to it, so only the difference over this
        // frame counts.
        const unsigned long drawsBefore = g_numberOfDraws;
        drawFrame(scene);
        EXPECT_EQ(g_numberOfDraws - drawsBefore, 1u) << "one call for the system";
        EXPECT_TRUE(noGLError());
        // Half-transparent orange, premultiplied: 127, 63, 0 over black.
        EXPECT_TRUE(pixelNear(readPixel(200, 100), RGBA{127, 63, 0, 255}));
        // Size 20 at (200, 100) covers x from 190 to 210 and y from 90 to 110. This point lies
        // just inside a corner; the next two lie just outside the right and bottom edges.
        EXPECT_TRUE(pixelNear(readPixel(191, 91), RGBA{127, 63, 0, 255}));
        EXPECT_TRUE(pixelNear(readPixel(211, 100), RGBA{0, 0, 0, 255}));
        EXPECT_TRUE(pixelNear(readPixel(200, 89), RGBA{0, 0, 0, 255}));
    }
    // Puts the global switch back for the tests that follow.
    geGLSetVertexArraysAllowed(true);
}

TEST_F(ParticleSystemQuadTest, PropertyListTexturesComeFromTheNamedFileOrTheEmbeddedImage) {
    // The three images are 2, 3 and 5 pixels wide, so the width alone tells which one a system
    // loaded. The JPEG has no alpha channel and so gives a texture that is not premultiplied.
    const std::string opaquePng = imagefixtures::encodeRgbaPng(2, 1, {255, 0, 0, 255, 0, 255, 0, 255});
    const std::string translucentPng = imagefixtures::encodeRgbaPng(3, 1, {255, 0, 0, 128, 0, 0, 0, 0, 9, 9, 9, 9});
    const std::string jpeg = imagefixtures::encodeJpeg(5, 1, 1, {10, 20, 30, 40, 50});
    m_dir.write("effects/fire.png", opaquePng);
    // The entries hold raw GL values: 1 is GL_ONE and 771 is GL_ONE_MINUS_SRC_ALPHA.
    const PlistEntries base =
        with(with(gravityEntries(), "blendFuncSource", "integer", "1"), "blendFuncDestination", "integer", "771");

    struct Case {
        const char* name;
        const char* file;
        PlistEntries entries;
        unsigned int pixelsWide; // 0: no texture
        bool premultiplied;
    };
    const std::vector<Case> cases = {
        {"named file", "named", with(base, "textureFileName", "string", "fire.png"), 2, true},
        {"embedded zlib image only", "zlib",
         with(base, "textureImageData", "string", embeddedImageData(translucentPng, false)), 3, true},
        {"missing file, embedded gzip image", "gzip",
         with(with(base, "textureFileName", "string", "absent.png"), "textureImageData", "string",
              embeddedImageData(jpeg, true)),
         5, false},
        {"missing file, nothing embedded", "none", with(base, "textureFileName", "string", "gone.png"), 0, false},
    };
    // Turned on first, so that a pop-up would be noticed and a setting left switched off by the
    // loader would show.
    GEFileUtils::setPopupNotify(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("effects/") + c.file + ".plist";
        m_dir.write(path, plistText(c.entries));
        testing::internal::CaptureStderr();
        GEParticleSystemQuad* system = GEParticleSystemQuad::create(path.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("Notification"), std::string::npos)
            << "a missing texture file shows no pop-up";
        EXPECT_TRUE(GEFileUtils::isPopupNotify()) << "the pop-up setting is restored";
        ASSERT_NE(system, nullptr);
        GETexture2D* texture = system->getTexture();
        if (c.pixelsWide == 0) {
            EXPECT_EQ(texture, nullptr);
            system->update(0.5f);
            system->draw(); // nothing to draw with
            continue;
        }
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), c.pixelsWide);
        // The default blend suits premultiplied textures; others get the plain alpha blend.
        EXPECT_EQ(system->isOpacityModifyRGB(), c.premultiplied);
        EXPECT_EQ(system->getBlendFunc(), c.premultiplied ? (geBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA})
                                                          : (geBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
        // Leaving additive mode has to choose the blend again from the texture's alpha kind, not
        // fall back to one fixed pair.
        system->setBlendAdditive(true);
        EXPECT_TRUE(system->isBlendAdditive());
        system->setBlendAdditive(false);
        EXPECT_EQ(system->getBlendFunc().src, c.premultiplied ? GLenum(GL_ONE) : GLenum(GL_SRC_ALPHA));
    }
    // Depends on the gzip case above, which cached its embedded image under this full path
    // although no such file is on disk.
    EXPECT_NE(GETextureCache::sharedTextureCache()->addImage((m_dir.path() + "effects/absent.png").c_str()), nullptr)
        << "the embedded image stands for the file it names";

    // Two lists in one folder with unnamed embedded images each show their own.
    m_dir.write("effects/a.plist", plistText(with(base, "textureImageData", "string", embeddedImageData(jpeg, false))));
    m_dir.write("effects/b.plist",
                plistText(with(base, "textureImageData", "string", embeddedImageData(opaquePng, false))));
    // Neither list names a texture file, so a cache key built from that name would be the same for
    // both and b would show a's image.
    GEParticleSystemQuad* a = GEParticleSystemQuad::create("effects/a.plist");
    GEParticleSystemQuad* b = GEParticleSystemQuad::create("effects/b.plist");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->getTexture()->getPixelsWide(), 5u);
    EXPECT_EQ(b->getTexture()->getPixelsWide(), 2u);

    // Failures give no system.
    m_dir.write("effects/bad.plist", plistText(with(base, "emitterType", "integer", "2")));
    EXPECT_EQ(GEParticleSystemQuad::create("effects/bad.plist"), nullptr);
    EXPECT_EQ(GEParticleSystemQuad::create("effects/absent.plist"), nullptr);
    EXPECT_TRUE(noGLError());
}
