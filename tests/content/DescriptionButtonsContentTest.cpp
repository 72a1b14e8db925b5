// Every shipped description with buttons, shown alone in either language: each button's picture is
// drawn over the board or panel it stands on (a board drawn after the window that holds the buttons
// covered their pictures, leaving bare captions) and each caption stands on its button. The other
// findings of the layout check (a button's picture or a text the screen writes in at run time, where
// the screen puts what) are left to the screens' own tests.
#include "BattleFixture.h"
#include "ScreenLayoutCheck.h"

#include "Object.h"
#include "ObjectMaker.h"
#include "app/LanguageText.h"
#include "app/LibraryLookups.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class DescriptionButtonsContentTest : public contenttest::BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        registerLibraryHooks();
        LanguageText::getInstance()->setDirectory("lang/");
    }
    void TearDown() override {
        GK::clearCDCache();
        LanguageText::getInstance()->clear();
        BattleFixture::TearDown();
    }
};

TEST_F(DescriptionButtonsContentTest, EveryButtonOfADescriptionShowsItsPictureAndCaptionOverItsBoard) {
    // The descriptions written with buttons, as their built paths.
    std::vector<std::string> paths;
    for (const std::string& file : contenttest::filesUnder(std::string(VEXHOLD_CONTENT_SOURCE_DIR) + "/")) {
        const bool description = file.size() > 3 && (file.compare(file.size() - 3, 3, ".cd") == 0 ||
                                                     file.compare(file.size() - 3, 3, ".gk") == 0);
        if (!description) {
            continue;
        }
        std::ifstream source(std::string(VEXHOLD_CONTENT_SOURCE_DIR) + "/" + file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
        if (text.find("<begin=UIButton>") != std::string::npos) {
            paths.push_back(file.compare(file.size() - 3, 3, ".cd") == 0 ? file.substr(0, file.size() - 3) : file);
        }
    }
    ASSERT_GE(paths.size(), 40u);
    for (const char* language : contenttest::kLanguages) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(LanguageText::getInstance()->setLanguage(language));
        for (const std::string& path : paths) {
            SCOPED_TRACE(path);
            GK::Object* shown = GK::createObjectFromFile(path.c_str(), 1);
            ASSERT_NE(shown, nullptr);
            shown->applyAction();
            scene->addChild(shown);
            std::vector<screenlayout::Finding> findings;
            for (const screenlayout::Finding& finding : screenlayout::check(shown)) {
                using Kind = screenlayout::Finding::Kind;
                if (finding.kind == Kind::UnderPanel || finding.kind == Kind::NotInButton) {
                    findings.push_back(finding);
                }
            }
            EXPECT_TRUE(findings.empty()) << screenlayout::report(findings);
            shown->removeFromParentAndCleanup(true);
        }
    }
}

} // namespace
