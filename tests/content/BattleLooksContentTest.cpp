// Level 1-1's looks and sounds as a player meets them, in the real game over the built data folder:
// the Chinese run shows no English word on the battle screen, the pause panel or the result panels
// (what it shows is checked against the English language file's texts); the victory panel's numbers
// stand beside their captions; the hero panel's stat captions sit whole on the board, readable, beside
// their numbers; a player without towers sees no empty tower board; an armed crystal conversion looks
// armed; victory and defeat play sounds of their own. And from the content: the level's units each
// have a look of their own, and its clouds let the units under them show through.
#include "ContentTestSupport.h"
#include "GameRunFixture.h"
#include "ScreenLayoutCheck.h"

#include "Sprite.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "battle/BattleHud.h"
#include "battle/MissionEnd.h"
#include "units/HeroSkillButton.h"
#include "units/Hero.h"
#include "data/PlayerInfo.h"
#include "app/TextFormat.h"
#include "../Classes/Hollin/support/NoticeTestSupport.h"
#include "platform/GEViewShell.h"
#include "hud/Notice.h"
#include "scene/GameScene.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace gamerun;

// The engine label a library label draws with.
ge::GENode* coreOf(GK::Object* object) {
    if (auto* ttf = dynamic_cast<GK::UILabelTTF*>(object)) {
        return ttf->getCoreLabel();
    }
    if (auto* atlas = dynamic_cast<GK::UILabelAtlas*>(object)) {
        return atlas->getCoreLabel();
    }
    auto* bitmap = dynamic_cast<GK::UILabelBMFont*>(object);
    return bitmap != nullptr ? bitmap->getCoreLabel() : nullptr;
}

// The rectangle a description's sprite draws its picture in.
Rect pictureRect(GK::Object* object) {
    auto* sprite = dynamic_cast<GK::Sprite*>(object);
    EXPECT_TRUE(sprite != nullptr && sprite->getCoreSprite() != nullptr);
    return sprite != nullptr && sprite->getCoreSprite() != nullptr ? worldRect(sprite->getCoreSprite()) : Rect{};
}

// Every text a label under `root` shows that holds a word of Latin letters, with the English text it
// is (or "not an English text").
std::vector<std::string> englishWordsShown(ge::GENode* root, const std::map<unsigned, std::string>& english) {
    static const std::regex word("[A-Za-z]{2,}");
    std::vector<std::string> found;
    for (const auto& text : labelsUnder(root)) {
        if (!contenttest::shownOnScreen(text.first) || !std::regex_search(text.second, word)) {
            continue;
        }
        std::string which = "not an English text";
        for (const auto& entry : english) {
            if (entry.second == text.second) {
                which = "English text @" + std::to_string(entry.first);
            }
        }
        found.push_back("\"" + text.second + "\" (" + which + ")");
    }
    return found;
}

// The length in bytes of `file` as the mixer plays it.
Uint32 mixedLength(const std::string& file) {
    Mix_Chunk* chunk = Mix_LoadWAV(contenttest::dataPath(file).c_str());
    if (chunk == nullptr) {
        return 0;
    }
    const Uint32 length = chunk->alen;
    Mix_FreeChunk(chunk);
    return length;
}
// Whether a mixer channel plays a sound of that length.
bool playing(Uint32 length) {
    for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel) {
        Mix_Chunk* chunk = Mix_Playing(channel) ? Mix_GetChunk(channel) : nullptr;
        if (chunk != nullptr && chunk->alen == length) {
            return true;
        }
    }
    return false;
}

class BattleLooksContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        host.getShell()->setKeepLastFrame(true);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }

    // From the main menu in `language` into level 1-1, past its opening dialog.
    void enterBattle(const std::string& language) {
        ASSERT_TRUE(game->setLanguage(language, true));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
        ASSERT_NO_FATAL_FAILURE(playSlot(1));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
        field = Battlefield::current();
        ASSERT_NE(field, nullptr);
        ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
        ASSERT_TRUE(runUntil([&] { return dialogs->getChildrenCount() > 0; }, kOpeningDialogFrames));
        if (language == "Chinese") {
            const std::vector<std::string> words = englishWordsShown(runningScene(), english);
            EXPECT_TRUE(words.empty()) << "the opening dialog: " << ::testing::PrintToString(words);
        }
        tap(400, 240);
        tap(400, 240);
        ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, 2));
        runFor(kFramesPerSecond);
    }
    void expectReadableHeroCaptions();
    // The result panel of an end until it shows, its texts checked, and its sound.
    void expectResultPanel(GK::Object* panel, const char* sound, const char* what) {
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(runUntil([&] { return panel->isVisible(); }, 4 * kFramesPerSecond)) << what;
        runFor(2);
        const std::vector<std::string> words = englishWordsShown(runningScene(), english);
        EXPECT_TRUE(words.empty()) << what << ": " << ::testing::PrintToString(words);
        const Uint32 length = mixedLength(sound);
        ASSERT_GT(length, 0u) << sound;
        EXPECT_TRUE(playing(length)) << what << " plays " << sound;
    }

    const std::map<unsigned, std::string> english = contenttest::languageTextsById("English");
    Battlefield* field = nullptr;
};

TEST_F(BattleLooksContentTest, TheChineseBattlePauseAndVictoryShowNoEnglishWordAndVictoryHasItsSound) {
    ASSERT_GT(english.size(), 100u);
    enterBattle("Chinese");
    std::vector<std::string> words = englishWordsShown(runningScene(), english);
    EXPECT_TRUE(words.empty()) << "the battle screen: " << ::testing::PrintToString(words);

    ASSERT_NE(openPausePanel(field), nullptr);
    words = englishWordsShown(runningScene(), english);
    EXPECT_TRUE(words.empty()) << "the pause panel: " << ::testing::PrintToString(words);
    GK::Object* resume = findNamed(runningScene(), "resume");
    ASSERT_NE(resume, nullptr);
    tap(worldCentre(resume));
    ASSERT_TRUE(runUntil([&] { return !field->getMissionEnd().isPaused(); }, kFramesPerSecond));

    field->missionCompleted();
    expectResultPanel(field->getMissionEnd().getCompletionPanel(), "sound/victory.wav", "the victory panel");
}

TEST_F(BattleLooksContentTest, TheChineseDefeatShowsNoEnglishWordAndHasItsSound) {
    enterBattle("Chinese");
    field->missionFailed();
    expectResultPanel(field->getMissionEnd().getFailurePanel(), "sound/defeat.wav", "the defeat panel");
}

// Each of the ten numbers stands to the right of its row's caption and under its column's caption,
// all on the panel's board, and the captions are drawn.
TEST_F(BattleLooksContentTest, TheVictoryPanelsNumbersStandByTheirCaptions) {
    enterBattle("English");
    field->missionCompleted();
    GK::Object* panel = field->getMissionEnd().getCompletionPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(runUntil([&] { return panel->isVisible(); }, 4 * kFramesPerSecond));
    runFor(kFramesPerSecond);
    GK::Object* board = findNamed(panel, "completed_board");
    ASSERT_NE(board, nullptr);
    const Rect boardRect = pictureRect(board);
    auto rectOf = [&](const std::string& name) {
        ge::GENode* core = coreOf(findNamed(panel, name));
        EXPECT_NE(core, nullptr) << name;
        return core != nullptr ? worldRect(core) : Rect{};
    };
    const struct {
        const char* caption;
        std::vector<int> numbers;
        bool row; // a row caption stands left of its numbers, a column caption above them
    } layout[] = {
        {"caption_hero", {1, 2, 3}, true},      {"caption_units", {4, 5, 6}, true},
        {"caption_towers", {7, 8, 9}, true},    {"caption_score", {10}, true},
        {"caption_survival", {1, 4, 7}, false}, {"caption_kills", {2, 5, 8}, false},
        {"caption_total", {3, 6, 9}, false},
    };
    for (const auto& entry : layout) {
        SCOPED_TRACE(entry.caption);
        const Rect caption = rectOf(entry.caption);
        EXPECT_GT(caption.right - caption.left, 4.0f) << "the caption has a text";
        EXPECT_TRUE(boardRect.contains(caption)) << caption << " on " << boardRect;
        for (int number : entry.numbers) {
            SCOPED_TRACE(number);
            const Rect digits = rectOf("score_" + std::to_string(number));
            EXPECT_TRUE(boardRect.contains(digits)) << digits << " on " << boardRect;
            if (entry.row) {
                EXPECT_LE(caption.right, digits.left) << caption << " left of " << digits;
                EXPECT_LT(caption.bottom, digits.top);
                EXPECT_GT(caption.top, digits.bottom) << "level with its row";
            } else {
                EXPECT_GE(caption.bottom, digits.top) << caption << " above " << digits;
                EXPECT_LT(caption.left, digits.right);
                EXPECT_GT(caption.right, digits.left) << "over its column";
            }
        }
    }
    // The captions are drawn: hidden, the board's pixels change.
    std::vector<GK::Object*> captions;
    for (const auto& entry : layout) {
        captions.push_back(findNamed(panel, entry.caption));
    }
    auto boardPixels = [&] {
        const contenttest::Picture picture = shot();
        std::vector<int> pixels;
        for (int y = static_cast<int>(kDesignHeight - boardRect.top);
             y < static_cast<int>(kDesignHeight - boardRect.bottom); ++y) {
            for (int x = static_cast<int>(boardRect.left); x < static_cast<int>(boardRect.right); ++x) {
                const unsigned char* p = picture.pixel(x, y);
                pixels.push_back(p[0] + p[1] + p[2]);
            }
        }
        return pixels;
    };
    const std::vector<int> shownPixels = boardPixels();
    for (GK::Object* caption : captions) {
        caption->setVisible(false);
    }
    const std::vector<int> hiddenPixels = boardPixels();
    int captionPixels = 0;
    for (size_t i = 0; i < shownPixels.size(); ++i) {
        captionPixels += std::abs(shownPixels[i] - hiddenPixels[i]) > 30 ? 1 : 0;
    }
    EXPECT_GT(captionPixels, 300) << "the captions are drawn";
}

// The hero panel's four stat captions lie wholly on its board and on the screen, each left of its
// number and level with it, and a player reads them: their letters stand at least 10 points tall.
void BattleLooksContentTest::expectReadableHeroCaptions() {
    const BattleHud::Widgets& hud = field->getHeadsUp().getWidgets();
    ASSERT_NE(hud.heroBarPanel, nullptr);
    GK::Object* heroBoard = findNamed(hud.heroBarPanel, "hero_board");
    ASSERT_NE(heroBoard, nullptr);
    const Rect board = pictureRect(heroBoard);
    const Rect screen{0, 0, 800, kDesignHeight};
    const struct {
        const char* caption;
        BattleHud::HeroLabel number;
    } stats[] = {{"attack_text", BattleHud::kHeroAttack},
                 {"cd_text", BattleHud::kHeroCd},
                 {"defense_text", BattleHud::kHeroDefense},
                 {"speed_text", BattleHud::kHeroSpeed}};
    std::vector<GK::Object*> captions;
    for (const auto& stat : stats) {
        SCOPED_TRACE(stat.caption);
        GK::Object* object = findNamed(hud.heroBarPanel, stat.caption);
        ge::GENode* core = coreOf(object);
        ASSERT_NE(core, nullptr);
        captions.push_back(object);
        const Rect caption = worldRect(core);
        EXPECT_TRUE(screen.contains(caption)) << caption;
        EXPECT_TRUE(board.contains(caption)) << caption << " on " << board;
        ge::GENode* number = hud.heroLabels[stat.number];
        ASSERT_NE(number, nullptr);
        const Rect digits = worldRect(number);
        EXPECT_TRUE(board.contains(digits)) << digits << " on " << board;
        EXPECT_LE(caption.right, digits.left) << caption << " left of " << digits;
        EXPECT_LT(caption.bottom, digits.top);
        EXPECT_GT(caption.top, digits.bottom) << "level with its number";
    }
    // The letters each caption draws: the pixels that change when it is hidden.
    const contenttest::Picture shown = shot();
    for (GK::Object* caption : captions) {
        caption->setVisible(false);
    }
    const contenttest::Picture hidden = shot();
    for (GK::Object* caption : captions) {
        caption->setVisible(true);
    }
    for (GK::Object* caption : captions) {
        SCOPED_TRACE(caption->getName());
        const Rect box = worldRect(coreOf(caption));
        int top = -1;
        int bottom = -1;
        for (int y = std::max(0, static_cast<int>(kDesignHeight - box.top) - 3);
             y < std::min(static_cast<int>(kDesignHeight), static_cast<int>(kDesignHeight - box.bottom) + 3); ++y) {
            for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x) {
                const unsigned char* a = shown.pixel(x, y);
                const unsigned char* b = hidden.pixel(x, y);
                if (std::abs(a[0] + a[1] + a[2] - b[0] - b[1] - b[2]) > 60) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
        }
        ASSERT_GE(top, 0) << "the caption is drawn";
        EXPECT_GE(bottom - top + 1, 10) << "letters " << bottom - top + 1 << " points tall";
    }
}

// A new player, who has no tower to take into battle, sees no tower board in the bottom-right corner.
TEST_F(BattleLooksContentTest, HeroCaptionsAreReadableOnTheBoardAndNoEmptyTowerBoardIsDrawn) {
    enterBattle("English");
    ASSERT_NO_FATAL_FAILURE(expectReadableHeroCaptions());
    const BattleHud::Widgets& hud = field->getHeadsUp().getWidgets();
    ASSERT_NE(hud.cabinetPanel, nullptr);
    GK::Object* cabinetBoard = findNamed(hud.cabinetPanel, "cabinet_board");
    ASSERT_NE(cabinetBoard, nullptr);
    const Rect corner = pictureRect(cabinetBoard);
    // The board's frame colour along its top and bottom edges.
    const contenttest::Picture picture = shot();
    int framePixels = 0;
    for (float edge : {corner.top - 1.0f, corner.bottom + 1.0f}) {
        const int y = static_cast<int>(kDesignHeight - edge);
        for (int x = static_cast<int>(corner.left) + 4; x < static_cast<int>(corner.right) - 4; ++x) {
            const std::vector<int> p = picture.at(x, y);
            framePixels += std::abs(p[0] - 150) <= 4 && std::abs(p[1] - 110) <= 4 && std::abs(p[2] - 60) <= 4;
        }
    }
    EXPECT_EQ(framePixels, 0) << "an empty tower board is drawn at " << corner;
}

// The first tap on a conversion button arms it: its cost panel shows on the screen, under the top
// bar, and the button changes its look; the second tap converts and the button looks as before.
TEST_F(BattleLooksContentTest, TheChineseHeroCaptionsAreReadableOnTheBoard) {
    enterBattle("Chinese");
    expectReadableHeroCaptions();
}

TEST_F(BattleLooksContentTest, AnArmedConversionButtonLooksArmed) {
    enterBattle("English");
    GK::Object* button = field->getHeadsUp().getWidgets().moneyConvertButton;
    ASSERT_NE(button, nullptr);
    const ge::GEPoint centre = worldCentre(button);
    auto buttonPixels = [&] {
        const contenttest::Picture picture = shot();
        std::vector<int> pixels;
        const int row = static_cast<int>(kDesignHeight - centre.y);
        for (int y = std::max(0, row - 20); y <= row + 20; ++y) {
            for (int x = -20; x <= 20; ++x) {
                const std::vector<int> p = picture.at(static_cast<int>(centre.x) + x, y);
                pixels.insert(pixels.end(), p.begin(), p.begin() + 3);
            }
        }
        return pixels;
    };
    auto changed = [](const std::vector<int>& a, const std::vector<int>& b) {
        int count = 0;
        for (size_t i = 0; i < a.size(); i += 3) {
            count += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 24;
        }
        return count;
    };
    const std::vector<int> idle = buttonPixels();

    tap(centre);
    GK::Object* panel = findNamed(button, "crystals_convert_money");
    ASSERT_NE(panel, nullptr) << "the first tap arms the conversion";
    const Rect screen{0, 0, 800, kDesignHeight};
    // The board is a button (its tap converts): its picture is its menu item.
    auto* board = dynamic_cast<GK::UIButton*>(findNamed(panel, "convert_money_board"));
    ASSERT_TRUE(board != nullptr && board->getMenuItem() != nullptr);
    const Rect boardRect = worldRect(board->getMenuItem());
    EXPECT_TRUE(screen.contains(boardRect)) << "the cost panel is on the screen: " << boardRect;
    EXPECT_GT(changed(idle, buttonPixels()), 60) << "the armed button looks armed";

    // The conversion's own short effect plays out first.
    tap(centre);
    runFor(3 * kFramesPerSecond);
    EXPECT_EQ(findNamed(button, "crystals_convert_money"), nullptr) << "the second tap converts";
    EXPECT_LT(changed(idle, buttonPixels()), 20) << "and the button looks as before";
}

// The tip the battle opens with has gone before level 1-1's story starts: the two are not read at once.
TEST_F(BattleLooksContentTest, TheOpeningTipHasGoneWhenTheStoryStarts) {
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(runUntil([&] { return findNamed(runningScene(), "begin_battlefield") != nullptr; }, kFramesPerSecond))
        << "the opening tip shows";
    ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
    ASSERT_TRUE(runUntil([&] { return dialogs->getChildrenCount() > 0; }, kOpeningDialogFrames));
    GK::Object* tip = findNamed(runningScene(), "game_tips");
    EXPECT_TRUE(tip == nullptr || !contenttest::shownOnScreen(tip)) << "the tip still shows over the story";
}

// A pause in the battle's first seconds, while the opening tip still shows, ends the tip: it lay over
// the pause panel's buttons, its "Map" among them, and drawn under the panel it would still stand out
// on both sides, cut off. The frame the panel shows in is the frame without the tip.
TEST_F(BattleLooksContentTest, APauseWhileTheOpeningTipShowsEndsTheTip) {
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
    field = Battlefield::current();
    ASSERT_NE(field, nullptr);
    auto* layer = dynamic_cast<GameLayer*>(field->getParent());
    ASSERT_NE(layer, nullptr);
    ASSERT_TRUE(runUntil([&] { return layer->getBeginOverlay() != nullptr; }, kFramesPerSecond))
        << "the opening tip shows";
    GK::Object* panel = openPausePanel(field);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(layer->getBeginOverlay(), nullptr) << "the tip has gone";

    // What the frame shows: the panel's board and nothing of the tip's board left or right of it.
    const Rect board = pictureRect(findNamed(panel, "board"));
    ASSERT_GT(board.right - board.left, 100.0f);
    const contenttest::Picture paused = shot();
    const unsigned char* inside = paused.pixel(static_cast<int>(board.left) + 20, static_cast<int>(kDesignHeight / 2));
    EXPECT_GT(inside[0] + inside[1] + inside[2], 150) << "the panel's board is drawn";
    // The tip's board (dark grey, 520 points wide about the middle) would show here, beside the panel.
    int darkBeside = 0;
    for (int y = 240; y < 300; ++y) {
        for (const int x : {static_cast<int>(board.left) - 40, static_cast<int>(board.right) + 40}) {
            const unsigned char* p = paused.pixel(x, y);
            const int high = std::max({p[0], p[1], p[2]});
            const int low = std::min({p[0], p[1], p[2]});
            darkBeside += high < 60 && high - low < 12; // the board's dark grey, not the field's greens
        }
    }
    EXPECT_EQ(darkBeside, 0) << "pixels of the tip's board beside the pause panel";
}

// A notice that answered a tap in play (the hero's portrait says how he is led) goes when the pause
// panel opens: it stood across the panel's buttons, and stayed there while the director stood still.
TEST_F(BattleLooksContentTest, APauseTakesTheNoticeOfATapInPlayAway) {
    enterBattle("Chinese");
    tapNamed("hero_icon_mask");
    runFor(3);
    ASSERT_NE(runningScene()->getChildByTag(Notice::kTag), nullptr) << "the portrait's tap is answered";
    ASSERT_NE(openPausePanel(field), nullptr);
    EXPECT_EQ(runningScene()->getChildByTag(Notice::kTag), nullptr) << "the notice has gone";
    GK::Object* restart = findNamed(runningScene(), "restart");
    ASSERT_NE(restart, nullptr);
    EXPECT_TRUE(contenttest::shownOnScreen(restart));
}

// A skill that cools down still shows its icon, dimmed where the sweep has not yet come round: the
// shade over it is no flat white square.
TEST_F(BattleLooksContentTest, ACoolingSkillShowsItsIconDimmedUnderTheSweep) {
    enterBattle("English");
    HeroSkillButton* button = field->getHeroSkillButton(0);
    ASSERT_TRUE(button != nullptr && button->getItem() != nullptr);
    const Rect box = worldRect(button->getItem());
    // The mean brightness of the icon's pixels and the share of them that are nearly white.
    auto look = [&](double& brightness, double& white) {
        const contenttest::Picture picture = shot();
        double sum = 0;
        int whites = 0;
        int count = 0;
        for (int y = static_cast<int>(kDesignHeight - box.top) + 2;
             y < static_cast<int>(kDesignHeight - box.bottom) - 2; ++y) {
            for (int x = static_cast<int>(box.left) + 2; x < static_cast<int>(box.right) - 2; ++x) {
                const std::vector<int> p = picture.at(x, y);
                sum += (p[0] + p[1] + p[2]) / 3.0;
                whites += p[0] > 235 && p[1] > 235 && p[2] > 235;
                ++count;
            }
        }
        ASSERT_GT(count, 100) << box;
        brightness = sum / count;
        white = static_cast<double>(whites) / count;
    };
    double readyBrightness = 0, readyWhite = 0;
    ASSERT_NO_FATAL_FAILURE(look(readyBrightness, readyWhite));

    button->startCooldown();
    runFor(2);
    ASSERT_TRUE(button->isCoolingDown());
    double coolingBrightness = 0, coolingWhite = 0;
    ASSERT_NO_FATAL_FAILURE(look(coolingBrightness, coolingWhite));
    EXPECT_LT(coolingWhite, readyWhite + 0.05) << "no white square over the icon";
    EXPECT_LT(coolingBrightness, readyBrightness * 0.8) << "the cooling icon is dimmed";
    EXPECT_GT(coolingBrightness, readyBrightness * 0.2) << "and still shows";
}

// A locked skill tapped says at which level it opens and, while the hero's level cap stands below that
// level, that the cap must be raised first: a new player's hero stops at level 3, below the knight's
// third skill.
TEST_F(BattleLooksContentTest, ALockedSkillSaysWhenItOpensAndWhatTheLevelCapAsksFirst) {
    enterBattle("English");
    const int cap = PlayerInfo::getInstance()->record().heroLevelCap;
    struct Case {
        int button;
        int cap; // the hero's level cap while the button is tapped
    } const cases[] = {{2, cap}, {2, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        PlayerInfo::getInstance()->setLevel(&PlayerRecord::heroLevelCap, c.cap);
        HeroSkillButton* button = field->getHeroSkillButton(c.button);
        ASSERT_TRUE(button != nullptr && button->isLocked());
        const int opensAt = field->getHero()->getSkillUnlockLevel(c.button);
        ge::GEScene* scene = runningScene();
        noticetest::dropNotice(scene);
        tap(worldCentre(button->getItem()));
        runFor(2);
        const std::string expected = opensAt > c.cap ? formatText(HeroSkillButton::kLockedOverCapText, {opensAt, c.cap})
                                                     : formatText(HeroSkillButton::kLockedText, {opensAt});
        EXPECT_EQ(noticetest::noticeText(scene), expected);
        EXPECT_EQ(opensAt > c.cap, c.cap == cap) << "the new player's cap stands below the skill's level";
    }
}

// An armed conversion's cost board lies clear of the keep's bar and of the level's title: the panels
// drawn after the top bar would cover it, and the title would show through it.
TEST_F(BattleLooksContentTest, AnArmedConversionsBoardLiesClearOfTheKeepsBarAndTheLevelsTitle) {
    enterBattle("English");
    const BattleHud::Widgets& hud = field->getHeadsUp().getWidgets();
    ASSERT_NE(hud.strongholdBarPanel, nullptr);
    GK::Object* title = findNamed(runningScene(), "GateTitle");
    ASSERT_NE(title, nullptr);
    std::vector<Rect> covers = {worldRect(labelsUnder(title).at(0).first)};
    for (ge::GESprite* picture : collect<ge::GESprite>(hud.strongholdBarPanel)) {
        if (contenttest::shownOnScreen(picture)) {
            covers.push_back(worldRect(picture));
        }
    }
    const struct {
        GK::Object* button;
        const char* board;
    } kinds[] = {{hud.moneyConvertButton, "convert_money_board"},
                 {hud.redStoneConvertButton, "convert_redstone_board"}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.board);
        ASSERT_NE(kind.button, nullptr);
        tap(worldCentre(kind.button));
        auto* board = dynamic_cast<GK::UIButton*>(findNamed(kind.button, kind.board));
        ASSERT_TRUE(board != nullptr && board->getMenuItem() != nullptr) << "the first tap arms the conversion";
        const Rect boardRect = worldRect(board->getMenuItem());
        for (const Rect& cover : covers) {
            EXPECT_FALSE(boardRect.overlaps(cover, 1.0f)) << boardRect << " meets " << cover;
        }
    }
}

// The farmer files a level's script and layout name.
std::set<std::string> unitFilesOf(const std::vector<std::string>& sources) {
    std::set<std::string> files;
    static const std::regex named("(?:farmer_file|file)=(farmer/[a-z_]+\\.tmd)");
    for (const std::string& source : sources) {
        const std::string text = testsupport::readFile(contenttest::sourcePath(source));
        for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it) {
            files.insert((*it)[1]);
        }
    }
    return files;
}

TEST(BattleLooksContent, EveryUnitOfLevel11HasALookOfItsOwn) {
    const std::set<std::string> units = unitFilesOf({"gate/campaign/1-1.plot.cd", "gate/campaign/1-1.layout"});
    ASSERT_GE(units.size(), 6u);
    std::map<std::string, std::string> sheetOwner;
    static const std::regex walk("name=walk\\s+ani_image=([^\\s]+)");
    for (const std::string& unit : units) {
        SCOPED_TRACE(unit);
        const std::string text = testsupport::readFile(contenttest::sourcePath(unit + ".cd"));
        std::smatch match;
        ASSERT_TRUE(std::regex_search(text, match, walk));
        const auto placed = sheetOwner.emplace(match[1], unit);
        EXPECT_TRUE(placed.second) << unit << " walks with the sheet of " << placed.first->second << ": " << match[1];
    }
}

// Every cloud level 1-1's weather sends over the field lets at least half of what lies under it show.
TEST(BattleLooksContent, Level11CloudsLetTheUnitsUnderThemShow) {
    const std::string weather = testsupport::readFile(contenttest::sourcePath("gate/campaign/1-1.weather"));
    static const std::regex cloud("cloud=([^\\s]+)");
    static const std::regex sprite("path=([^\\s]+)");
    int clouds = 0;
    for (std::sregex_iterator it(weather.begin(), weather.end(), cloud), end; it != end; ++it) {
        const std::string description = (*it)[1];
        SCOPED_TRACE(description);
        const std::string text = testsupport::readFile(contenttest::sourcePath(description));
        std::smatch path;
        ASSERT_TRUE(std::regex_search(text, path, sprite));
        // The sprite's path is written from the description's folder.
        std::string folder = description.substr(0, description.rfind('/'));
        std::string picturePath = path[1];
        while (picturePath.compare(0, 3, "../") == 0) {
            picturePath = picturePath.substr(3);
            folder = folder.substr(0, folder.rfind('/'));
        }
        if (picturePath.compare(0, 2, "./") == 0) {
            picturePath = picturePath.substr(2);
        }
        contenttest::Picture picture;
        ASSERT_TRUE(contenttest::readPicture(contenttest::plainPath(folder + "/" + picturePath), picture))
            << folder + "/" + picturePath;
        int densest = 0;
        for (size_t i = 3; i < picture.rgba.size(); i += 4) {
            densest = std::max(densest, static_cast<int>(picture.rgba[i]));
        }
        EXPECT_GT(densest, 40) << "the cloud is seen";
        EXPECT_LE(densest, 128) << "the cloud hides what lies under it";
        ++clouds;
    }
    EXPECT_GE(clouds, 1);
}

// The towers' row has no survival: its first number is the red stone spent on towers, and a caption
// directly under that number says so, in each language, on the board and clear of the other texts.
class VictoryPanelLooksContentTest : public BattleLooksContentTest,
                                     public ::testing::WithParamInterface<const char*> {};

TEST_P(VictoryPanelLooksContentTest, TheTowersFirstNumberIsCaptionedAsTheRedStoneSpent) {
    ASSERT_NO_FATAL_FAILURE(enterBattle(GetParam()));
    field->missionCompleted();
    GK::Object* panel = field->getMissionEnd().getCompletionPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(runUntil([&] { return panel->isVisible(); }, 4 * kFramesPerSecond));
    runFor(kFramesPerSecond);
    const std::string spent = LanguageText::getInstance()->getText(22122);
    ASSERT_FALSE(spent.empty());
    const Rect number = worldRect(coreOf(findNamed(panel, "score_7")));
    const Rect score = worldRect(coreOf(findNamed(panel, "score_10")));
    const Rect board = pictureRect(findNamed(panel, "completed_board"));
    int captions = 0;
    for (const auto& [label, words] : labelsUnder(panel)) {
        if (words != spent || !contenttest::shownOnScreen(label)) {
            continue;
        }
        ++captions;
        const Rect caption = worldRect(label);
        EXPECT_TRUE(board.contains(caption)) << caption << " on " << board;
        EXPECT_LE(caption.top, number.bottom) << caption << " under " << number;
        EXPECT_GE(caption.top, number.bottom - 6.0f) << "directly under it";
        EXPECT_LT(std::abs(caption.left - number.left), 4.0f) << "in its column";
        EXPECT_GE(caption.bottom, score.top) << "above the score's row";
    }
    EXPECT_EQ(captions, 1);
    // The score is the sum of the rows' totals and stands under them.
    const Rect towersTotal = worldRect(coreOf(findNamed(panel, "score_9")));
    EXPECT_LT(std::abs(score.left - towersTotal.left), 1.0f) << score << " under " << towersTotal;
    EXPECT_TRUE(screenlayout::readable(panel));
}

INSTANTIATE_TEST_SUITE_P(Languages, VictoryPanelLooksContentTest, ::testing::Values("English", "Chinese"));

} // namespace
