// One record of what was earned, over the built data and every tap through SDL's event queue: the
// main menu's game centre, before any slot is chosen, says there is no record to count; then
// achievements granted by a purchase in the crystal store (the second level of the purchases'
// category, while its first, two towers bought, is not reached), by a tower bought in the tower shop and by the hero's
// kill in a battle are each announced, and then the save record, the achievement screen (each category's count and its
// greyed or lit icons), the game centre's notice ("n of 16") and the levels the game centre holds complete all say the
// same; and again after the slot is read back from its file, as a new start of the game reads it.
#include "GameRunFixture.h"

#include "ContentTestSupport.h"

#include "GameCenter.h"
#include "StringUtils.h"
#include "UIButton.h"
#include "UILabel.h"
#include "app/LanguageText.h"
#include "app/SystemEventIds.h"
#include "app/TextFormat.h"
#include "battle/LevelLoader.h"
#include "battle/ServiceEvents.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "data/GameLib.h"
#include "dialogs/CommonTMDDlg.h"
#include "hud/PayDialog.h"
#include "scene/AchievementScene.h"
#include "scene/GuardTowerScene.h"
#include "scene/StoreScene.h"
#include "text/GELabelTTF.h"
#include "RecordArrangement.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using testsupport::arrange;

namespace {

using namespace gamerun;

constexpr int kStoneThrowerId = 5;
// The height of a foot soldier's body centre over its feet, where a tap picks it.
constexpr float kUnitBodyHeight = 15.0f;

std::string ttfText(GK::Object* root, const std::string& name) {
    auto* label = root != nullptr ? dynamic_cast<GK::UILabelTTF*>(root->findObjectByName(name, 1)) : nullptr;
    return label != nullptr && label->getCoreLabel() != nullptr ? label->getCoreLabel()->getString() : "<none>";
}

// A language text as a label shows it: its "\\n" marks are line breaks.
std::string shownAsLabel(std::string text) {
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) {
        text.replace(at, 2, "\n");
    }
    return text;
}

class AchievementRecordContentTest : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        contenttest::openPlatformServices();
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    }
    void TearDown() override {
        StoreScene::closePushed();
        contenttest::resetPlatformServices();
        GameRunFixture::TearDown();
    }
    // The achievement notices on the running scene, by the name each shows; notes every one seen.
    void onFrame() override {
        ge::GEScene* scene = runningScene();
        for (unsigned i = 0; scene != nullptr && scene->getChildren() != nullptr && i < scene->getChildren()->count();
             ++i) {
            auto* notice = dynamic_cast<GK::Object*>(scene->getChildren()->objectAtIndex(i));
            if (notice != nullptr && notice->findObjectByName("descript", 1) != nullptr) {
                const std::string name = ttfText(notice, "name");
                if (std::find(announced.begin(), announced.end(), name) == announced.end()) {
                    announced.push_back(name);
                }
            }
        }
    }

    std::vector<CommonTMDDlg*> boxes() const { return collect<CommonTMDDlg>(runningScene()); }
    // The one message box on show once it arrived, read and closed by a touch beside it.
    std::string readAndCloseMessage() {
        runUntil([&] { return !boxes().empty(); }, 2 * kFramesPerSecond);
        const std::vector<CommonTMDDlg*> shown = boxes();
        if (shown.size() != 1u) {
            return "<" + std::to_string(shown.size()) + " boxes>";
        }
        const std::string text = ttfText(shown[0]->getContent(), "ID_INFORMATION");
        runFor(kFramesPerSecond);
        tap(20, 20);
        runFor(2);
        return boxes().empty() ? text : "<still open> " + text;
    }
    // A tap on the picture of the running scene's button `name`.
    void tapButton(const std::string& name) {
        auto* button = dynamic_cast<GK::UIButton*>(findNamed(runningScene(), name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        tap(buttonCentre(button));
    }
    void backToTheMap() {
        ASSERT_NO_FATAL_FAILURE(tapButton("btn_back"));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 4 * kFramesPerSecond));
    }

    // The store's first pack (100 crystals), bought from the map's store button.
    void buyAPack() {
        ASSERT_NO_FATAL_FAILURE(tapButton("btn_store"));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateStore); }, 4 * kFramesPerSecond));
        runFor(kFramesPerSecond);
        GK::Object* pack = findNamed(runningScene(), "pack_1");
        ASSERT_NE(pack, nullptr);
        tap(worldCentre(pack));
        runFor(2);
        EXPECT_EQ(readAndCloseMessage(), formatText(PayDialog::kBoughtText, {100}));
        ASSERT_NO_FATAL_FAILURE(backToTheMap());
    }
    // The stone thrower bought in the tower shop.
    void buyATower() {
        ASSERT_NO_FATAL_FAILURE(tapButton("btn_guardtower"));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateGuardTower); }, 4 * kFramesPerSecond));
        GuardTowerLayer* shop = GuardTowerLayer::getLive();
        ASSERT_NE(shop, nullptr);
        const std::vector<TrapInfo>& towers = GameLib::getInstance()->getTraps();
        const auto found = std::find_if(towers.begin(), towers.end(),
                                        [](const TrapInfo& tower) { return tower.id == kStoneThrowerId; });
        ASSERT_NE(found, towers.end());
        ge::GESprite* picture = shop->getCellPicture(static_cast<int>(found - towers.begin()) + 1);
        ASSERT_NE(picture, nullptr);
        tap(worldCentre(picture));
        GK::Object* buy = findNamed(runningScene(), "buy_button");
        ASSERT_NE(buy, nullptr);
        tap(worldCentre(buy));
        EXPECT_EQ(PlayerInfo::getInstance()->record().towerState[kStoneThrowerId], GuardTowerLayer::kStateBought);
        runFor(kFramesPerSecond);
        ASSERT_NO_FATAL_FAILURE(backToTheMap());
    }
    // A battle of the first level, the player sending the hero at the enemy nearest him with a tap on
    // its body every few seconds, until the hero has felled one more enemy; then the map.
    void fellAnEnemyWithTheHero() {
        const int kills = Achievement::getCounter(kCounterHeroKills);
        ASSERT_TRUE(raiseSystem(SETID_START_GATE));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 8 * kFramesPerSecond));
        Battlefield* field = Battlefield::current();
        ASSERT_NE(field, nullptr);
        double lastTap = 0.0;
        ASSERT_TRUE(runUntil(
            [&] {
                closeShownDialog();
                Hero* hero = field->getHero();
                if (hero != nullptr && !hero->isDead() && !field->getMissionEnd().isPaused() && now - lastTap > 3.0) {
                    Farmer* nearest = nullptr;
                    float best = 0.0f;
                    for (GameObj* object : field->getFieldIndex().getObjects()) {
                        auto* unit = dynamic_cast<Farmer*>(object);
                        if (unit == nullptr || unit->getCamp() != 1 || unit->isDead()) {
                            continue;
                        }
                        const float dx = unit->getPositionX() - hero->getPositionX();
                        const float dy = unit->getPositionY() - hero->getPositionY();
                        if (nearest == nullptr || dx * dx + dy * dy < best) {
                            nearest = unit;
                            best = dx * dx + dy * dy;
                        }
                    }
                    if (nearest != nullptr) {
                        tap(nearest->getPositionX(), nearest->getPositionY() + kUnitBodyHeight);
                        lastTap = now;
                    }
                }
                return Achievement::getCounter(kCounterHeroKills) > kills || field->getMissionEnd().isMissionFailed();
            },
            240 * kFramesPerSecond));
        ASSERT_GT(Achievement::getCounter(kCounterHeroKills), kills) << "the hero fells an enemy";
        runFor(kFramesPerSecond);
        ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));
    }

    // The name the game centre's notice gives the player: the service's alias, else the game's word.
    static std::string playerName(GameCenter* center) {
        return !center->getPlayer().alias.empty()
                   ? center->getPlayer().alias
                   : LanguageText::getInstance()->getText(ServiceEvents::kUnnamedPlayerText);
    }

    // The save record, the achievement screen, the game centre's notice and the levels the game centre
    // holds complete say the same of every level. The map shows when it starts and when it ends.
    void expectOneRecord(const std::string& when) {
        SCOPED_TRACE(when);
        int granted = 0;
        int total = 0;
        Achievement::countGranted(granted, total);
        const std::vector<AchievementInfo>& records = GameLib::getInstance()->getAchievements();
        ASSERT_EQ(total, 16);

        // The game centre: signed in by the first tap, its notice then.
        GameCenter* center = GameCenter::getInstance();
        ASSERT_NO_FATAL_FAILURE(tapButton("btn_home_gamecenter"));
        runFor(3);
        EXPECT_EQ(readAndCloseMessage(),
                  shownAsLabel(formatText(ServiceEvents::kGameCenterText, {playerName(center), granted, total})));
        for (const AchievementInfo& record : records) {
            EXPECT_EQ(center->getPercent(record.reportId) >= 100.0f, Achievement::isGranted(record))
                << record.name << " (" << record.reportId << ") in the game centre";
        }

        // The achievement screen: each category's count, and each level's icon lit exactly when granted.
        ASSERT_NO_FATAL_FAILURE(tapButton("btn_achievement"));
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateAchievement); }, 4 * kFramesPerSecond));
        AchievementLayer* screen = AchievementLayer::getCurrent();
        ASSERT_NE(screen, nullptr);
        int shownTotal = 0;
        for (int category = 1; category <= AchievementLayer::kCategories; ++category) {
            const std::string key = std::to_string(category);
            const std::vector<const AchievementInfo*>& levels = screen->getCategory(key);
            // The numbers over the bar: the counter of the level it goes towards over that level's
            // target (the last level's, full, once all are granted).
            const AchievementInfo* next = screen->getNextAchievement(key);
            const AchievementInfo* measured = next != nullptr ? next : levels.back();
            const int reached =
                next != nullptr ? std::min(Achievement::getCounter(next->varId), next->request) : measured->request;
            EXPECT_EQ(ttfText(screen->getContent(), "level_" + key), std::to_string(reached))
                << "category " << category;
            EXPECT_EQ(ttfText(screen->getContent(), "level_" + key + "_of"), "/" + std::to_string(measured->request))
                << "category " << category;
            // The category's tab, tapped where it is drawn, shows its levels.
            GK::Object* tab = screen->getContent()->findObjectByName(key, 1);
            ASSERT_NE(tab, nullptr);
            tap(buttonCentre(tab));
            ASSERT_EQ(screen->getCurrentCategory(), category);
            for (size_t i = 0; i < levels.size(); ++i) {
                GK::UIButton* button = screen->getLevelButton(static_cast<int>(i) + 1);
                ASSERT_NE(button, nullptr);
                ge::GESprite* icon = nullptr;
                for (unsigned c = 0; button->getChildren() != nullptr && c < button->getChildren()->count(); ++c) {
                    auto* node = static_cast<ge::GENode*>(button->getChildren()->objectAtIndex(c));
                    if (node->getTag() != AchievementLayer::kFlashTag && dynamic_cast<ge::GESprite*>(node)) {
                        icon = static_cast<ge::GESprite*>(node);
                    }
                }
                ASSERT_NE(icon, nullptr) << levels[i]->name;
                const bool lit = icon->getColor().r == 255;
                EXPECT_EQ(lit, Achievement::isGranted(*levels[i])) << levels[i]->name << " on the screen";
                shownTotal += lit ? 1 : 0;
            }
        }
        EXPECT_EQ(shownTotal, granted);
        ASSERT_NO_FATAL_FAILURE(backToTheMap());

        // The slot's file holds what the record in memory holds.
        const PlayerRecord stored = readSlotFile();
        for (const AchievementInfo& record : records) {
            EXPECT_EQ(stored.achievementReached[record.index] != 0, Achievement::isGranted(record))
                << record.name << " in the slot's file";
        }
    }

    std::vector<std::string> announced;
};

TEST_F(AchievementRecordContentTest, AchievementsGrantedByAPurchaseAShopAndABattleShowTheSameEverywhere) {
    // Before a slot is chosen there is no record to count: the main menu's game centre says so.
    ASSERT_NO_FATAL_FAILURE(tapButton("btn_gamecenter_home"));
    runFor(3);
    EXPECT_EQ(readAndCloseMessage(),
              shownAsLabel(formatText(ServiceEvents::kGameCenterNoSlotText, {playerName(GameCenter::getInstance())})));
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(
        runUntil([&] { return showing(Game::kStateBattle) || showing(Game::kStateMap); }, 8 * kFramesPerSecond));
    if (!showing(Game::kStateMap)) {
        ASSERT_TRUE(raiseSystem(SETID_GOTO_MAP));
    }
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 6 * kFramesPerSecond));
    PlayerInfo* player = PlayerInfo::getInstance();

    const AchievementInfo* patron = contenttest::shippedLevel(kCounterCrystalsBought, 100);
    const AchievementInfo* armoury = contenttest::shippedLevel(kCounterTowersBought, 2);
    const AchievementInfo* firstBlood = contenttest::shippedLevel(kCounterHeroKills, 10);
    ASSERT_TRUE(patron != nullptr && armoury != nullptr && firstBlood != nullptr);
    ASSERT_EQ(patron->category, "6") << "the purchases' category";
    ASSERT_GT(patron->level, 1) << "above levels the purchase does not reach";

    // A player one tower and one kill short of two achievements.
    {
        testsupport::RecordArrangement arranged(player);
        arranged->achievementCounters[kCounterTowersBought] = 1;
        arranged->achievementCounters[kCounterHeroKills] = 9;
        arranged->crystals = 500;
    }
    ASSERT_NO_FATAL_FAILURE(buyAPack());
    ASSERT_NO_FATAL_FAILURE(buyATower());
    ASSERT_NO_FATAL_FAILURE(fellAnEnemyWithTheHero());
    for (const AchievementInfo* level : {patron, armoury, firstBlood}) {
        EXPECT_TRUE(Achievement::isGranted(*level)) << level->name;
        EXPECT_NE(std::find(announced.begin(), announced.end(), level->name), announced.end())
            << level->name << " announced";
    }
    for (const AchievementInfo& record : GameLib::getInstance()->getAchievements()) {
        EXPECT_EQ(Achievement::isGranted(record),
                  std::find(announced.begin(), announced.end(), record.name) != announced.end())
            << record.name << ": granted exactly when announced";
    }
    ASSERT_NO_FATAL_FAILURE(expectOneRecord("played"));

    // A new start: the game centre reads its file again, the slot is chosen again from the main menu
    // and its record read from its file over a record in memory that holds nothing.
    const PlayerRecord played = player->record();
    ASSERT_TRUE(raiseSystem(SETID_GOTO_MAIN));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 6 * kFramesPerSecond));
    testsupport::restoreRecord(PlayerRecord{}, player);
    GameCenter::getInstance()->reload();
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 8 * kFramesPerSecond));
    EXPECT_EQ(
        std::memcmp(played.achievementReached, player->record().achievementReached, sizeof(played.achievementReached)),
        0);
    ASSERT_NO_FATAL_FAILURE(expectOneRecord("reloaded"));
}

} // namespace
