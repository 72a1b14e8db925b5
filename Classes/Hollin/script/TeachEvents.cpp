#include "script/TeachEvents.h"

#include "Log.h"
#include "Object.h"
#include "StringUtils.h"
#include "app/Game.h"
#include "app/SystemEvent.h"
#include "buildings/Build.h"
#include "buildings/BuildBase.h"
#include "world/FieldStage.h"
#include "world/LevelStage.h"
#include "world/MissionStage.h"
#include "data/PlayerInfo.h"
#include "data/Rewards.h"
#include "hud/BuildMenuState.h"
#include "hud/LayerMask.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "script/Gate.h"
#include "script/Teach.h"
#include "units/Hero.h"

#include <cstring>

namespace {

// Where the tutorial's touch mask sits, found by its tag: in a battle on its effects layer, over the
// field and the heads-up display but under the lessons' hints there (z 10000), the plot dialogs and the
// pause and result panels; without a battle on the running scene, above everything.
constexpr int kLayerMaskTag = 8080;
constexpr int kLayerMaskZ = 9000;
constexpr int kSceneMaskZ = 10000;

// The node the mask goes on, and its z there; null while neither a battle nor a running scene is there.
ge::GENode* maskParent(int* z) {
    FieldStage* field = FieldStage::current();
    if (ge::GENode* effects = field != nullptr ? field->getLayer(FieldStage::kLayerEffects) : nullptr) {
        *z = kLayerMaskZ;
        return effects;
    }
    *z = kSceneMaskZ;
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    return running;
}

// The mask, then the pause, then the level script's stop, each when its key is given.
bool showLayerMask(int, const GK::EventData& event) {
    const std::string file = eventProperty(event, "filename");
    if (!file.empty()) {
        int z = 0;
        ge::GENode* parent = maskParent(&z);
        if (parent == nullptr) {
            GK_LOG_ERROR("Layer mask " + file + " without a running scene", "Debug.Game");
        } else if (LayerMask* mask = LayerMask::create(file)) {
            mask->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
            parent->addChild(mask, z, kLayerMaskTag);
        }
    }
    LevelStage* levelStage = LevelStage::current();
    const std::string pauseGame = eventProperty(event, "pause_game");
    if (!pauseGame.empty() && levelStage != nullptr) {
        const std::string hideUi = eventProperty(event, "pause_hide_ui");
        MissionStage::current()->setPaused(GK::toBool(pauseGame), false, hideUi.empty() || GK::toBool(hideUi));
    }
    if (!eventProperty(event, "pause_gate").empty() && levelStage != nullptr && levelStage->getGate() != nullptr) {
        levelStage->getGate()->setStopped(true);
    }
    GK_LOG_INFO(GK::stringFormat("Show layer mask %s!", file.c_str()), "Debug.Game");
    return true;
}

// The mask goes from where it was put, when it is there.
bool removeLayerMask(int, const GK::EventData&) {
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    // A scene that has exited is being torn down (the director's purge), masks and all: a battlefield
    // destroyed with it asks from inside that teardown.
    if (running == nullptr || !running->isRunning()) {
        return true;
    }
    int z = 0;
    for (ge::GENode* parent : {maskParent(&z), static_cast<ge::GENode*>(running)}) {
        if (auto* mask = dynamic_cast<LayerMask*>(parent != nullptr ? parent->getChildByTag(kLayerMaskTag) : nullptr)) {
            mask->removeFromParentAndCleanup(true);
        }
    }
    return true;
}

// The step's owner is the object whose action group held the raising action, else -1.
bool startTeach(int sender, const GK::EventData& event) {
    int owner = -1;
    GK::Object* action = GK::Object::getObjectById(sender);
    if (action != nullptr && std::strcmp(action->getTypeName(), "Action") == 0) {
        if (GK::Object* object = Game::findActionOwner(action)) {
            owner = object->getObjectId();
        }
    }
    const bool begun = Teach::getInstance()->beginTeach(owner, event.properties);
    GK_LOG_INFO(GK::stringFormat("Start teach %s!", eventProperty(event, "teach_type").c_str()), "Debug.Game");
    return begun;
}

// The tutorial's free tower (Rewards::giveFreeTower): in the last guard-tower slot, owned; a running
// battle's cabinet shows it.
bool giveFreeTower(int, const GK::EventData& event) {
    const std::string value = eventProperty(event, "free_tower_id");
    if (value.empty()) {
        GK_LOG_ERROR(GK::stringFormat("SETID_TEACH_GIVE_A_TOWER invalid param %s", "free_tower_id"),
                     "Debug.SystemEvent");
        return false;
    }
    const int id = GK::toInt(value);
    // 0 is no tower, and the tower states end at 126.
    if (!PlayerInfo::isTowerSlotFilled(id)) {
        GK_LOG_ERROR(GK::stringFormat("SETID_TEACH_GIVE_A_TOWER invalid tower id %d", id), "Debug.SystemEvent");
        return false;
    }
    Rewards::giveFreeTower(id);
    if (MissionStage* mission = MissionStage::current()) {
        mission->loadCabinet();
    }
    return true;
}

// "gate_file": its nodes follow the running level script's head node.
bool loadPlot(int, const GK::EventData& event) {
    if (LevelStage* levelStage = LevelStage::current()) {
        if (Gate* gate = levelStage->getGate()) {
            gate->load(eventProperty(event, "gate_file"));
        }
    }
    return true;
}

} // namespace

void registerTeachEvents() {
    SystemEvent::registerHandler(SETID_SHOW_LAYER_MASK, showLayerMask);
    SystemEvent::registerHandler(SETID_REMOVE_LAYER_MASK, removeLayerMask);
    SystemEvent::registerHandler(SETID_START_TEACH, startTeach);
    SystemEvent::registerHandler(SETID_TEACH_GIVE_A_TOWER, giveFreeTower);
    SystemEvent::registerHandler(SETID_LOAD_PLOT, loadPlot);
    // The tutorial's building and population steps wait for the buildings' news.
    static const char kKey = 0;
    BuildBase::buildingRaised().subscribe(&kKey, [](Build* building) {
        if (Teach::getInstance()->isType4or5()) {
            Teach::getInstance()->check(building);
        }
    });
    BuildBase::constructionBegun().subscribe(&kKey, [](const BuildOrder& order) {
        if (Teach::getInstance()->isType4or5()) {
            Teach::getInstance()->constructionBegun(order.buildType);
        }
    });
    // A building step's lesson hears the build menu open and close.
    BuildMenuState::menuShown().subscribe(&kKey, [](bool open) { Teach::getInstance()->buildMenuShown(open); });
    Build::populationFinished().subscribe(&kKey, [](Build* building) {
        if (Teach::getInstance()->isType7()) {
            Teach::getInstance()->check(building);
        }
    });
    // The skill steps wait for the hero's skills, the kill step for a fallen unit.
    Hero::skillStarted().subscribe(&kKey, [](Hero*) {
        if (Teach::getInstance()->isType2or3()) {
            Teach::getInstance()->check(nullptr);
        }
    });
    Farmer::fallen().subscribe(&kKey, [](Farmer* unit) {
        if (Teach::getInstance()->isType9()) {
            Teach::getInstance()->check(unit);
        }
    });
}
