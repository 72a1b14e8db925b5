/*
 * Turns a level description into a playable field and starts the same level over on request. A
 * load first fills m_keys, selects the level in GameLib and resolves the paths among the keys; the
 * layers, background, scenes, script, layout, grid, weather and hero are then built from them. The
 * order matters: the label needs the selection, and the sky scene goes into a layer made earlier.
 * A restart goes through the battlefield, which calls back into the loader.
 */
#include "battle/LevelLoader.h"

#include "Decal.h"
#include "DescriptionReader.h"
#include "Expression.h"
#include "Log.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "StringUtils.h"
#include "battle/Battlefield.h"
#include "world/BlockGrid.h"
#include "battle/BuildLayout.h"
#include "battle/HeroRevival.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "data/Achievement.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "nodes/GEDirector.h"
#include "nodes/GESprite.h"
#include "platform/GEEGLViewProtocol.h"
#include "online/DataInterface.h"
#include "script/Gate.h"
#include "units/Hero.h"

LevelLoader::LevelLoader(Battlefield& field) : m_field(field), m_failurePanelFile(LevelLoader::kFailurePanelFile) {}

// Defined here because the header only forward-declares the types its unique_ptr members hold, and
// deleting them needs the complete types.
LevelLoader::~LevelLoader() = default;

// Paths, keys and weather stay as they are; only the owned parts go, so their getters return null
// until the next load.
void LevelLoader::clear() {
    m_gate.reset();
    m_layout.reset();
    m_blockGrid.reset();
    m_background.reset();
}

void LevelLoader::setLevelPaths(const std::string& levelPath, const std::string& nextPath, float nextMapX,
                                float nextMapY) {
    m_levelPath = levelPath;
    // "gate/campaign/0.level" has its last slash at index 13, so the file name is "0.level"; a
    // path without a slash is the file name itself.
    const size_t slash = levelPath.find_last_of('/');
    m_levelFileName = slash == std::string::npos ? levelPath : levelPath.substr(slash + 1);
    m_keys.next = nextPath;
    m_keys.nextMapX = nextMapX;
    m_keys.nextMapY = nextMapY;
}

void LevelLoader::setBlockGrid(BlockGrid* grid) {
    // The loader becomes the owner and deletes the grid it held, so the argument must not be that
    // same grid.
    m_blockGrid.reset(grid);
}

// The object comes back without a parent, and the caller must add it to a node. The text in what
// serves only the log.
GK::Object* LevelLoader::loadSceneObject(const std::string& path, const char* what) {
    GK::Object* scene = GK::createObjectFromFile(path.c_str(), 1);
    if (scene == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("Load battlefield %s failed! %s", what, path.c_str()), "game.battlefield");
        return nullptr;
    }
    scene->applyAction();
    return scene;
}

bool LevelLoader::load(const std::string& path) {
    GK_LOG_INFO(
        GK::stringFormat("...........................Load Level %s..................................", path.c_str()),
        "A");
    const GK::ObjectCD* level = GK::loadCDFile(path.c_str(), 1);
    if (level == nullptr) {
        GK_LOG_ERROR("Level " + path + " cannot be read as a description", "game.battlefield");
        return false;
    }
    // Passing the present next values back changes only the path and file name. This waits until
    // the file has been read, so an unreadable path leaves the former level's path in place.
    setLevelPaths(path, m_keys.next, m_keys.nextMapX, m_keys.nextMapY);
    // Back to the campaign panel before the arena test, or a campaign level played after an arena
    // one would keep the arena's panel.
    m_failurePanelFile = LevelLoader::kFailurePanelFile;
    if (!m_keys.read(*level)) {
        return false;
    }
    LevelSettings& settings = m_keys.settings;
    if (settings.arenaModel) {
        m_failurePanelFile = LevelLoader::kArenaFailurePanelFile;
        // MissionEnd::missionFailed submits this counter as the round's score, so each arena level
        // starts it at 0.
        Achievement::setCounters(kCounterArenaScore, 1, 0);
    }
    // The selection names the level being played, whichever way it was started: its label, reward,
    // stars and progress are this level's.
    GameLib* lib = GameLib::getInstance();
    lib->selectLevel(path);
    m_levelLabel = lib->getSelectionLabel();
    GK::defineExpressionConstant("CURRENT_LEVEL_NAME", m_levelLabel);
    m_field.initGrid();

    // m_keys outlives a level, so the former level's limit is cleared before the key is read.
    settings.neutralMax = 0;
    int startMoney = 0;
    int startRedStone = 0;
    const GK::DescriptionReader reader(*level, "loadLevel");
    reader.getInt("neutral_max", &settings.neutralMax);
    reader.getInt("start_money", &startMoney);
    reader.getInt("start_red_stone", &startRedStone);
    // Flips the vertical axis, and must run once per read: were the field 640 high, 100 would
    // become 540. MissionEnd::rememberMapPosition hands on the flipped value.
    m_keys.nextMapY = Battlefield::kFieldHeight - m_keys.nextMapY;
    m_field.getPurse().startLevel(startMoney, startRedStone);
    const HeroInfo* hero = lib->findSelectedHero();
    m_heroPath = hero != nullptr ? hero->farmer : std::string();

    // Rewritten in place, so later steps and MissionEnd see resolved paths. Empty keys stay empty,
    // because the scene and sky steps take an empty path to mean there is none.
    for (std::string* relative : {&m_keys.background, &m_keys.skyScene, &m_keys.scene, &m_keys.gate, &m_keys.layout,
                                  &m_keys.block, &m_keys.next}) {
        if (!relative->empty()) {
            std::string resolved;
            GK::ObjectCD::resolvePath(resolved, level, *relative);
            *relative = resolved;
        }
    }
    if (!m_field.loadLayersAndPanels()) {
        GK_LOG_ERROR("Load layer failed! " + path, "game.battlefield");
        return false;
    }
    if (!loadBackground(m_keys.background)) {
        GK_LOG_ERROR("Load battlefield background failed! " + m_keys.background, "game.battlefield");
        return false;
    }
    // Cleared even when the new level names no scene, so getSceneObject() cannot return the last
    // level's.
    if (m_sceneObject != nullptr) {
        m_sceneObject->removeFromParentAndCleanup(true);
        m_sceneObject = nullptr;
    }
    if (!m_keys.scene.empty()) {
        m_sceneObject = loadSceneObject(m_keys.scene, "scene");
        if (m_sceneObject == nullptr) {
            return false;
        }
        m_field.addChild(m_sceneObject, m_sceneObject->getZOrder());
    }
    if (!m_keys.skyScene.empty()) {
        GK::Object* sky = loadSceneObject(m_keys.skyScene, "sky scene");
        if (sky == nullptr) {
            return false;
        }
        // No member points to the sky scene; it is reached only through its layer.
        m_field.getLayer(Battlefield::kLayerSky)->addChild(sky, sky->getZOrder());
    }
    // The new gate is stored before it loads, so after a failure getGate() is not null but its
    // script is not loaded. The layout and the grid work the same way.
    m_gate = std::make_unique<Gate>();
    if (!m_gate->load(m_keys.gate)) {
        GK_LOG_ERROR("Load battlefield gate failed! " + m_keys.gate, "game.battlefield");
        return false;
    }
    m_layout = std::make_unique<BuildLayout>();
    if (!m_layout->init(m_keys.layout)) {
        GK_LOG_ERROR("Load battlefield build layout failed! " + m_keys.layout, "game.battlefield");
        return false;
    }
    m_blockGrid = std::make_unique<BlockGrid>();
    if (!m_blockGrid->load(m_keys.block)) {
        GK_LOG_ERROR("Load battlefield block grid failed! " + m_keys.block, "game.battlefield");
        return false;
    }
    // Emptied first: a level without weather shows none of the last level's.
    m_weather.clear();
    if (!m_keys.weather.empty() && !m_weather.init(m_keys.weather)) {
        return false;
    }
    // Resets the outcome flags; with one still set, missionFailed and missionCompleted would
    // return at once.
    m_field.getMissionEnd().startLevel();
    Hero* levelHero = m_field.placeHero(m_heroPath, settings.heroPosX, settings.heroPosY);
    if (levelHero == nullptr) {
        return false;
    }
    m_field.addObject(levelHero);
    m_field.getRevival().startLevel();
    m_field.loadBattleFieldUI();

    levelHero->levelUp(m_field.getHeroLevel());
    // The last counter is included, hence the + 1. The zeros must come before the copies below,
    // which are added to what the counters hold.
    Achievement::setCounters(kCounterLevelFirst, kCounterLevelLast - kCounterLevelFirst + 1, 0);
    // The level's kills and deaths start as copies of the all-time ones.
    for (int i = kCounterHeroKills; i <= kCounterUnitDeaths; ++i) {
        // The level counters must keep the order of the all-time ones, as i indexes both. With 120
        // kills at load and 135 at victory, missionCompleted works out 120 - 135 and keeps 15.
        Achievement::addCounter(kCounterLevelFirst + i, Achievement::getCounter(i), kCounterKeepNegative);
    }
    Battlefield::removeTutorialMask();

    if (m_levelFileName == LevelLoader::kClosingLevel) {
        // The closing scene shows no hero: neither its view nor the bar above it.
        levelHero->getNode()->setVisible(false);
        levelHero->getBloodBar().hide();
        m_field.getLayer(Battlefield::kLayerHud)->setVisible(false);
        m_field.setRunWhilePaused(true);
        Battlefield::setOperationsAllowed(false);
        m_field.setPaused(false, false, false);
    } else {
        // MissionEnd::setPaused tests hideUi too, so a resume does not bring back a display hidden
        // here.
        m_field.getLayer(Battlefield::kLayerHud)->setVisible(!settings.hideUi);
        // The permission is static, not part of this field, so both branches set it; otherwise a
        // locked level would leave the next one locked.
        Battlefield::setOperationsAllowed(!settings.unallowOperate);
    }
    m_field.enableHeroSkillButtons(true);
    GK_LOG_INFO("...........................Load Level OK.........................", "A");
    if (DataInterface* analytics = DataInterface::getInstance()) {
        analytics->logEventWithAttributes("LoadLevel", "LoadLevel", {{m_levelFileName, levelHero->getTypeName()}});
    }
    return true;
}

void LevelLoader::reload() {
    // Read before the new load, whose MissionEnd::startLevel clears the outcome. A level left
    // undecided also counts as not completed and is reported as "MissionFailed".
    const bool completed = m_field.getMissionEnd().isMissionCompleted();
    const std::string path = m_levelPath;
    m_field.clear();
    m_field.loadLevel(path);
    if (DataInterface* analytics = DataInterface::getInstance()) {
        analytics->logEventWithAttributes("ReloadLevel", "ReloadLevel",
                                          {{completed ? "MissionCompleted" : "MissionFailed", m_levelFileName}});
    }
}

bool LevelLoader::drawnTexelPerPixel() {
    ge::GEDirector* director = ge::GEDirector::sharedDirector();
    const ge::GEEGLViewProtocol* view = director->getOpenGLView();
    // The comparisons are exact: a scale of 0.99, or no view at all, gives false and leaves the
    // texture's sampling alone.
    return view != nullptr && view->getScaleX() == 1.0f && view->getScaleY() == 1.0f &&
           director->getContentScaleFactor() == 1.0f;
}

bool LevelLoader::loadBackground(const std::string& path) {
    m_background = std::make_unique<GK::DecalTarget>();
    if (!m_background->load(path.c_str())) {
        return false;
    }
    // Reached only once the new picture has loaded, so a failed load leaves the old sprite on the
    // field.
    if (m_backgroundSprite != nullptr) {
        m_backgroundSprite->removeFromParentAndCleanup(true);
    }
    GK::Texture* texture = m_background->getTexture();
    m_backgroundSprite = ge::GESprite::createWithTexture(texture);
    if (m_backgroundSprite == nullptr) {
        return false;
    }
    if (drawnTexelPerPixel()) {
        // Each texel of the picture lands on one pixel, so nearest sampling shows the picture's own
        // pixels; linear sampling only mixes neighbours by the projection's rounding, and costs a
        // software renderer a third of the frame more for the one picture that covers the screen.
        texture->setAliasTexParameters();
    }
    m_field.addChild(m_backgroundSprite, 0);
    // Puts the picture's corner, not its middle, at the sprite's position.
    m_backgroundSprite->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    return true;
}
