// The screen layout check finds each fault it names: the main menu of the shipped game is spoilt one
// way at a time (a text moved off the screen, over another text, out of its button, out of a dialog's
// board or under it, a button against another, a caption taken from a plain button, a text shrunk
// under 10 points, a button or text pushed to the screen's edge, English text on a Chinese screen, two
// buttons showing one picture with nothing to tell them apart, a Chinese word split across two lines) and
// the check must name the spoilt objects; a badge over a text, and a dialog's board between its texts and
// the screen's, are no fault.
#include "GameRunFixture.h"
#include "ScreenLayoutCheck.h"

#include "Object.h"
#include "ObjectMaker.h"
#include "UILabel.h"
#include "UIWidget.h"
#include "app/LanguageText.h"
#include "app/LineBreakWords.h"
#include "Sprite.h"
#include "dialogs/CommonTMDDlg.h"
#include "hud/TrapButton.h"
#include "nodes/GESprite.h"
#include "platform/GETextRasterizer.h"
#include "text/GELabelTTF.h"

#include <string>
#include <vector>

namespace {

using namespace gamerun;
using screenlayout::Finding;

class ScreenLayoutCheckTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }

    // Whether the check on the running scene reports a finding of `kind` whose subject is `subject` and,
    // when `other` is given, whose other object is `other`; the report is printed when it does not.
    ::testing::AssertionResult finds(Finding::Kind kind, const std::string& subject, const std::string& other = "") {
        const std::vector<Finding> findings = screenlayout::check(runningScene());
        for (const Finding& finding : findings) {
            if (finding.kind == kind && finding.subject.name == subject &&
                (other.empty() || finding.other.name == other)) {
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure() << "no such finding about " << subject << " among:\n"
                                             << screenlayout::report(findings);
    }

    GK::UILabelBase* label(const std::string& name) {
        auto* found = dynamic_cast<GK::UILabelBase*>(findNamed(runningScene(), name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The caption label of a main menu button (its one label child).
    GK::UILabelBase* caption(const std::string& button) {
        for (GK::UILabelBase* found : collect<GK::UILabelBase>(findNamed(runningScene(), button))) {
            return found;
        }
        ADD_FAILURE() << button << " has no caption";
        return nullptr;
    }
};

TEST_F(ScreenLayoutCheckTest, EachSpoiltPlaceOfTheMainMenuIsNamed) {
    GK::UILabelBase* title = label("title");
    GK::UILabelBase* play = caption("btn_play");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(play, nullptr);
    const ge::GEPoint titlePlace = title->getPosition();
    const ge::GEPoint playPlace = play->getPosition();

    title->setPosition(ge::GEPoint(-40, titlePlace.y));
    EXPECT_TRUE(finds(Finding::Kind::Outside, "title"));

    // The title over the play button's caption: two texts over each other, the caption still in its
    // button.
    title->setPosition(worldCentre(findNamed(runningScene(), "btn_play")));
    EXPECT_TRUE(finds(Finding::Kind::Overlap, "title", "btn_play/text") ||
                finds(Finding::Kind::Overlap, "btn_play/text", "title"));
    title->setPosition(titlePlace);

    play->setPosition(ge::GEPoint(playPlace.x + 150, playPlace.y));
    EXPECT_TRUE(finds(Finding::Kind::NotInButton, "btn_play/text", "btn_play"));
    play->setPosition(playPlace);

    // The credits button's picture pushed up against the play button's.
    auto* credits = dynamic_cast<GK::UIWidget*>(findNamed(runningScene(), "btn_credits"));
    ASSERT_TRUE(credits != nullptr && credits->getMenuItem() != nullptr);
    ge::GENode* creditsItem = credits->getMenuItem();
    const ge::GEPoint creditsPlace = creditsItem->getPosition();
    creditsItem->setPosition(ge::GEPoint(creditsPlace.x, creditsPlace.y + 20));
    EXPECT_TRUE(finds(Finding::Kind::ButtonsTouch, "btn_play", "btn_credits") ||
                finds(Finding::Kind::ButtonsTouch, "btn_credits", "btn_play"));
    creditsItem->setPosition(creditsPlace);

    // A plain frame without its caption says nothing.
    play->setVisible(false);
    EXPECT_TRUE(finds(Finding::Kind::BlankButton, "btn_play"));
    play->setVisible(true);

    // A message box's text pushed off its board.
    CommonTMDDlg* box =
        CommonTMDDlg::create("logo/common_tmd_dlg.TMD", {{"information", "1 2 3"}}, CommonTMDDlg::kButtonInformation,
                             false, true, 0.0f, CommonTMDDlg::kEffectNone);
    ASSERT_NE(box, nullptr);
    runningScene()->addChild(box, 100);
    GK::UILabelBase* information = label("ID_INFORMATION");
    ASSERT_NE(information, nullptr);
    EXPECT_FALSE(finds(Finding::Kind::NotInPanel, "ID_INFORMATION")) << "it starts on its board";
    EXPECT_FALSE(finds(Finding::Kind::Overlap, "btn_credits/text", "ID_INFORMATION"))
        << "the board hides the menu's captions under the box's text";
    const ge::GEPoint informationPlace = information->getPosition();
    information->setPosition(ge::GEPoint(informationPlace.x, informationPlace.y + 120));
    EXPECT_TRUE(finds(Finding::Kind::NotInPanel, "ID_INFORMATION", "common_tmd_dlg_board"));
    information->setPosition(informationPlace);
    // The board drawn over its text.
    GK::Object* board = findNamed(box, "common_tmd_dlg_board");
    ASSERT_NE(board, nullptr);
    board->getParent()->reorderChild(board, 10);
    EXPECT_TRUE(finds(Finding::Kind::UnderPanel, "ID_INFORMATION", "common_tmd_dlg_board"));
    box->removeFromParentAndCleanup(true);

    // A badge may stand over a text.
    GK::Object* badge = GK::createObjectFromFile("logo/hero_pay_recommend.TMD", 0);
    ASSERT_NE(badge, nullptr);
    GK::Object* badgePicture = badge->findObjectByName("hero_pay_recommend_badge", 1);
    ASSERT_NE(badgePicture, nullptr);
    ge::GELabelTTF* mark = ge::GELabelTTF::create("!", "", 20);
    ASSERT_NE(mark, nullptr);
    badgePicture->addChild(mark);
    runningScene()->addChild(badge, 100);
    badge->setPosition(ge::GEPoint(0, 0));
    mark->setPosition(badgePicture->convertToNodeSpace(title->convertToWorldSpace(ge::GEPoint(0, 0))));
    EXPECT_FALSE(finds(Finding::Kind::Overlap, "title")) << "the badge's mark is meant to stand over the title";
    badge->removeFromParentAndCleanup(true);
}

TEST_F(ScreenLayoutCheckTest, TextsUnderTenPointsAndThingsAtTheScreensEdgeAreNamed) {
    GK::UILabelBase* title = label("title");
    GK::UILabelBase* play = caption("btn_play");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(finds(Finding::Kind::TooSmall, "title")) << "the menu as shipped";
    EXPECT_FALSE(finds(Finding::Kind::AtEdge, "btn_play"));

    // A text is measured at the size it is drawn: its font's size (48) times its scale on the screen.
    const float scale = title->getScale();
    title->setScale(scale * 0.15f);
    EXPECT_TRUE(finds(Finding::Kind::TooSmall, "title"));
    title->setScale(scale);

    // The play button's picture 2 points from the left edge, and the title 1 point under the top.
    auto* button = dynamic_cast<GK::UIWidget*>(findNamed(runningScene(), "btn_play"));
    ASSERT_TRUE(button != nullptr && button->getMenuItem() != nullptr);
    ge::GENode* item = button->getMenuItem();
    const ge::GEPoint itemPlace = item->getPosition();
    const float leftSide = item->convertToWorldSpace(ge::GEPoint(0, 0)).x;
    item->setPosition(ge::GEPoint(itemPlace.x - leftSide + 2, itemPlace.y));
    EXPECT_TRUE(finds(Finding::Kind::AtEdge, "btn_play"));
    item->setPosition(itemPlace);
    EXPECT_FALSE(finds(Finding::Kind::AtEdge, "btn_play"));
    const ge::GEPoint titlePlace = title->getPosition();
    const std::vector<ge::GELabelTTF*> texts = collect<ge::GELabelTTF>(title);
    ASSERT_FALSE(texts.empty());
    ge::GENode* text = texts.front();
    const float top = text->convertToWorldSpace(ge::GEPoint(0, text->getContentSize().height)).y;
    title->setPosition(ge::GEPoint(titlePlace.x, titlePlace.y + 479 - top));
    EXPECT_TRUE(finds(Finding::Kind::AtEdge, "title"));
    title->setPosition(titlePlace);
}

TEST_F(ScreenLayoutCheckTest, EnglishTextsAndWordsOnAChineseScreenAreNamed) {
    ASSERT_TRUE(game->setLanguage("Chinese", true));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    EXPECT_FALSE(finds(Finding::Kind::EnglishInChinese, "title")) << "the title is the game's name in both";

    GK::UILabelBase* play = caption("btn_play");
    GK::UILabelBase* credits = caption("btn_credits");
    ASSERT_NE(play, nullptr);
    ASSERT_NE(credits, nullptr);
    // A text of the English file as it stands, and English words put together by code.
    play->setText("Credits");
    credits->setText("Lv 2 Stronger warriors");
    EXPECT_TRUE(finds(Finding::Kind::EnglishInChinese, "btn_play/text"));
    EXPECT_TRUE(finds(Finding::Kind::EnglishInChinese, "btn_credits/text"));
    // Figures and the Chinese file's own texts are no English.
    play->setText("120");
    credits->setText(LanguageText::getInstance()->getText(10113));
    EXPECT_FALSE(finds(Finding::Kind::EnglishInChinese, "btn_play/text"));
    EXPECT_FALSE(finds(Finding::Kind::EnglishInChinese, "btn_credits/text"));
}

TEST_F(ScreenLayoutCheckTest, AChineseWordOfTheWordListSplitAcrossTwoLinesIsNamed) {
    ASSERT_TRUE(game->setLanguage("Chinese", true));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    ge::GETextRasterizer* rasterizer = ge::GETextRasterizer::sharedTextRasterizer();
    ASSERT_GT(rasterizer->wordsKeptWhole(), 0u) << "Chinese lends its words";
    GK::UILabelBase* play = caption("btn_play");
    ASSERT_NE(play, nullptr);
    const std::vector<ge::GELabelTTF*> texts = collect<ge::GELabelTTF>(play);
    ASSERT_FALSE(texts.empty());
    ge::GELabelTTF* text = texts.front();
    // "我们的水晶很多" wrapped after four characters, inside "水晶" (crystal), were the word not kept whole.
    const std::string sentence = "我们的水晶很多";
    ge::GETextLayout layout;
    ASSERT_TRUE(
        rasterizer->layoutText("我", text->getFontName(), static_cast<int>(text->getFontSize()), 0, 0, 0x11, &layout));
    const float width = static_cast<float>(layout.textWidth * 4 + 1);
    text->setDimensions(ge::GESize(width, text->getFontSize() * 3));
    text->setString(sentence.c_str());
    EXPECT_FALSE(finds(Finding::Kind::BadLineBreak, "btn_play/text")) << "the word list keeps 水晶 whole";

    // The same label made while the rasteriser keeps no word whole.
    const std::vector<std::string> none;
    rasterizer->setWordsKeptWhole(none);
    text->setString("");
    text->setString(sentence.c_str());
    EXPECT_TRUE(finds(Finding::Kind::BadLineBreak, "btn_play/text"));
    const std::vector<std::string> faults = screenlayout::badLineBreaks(
        sentence, text->getFontName(), static_cast<int>(text->getFontSize()), static_cast<int>(width));
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0], "我们的水|晶很多: 水|晶 is split");
    EXPECT_GT(LineBreakWords::lend(LanguageText::getInstance()->getDirectory(), "Chinese"), 0u);
}

TEST_F(ScreenLayoutCheckTest, TwoButtonsShowingOnePictureWithNothingToTellThemApartAreNamed) {
    // Two main menu buttons given one tower's picture in place of their captions.
    const auto showPicture = [this](const char* button, const char* picture) {
        auto* widget = dynamic_cast<GK::UIWidget*>(findNamed(runningScene(), button));
        ge::GESprite* icon = GK::createCoreSprite(picture);
        EXPECT_TRUE(widget != nullptr && icon != nullptr) << button;
        if (widget == nullptr || icon == nullptr) {
            return static_cast<ge::GESprite*>(nullptr);
        }
        icon->setPosition(widget->getMenuItem()->getPosition());
        widget->addChild(icon, 10);
        return icon;
    };
    GK::UILabelBase* play = caption("btn_play");
    GK::UILabelBase* credits = caption("btn_credits");
    ASSERT_NE(play, nullptr);
    ASSERT_NE(credits, nullptr);
    EXPECT_FALSE(finds(Finding::Kind::SamePicture, "btn_play")) << "the shipped menu's buttons differ";
    ge::GESprite* first = showPicture("btn_play", "ui/table_icons.plist|tower_2.png");
    ge::GESprite* second = showPicture("btn_credits", "ui/table_icons.plist|tower_2.png");
    ASSERT_TRUE(first != nullptr && second != nullptr);
    play->setVisible(false);
    credits->setVisible(false);
    EXPECT_TRUE(finds(Finding::Kind::SamePicture, "btn_play", "btn_credits") ||
                finds(Finding::Kind::SamePicture, "btn_credits", "btn_play"));
    // Items of a list that share a picture read apart by their captions ("Lv 4", "Lv 5").
    play->setVisible(true);
    credits->setVisible(true);
    play->setText("4");
    credits->setText("5");
    EXPECT_FALSE(finds(Finding::Kind::SamePicture, "btn_play"));
    // Another tower's picture is another picture.
    play->setVisible(false);
    credits->setVisible(false);
    second->removeFromParentAndCleanup(true);
    ASSERT_NE(showPicture("btn_credits", "ui/table_icons.plist|tower_3.png"), nullptr);
    EXPECT_FALSE(finds(Finding::Kind::SamePicture, "btn_play"));
    EXPECT_FALSE(finds(Finding::Kind::SamePicture, "btn_credits"));

    // The battle's countdown buttons (the cabinet's towers) count with their pictures: two of one tower
    // are named, a third of another tower is not.
    ge::GENode* cabinet = ge::GENode::create();
    runningScene()->addChild(cabinet, 100);
    const struct {
        const char* picture;
        float x;
    } towers[] = {{"ui/table_icons.plist|tower_4.png", 100},
                  {"ui/table_icons.plist|tower_4.png", 200},
                  {"ui/table_icons.plist|tower_5.png", 300}};
    for (const auto& tower : towers) {
        TrapButton* button = TrapButton::create(tower.picture, 1.0f, 5);
        ASSERT_NE(button, nullptr);
        button->setPosition(ge::GEPoint(tower.x, 60));
        cabinet->addChild(button);
    }
    int same = 0;
    for (const Finding& finding : screenlayout::check(runningScene())) {
        if (finding.kind == Finding::Kind::SamePicture && finding.subject.name != "btn_play" &&
            finding.subject.name != "btn_credits") {
            ++same;
            EXPECT_EQ(finding.subject.box.left + 100, finding.other.box.left) << finding.describe();
        }
    }
    EXPECT_EQ(same, 1) << screenlayout::report(screenlayout::check(runningScene()));
    cabinet->removeFromParentAndCleanup(true);
}

} // namespace
