// The panel of an armed crystal conversion: its cost and gain from the conversion settings in the
// description's two bitmap-font labels, the cost drawn in the "no_enough_crystals" colour while the
// player cannot pay it, and no panel for another kind or a description without its labels.
#include "hud/CrystalsConvertGroup.h"

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "LevelTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "TMDDescribe.h"
#include "UILabel.h"
#include "app/Color.h"
#include "app/GameSettings.h"
#include "data/PlayerInfo.h"
#include "nodes/GEScene.h"
#include "base/GEFileUtils.h"
#include "text/GELabelBMFont.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using gametest::CDText;

// Digits 0 to 9, each a solid 10 x 20 cell of a white atlas, advancing by 12.
std::string digitFont() {
    std::string font = "common lineHeight=20 base=16 scaleW=100 scaleH=20 pages=1 packed=0\n"
                       "page id=0 file=\"digits.png\"\nchars count=10\n";
    for (int digit = 0; digit < 10; ++digit) {
        // '0' + digit is an int, so to_string() writes the character code: digit 3 becomes id=51
        // with its cell at x=30.
        font += "char id=" + std::to_string('0' + digit) + " x=" + std::to_string(10 * digit) +
                " y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=12 page=0 chnl=15\n";
    }
    return font;
}

// Makes a label whose text starts as "0", a value no test expects, so a label the panel failed to
// fill would be noticed. x is its offset within the description.
CDText label(const std::string& name, int x) {
    return CDText{"UILabelBMFont",
                  {{"name", name},
                   {"text", "0"},
                   {"font_file", "fonts/digits.fnt"},
                   {"v_align", "center"},
                   {"src_x", std::to_string(x)}},
                  {}};
}

class CrystalsConvertGroupTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(dir.path());
        ge::GEFileUtils::setPopupNotify(false);
        dir.write("fonts/digits.fnt", digitFont());
        // Every byte is 255, an opaque white atlas, so the pixels drawn for a digit show the
        // label's colour unchanged.
        dir.write("fonts/digits.png", imagefixtures::encodeRgbaPng(100, 20, std::vector<uint8_t>(100 * 20 * 4, 255)));
        writeTMD(CrystalsConvertGroup::kMoneyFile,
                 CDText{"Root", {{"name", "panel"}}, {label("crystals", 0), label("money", 100)}});
        // The four amounts all differ, so a panel that read the wrong conversion or swapped cost
        // and gain would show a wrong number.
        GameSettings& settings = gameSettings();
        settings.crystals_convert2_money_src = 5;
        settings.crystals_convert2_money_target = 400;
        settings.crystals_convert2_redstone_src = 7;
        settings.crystals_convert2_redstone_target = 40;
        Color::getInstance()->setColor("no_enough_crystals", Color::pack(230, 40, 40));
        scene = ge::GEScene::create();
        director->runWithScene(scene);
    }
    void TearDown() override {
        DirectorFixture::TearDown();
        // The font and description caches outlive a test. Without clearing them, a later test
        // could be given data loaded from this test's temporary directory.
        ge::GELabelBMFont::purgeCachedData();
        GK::TMD::clearCache(1);
    }
    void writeTMD(const std::string& path, const CDText& text) { dir.write(path, leveltest::compileTMD(text.str())); }
    // Relies on the description being the panel's first child. Returns null if the name is not
    // found or belongs to something other than a bitmap-font label.
    static ge::GELabelBMFont* core(CrystalsConvertGroup* panel, const char* name) {
        auto* description = static_cast<GK::Object*>(panel->getChildren()->objectAtIndex(0));
        auto* found = dynamic_cast<GK::UILabelBMFont*>(description->findObjectByName(name, 1));
        return found != nullptr ? found->getCoreLabel() : nullptr;
    }

    testsupport::TempDir dir;
    ge::GEScene* scene = nullptr;
};

TEST_F(CrystalsConvertGroupTest, ThePanelShowsCostAndGainAndDrawsAnUnaffordableCostInItsColour) {
    // Two short of the cost of 5.
    arrange()->crystals = 3;
    CrystalsConvertGroup* poor = CrystalsConvertGroup::create(0);
    ASSERT_NE(poor, nullptr);
    ASSERT_EQ(poor->getChildrenCount(), 1u);
    // Stops the test here if the label is not found, since the checks below dereference it.
    ASSERT_NE(core(poor, "crystals"), nullptr);
    EXPECT_STREQ(core(poor, "crystals")->getString(), "5");
    EXPECT_STREQ(core(poor, "money")->getString(), "400");
    EXPECT_EQ(core(poor, "crystals")->getColor(), (ge::geColor3B{230, 40, 40}));
    EXPECT_EQ(core(poor, "money")->getColor(), (ge::geColor3B{255, 255, 255}));

    // The poor panel already exists and is still expected to draw red further down, although the
    // player can now pay. The colour is chosen when a panel is created and does not follow later
    // changes.
    arrange()->crystals = 5;
    CrystalsConvertGroup* rich = CrystalsConvertGroup::create(0);
    ASSERT_NE(rich, nullptr);
    EXPECT_EQ(core(rich, "crystals")->getColor(), (ge::geColor3B{255, 255, 255})) << "exactly enough";

    // Drawn: the poor panel's cost in red, the rich panel's in white, both gains in white.
    poor->setPosition(100.0f, 300.0f);
    rich->setPosition(100.0f, 100.0f);
    scene->addChild(poor);
    scene->addChild(rich);
    frameAt(1.0);
    // The panel stands at x = 100, so the cost's first 10-wide digit covers 100 to 110 and the
    // gain, 100 further on, starts at 200. 105 and 205 are the middles of those digits, and 150
    // falls in the gap after the single-digit cost.
    EXPECT_TRUE(testsupport::pixelNear(readPixel(105, 300), {230, 40, 40, 255}, 3));
    EXPECT_TRUE(testsupport::pixelNear(readPixel(205, 300), {255, 255, 255, 255}, 3));
    EXPECT_TRUE(testsupport::pixelNear(readPixel(105, 100), {255, 255, 255, 255}, 3));
    EXPECT_TRUE(testsupport::pixelNear(readPixel(150, 300), {0, 0, 0, 255}, 3)) << "nothing between";
    EXPECT_TRUE(noGLError());
}

// The log gathers messages across all the attempts, so each check counts a text that a single
// attempt should produce.
TEST(CrystalsConvertGroup, AnotherKindOrADescriptionWithoutItsLabelsMakesNoPanel) {
    battletest::ResourceRoot root;
    gktest::LogCapture capture;
    EXPECT_EQ(CrystalsConvertGroup::create(2), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "CrystalsConvertGroup invalid convert type 2"), 1u) << capture.all();
    // Kind 1 is valid, but its description has not been written yet, so loading fails. The same
    // call gets further below once the file exists, which shows that the failure is not
    // remembered.
    EXPECT_EQ(CrystalsConvertGroup::create(1), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "load tmd logo/crystals_convert_redstone.TMD failed!"), 1u)
        << capture.all();
    // "money" is present but is a Group, so finding the name is not enough: a child of the wrong
    // type is reported like an absent one.
    root.write(CrystalsConvertGroup::kRedStoneFile,
               leveltest::compileTMD(
                   CDText{"Root", {{"name", "stone"}}, {label("crystals", 0), CDText{"Group", {{"name", "money"}}, {}}}}
                       .str()));
    EXPECT_EQ(CrystalsConvertGroup::create(1), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "Get child money failed in file logo/crystals_convert_redstone.TMD"), 1u)
        << capture.all();
    // Kind 0 takes the same path with the cost label at fault. This description has no "money" at
    // all, yet the error expected is the one for "crystals".
    root.write(CrystalsConvertGroup::kMoneyFile,
               leveltest::compileTMD(
                   CDText{"Root", {{"name", "panel"}}, {CDText{"Group", {{"name", "crystals"}}, {}}}}.str()));
    EXPECT_EQ(CrystalsConvertGroup::create(0), nullptr);
    EXPECT_EQ(capture.countContaining("ERR", "Get child crystals failed in file logo/crystals_convert_money.TMD"), 1u)
        << capture.all();
}

} // namespace
