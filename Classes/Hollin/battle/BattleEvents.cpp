/*
 * Turns numbered events from buttons and level scripts into calls on the running battle.
 * registerBattleEvents binds each id to a handler; most go through onBattle, which looks up the
 * current battlefield when the event arrives and skips the action when there is none. Requests for
 * another level or for the game's end are not carried out here: they are noted in LevelRequests,
 * in the current battle world, and wait there until takeRequestedLevel or takeGameEnd collects and
 * clears them.
 */
#include "battle/BattleEvents.h"

#include "StringUtils.h"
#include "app/Game.h"
#include "app/SystemEvent.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "battle/Purse.h"
#include "buildings/BuildMgr.h"
#include "online/DataInterface.h"
#include "script/PlotDialog.h"
#include "units/Farmer.h"
#include "units/Hero.h"

#include <algorithm>
#include <vector>

namespace {

// Set to every enemy unit by SETID_KILL_ENEMIES: below any life, so each dies.
constexpr int kKillLife = -1000;

// What the level's script asked of the screens (a part of the level's world).
struct LevelRequests {
    std::string level;
    // This flag alone decides whether a request is pending; level may still hold the path of one
    // already taken.
    bool levelRequested = false;
    bool gameEnd = false;
};

LevelRequests& levelRequests() {
    return BattleWorld::current().part<LevelRequests>();
}

// A handler that runs `act` on the running battle, when one runs; accepted either way.
template <void (*act)(Battlefield& field, const GK::EventData& event)> bool onBattle(int, const GK::EventData& event) {
    // The action is a template argument because SystemEvent's Handler is a plain function pointer,
    // which can carry no captured state.
    if (Battlefield* field = Battlefield::current()) {
        act(*field, event);
    }
    return true;
}

bool resumeBattle(int, const GK::EventData&) {
    resumePausedBattle();
    return true;
}

// A battle that is not paused is left alone. A true result also means that a battle is running, so
// current() is used without a check.
bool restartGate(int, const GK::EventData&) {
    if (resumePausedBattle()) {
        Battlefield::current()->reloadLevel();
    }
    return true;
}

void showStars(Battlefield& field, const GK::EventData&) {
    field.showStars();
}

void completeMission(Battlefield& field, const GK::EventData&) {
    field.missionCompleted();
}

void failMission(Battlefield& field, const GK::EventData&) {
    field.missionFailed();
}

void callWaveNow(Battlefield& field, const GK::EventData&) {
    field.callNextWave();
}

// The level is only noted, not loaded; a second request before the first is taken replaces its
// path.
void requestLevel(Battlefield&, const GK::EventData& event) {
    LevelRequests& requests = levelRequests();
    requests.level = eventProperty(event, "level");
    requests.levelRequested = true;
}

void markGameEnd(Battlefield&, const GK::EventData&) {
    levelRequests().gameEnd = true;
}

void pauseForUi(Battlefield& field, const GK::EventData&) {
    // A plot dialog on screen keeps the battle as it is.
    if (!PlotDialogText::hasLabel()) {
        field.setPaused(true, true, true);
        clearBuildSelection();
    }
}

void tellFriend(Battlefield& field, const GK::EventData&) {
    field.prepareVideoShare();
}

void shareVideo(Battlefield& field, const GK::EventData&) {
    field.showVideoShareView();
    DataInterface::logLabelledEvent("ShareVideo", field.getLevelLoader().getKeys().name);
}

void killEnemies(Battlefield& field, const GK::EventData&) {
    // Collected first: a death may take objects off the field.
    std::vector<LifeObj*> enemies;
    for (GameObj* object : field.getFieldIndex().getObjects()) {
        auto* farmer = dynamic_cast<Farmer*>(object);
        // A Hero can pass the cast above, so heroes are sorted out here and an enemy hero survives
        // the event.
        if (farmer != nullptr && dynamic_cast<Hero*>(farmer) == nullptr && farmer->getCamp() == kCampEnemy) {
            enemies.push_back(farmer);
        }
    }
    for (LifeObj* enemy : enemies) {
        // An earlier death in this loop may have taken this enemy off the field, so it is looked
        // up again before it is touched.
        if (field.getFieldIndex().contains(enemy)) {
            enemy->setLife(kKillLife);
        }
    }
}

void emptyHandler(Battlefield& field, const GK::EventData&) {
    field.emptyHandler();
}

// Not wrapped in onBattle because the build selection is cleared even when no battle runs.
template <int kind> bool openConvert(int, const GK::EventData&) {
    if (Battlefield* field = Battlefield::current()) {
        field->onCrystalsConvert(kind);
    }
    clearBuildSelection();
    return true;
}

template <int kind> void convert(Battlefield& field, const GK::EventData&) {
    field.getPurse().convertCrystals(kind);
}

void closeConvert(Battlefield& field, const GK::EventData&) {
    field.onCrystalsConvert(-1);
}

void addMoney(Battlefield& field, const GK::EventData& event) {
    field.addMoney(GK::toInt(eventProperty(event, "money")));
}

void addRedStone(Battlefield& field, const GK::EventData& event) {
    field.addRedStone(GK::toInt(eventProperty(event, "redstone")));
}

// The changes add up over repeated events. A life factor of 1.0 with "blood" 0.25 becomes 1.25;
// with "blood" -1.5 the sum of -0.5 is raised to 0.
void addBloodDamage(Battlefield& field, const GK::EventData& event) {
    const float life = field.getArenaLifeFactor() + GK::toFloat(eventProperty(event, "blood"));
    const float damage = field.getArenaDamageFactor() + GK::toFloat(eventProperty(event, "damage"));
    field.setArenaFactors(std::max(0.0f, life), std::max(0.0f, damage));
    field.addMoney(GK::toInt(eventProperty(event, "money")));
}

} // namespace

// False both when no battle runs and when the battle is not paused; neither case changes anything.
bool resumePausedBattle() {
    Battlefield* field = Battlefield::current();
    if (field == nullptr || !field->getMissionEnd().isPaused()) {
        return false;
    }
    field->setPaused(false, true, true);
    return true;
}

// When nothing is pending, level keeps the caller's value. A request with an empty path still
// counts, since only the flag is tested.
bool takeRequestedLevel(std::string& level) {
    LevelRequests& requests = levelRequests();
    if (!requests.levelRequested) {
        return false;
    }
    level = requests.level;
    requests.levelRequested = false;
    return true;
}

bool isLevelRequested() {
    return levelRequests().levelRequested;
}

// The mark is cleared whether or not it was set, so two calls after one event give true, then
// false.
bool takeGameEnd() {
    LevelRequests& requests = levelRequests();
    const bool marked = requests.gameEnd;
    requests.gameEnd = false;
    return marked;
}

bool isGameEndMarked() {
    return levelRequests().gameEnd;
}

// Resume, restart and the two openings of a conversion are registered bare because they look for a
// battle themselves. SETID_MISSION_COMPLETED and SETID_COMPLETE_MISSION share one handler.
void registerBattleEvents() {
    SystemEvent::registerHandler(SETID_SELECT_LEVEL, onBattle<requestLevel>);
    SystemEvent::registerHandler(SETID_SET_GAME_END, onBattle<markGameEnd>);
    SystemEvent::registerHandler(SETID_RESUME_BATTLE, resumeBattle);
    SystemEvent::registerHandler(SETID_RESTART_GATE, restartGate);
    SystemEvent::registerHandler(SETID_SHOW_STARS, onBattle<showStars>);
    SystemEvent::registerHandler(SETID_MISSION_COMPLETED, onBattle<completeMission>);
    SystemEvent::registerHandler(SETID_COMPLETE_MISSION, onBattle<completeMission>);
    SystemEvent::registerHandler(SETID_MISSION_FAILED, onBattle<failMission>);
    SystemEvent::registerHandler(SETID_CALL_WAVE_NOW, onBattle<callWaveNow>);
    SystemEvent::registerHandler(SETID_PAUSE_FOR_UI, onBattle<pauseForUi>);
    SystemEvent::registerHandler(SETID_TELL_FRIEND, onBattle<tellFriend>);
    SystemEvent::registerHandler(SETID_SHARE_VIDEO, onBattle<shareVideo>);
    SystemEvent::registerHandler(SETID_KILL_ENEMIES, onBattle<killEnemies>);
    SystemEvent::registerHandler(SETID_EMPTY_HANDLER, onBattle<emptyHandler>);
    SystemEvent::registerHandler(SETID_OPEN_CONVERT, openConvert<Purse::kConvertMoney>);
    SystemEvent::registerHandler(SETID_OPEN_CONVERT_REDSTONE, openConvert<Purse::kConvertRedStone>);
    SystemEvent::registerHandler(SETID_CONVERT_TO_MONEY, onBattle<convert<Purse::kConvertMoney>>);
    SystemEvent::registerHandler(SETID_CONVERT_TO_REDSTONE, onBattle<convert<Purse::kConvertRedStone>>);
    SystemEvent::registerHandler(SETID_CLOSE_CONVERT, onBattle<closeConvert>);
    SystemEvent::registerHandler(SETID_ADD_MONEY, onBattle<addMoney>);
    SystemEvent::registerHandler(SETID_ADD_REDSTONE, onBattle<addRedStone>);
    SystemEvent::registerHandler(SETID_ADD_BLOOD_DAMAGE, onBattle<addBloodDamage>);
}
