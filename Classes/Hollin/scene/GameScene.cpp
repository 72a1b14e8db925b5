#include "scene/GameScene.h"

#include "Log.h"
#include "ObjectMaker.h"
#include "UILabel.h"
#include "UIWidget.h"
#include "actions/GEActionColor.h"
#include "app/Game.h"
#include "app/GameSettings.h"
#include "app/Sound.h"
#include "app/TextFormat.h"
#include "base/GEArray.h"
#include "base/GESet.h"
#include "battle/BattleEvents.h"
#include "battle/BattleHud.h"
#include "world/BlockGrid.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "battle/GlobalEffect.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "battle/UIEventSystem.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "buildings/BuildMgr.h"
#include "buildings/Trap.h"
#include "data/Achievement.h"
#include "data/AchievementCounters.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/UnitUpgradeCost.h"
#include "hud/ArcMenu.h"
#include "hud/Notice.h"
#include "hud/ScreenStage.h"
#include "hud/TrapButton.h"
#include "hud/WidgetSelection.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "platform/GETouch.h"
#include "script/Teach.h"
#include "text/GELabelAtlas.h"
#include "text/GEMenuItem.h"
#include "units/AI.h"
#include "units/Hero.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {
// The battle is left with a one-second fade.
constexpr int kLeaveTransitionKind = 18;
constexpr float kLeaveTransitionSeconds = 1.0f;
constexpr float kLevelSwitchFadeSeconds = 2.0f;
// A hero cannot walk onto a cell of this block byte.
constexpr int kBlockedForHero = 1;
const ge::geColor3B kPriceShort{255, 0, 0};
const ge::geColor3B kPriceMet{255, 255, 255};

float distance(const ge::GEPoint& a, const ge::GEPoint& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The widest half-width of the visible sprites under a node, itself included, raised into `reach`.
void widestHalf(ge::GENode* node, float& reach) {
    if (node == nullptr || !node->isVisible()) {
        return;
    }
    if (auto* sprite = dynamic_cast<ge::GESprite*>(node)) {
        reach = std::max(reach, sprite->getContentSize().width * std::fabs(sprite->getScaleX()) / 2.0f);
    }
    const ge::GEArray* children = node->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        widestHalf(static_cast<ge::GENode*>(children->objectAtIndex(i)), reach);
    }
}

// How far a tower's ground reaches from its foot: its radius, or half its picture's width when the
// picture is wider, so that two towers never stand on each other's pictures.
float footprint(Trap* tower) {
    float reach = tower->getRadius();
    widestHalf(tower->getNode(), reach);
    return reach;
}

// The integer property `key` of the widget's "click" event, 0 when absent; `found` tells whether it is there.
int clickProperty(GK::UIWidget* widget, const char* key, bool* found = nullptr) {
    GK::EventData* click = widget != nullptr ? widget->getEvent("click") : nullptr;
    bool present = false;
    int value = 0;
    if (click != nullptr) {
        const auto property = click->properties.find(key);
        present = property != click->properties.end();
        value = present ? std::atoi(property->second.c_str()) : 0;
    }
    if (found != nullptr) {
        *found = present;
    }
    return value;
}

// The tint of an upgrade button the units' level holds back.
constexpr unsigned char kHeldGrey = 142;

ge::GELabelAtlas* costLabelOf(GK::UIWidget* button) {
    ge::GEMenuItem* item = button != nullptr ? button->getMenuItem() : nullptr;
    return item != nullptr ? dynamic_cast<ge::GELabelAtlas*>(item->getChildByTag(GameLayer::kCostLabelTag)) : nullptr;
}

// Enables the item and whitens its label when gold meets the price; disables and reddens it otherwise.
void paintPrice(GK::UIWidget* button, int price, int gold) {
    ge::GEMenuItem* item = button->getMenuItem();
    const bool affordable = gold >= price;
    if (ge::GELabelAtlas* label = costLabelOf(button)) {
        label->setColor(affordable ? kPriceMet : kPriceShort);
    }
    if (item != nullptr) {
        item->setEnabled(affordable);
    }
}

// What a touch at `point` reaches: the topmost thing drawn there (FieldIndex::answerTouch). The hero
// goes for the units he may attack while he lives and is not passive; otherwise no unit answers.
FieldIndex::TouchAnswer answerTouchAt(Battlefield* field, const ge::GEPoint& point) {
    Hero* hero = field->getHero();
    AI* ai = hero != nullptr ? hero->getAI() : nullptr;
    Farmer* attacker = hero != nullptr && !hero->isDead() && (ai == nullptr || !ai->isPassive()) ? hero : nullptr;
    return field->getFieldIndex().answerTouch(point.x, point.y, GameLayer::kBuildingHitFactor,
                                              GameLayer::kHeroPickRadius, attacker);
}

} // namespace

GameLayer* GameLayer::create() {
    auto* layer = new GameLayer();
    registerGameEventSystems();
    return ge::finishCreate(layer, layer->init());
}

GameLayer::~GameLayer() {
    Sound::destroy(m_locateSound);
}

GameObj* GameLayer::getTrapBeingPlaced() const {
    return GameObjManager::getInstance()->find(m_placingTrapId);
}

bool GameLayer::onInit() {
    auto* field = ge::createAutoreleased<Battlefield>();
    field->start();
    addChild(field);
    m_battlefield = field;
    const std::string& chosen = NextLevelInfo::instance().levelPath;
    const std::string level = chosen.empty() ? LevelLoader::kFallbackLevel : chosen;
    if (!field->loadLevel(level)) {
        GK_LOG_ERROR("the battle cannot start: level " + level + " does not load", "game.scene");
        return false;
    }
    // The icon and the overlay only show; a battle without them is still played.
    m_trapErrorIcon = GK::createObjectFromFile(kTrapErrorIconFile, 1);
    if (m_trapErrorIcon != nullptr) {
        addChild(m_trapErrorIcon, kTrapErrorIconZ);
        m_trapErrorIcon->setVisible(false);
        m_trapErrorIcon->applyAction();
    } else {
        GK_LOG_ERROR(std::string(kTrapErrorIconFile) + " not found!", "game.scene");
    }
    if (GK::Object* overlay = GK::createObjectFromFile(kBeginOverlayFile, 1)) {
        if (auto* tips = dynamic_cast<GK::UILabelBase*>(overlay->findObjectByName(kBeginTipsLabel, 1))) {
            tips->setText(GameLib::getInstance()->getLoadingTip());
        }
        overlay->applyAction();
        overlay->collectTriggers();
        // On the battlefield over its layers and under its pause and result panels; it removes itself.
        field->addChild(overlay, MissionEnd::kPanelZ - 1, kBeginOverlayTag);
    } else {
        GK_LOG_ERROR(std::string(kBeginOverlayFile) + " not found!", "game.scene");
    }
    m_locateSound = Sound::create(gameSettings().locate_tower_effect);
    setTouchEnabled(true);
    return true;
}

GK::Object* GameLayer::getBeginOverlay() {
    Battlefield* field = liveField();
    return field != nullptr ? dynamic_cast<GK::Object*>(field->getChildByTag(kBeginOverlayTag)) : nullptr;
}

Battlefield* GameLayer::liveField() {
    // The next battle's battlefield replaces (and frees) this one while this screen still runs its
    // leaving transition: once it is not the current one, the pointer is only compared, never followed.
    if (m_battlefield != nullptr && m_battlefield != Battlefield::current()) {
        m_battlefield = nullptr;
    }
    return m_battlefield;
}

void GameLayer::onExit() {
    // The menus are the battle's (its world's): once another battle has replaced this one, they went
    // with it, and the current ones are the new battle's.
    if (Battlefield* field = liveField()) {
        field->setPaused(true, false, true);
        BuildMenuState::instance().closeMenus();
        ArcMenu::releaseAll();
    }
    Sound::destroy(m_locateSound);
    m_locateSound = nullptr;
    IGameLayer::onExit();
}

void GameLayer::onUpdate(float dt) {
    Battlefield* field = liveField();
    BuildMenuState& menus = BuildMenuState::instance();
    if (field != nullptr) {
        if (field->getPurse().isMoneyGained()) {
            refreshCostLabels();
            field->getPurse().clearMoneyGained();
        } else if (auto* building = dynamic_cast<Build*>(
                       GameObjManager::getInstance()->find(BuildMgr::getInstance()->getSelectedBuildId()))) {
            if (building->isHit()) {
                refreshCostLabels();
                building->clearHit();
            }
        }
        if (menus.isMenuOpen() &&
            (field->getMissionEnd().isMissionFailed() || field->getMissionEnd().isMissionCompleted())) {
            menus.closeMenus();
        }
        // The opening tip greets the battle's start: a pause in its first seconds ends it, so that none
        // of it shows beside the pause panel.
        if (MissionEnd::isPausedByPanel()) {
            field->removeChildByTag(kBeginOverlayTag, true);
        }
    }
    GlobalEffect::updateAll(dt);
    // The request is the running level's: this layer's level, while its battlefield is the live one.
    std::string level;
    if (field != nullptr && takeRequestedLevel(level)) {
        switchLevel(level);
    }
}

void GameLayer::switchLevel(const std::string& level) {
    if (liveField() == nullptr) {
        return;
    }
    m_battlefield->clear();
    if (m_battlefield->loadLevel(level)) {
        runAction(ge::GEFadeOut::create(kLevelSwitchFadeSeconds));
        return;
    }
    // A level that does not load leaves an empty field: the player goes back to the map.
    GK_LOG_ERROR("the requested level " + level + " does not load; back to the map", "game.scene");
    Game* game = Game::getInstance();
    if (game != nullptr) {
        game->changeState(Game::kStateMap);
    }
    if (game == nullptr || game->getCurrentState() != Game::kStateMap) {
        GK_LOG_ERROR("the map screen is not available; the battle screen stays", "game.scene");
    }
}

bool GameLayer::takeTouch(ge::GESet* touches, ge::GEPoint& point) {
    if (touches == nullptr || touches->count() == 0 || !Battlefield::isOperationsAllowed() || liveField() == nullptr ||
        m_battlefield->getMissionEnd().isPaused()) {
        return false;
    }
    auto* touch = dynamic_cast<ge::GETouch*>(touches->anyObject());
    if (touch == nullptr) {
        return false;
    }
    point = Game::toGLPoint(touch->getLocationInView());
    return true;
}

Build* GameLayer::pressedProducer() const {
    auto* building = dynamic_cast<Build*>(GameObjManager::getInstance()->find(m_pressedBuildId));
    return building != nullptr && building->isProduceBuild() ? building : nullptr;
}

void GameLayer::onTouchesBegan(ge::GESet* touches, ge::GEEvent*) {
    ge::GEPoint point;
    if (!takeTouch(touches, point)) {
        return;
    }
    m_touchStart = point;
    m_dragged = false;
    // Only a building that answers the touch is pressed: a drag that starts on an enemy drawn over the
    // barracks sets no rally point.
    const FieldIndex::TouchAnswer answer = answerTouchAt(m_battlefield, point);
    m_pressedBuildId = answer.kind == FieldIndex::TouchAnswer::kBuilding ? answer.id : -1;
    if (Build* producer = pressedProducer()) {
        m_battlefield->addMarchPathBuild(producer->getId());
        producer->clearWaypoints();
    }
    // A marked menu button waits for its confirming tap no longer once the field is touched.
    selectWidget(nullptr);
    if (getTrapBeingPlaced() == nullptr) {
        startTrapPlacement(point);
    }
    m_battlefield->pickUpCrystal(point.x, point.y, kCrystalPickUpRadius);
}

void GameLayer::onTouchesMoved(ge::GESet* touches, ge::GEEvent*) {
    ge::GEPoint point;
    if (!takeTouch(touches, point)) {
        return;
    }
    dragTrap(point);
    if (distance(point, m_touchStart) > kDragDistance) {
        if (Build* producer = pressedProducer()) {
            const ge::GEPoint from(producer->getPositionX(), producer->getPositionY());
            producer->previewWaypoint({from, point});
        }
        m_dragged = true;
    }
}

void GameLayer::onTouchesEnded(ge::GESet* touches, ge::GEEvent*) {
    ge::GEPoint point;
    if (!takeTouch(touches, point)) {
        return;
    }
    if (finishDrag(point)) {
        return;
    }
    // Cancelling an armed conversion uses the touch, but the tap may still open a menu.
    bool used = false;
    if (m_battlefield->isConvertPending()) {
        m_battlefield->onCrystalsConvert(-1);
        used = true;
    }
    BuildMenuState& menus = BuildMenuState::instance();
    if (menus.isMenuOpen()) {
        menus.closeMenus();
        return;
    }
    // The topmost thing drawn where the finger is answers: an enemy drawn over a building or a site is
    // the hero's target, the building's picture where no unit is drawn opens its menu.
    const FieldIndex::TouchAnswer answer = answerTouchAt(m_battlefield, point);
    switch (answer.kind) {
    case FieldIndex::TouchAnswer::kSite:
        if (tapSite(dynamic_cast<BuildBase*>(GameObjManager::getInstance()->find(answer.id)))) {
            return;
        }
        break;
    case FieldIndex::TouchAnswer::kBuilding:
        if (tapBuilding(dynamic_cast<Build*>(GameObjManager::getInstance()->find(answer.id)))) {
            return;
        }
        break;
    case FieldIndex::TouchAnswer::kUnit:
        if (!used) {
            attackUnit(answer.id);
        }
        return;
    case FieldIndex::TouchAnswer::kNone:
        break;
    }
    if (!used) {
        moveHero(point);
    }
}

void GameLayer::onTouchesCancelled(ge::GESet*, ge::GEEvent*) {
    if (liveField() != nullptr && getTrapBeingPlaced() != nullptr) {
        dropTrap();
    }
    endPlacement();
    m_dragged = false;
    m_pressedBuildId = -1;
}

TrapButton* GameLayer::placingButton() const {
    if (m_battlefield == nullptr || m_placingButtonIndex < 0) {
        return nullptr;
    }
    const std::vector<TrapButton*>& buttons = m_battlefield->getHeadsUp().getTrapButtons();
    return size_t(m_placingButtonIndex) < buttons.size() ? buttons[size_t(m_placingButtonIndex)] : nullptr;
}

void GameLayer::startTrapPlacement(const ge::GEPoint& point) {
    const std::vector<TrapButton*>& buttons = m_battlefield->getHeadsUp().getTrapButtons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        TrapButton* button = buttons[i];
        if (button == nullptr || button->isCoolingDown()) {
            continue;
        }
        // The button's rectangle is in its parent's space, wherever the cabinet stands in the screen.
        ge::GENode* parent = button->getParent();
        const ge::GEPoint local = parent != nullptr ? parent->convertToNodeSpace(point) : point;
        if (!button->getRect().containsPoint(local)) {
            continue;
        }
        if (m_battlefield->getPurse().getRedStone() < button->getCost()) {
            return;
        }
        auto* trap = new Trap();
        if (!trap->loadFile(button->getTowerFile())) {
            delete trap;
            return;
        }
        trap->setPosition(point.x, point.y);
        trap->setCamp(kCampPlayer);
        m_battlefield->addObject(trap);
        m_placingTrapId = trap->getId();
        m_placingButtonIndex = int(i);
        return;
    }
}

void GameLayer::dragTrap(const ge::GEPoint& point) {
    auto* trap = dynamic_cast<Trap*>(getTrapBeingPlaced());
    if (trap == nullptr) {
        return;
    }
    trap->setPosition(point.x, point.y);
    BlockGrid* grid = m_battlefield->getLevelLoader().getBlockGrid();
    const int cell = grid != nullptr ? grid->cellAt(point) : -1;
    bool invalid = cell != 0 || distance(point, m_touchStart) < kTowerMinDrag;
    if (!invalid) {
        const float reach = footprint(trap);
        for (GameObj* object : m_battlefield->getFieldIndex().getObjects()) {
            auto* other = dynamic_cast<Trap*>(object);
            if (other == nullptr || other == trap) {
                continue;
            }
            const ge::GEPoint at(other->getPositionX(), other->getPositionY());
            if (distance(point, at) < reach + footprint(other)) {
                invalid = true;
                break;
            }
        }
    }
    m_placementInvalid = invalid;
    if (m_trapErrorIcon != nullptr) {
        m_trapErrorIcon->setPosition(point.x, point.y);
        m_trapErrorIcon->setVisible(invalid);
    }
}

bool GameLayer::finishDrag(const ge::GEPoint& point) {
    if (getTrapBeingPlaced() != nullptr) {
        dragTrap(point);
        if (m_placementInvalid) {
            // A tower let go where it was picked up was tapped, not dragged: say how one is placed.
            TrapButton* button = placingButton();
            if (button != nullptr && distance(point, m_touchStart) < kTowerMinDrag) {
                Notice::show(formatText(kDragTowerText, {button->getTowerName()}));
            }
            dropTrap();
        } else {
            placeTrap(point);
        }
        endPlacement();
        return true;
    }
    if (!m_dragged) {
        return false;
    }
    if (Build* producer = pressedProducer()) {
        const ge::GEPoint from(producer->getPositionX(), producer->getPositionY());
        producer->addWaypoint({from, point});
        if (GK::Object* marker = showMarker(kRallyMarkerFile, point, true)) {
            m_lastRallyMarkerId = marker->getObjectId();
        }
    }
    return true;
}

void GameLayer::placeTrap(const ge::GEPoint& point) {
    auto* trap = dynamic_cast<Trap*>(getTrapBeingPlaced());
    if (trap == nullptr) {
        return;
    }
    trap->setPosition(point.x, point.y);
    if (m_locateSound != nullptr) {
        m_locateSound->play(false);
    }
    trap->setActive(true);
    if (TrapButton* button = placingButton()) {
        button->startCooldown();
        m_battlefield->spendRedStone(button->getCost());
        Achievement::addCounter(kCounterTowersPlaced, 1, kCounterKeepNegative);
        Teach* teach = Teach::getInstance();
        if (teach != nullptr && teach->isType8()) {
            teach->check(trap);
        }
    }
    m_placingTrapId = -1;
    m_placingButtonIndex = -1;
}

void GameLayer::dropTrap() {
    if (GameObj* trap = getTrapBeingPlaced()) {
        m_battlefield->removeObject(trap, true, true);
    }
    m_placingTrapId = -1;
}

void GameLayer::endPlacement() {
    m_placingTrapId = -1;
    m_placingButtonIndex = -1;
    m_placementInvalid = false;
    if (m_trapErrorIcon != nullptr) {
        m_trapErrorIcon->setVisible(false);
    }
}

ArcMenu* GameLayer::cachedMenu(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    return dynamic_cast<ArcMenu*>(GK::Object::getObjectById(ArcMenu::lookupMenuId(path)));
}

bool GameLayer::tapSite(BuildBase* site) {
    if (site == nullptr || site->getMenuFile().empty()) {
        return false;
    }
    BuildMenuState::instance().pricedButtons().clear();
    ArcMenu* menu = cachedMenu(site->getMenuFile());
    if (menu == nullptr) {
        return false;
    }
    openBuildSiteMenu(menu, site);
    return true;
}

bool GameLayer::tapBuilding(Build* building) {
    if (building == nullptr) {
        return false;
    }
    if (!building->isIdle()) {
        return true; // a clock runs: nothing to choose until it ends
    }
    // Built on first use: a building raised on a site has no layout building of its kind that would
    // have filled the cache at the level's load.
    ArcMenu* menu = building->getMenuFile().empty() ? nullptr : ArcMenu::getMenu(building->getMenuFile());
    if (menu == nullptr) {
        return false;
    }
    processArcBuildMenu(menu, building);
    return true;
}

void GameLayer::openBuildSiteMenu(ArcMenu* menu, BuildBase* site) {
    for (const char* name : kSiteButtons) {
        refreshBuildButton(menu, name);
    }
    menu->setPosition(site->getPositionX() + menu->getOffsetX(), site->getPositionY() + menu->getOffsetY());
    menu->open(this);
    BuildMgr::getInstance()->setSelectedSiteId(site->getId());
    BuildMenuState::instance().setMenuOpen(true);
}

void GameLayer::refreshBuildButton(ArcMenu* menu, const char* name) {
    GK::UIWidget* button = menu->findButton(name);
    if (button == nullptr) {
        return;
    }
    button->setVisible(true);
    const int price = clickProperty(button, "build_cost");
    showCostLabel(button, price);
    BuildMenuState::instance().pricedButtons().push_back({button->getObjectId(), price, false});
}

void GameLayer::processArcBuildMenu(ArcMenu* menu, Build* building) {
    std::vector<PricedButton>& priced = BuildMenuState::instance().pricedButtons();
    priced.clear();
    if (GK::UIWidget* upgrade = menu->findButton(kUpgradeButton)) {
        // An upgrade the units' level holds back shows greyed and without a price; a tap on it says
        // where the level is bought (UIEventSystem).
        const bool allowed = BuildMgr::unitLevelAllows(*building);
        const bool held =
            !allowed && BuildMgr::getInstance()->hasNextLevel(*building, clickProperty(upgrade, "special") == 1);
        upgrade->setVisible(allowed || held);
        if (auto* look = dynamic_cast<ge::GERGBAProtocol*>(upgrade->getMenuItem())) {
            const unsigned char level = held ? kHeldGrey : 255;
            look->setColor(ge::geColor3B{level, level, level});
        }
        if (allowed) {
            const int price = clickProperty(upgrade, "upgrade_cost");
            showCostLabel(upgrade, price);
            priced.push_back({upgrade->getObjectId(), price, false});
        }
        if (ge::GELabelAtlas* label = costLabelOf(upgrade)) {
            label->setVisible(allowed);
        }
    }
    if (GK::UIWidget* population = menu->findButton(kPopulationButton)) {
        const bool can = building->getPopulation() < building->getMaxPopulation();
        population->setVisible(can);
        if (can) {
            const int price =
                UnitUpgradeCost::getInstance()->getCost(building->getBuildType(), building->getPopulation() + 1);
            showCostLabel(population, price);
            priced.push_back({population->getObjectId(), price, false});
        }
    }
    if (GK::UIWidget* repair = menu->findButton(kRepairButton)) {
        repair->setVisible(true);
        bool found = false;
        const int price = clickProperty(repair, "reapir_cost", &found);
        if (!found) {
            GK_LOG_ERROR("processBuildMenu repair button attribute reapir_cost not found!", "processBuildMenu");
        }
        showCostLabel(repair, price);
        if (building->getLife() >= building->getLifeMax() && repair->getMenuItem() != nullptr) {
            repair->getMenuItem()->setEnabled(false);
        }
        priced.push_back({repair->getObjectId(), price, true});
    }
    // The sale's refund on the sell button, in the colour of a price that is met: gold it gives.
    if (GK::UIWidget* sell = menu->findButton(kSellButton)) {
        writeAmountLabel(sell, UIEventSystem::sellRefund(*building));
        if (ge::GELabelAtlas* label = costLabelOf(sell)) {
            label->setColor(kPriceMet);
        }
    }
    menu->setPosition(building->getPositionX() + menu->getOffsetX(), building->getPositionY() + menu->getOffsetY());
    menu->open(this);
    BuildMgr::getInstance()->setSelectedBuildId(building->getId());
    BuildMenuState::instance().setMenuOpen(true);
}

void GameLayer::showCostLabel(GK::UIWidget* button, int price) {
    if (button->getMenuItem() == nullptr) {
        return;
    }
    writeAmountLabel(button, price);
    paintPrice(button, price, m_battlefield != nullptr ? m_battlefield->getPurse().getMoney() : 0);
}

void GameLayer::writeAmountLabel(GK::UIWidget* button, int amount) {
    ge::GEMenuItem* item = button->getMenuItem();
    if (item == nullptr) {
        return;
    }
    const std::string text = std::to_string(amount);
    if (ge::GELabelAtlas* label = costLabelOf(button)) {
        label->setString(text.c_str());
    } else {
        const GameSettings& settings = gameSettings();
        ge::GELabelAtlas* created = ge::GELabelAtlas::create(text.c_str(), settings.build_menu_label_font.c_str(),
                                                             unsigned(settings.build_menu_label_char_width),
                                                             unsigned(settings.build_menu_label_char_height), '.');
        if (created != nullptr) {
            created->setAnchorPoint(ge::GEPoint(0.5f, 0.5f));
            created->setPosition(float(settings.build_menu_label_offset_x), float(settings.build_menu_label_offset_y));
            item->addChild(created, kCostLabelTag, kCostLabelTag);
        } else {
            GK_LOG_ERROR("the build menu's price font " + settings.build_menu_label_font + " cannot be loaded",
                         "game.scene");
        }
    }
}

void GameLayer::refreshCostLabels() {
    const int gold = m_battlefield != nullptr ? m_battlefield->getPurse().getMoney() : 0;
    for (const PricedButton& entry : BuildMenuState::instance().pricedButtons()) {
        auto* button = dynamic_cast<GK::UIWidget*>(GK::Object::getObjectById(entry.widgetId));
        if (button == nullptr || !button->isVisible()) {
            continue;
        }
        paintPrice(button, entry.price, gold);
        if (entry.repair) {
            auto* building = dynamic_cast<Build*>(
                GameObjManager::getInstance()->find(BuildMgr::getInstance()->getSelectedBuildId()));
            if (building == nullptr) {
                break;
            }
            ge::GEMenuItem* item = button->getMenuItem();
            if (building->getLife() >= building->getLifeMax() && item != nullptr && item->isEnabled()) {
                item->setEnabled(false);
            }
        }
    }
}

GK::Object* GameLayer::showMarker(const char* path, const ge::GEPoint& point, bool onTop) {
    GK::Object* marker = GK::createObjectFromFile(path, 1);
    if (marker == nullptr) {
        GK_LOG_ERROR(std::string(path) + " not found!", "game.scene");
        return nullptr;
    }
    marker->setPosition(point.x, point.y);
    marker->applyAction();
    m_battlefield->reorderObject(marker, onTop);
    return marker;
}

void GameLayer::attackUnit(int targetId) {
    Hero* hero = m_battlefield->getHero();
    auto* target = GameObjManager::getInstance()->findFarmer(targetId);
    if (hero == nullptr || hero->isDead() || target == nullptr) {
        return;
    }
    hero->orderAttack(targetId, kHeroAttackThreat);
    target->blink(kTargetBlinkSeconds);
}

bool GameLayer::moveHero(const ge::GEPoint& point) {
    Hero* hero = m_battlefield->getHero();
    if (hero == nullptr || hero->isDead()) {
        return true;
    }
    const ge::GEPoint destination(point.x, point.y + hero->getCenterOffsetY());
    BlockGrid* grid = m_battlefield->getLevelLoader().getBlockGrid();
    if (grid != nullptr && grid->cellAt(destination) == kBlockedForHero) {
        showMarker(kHeroCannotMoveMarkerFile, destination, false);
        return false;
    }
    showMarker(kHeroMoveMarkerFile, destination, false);
    hero->moveTo(destination);
    return true;
}

bool GameScene::init() {
    m_layer = GameLayer::create();
    if (m_layer == nullptr) {
        return false;
    }
    // A stage, so that the result panels can move achievements' notices off their titles and stars.
    m_scene = ScreenStage::create();
    fitLayer(m_layer);
    m_layer->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    m_layer->setPosition(0.0f, 0.0f);
    m_scene->addChild(m_layer);
    m_transitionKind = kLeaveTransitionKind;
    m_transitionDuration = kLeaveTransitionSeconds;
    return true;
}
