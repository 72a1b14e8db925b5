// A program of the scene-description library and the engine alone: it links only while the library
// calls nothing of the game (tests/CMakeLists.txt also stops the configuration when the game library
// would reach it). It reads descriptions as any program other than the game would: with no look-up
// registered, a language reference stays as written and a font name is used as given; with look-ups of
// its own, they answer.
#include "../../engine/platform/TestView.h"
#include "../../libs/GK_Library/LookupTables.h"
#include "DescriptionCompiler.h"
#include "GLTestFixture.h"
#include "LibraryHooks.h"
#include "MemFile.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TestSupport.h"
#include "UILabel.h"
#include "base/GEFileUtils.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "text/GELabelTTF.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

const char* const kValues = "<begin=Root>\nname=panel\ntitle=@7\nmail=a@7\nzero=@0\n<end>\n";

// The value of `key` as the CD reader gives it.
std::string readFromText(const std::string& key) {
    const std::string text = kValues;
    GK::MemFile file;
    EXPECT_TRUE(file.open("ui/panel.gk", GK::kAssetFileFlags, static_cast<uint32_t>(text.size()), 0, text.data()));
    GK::OwnedCD tree(GK::loadCD(file, "ui/panel.gk", 0));
    std::string value;
    EXPECT_TRUE(tree && tree->getString(key.c_str(), value)) << key;
    return value;
}

// The value of `key` as a description node of the compiled file gives it. The file is compiled with
// no look-up, so it keeps the references for the reader of the file to resolve.
std::string readFromCompiled(const std::string& key) {
    const GK::TextLookup kept = GK::setTextLookup(nullptr);
    std::string bytes;
    EXPECT_TRUE(GK::compileDescription(kValues, "ui/panel.cd", bytes));
    GK::setTextLookup(kept);
    GK::MemFile file;
    EXPECT_TRUE(file.open("ui/panel.TMD", GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 0, bytes.data()));
    std::unique_ptr<GK::TMD::Describe> describe(GK::loadTMD(file, "ui/panel.TMD", 0));
    std::string value;
    EXPECT_TRUE(describe && describe->getRoot()->getString(key, value)) << key;
    return value;
}

TEST(LibraryWithoutGame, LanguageReferencesStayAsWrittenUnlessTheProgramRegistersATextLookUp) {
    struct Case {
        const char* key;
        const char* withoutLookUp;
        const char* withLookUp;
    } cases[] = {{"title", "@7", "Seven"}, {"mail", "a@7", "a@7"}, {"zero", "@0", "@0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(readFromText(c.key), c.withoutLookUp);
        EXPECT_EQ(readFromCompiled(c.key), c.withoutLookUp);
        gktest::TextTable texts;
        texts.set(7, "Seven");
        EXPECT_EQ(readFromText(c.key), c.withLookUp);
        EXPECT_EQ(readFromCompiled(c.key), c.withLookUp);
    }
}

class LibraryWithoutGameLabel : public testsupport::GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(dir.path());
        director = ge::GEDirector::sharedDirector();
        view = std::make_unique<testsupport::TestView>(kWidth, kHeight);
        director->setOpenGLView(view.get());
        scene = ge::GEScene::create();
        director->runWithScene(scene);
    }
    void TearDown() override {
        director->purgeDirector();
        view.reset();
        GK::clearCDCache();
    }

    // A white label "@7" of 40 pixels in the font `fontName`, centred on (400, 240) of the running scene.
    GK::UILabelTTF* show(const std::string& fontName) {
        static int made = 0;
        const std::string path = "ui/label" + std::to_string(++made) + ".gk";
        dir.write(path, "<begin=UILabelTTF>\nname=label\nsrc_x=400\nsrc_y=240\nfont_size=40\nfont_name=" + fontName +
                            "\ntext=@7\nh_align=center\nv_align=center\n<end>\n");
        GK::Object* object = GK::createObjectFromFile(path.c_str(), 0);
        auto* label = dynamic_cast<GK::UILabelTTF*>(object);
        if (label != nullptr) {
            scene->addChild(label);
        }
        return label;
    }

    // Pixels of the text drawn in the 200 x 80 box around the label's centre.
    int litPixels() {
        clear(0, 0, 0);
        static_cast<ge::GEDisplayLinkDirector*>(director)->mainLoop();
        int lit = 0;
        for (const testsupport::RGBA& pixel : readRect(300, 200, 200, 80)) {
            lit += pixel.r > 128 ? 1 : 0;
        }
        return lit;
    }

    testsupport::TempDir dir;
    ge::GEDirector* director = nullptr;
    ge::GEScene* scene = nullptr;
    std::unique_ptr<ge::GEEGLViewProtocol> view;
};

TEST_F(LibraryWithoutGameLabel, DrawsInTheFontAsNamedWithoutAFontLookUp) {
    GK::UILabelTTF* label = show("DejaVu Serif");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->getCoreLabel(), nullptr);
    EXPECT_STREQ(label->getCoreLabel()->getFontName(), "DejaVu Serif");
    EXPECT_STREQ(label->getCoreLabel()->getString(), "@7") << "no text look-up: the reference is shown as written";
    EXPECT_GT(litPixels(), 50) << "the text is drawn";
}

TEST_F(LibraryWithoutGameLabel, TakesTheFontAndTextOfTheProgramsOwnLookUps) {
    gktest::FontTable fonts;
    fonts.set("title", "DejaVu Serif");
    gktest::TextTable texts;
    texts.set(7, "Seven");
    GK::UILabelTTF* label = show("title");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->getCoreLabel(), nullptr);
    EXPECT_STREQ(label->getCoreLabel()->getFontName(), "DejaVu Serif");
    EXPECT_STREQ(label->getCoreLabel()->getString(), "Seven");
    EXPECT_GT(litPixels(), 50) << "the text is drawn";
}

} // namespace
