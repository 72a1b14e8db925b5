// Taps in battle go where the player means them, played on the real game over the built data folder
// with every tap through SDL's event queue: a tap on the ram beside the keep sends the hero at the ram
// (the keep answers only on its own picture), a tap on an enemy drawn over or beside any building or
// build site of the campaign sends the hero at the enemy while a tap on the building's bare picture
// opens its menu, a tap on a recharging skill button ends there, a tap on an armed conversion's board
// converts once, and the level label names the level being played however it was started, after an
// arena battle too; the sell button shows the refund the sale gives.
#include "GameRunFixture.h"

#include "UIButton.h"
#include "UILabel.h"
#include "app/GameSettings.h"
#include "battle/BattleHud.h"
#include "battle/FieldIndex.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "battle/UIEventSystem.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "buildings/Trap.h"
#include "battle/LevelLoader.h"
#include "hud/BuildMenuState.h"
#include "hud/TrapButton.h"
#include "nodes/GESprite.h"
#include "scene/GameScene.h"
#include "script/Gate.h"
#include "units/AI.h"
#include "RecordArrangement.h"

#include <cmath>
#include <string>

using testsupport::arrange;

namespace battletaps {

using namespace gamerun;

// The screen box of the visible sprites drawn under `node` (itself included), grown into `box`; `drawn`
// tells whether there was any.
void growPictureBox(ge::GENode* node, Rect& box, bool& drawn) {
    if (node == nullptr || !node->isVisible()) {
        return;
    }
    if (dynamic_cast<ge::GESprite*>(node) != nullptr && node->getContentSize().width > 0.0f &&
        node->getContentSize().height > 0.0f) {
        const Rect own = worldRect(node);
        box = drawn ? Rect{std::min(box.left, own.left), std::min(box.bottom, own.bottom),
                           std::max(box.right, own.right), std::max(box.top, own.top)}
                    : own;
        drawn = true;
    }
    const ge::GEArray* children = node->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        growPictureBox(static_cast<ge::GENode*>(children->objectAtIndex(i)), box, drawn);
    }
}
// The box of everything an object's view draws; an empty box at its position when it draws nothing.
Rect pictureBox(GameObj* object) {
    Rect box{object->getPositionX(), object->getPositionY(), object->getPositionX(), object->getPositionY()};
    bool drawn = false;
    growPictureBox(object->getNode(), box, drawn);
    return box;
}
bool holds(const Rect& box, const ge::GEPoint& point) {
    return point.x >= box.left && point.x <= box.right && point.y >= box.bottom && point.y <= box.top;
}

class BattleTapsContentTest : public GameRunFixture {
protected:
    // The battle of `level` as the loading screen starts it, the map's selection left as it is.
    Battlefield* enterLevel(const std::string& level) {
        NextLevelInfo::instance().levelPath = level;
        game->changeState(Game::kStateBattle);
        EXPECT_TRUE(runUntil([&] { return showing(Game::kStateBattle) && Battlefield::current() != nullptr; }, 200))
            << level;
        Battlefield* field = Battlefield::current();
        if (field != nullptr && field->getMissionEnd().isPaused()) {
            field->setPaused(false, false, true); // past an opening dialog
        }
        return field;
    }
    // The player's stronghold of the running level.
    static Build* keep() {
        for (Build* building : BuildMgr::getInstance()->getBuilds()) {
            if (building->getBuildType() == "build_stronghold") {
                return building;
            }
        }
        return nullptr;
    }
    static int towers(Battlefield* field) {
        int count = 0;
        for (GameObj* object : field->getFieldIndex().getObjects()) {
            count += dynamic_cast<Trap*>(object) != nullptr ? 1 : 0;
        }
        return count;
    }
    // The text a label named `name` under `root` shows, or "(none)".
    static std::string labelText(ge::GENode* root, const std::string& name) {
        GK::Object* label = findNamed(root, name);
        return label != nullptr ? shownText(label) : std::string("(none)");
    }
};

TEST_F(BattleTapsContentTest, ATapOnTheRamBesideTheKeepSendsTheHeroAtItAndOpensNoMenu) {
    Battlefield* field = enterLevel("gate/campaign/1-2.level");
    ASSERT_NE(field, nullptr);
    Build* stronghold = keep();
    ASSERT_NE(stronghold, nullptr);
    Hero* hero = field->getHero();
    ASSERT_TRUE(hero != nullptr && hero->getAI() != nullptr);

    // The ram stands just right of the keep's picture, inside the wide circle the keep once answered on.
    auto* ram = new Farmer(kCampEnemy);
    ASSERT_TRUE(ram->loadFile(std::string("farmer/") + kRam));
    ram->setPosition(stronghold->getPositionX() + 80.0f, stronghold->getPositionY() - 30.0f);
    field->addObject(ram);
    const float x = ram->getPositionX() + ram->getBeAttackedOffsetX() - 2.0f;
    const float y = ram->getPositionY() + ram->getBeAttackedOffsetY() - 2.0f;
    ASSERT_EQ(field->findBuildAt(x, y, 1.5f), nullptr) << "the keep answers only on its picture";
    ASSERT_EQ(field->findBuildBaseAt(x, y), nullptr);

    tap(x, y);
    EXPECT_FALSE(BuildMenuState::instance().isMenuOpen()) << "no building's menu opens";
    EXPECT_EQ(hero->getAI()->getTopTarget(), ram->getId()) << "the hero goes for the ram";

    // A tap on the keep's own picture still opens its menu.
    tap(stronghold->getPositionX(), stronghold->getPositionY());
    EXPECT_TRUE(BuildMenuState::instance().isMenuOpen());
}

TEST_F(BattleTapsContentTest, ATapOnAnEnemyOverAnyBuildingOrSiteSendsTheHeroAndTheBarePictureOpensTheMenu) {
    // Every level with a layout of sites and buildings: what its layout stands, then a building of each
    // kind raised on its sites in turn, so every building picture of the campaign is met.
    const char* const levels[] = {"gate/campaign/1-1.level", "gate/campaign/1-2.level", "gate/campaign/1-3.level",
                                  "gate/campaign/2-1.level", "gate/proving/ground.level"};
    const char* const kinds[] = {"build/barracks_0.cfg", "build/archery_0.cfg", "build/mage_tower_0.cfg",
                                 "build/chapel_0.cfg",   "build/gold_mine.cfg", "build/stone_quarry.cfg"};
    size_t nextKind = 0;
    int sitesMet = 0;
    int buildingsMet = 0;
    for (const char* level : levels) {
        SCOPED_TRACE(level);
        Battlefield* field = enterLevel(level);
        ASSERT_NE(field, nullptr);
        // The level's script waits: its dialogs and lessons are no part of what a tap on the field
        // reaches, and the enemies set down here are none of its waves.
        ASSERT_NE(field->getLevelLoader().getGate(), nullptr);
        field->getLevelLoader().getGate()->setStopped(true);
        // A dialog it has shown already is read and closed, a second after each tap.
        ge::GENode* dialogs = field->getLayer(Battlefield::kLayerDialogs);
        for (int i = 0; i < 10 && dialogs->getChildrenCount() > 0; ++i) {
            runFor(kFramesPerSecond);
            tap(400.0f, 240.0f);
        }
        ASSERT_EQ(dialogs->getChildrenCount(), 0u);
        if (field->getMissionEnd().isPaused()) {
            field->setPaused(false, false, true);
        }
        Battlefield::setOperationsAllowed(true);
        // The menus' state is the battle's own.
        BuildMenuState& menus = BuildMenuState::instance();
        Hero* hero = field->getHero();
        ASSERT_TRUE(hero != nullptr && hero->getAI() != nullptr);
        BuildMgr* manager = BuildMgr::getInstance();

        // One round over the level's free sites and its buildings as they stand, then the sites raise a
        // building each and a second round meets those.
        for (int round = 0; round < 2; ++round) {
            std::vector<GameObj*> targets;
            for (BuildBase* site : manager->getSites()) {
                if (site->isFree()) {
                    targets.push_back(site);
                }
            }
            for (Build* building : manager->getBuilds()) {
                targets.push_back(building);
            }
            for (GameObj* target : targets) {
                auto* building = dynamic_cast<Build*>(target);
                const bool isSite = building == nullptr;
                const std::string name = isSite ? "the site at " + std::to_string(int(target->getPositionX())) + "," +
                                                      std::to_string(int(target->getPositionY()))
                                                : building->getBuildType();
                SCOPED_TRACE(name);
                sitesMet += isSite ? 1 : 0;
                buildingsMet += isSite ? 0 : 1;
                const auto answersAt = [&](const ge::GEPoint& at) {
                    return isSite ? field->findBuildBaseIdAt(at.x, at.y) == target->getId()
                                  : field->findBuildIdAt(at.x, at.y, GameLayer::kBuildingHitFactor) == target->getId();
                };
                const Rect box = pictureBox(target);
                const float footX = target->getPositionX();
                const float footY = target->getPositionY();

                // An enemy in front of it with its body over the picture, and one at each side of the
                // picture; the ram and a goblin. Each is drawn over the building (it stands lower on the
                // screen), and a tap at the middle of its picture sends the hero at it.
                for (const char* enemyFile : {"farmer/goblin_ram.tmd", "farmer/goblin.tmd"}) {
                    const struct Place {
                        const char* name;
                        float x;
                        bool over; // its body's middle lies on the building's touch area
                    } places[] = {
                        {"on it", footX, true}, {"at its left", box.left, false}, {"at its right", box.right, false}};
                    for (const Place& place : places) {
                        SCOPED_TRACE(std::string(enemyFile) + " " + place.name);
                        auto* enemy = new Farmer(kCampEnemy);
                        ASSERT_TRUE(enemy->loadFile(enemyFile));
                        field->addObject(enemy);
                        // Its feet a point below the building's (so drawn over it), or lower still when
                        // its body's middle would stand above the picture's middle.
                        enemy->setPosition(place.x, footY - 1.0f);
                        const Rect own = pictureBox(enemy);
                        const float bodyAbove = (own.bottom + own.top) / 2.0f - enemy->getPositionY();
                        enemy->setPosition(place.x, std::min(footY - 1.0f, (box.bottom + box.top) / 2.0f - bodyAbove));
                        frame(); // sorted by depth, as the player sees it
                        const Rect drawn = pictureBox(enemy);
                        const ge::GEPoint centre((drawn.left + drawn.right) / 2.0f, (drawn.bottom + drawn.top) / 2.0f);
                        if (place.over) {
                            ASSERT_TRUE(answersAt(centre))
                                << "the enemy's middle " << centre.x << "," << centre.y << " lies on " << name << " "
                                << box << ", which would answer there without the enemy";
                        }
                        hero->getAI()->clearEnmity();
                        manager->setSelectedBuildId(-1);
                        manager->setSelectedSiteId(-1);

                        tap(centre);
                        EXPECT_FALSE(menus.isMenuOpen()) << "no menu opens under the enemy";
                        EXPECT_EQ(hero->getAI()->getTopTarget(), enemy->getId())
                            << "the hero goes for the enemy; paused " << field->getMissionEnd().isPaused() << " ops "
                            << Battlefield::isOperationsAllowed() << " dialogs "
                            << field->getLayer(Battlefield::kLayerDialogs)->getChildrenCount();
                        menus.closeMenus();
                        field->removeObject(enemy, true, true);
                    }
                }

                // A tap on the building's own picture where no unit is drawn, with a goblin standing at
                // its right: the point of its touch area nearest the goblin that no unit's picture
                // covers, within the goblin's reach for a tap on bare ground.
                if (!isSite) {
                    ASSERT_TRUE(runUntil([&] { return building->isIdle(); }, 30 * kFramesPerSecond))
                        << "a building's menu opens while no clock runs";
                }
                auto* goblin = new Farmer(kCampEnemy);
                ASSERT_TRUE(goblin->loadFile("farmer/goblin.tmd"));
                field->addObject(goblin);
                goblin->setPosition(box.right, footY - 1.0f);
                frame();
                const Rect goblinBox = pictureBox(goblin);
                const ge::GEPoint goblinMiddle((goblinBox.left + goblinBox.right) / 2.0f,
                                               (goblinBox.bottom + goblinBox.top) / 2.0f);
                bool found = false;
                ge::GEPoint bare;
                for (float y = box.bottom + 2.0f; y < box.top - 1.0f; y += 3.0f) {
                    for (float x = box.left + 2.0f; x < box.right - 1.0f; x += 3.0f) {
                        const ge::GEPoint at(x, y);
                        if (!answersAt(at) ||
                            (found && std::hypot(x - goblinMiddle.x, y - goblinMiddle.y) >=
                                          std::hypot(bare.x - goblinMiddle.x, bare.y - goblinMiddle.y))) {
                            continue;
                        }
                        bool covered = false;
                        for (GameObj* object : field->getFieldIndex().getObjects()) {
                            covered = covered || (object->asFarmer() != nullptr && holds(pictureBox(object), at));
                        }
                        if (!covered) {
                            bare = at;
                            found = true;
                        }
                    }
                }
                ASSERT_TRUE(found) << "some of " << name << "'s picture is clear of units";
                manager->setSelectedBuildId(-1);
                manager->setSelectedSiteId(-1);
                hero->getAI()->clearEnmity();
                tap(bare);
                EXPECT_TRUE(menus.isMenuOpen()) << "the tap at " << bare.x << "," << bare.y << " opens the menu";
                EXPECT_EQ(isSite ? manager->getSelectedSiteId() : manager->getSelectedBuildId(), target->getId());
                for (const AI::Enmity& enmity : hero->getAI()->getEnmity()) {
                    EXPECT_FALSE(enmity.id == goblin->getId() && enmity.threat >= GameLayer::kHeroAttackThreat)
                        << "the hero was not sent at the goblin beside it";
                }
                menus.closeMenus();
                field->removeObject(goblin, true, true);
            }
            if (round == 0) {
                // Each free site raises a building of the next kind, ordered with a short clock.
                const size_t before = manager->getBuilds().size();
                size_t ordered = 0;
                for (BuildBase* site :
                     std::vector<BuildBase*>(manager->getSites().begin(), manager->getSites().end())) {
                    if (!site->isFree()) {
                        continue;
                    }
                    BuildOrder order;
                    order.buildFile = kinds[nextKind++ % (sizeof(kinds) / sizeof(kinds[0]))];
                    ASSERT_EQ(BuildBase::orderBuild(site->getId(), 0.5f, order), 1) << order.buildFile;
                    ++ordered;
                }
                ASSERT_TRUE(
                    runUntil([&] { return manager->getBuilds().size() == before + ordered; }, 5 * kFramesPerSecond))
                    << "every ordered building stands";
            }
        }
        game->changeState(Game::kStateMap);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 100));
    }
    EXPECT_GE(nextKind, sizeof(kinds) / sizeof(kinds[0])) << "every kind of building was met";
    EXPECT_GE(sitesMet, 10);
    EXPECT_GE(buildingsMet, 5 + 1 + 10);
}

TEST_F(BattleTapsContentTest, ATapOnARechargingSkillButtonMovesNothing) {
    Battlefield* field = enterLevel("gate/campaign/1-2.level");
    ASSERT_NE(field, nullptr);
    Hero* hero = field->getHero();
    HeroSkillButton* button = field->getHeroSkillButton(0);
    ASSERT_TRUE(hero != nullptr && button != nullptr && button->getItem() != nullptr);
    ASSERT_FALSE(button->isLocked());
    const ge::GEPoint centre = worldCentre(button->getItem());

    tap(centre);
    ASSERT_TRUE(button->isCoolingDown()) << "the first tap casts the skill";
    float guardX = 0, guardY = 0;
    hero->getGuardPoint(&guardX, &guardY);
    const float heroX = hero->getPositionX();
    const float heroY = hero->getPositionY();

    tap(centre);
    tap(centre.x + 5.0f, centre.y - 5.0f);
    runFor(kFramesPerSecond);
    float afterX = 0, afterY = 0;
    hero->getGuardPoint(&afterX, &afterY);
    EXPECT_FLOAT_EQ(afterX, guardX) << "no walk was ordered";
    EXPECT_FLOAT_EQ(afterY, guardY);
    EXPECT_FLOAT_EQ(hero->getPositionX(), heroX);
    EXPECT_FLOAT_EQ(hero->getPositionY(), heroY);
    EXPECT_EQ(findNamed(field->getLayer(Battlefield::kLayerObjects), "hero_move"), nullptr) << "no walk marker";
    EXPECT_TRUE(button->isCoolingDown());
}

TEST_F(BattleTapsContentTest, ATapOnAnArmedConversionsBoardConvertsOnce) {
    Battlefield* field = enterLevel("gate/campaign/1-2.level");
    ASSERT_NE(field, nullptr);
    PlayerInfo* player = PlayerInfo::getInstance();
    testsupport::arrange(player)->crystals = 50;
    const GameSettings& settings = gameSettings();
    const int crystals = player->getCrystals();
    ASSERT_GE(crystals, settings.crystals_convert2_money_src);

    tapNamed(BattleHud::kMoneyConvertButton);
    ASSERT_TRUE(field->isConvertPending()) << "the first tap arms the conversion";
    auto* board = dynamic_cast<GK::UIButton*>(findNamed(runningScene(), "convert_money_board"));
    ASSERT_TRUE(board != nullptr && board->getMenuItem() != nullptr) << "the armed conversion shows its board";
    const ge::GEPoint at = worldCentre(board->getMenuItem());
    const int money = field->getPurse().getMoney();

    tap(at);
    EXPECT_EQ(player->getCrystals(), crystals - settings.crystals_convert2_money_src) << "the board's tap converts";
    EXPECT_GE(field->getPurse().getMoney(), money + settings.crystals_convert2_money_target);
    EXPECT_FALSE(field->isConvertPending());
    EXPECT_EQ(findNamed(runningScene(), "convert_money_board"), nullptr) << "the board goes with the conversion";

    tap(at);
    EXPECT_EQ(player->getCrystals(), crystals - settings.crystals_convert2_money_src) << "converted once";
    EXPECT_FALSE(field->isConvertPending());
}

TEST_F(BattleTapsContentTest, ADraggedTowerIsNotPlacedOnAStandingTowersPicture) {
    // The player takes the spike pit (tower 1) into battle; another pit already stands on the field.
    const TrapInfo* pit = GameLib::getInstance()->findTrap(1);
    ASSERT_NE(pit, nullptr);
    PlayerInfo* player = PlayerInfo::getInstance();
    arrange(player)->towerState[1] = 1;
    arrange(player)->towerSlots[0] = 1;
    Battlefield* field = enterLevel("gate/campaign/1-2.level");
    ASSERT_NE(field, nullptr);
    ASSERT_FALSE(field->getHeadsUp().getTrapButtons().empty());
    TrapButton* button = field->getHeadsUp().getTrapButtons()[0];
    const ge::GEPoint from = button->getParent()->convertToWorldSpace(button->getPosition());
    auto* standing = new Trap();
    ASSERT_TRUE(standing->loadFile(pit->trap));
    const ge::GEPoint at(420.0f, 140.0f);
    standing->setPosition(at.x, at.y);
    field->addObject(standing);
    field->addRedStone(100);

    const int before = towers(field);
    drag(from, ge::GEPoint(at.x + 36.0f, at.y));
    EXPECT_EQ(towers(field), before) << "the pits' pictures would overlap";
    EXPECT_FALSE(button->isCoolingDown());
    drag(from, ge::GEPoint(at.x + 60.0f, at.y));
    EXPECT_EQ(towers(field), before + 1) << "clear of the standing pit";
}

TEST_F(BattleTapsContentTest, AVictoryCollectsTheCrystalsLeftOnTheFieldAndShowsAllItGave) {
    // A save slot in use, so that the victory is saved.
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMain); }, 8 * kFramesPerSecond));
    ASSERT_NO_FATAL_FAILURE(playSlot(1));
    ASSERT_TRUE(runUntil([&] { return showing(Game::kStateBattle); }, 10 * kFramesPerSecond));
    Battlefield* field = enterLevel("gate/campaign/1-2.level");
    ASSERT_NE(field, nullptr);
    PlayerInfo* player = PlayerInfo::getInstance();
    const int crystals = player->getCrystals();
    ASSERT_TRUE(field->showCrystalDrop(2, 300.0f, 120.0f));
    ASSERT_TRUE(field->showCrystalDrop(3, 500.0f, 160.0f));

    field->missionCompleted();
    EXPECT_TRUE(field->getPurse().getCrystalDrops().empty()) << "none is left on the ground";
    const int reward = field->getMissionEnd().getCompletionReward();
    EXPECT_GE(reward, 1);
    EXPECT_EQ(player->getCrystals(), crystals + 2 + 3 + reward);
    EXPECT_EQ(readSlotFile().crystals, crystals + 2 + 3 + reward) << "saved with the reward";
    GK::Object* earned = findNamed(field->getMissionEnd().getCompletionPanel(), MissionEnd::kCompletionRewardLabel);
    ASSERT_NE(earned, nullptr);
    EXPECT_EQ(shownText(earned), "+" + std::to_string(2 + 3 + reward)) << "the crystals picked up and the reward";
}

TEST_F(BattleTapsContentTest, TheLevelLabelNamesTheLevelPlayedInEveryCampaignLevelAndAfterTheArena) {
    GameLib* lib = GameLib::getInstance();
    // The arena login leaves the arena's gate selected; the levels after it are started without the map.
    lib->setCurrentGate(72);
    lib->currentSubGate = 0;
    struct Case {
        const char* level;
        std::string label;
    } cases[] = {
        {"gate/arena/arena.level", lib->getGateName(72)},
        {"gate/campaign/1-1.level", "1-1"},
        {"gate/campaign/1-2.level", "1-2"},
        {"gate/campaign/1-3.level", "1-3"},
        {"gate/campaign/2-1.level", "2-1"},
        {"gate/campaign/1-1.level", "1-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Battlefield* field = enterLevel(c.level);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->getLevelLoader().getLevelLabel(), c.label);
        EXPECT_EQ(labelText(field->getLayer(Battlefield::kLayerHud), "GateTitle"), c.label);
        if (GK::Object* scene = field->getLevelLoader().getSceneObject()) {
            const std::string shown = labelText(scene, "level_name");
            EXPECT_TRUE(shown == "(none)" || shown == c.label) << "the scene shows " << shown;
        }
        game->changeState(Game::kStateMap);
        ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 100));
    }
}

// A building's sell button shows the gold the sale gives back, and selling gives that much.
TEST_F(BattleTapsContentTest, TheSellButtonShowsTheRefundTheSaleGives) {
    Battlefield* field = enterLevel("gate/campaign/1-2.level");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->getLevelLoader().getGate(), nullptr);
    field->getLevelLoader().getGate()->setStopped(true);
    Battlefield::setOperationsAllowed(true);
    // A barracks bought for 80 gold on a free site.
    BuildMgr* manager = BuildMgr::getInstance();
    BuildBase* site = nullptr;
    for (BuildBase* candidate : manager->getSites()) {
        site = site == nullptr && candidate->isFree() ? candidate : site;
    }
    ASSERT_NE(site, nullptr);
    const size_t before = manager->getBuilds().size();
    BuildOrder order;
    order.buildFile = "build/barracks_0.cfg";
    order.cost = 80;
    ASSERT_EQ(BuildBase::orderBuild(site->getId(), 0.5f, order), 1);
    ASSERT_TRUE(runUntil([&] { return manager->getBuilds().size() == before + 1; }, 5 * kFramesPerSecond));
    runFor(3);
    Build* building = manager->getBuilds().back();
    ASSERT_EQ(building->getValue(), 80);
    const int buildingId = building->getId();
    tap(building->getPositionX(), building->getPositionY() + 10.0f);
    ASSERT_TRUE(BuildMenuState::instance().isMenuOpen());
    ASSERT_EQ(manager->getSelectedBuildId(), buildingId);
    GK::UIWidget* sell = nullptr;
    for (GK::UIWidget* widget : collect<GK::UIWidget>(runningScene())) {
        if (widget->getName() == GameLayer::kSellButton && contenttest::shownOnScreen(widget)) {
            sell = widget;
        }
    }
    ASSERT_TRUE(sell != nullptr && sell->getMenuItem() != nullptr);
    const int refund = UIEventSystem::sellRefund(*building);
    EXPECT_GT(refund, 0);
    auto* amount = dynamic_cast<ge::GELabelAtlas*>(sell->getMenuItem()->getChildByTag(GameLayer::kCostLabelTag));
    ASSERT_NE(amount, nullptr) << "the sell button shows no amount";
    EXPECT_EQ(std::string(amount->getString()), std::to_string(refund));
    EXPECT_TRUE(contenttest::shownOnScreen(amount));

    const int gold = field->getPurse().getMoney();
    tap(worldCentre(sell->getMenuItem()));
    tap(worldCentre(sell->getMenuItem()));
    runFor(2);
    EXPECT_EQ(field->getPurse().getMoney(), gold + refund);
}

// The level's name is shown once, by the heads-up display, and no life bar lies across it or any
// other text of the battle screen: in every campaign level, the quarry gate and the arena, in both
// languages, with the longest names of the optional gates.
TEST_F(BattleTapsContentTest, TheLevelsNameStandsOnceAndClearOfEveryLifeBarInEveryLevelAndLanguage) {
    GameLib* lib = GameLib::getInstance();
    struct Case {
        int gate;
        const char* level;
    } cases[] = {
        {0, "gate/campaign/1-1.level"}, {0, "gate/campaign/1-2.level"},  {1, "gate/campaign/1-3.level"},
        {1, "gate/campaign/2-1.level"}, {70, "gate/campaign/1-2.level"}, {72, "gate/arena/arena.level"},
    };
    for (const char* language : {"English", "Chinese"}) {
        ASSERT_TRUE(game->setLanguage(language, true));
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << language << " " << c.level << " gate " << c.gate);
            lib->setCurrentGate(c.gate);
            lib->currentSubGate = 0;
            Battlefield* field = enterLevel(c.level);
            ASSERT_NE(field, nullptr);
            runFor(3);
            const std::string name = field->getLevelLoader().getLevelLabel();
            // The life bars: every bar's slot on the field and the keep's bar in the heads-up display.
            std::vector<Rect> bars;
            for (GK::Object* object : collect<GK::Object>(runningScene())) {
                const std::string& kind = object->getName();
                if ((kind == "slot" || kind == "stronghold_board") && contenttest::shownOnScreen(object)) {
                    for (ge::GESprite* sprite : collect<ge::GESprite>(object)) {
                        bars.push_back(worldRect(sprite));
                    }
                }
            }
            EXPECT_FALSE(bars.empty());
            int shown = 0;
            for (const auto& [node, text] : labelsUnder(runningScene())) {
                if (!contenttest::shownOnScreen(node) || text.empty()) {
                    continue;
                }
                shown += text == name ? 1 : 0;
                const Rect box = worldRect(node);
                for (const Rect& bar : bars) {
                    EXPECT_FALSE(box.overlaps(bar, 0.5f))
                        << "\"" << text << "\" " << box << " lies across a bar " << bar;
                }
            }
            EXPECT_EQ(shown, 1) << "the name " << name;
            game->changeState(Game::kStateMap);
            ASSERT_TRUE(runUntil([&] { return showing(Game::kStateMap); }, 100));
        }
    }
}

} // namespace battletaps
