// The achievement screen over a small table: categories all granted, partly granted and not begun,
// records listed out of level order, a record without a target; the count and the progress bar each
// category shows (the bar read back from the drawn frame), where choosing a category opens, the icons
// greyed while not granted, the grant of what is pending and the cleared news bit, and events that
// come after the screen has gone.
#include "scene/AchievementScene.h"

#include "DirectorFixture.h"
#include "DescriptionCompiler.h"
#include "EventReceiver.h"
#include "GameTestData.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "TMDDescribe.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/SystemEvent.h"
#include "data/Achievement.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "nodes/GEProgressTimer.h"
#include "nodes/GESprite.h"
#include "scene/GameScenes.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <gtest/gtest.h>

#include <memory>

using testsupport::arrange;

namespace {

using gametest::CDText;

// Where the test puts category 2's progress bar holder, and the bar picture's size.
constexpr int kBarX = 200;
constexpr int kBarY = 100;
constexpr int kBarWidth = 100;
constexpr int kBarHeight = 10;

CDText screenRecord(const std::string& category, int level, int varId, int request) {
    CDText text = gametest::achievementRecord(category, varId, request);
    text.set("level", std::to_string(level));
    text.set("name", "C" + category + " L" + std::to_string(level));
    text.set("desc", "Text " + category + "-" + std::to_string(level));
    text.set("reward", std::to_string(level * 10));
    text.set("small_icon", "ui/as.png");
    return text;
}

CDText screenLabel(const std::string& name) {
    return CDText{"UILabelTTF", {{"name", name}, {"text", "-"}, {"font_name", "font1"}, {"font_size", "12"}}, {}};
}

CDText screenButton(const std::string& name) {
    return CDText{"UIButton",
                  {{"name", name},
                   {"src_x", "600"},
                   {"src_y", "400"},
                   {"button_normal", "./b.png"},
                   {"button_selected", "./b.png"},
                   {"button_disable", "./b.png"}},
                  {}};
}

std::string screenText(GK::UILabelBase* base) {
    auto* ttf = dynamic_cast<GK::UILabelTTF*>(base);
    return ttf ? ttf->getCoreLabel()->getString() : "<none>";
}

class AchievementSceneTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        view->setDesignResolutionSize(kWidth, kHeight, ge::kResolutionExactFit);
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        registerGameScenes();
        data.install();
        SystemEvent* system = SystemEvent::getInstance();
        if (!system->isRegistered()) {
            system->registerReceiver("system");
        }
        savedPaths = gameSettings().image_paths;
        gameSettings().image_paths[ACHIEVEMENT_PROGRESS] = "ui/bar.png";
        gameSettings().image_paths[ACHIEVEMENT_SMALL_FRAME] = "ui/frame.png";
        gameSettings().image_paths[ACHIEVEMENT_MINIBASE_FRAME] = "ui/frame.png";
        const std::vector<uint8_t> red = [] {
            std::vector<uint8_t> pixels;
            for (int i = 0; i < kBarWidth * kBarHeight; ++i) {
                pixels.insert(pixels.end(), {255, 0, 0, 255});
            }
            return pixels;
        }();
        data.writeEncoded("ui/bar.png", imagefixtures::encodeRgbaPng(kBarWidth, kBarHeight, red));
        const std::vector<uint8_t> white(4 * 4 * 4, 255);
        for (const char* path : {"ui/frame.png", "ui/as.png", "ui/a.png", "logo/b.png"}) {
            data.writeEncoded(path, imagefixtures::encodeRgbaPng(4, 4, white));
        }
        writeScreen();
        // The notice of a grant made while the screen opens.
        writeTMD(Achievement::kNoticeFile, CDText{"Root", {{"name", "notice"}}, {}});

        // Category 1: eight levels, all granted. 2: eight, the first three granted, counter 3 at 30 of
        // level 4's 100. 3: two levels, none granted. 4: levels listed 3, 1, 2 with level 1 granted.
        // 5: a level without a target.
        std::vector<CDText> records;
        for (int level = 1; level <= 8; ++level) {
            records.push_back(screenRecord("1", level, 1, 1));
        }
        for (int level = 1; level <= 8; ++level) {
            records.push_back(screenRecord("2", level, 3, level * 25));
        }
        records.push_back(screenRecord("3", 1, 4, 5));
        records.push_back(screenRecord("3", 2, 4, 10));
        records.push_back(screenRecord("4", 3, 6, 30));
        records.push_back(screenRecord("4", 1, 6, 10));
        records.push_back(screenRecord("4", 2, 6, 20));
        records.push_back(screenRecord("5", 1, 9, 0));
        // Category 6: two levels, both granted.
        records.push_back(screenRecord("6", 1, 1, 1));
        records.push_back(screenRecord("6", 2, 1, 1));
        data.writeEncoded("cfg/game.data", CDText{"Data", {}, records}.str());
        GK::clearCDCache();
        ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));

        player->setSlot(1);
        player->reset();
        for (int i = 0; i < 8; ++i) {
            arrange(player)->achievementReached[i] = 1;
        }
        for (int i = 8; i < 11; ++i) {
            arrange(player)->achievementReached[i] = 1;
        }
        arrange(player)->achievementReached[19] = 1; // category 4's level 1
        arrange(player)->achievementReached[22] = 1; // category 6, all of it
        {
            testsupport::RecordArrangement arranged(player);
            arranged->achievementReached[23] = 1;
            arranged->achievementCounters[1] = 1;
            arranged->achievementCounters[3] = 30;
            arranged->achievementCounters[6] = 15;
        }
        arrange(player)->achievementCounters[9] = -1; // below the target 0, so not reached
        arrange(player)->newsFlags = Achievement::kNewsBit | 1u;
        ASSERT_TRUE(testsupport::writeRecord(player));
    }
    void TearDown() override {
        scene.reset();
        gameSettings().image_paths = savedPaths;
        GK::TMD::clearCache(1);
        GK::clearCDCache();
        DirectorFixture::TearDown();
    }
    void writeTMD(const std::string& path, const CDText& text) { ASSERT_TRUE(data.writeDescription(path, text)); }
    void writeScreen() {
        CDText window{"UIWindow", {{"name", "menu"}}, {}};
        CDText root{"Root", {{"name", "achievement"}}, {}};
        for (int n = 1; n <= 8; ++n) {
            window.children.push_back(screenButton("b" + std::to_string(n)));
            root.children.push_back(CDText{"Group", {{"name", "shineb" + std::to_string(n)}}, {}});
        }
        for (int n = 1; n <= 6; ++n) {
            const std::string key = std::to_string(n);
            CDText category = screenButton(key);
            // Category 5 has no shine holder.
            if (n != 5) {
                category.children.push_back(CDText{"Group", {{"name", "shine_bg_" + key}}, {}});
            }
            window.children.push_back(category);
            root.children.push_back(screenLabel("level_" + key));
            root.children.push_back(screenLabel("level_" + key + "_of"));
            const bool atTheBarSpot = n == 2;
            root.children.push_back(CDText{"Group",
                                           {{"name", "next_level_" + key},
                                            {"src_x", std::to_string(atTheBarSpot ? kBarX : 0)},
                                            {"src_y", std::to_string(atTheBarSpot ? kBarY : 0)}},
                                           {}});
        }
        root.children.insert(root.children.begin(), window);
        for (const char* name : {"Text", "Reward", "HeaderLabel"}) {
            root.children.push_back(screenLabel(name));
        }
        writeTMD("logo/achievement.TMD", root);
    }
    AchievementLayer* open() {
        scene.reset(Game::createGameScene(Game::kStateAchievement));
        auto* achievements = dynamic_cast<AchievementScene*>(scene.get());
        if (achievements == nullptr) {
            return nullptr;
        }
        director->runWithScene(achievements->getScene());
        frameAt(0.1);
        return achievements->getLayer();
    }
    std::string levelCount(AchievementLayer* layer, int category, const char* suffix = "") {
        auto* found = layer->getContent()->findObjectByName("level_" + std::to_string(category) + suffix, 1);
        return screenText(dynamic_cast<GK::UILabelBase*>(found));
    }
    ge::GEProgressTimer* bar(AchievementLayer* layer, int category) {
        GK::Object* holder = layer->getContent()->findObjectByName("next_level_" + std::to_string(category), 1);
        const ge::GEArray* children = holder ? holder->getChildren() : nullptr;
        return children && children->count() > 0 ? dynamic_cast<ge::GEProgressTimer*>(children->objectAtIndex(0))
                                                 : nullptr;
    }
    static bool uiEvent(int id) {
        GK::EventData event;
        event.eventId = id;
        event.eventTarget = AchievementUIEvent::kName;
        return GK::dispatchEvent(-1, event);
    }
    // The icon a level button shows, and whether it is greyed.
    static ge::GESprite* icon(GK::UIButton* button) {
        for (unsigned i = 0; button->getChildren() && i < button->getChildren()->count(); ++i) {
            auto* node = static_cast<ge::GENode*>(button->getChildren()->objectAtIndex(i));
            if (node->getTag() != AchievementLayer::kFlashTag) {
                if (auto* sprite = dynamic_cast<ge::GESprite*>(node)) {
                    return sprite;
                }
            }
        }
        return nullptr;
    }
    static bool greyed(ge::GESprite* sprite) {
        const ge::geColor3B colour = sprite->getColor();
        return colour.r == 120 && colour.g == 120 && colour.b == 120;
    }

    testsupport::TempDir home;
    gametest::GameDataFolder data;
    PlayerInfo* player = PlayerInfo::getInstance();
    std::unique_ptr<IGameScene> scene;
    std::array<std::string, kImagePathCount> savedPaths;
};

TEST_F(AchievementSceneTest, EachCategoryShowsABarTowardsItsNextLevelWithThatLevelsNumbers) {
    // The numbers beside a bar are the bar's own measure (the next level's counter over its target),
    // never a count of another thing that disagrees with it.
    AchievementLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    const struct {
        int category;
        const char* count;
        const char* size; // the target of the level the bar goes towards
        bool hasBar;
        float percent;
        int opensAt; // position chosen by the category's event
    } cases[] = {
        {1, "1", "/1", true, 100.0f, 8},   // all granted: its last level, full
        {2, "30", "/100", true, 30.0f, 3}, // three granted: 30 of level 4's 100
        {3, "0", "/5", true, 0.0f, 1},     // none granted: 0 of level 1's 5
        {4, "15", "/20", true, 75.0f, 2},  // out of order: next is level 2 (15 of 20); opens on level 1
        {5, "", "", false, 0.0f, 1},       // a level without a target gets no bar and no numbers
        {6, "1", "/1", true, 100.0f, 2},   // all of a short category: its last level, not the eighth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category);
        EXPECT_EQ(levelCount(layer, c.category), c.count);
        EXPECT_EQ(levelCount(layer, c.category, "_of"), c.size);
        ge::GEProgressTimer* timer = bar(layer, c.category);
        ASSERT_EQ(timer != nullptr, c.hasBar);
        if (timer != nullptr) {
            EXPECT_FLOAT_EQ(timer->getPercentage(), c.percent);
        }
        EXPECT_TRUE(uiEvent(c.category));
        EXPECT_EQ(layer->getCurrentCategory(), c.category);
        const std::string key = std::to_string(c.category);
        const AchievementInfo* shown = layer->getCategory(key)[static_cast<size_t>(c.opensAt - 1)];
        EXPECT_EQ(screenText(layer->getHeaderLabel()), shown->name);
        EXPECT_EQ(screenText(layer->getTextLabel()), shown->description);
        EXPECT_EQ(screenText(layer->getRewardLabel()), std::to_string(shown->reward));
    }
}

TEST_F(AchievementSceneTest, TheBarIsDrawnAsFarAsTheCounterReachedItsTarget) {
    AchievementLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    frameAt(0.2);
    // Category 2's bar at 30 %: the first 30 columns red, the rest not.
    const int row = kBarY + kBarHeight / 2;
    for (int column : {2, 15, 28}) {
        const testsupport::RGBA pixel = readPixel(kBarX + column, row);
        EXPECT_TRUE(testsupport::pixelNear(pixel, {255, 0, 0, 255}, 8)) << "column " << column << ": " << pixel;
    }
    for (int column : {32, 60, 95}) {
        const testsupport::RGBA pixel = readPixel(kBarX + column, row);
        EXPECT_LT(pixel.r, 100) << "column " << column << ": " << pixel;
    }
}

TEST_F(AchievementSceneTest, LevelButtonsFollowListOrderGreyedUntilGrantedAndTabsPastTheListEmptyTheTexts) {
    AchievementLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    const struct {
        int category;
        std::vector<bool> greyedIcons; // per button, in list order; no icon past the list
    } cases[] = {
        {1, {false, false, false, false, false, false, false, false}},
        {2, {false, false, false, true, true, true, true, true}},
        {3, {true, true}},
        {4, {true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category);
        EXPECT_TRUE(uiEvent(c.category));
        for (int number = 1; number <= AchievementLayer::kLevelButtons; ++number) {
            ge::GESprite* shown = icon(layer->getLevelButton(number));
            // A level the category does not have shows no button at all.
            const bool used = number <= static_cast<int>(c.greyedIcons.size());
            EXPECT_EQ(layer->getLevelButton(number)->isVisible(), used) << "button " << number;
            if (!used) {
                EXPECT_EQ(shown, nullptr) << "button " << number;
                continue;
            }
            ASSERT_NE(shown, nullptr) << "button " << number;
            EXPECT_FLOAT_EQ(shown->getAnchorPoint().x, 0.5f) << "the icon stands in the middle of its button";
            EXPECT_EQ(greyed(shown), c.greyedIcons[static_cast<size_t>(number - 1)]) << "button " << number;
        }
    }
    // Category 4, third button: its level-2 record.
    EXPECT_TRUE(uiEvent(13));
    EXPECT_EQ(screenText(layer->getHeaderLabel()), "C4 L2");
    EXPECT_EQ(screenText(layer->getRewardLabel()), "20");
    EXPECT_NE(layer->getLevelButton(3)->getChildByTag(AchievementLayer::kFlashTag), nullptr) << "the flash";
    for (double at : {0.2, 0.3, 0.4, 0.5}) {
        frameAt(at);
    }
    EXPECT_EQ(layer->getLevelButton(3)->getChildByTag(AchievementLayer::kFlashTag), nullptr) << "gone by itself";
    // A tab past the category's three records: nothing of another level stays on show.
    EXPECT_TRUE(uiEvent(15));
    EXPECT_EQ(screenText(layer->getTextLabel()), "");
    EXPECT_EQ(screenText(layer->getRewardLabel()), "");
    EXPECT_EQ(screenText(layer->getHeaderLabel()), "") << "no name of another level";
}

// A level is granted by its own flag in the save record: a category whose higher level is granted
// while its lower one is not (the levels watch different counters) counts, lights and opens on the
// granted one, and its bar goes towards the lower.
TEST_F(AchievementSceneTest, AHigherLevelGrantedBeforeALowerOneIsShownGranted) {
    CDText levels{"Data", {}, {screenRecord("3", 1, 4, 5), screenRecord("3", 2, 7, 10), screenRecord("3", 3, 9, 100)}};
    data.writeEncoded("cfg/game.data", levels.str());
    GK::clearCDCache();
    ASSERT_TRUE(GameLib::getInstance()->init("cfg/game.data"));
    player->reset();
    {
        testsupport::RecordArrangement arranged(player);
        arranged->achievementReached[2] = 1; // level 3 only
        arranged->achievementCounters[4] = 2;
        arranged->achievementCounters[9] = 100;
    }
    AchievementLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(levelCount(layer, 3), "2");
    EXPECT_EQ(levelCount(layer, 3, "_of"), "/5");
    ge::GEProgressTimer* timer = bar(layer, 3);
    ASSERT_NE(timer, nullptr);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 40.0f) << "towards level 1: 2 of 5";
    EXPECT_TRUE(uiEvent(3));
    const std::vector<bool> greyedIcons = {true, true, false};
    for (int number = 1; number <= 3; ++number) {
        ge::GESprite* shown = icon(layer->getLevelButton(number));
        ASSERT_NE(shown, nullptr) << "button " << number;
        EXPECT_EQ(greyed(shown), greyedIcons[static_cast<size_t>(number - 1)]) << "button " << number;
    }
    EXPECT_EQ(screenText(layer->getHeaderLabel()), "C3 L3") << "opens on the granted level";
}

TEST_F(AchievementSceneTest, OpeningGrantsWhatIsPendingAndClearsTheNewsBit) {
    // Category 3's first level is reached but not granted yet.
    arrange(player)->achievementCounters[4] = 7;
    const int crystals = player->getCrystals();
    AchievementLayer* layer = open();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(player->record().achievementReached[16], 1);
    EXPECT_EQ(player->getCrystals(), crystals + 10);
    EXPECT_EQ(levelCount(layer, 3), "7") << "granted: the bar goes on towards level 2, 7 of 10";
    EXPECT_EQ(levelCount(layer, 3, "_of"), "/10");
    EXPECT_EQ(player->record().newsFlags, 1u) << "only the achievement bit is cleared";
}

TEST_F(AchievementSceneTest, EventsAfterTheScreenHasGoneDoNothingAndAMissingDescriptionFailsTheScreen) {
    ASSERT_NE(open(), nullptr);
    ASSERT_NE(AchievementLayer::getCurrent(), nullptr);
    director->replaceScene(ge::GEScene::create());
    frameAt(0.2);
    frameAt(0.3);
    scene.reset();
    for (int id : {1, 2, 11, 18, 99}) {
        EXPECT_TRUE(uiEvent(id)) << id;
    }
    EXPECT_EQ(AchievementLayer::getCurrent(), nullptr);

    GK::TMD::clearCache(1);
    std::remove((data.path() + "logo/achievement.TMD").c_str());
    gktest::LogCapture log;
    EXPECT_EQ(Game::createGameScene(Game::kStateAchievement), nullptr);
}

} // namespace
