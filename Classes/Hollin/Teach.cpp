/*
 * Holds the one tutorial step a battle waits for and pauses the level script meanwhile. beginTeach
 * stores the step and stops the script, check compares the step's kind with the object it is
 * given, and finish runs the owner's trigger and resumes the script.
 */
#include "Teach.h"

#include "Battlefield.h"
#include "Build.h"
#include "Gate.h"
#include "Log.h"
#include "Object.h"
#include "StringUtils.h"

namespace {

constexpr const char* kTag = "Debug.Teach";

void stopScript(bool stopped) {
    Battlefield* field = Battlefield::current();
    // Without a battlefield or a gate there is no script to stop, and the request is dropped.
    if (field != nullptr && field->getGate() != nullptr) {
        field->getGate()->setStopped(stopped);
    }
}

} // namespace

Teach* Teach::getInstance() {
    static Teach instance;
    return &instance;
}

void Teach::beginTeach(int ownerId, const std::map<std::string, std::string>& params) {
    m_ownerId = ownerId;
    m_params = params;
    m_teaching = true;
    // Empty parameters skip the look-up and its error line; the 0 then fails the range check
    // below.
    const int type = params.empty() ? 0 : GK::toInt(getValueByKey("teach_type"));
    if (type >= kHeroAt && type <= kKills) {
        m_type = type;
    } else {
        GK::logError(GK::stringFormat("invalid begin teach pararm, teach type %d!", type), kTag, __FILE__, "beginTeach",
                     __LINE__);
    }
    stopScript(true);
}

std::string Teach::getValueByKey(const std::string& key) const {
    auto found = m_params.find(key);
    if (found == m_params.end()) {
        GK::logError(GK::stringFormat("getValueByKey get key %s failed", key.c_str()), kTag, __FILE__, "getValueByKey",
                     __LINE__);
        return "";
    }
    return found->second;
}

void Teach::check(GameObj* context) {
    if (!m_teaching) {
        return;
    }
    // The cast gives null for a null context and for an object that is no Build, so both leave a
    // building step waiting.
    auto* building = dynamic_cast<Build*>(context);
    switch (m_type) {
    case kGoldBuilding:
        if (building != nullptr && building->isGoldBuild()) {
            finish();
        }
        break;
    case kProducingBuilding:
        if (building != nullptr && building->isProduceBuild()) {
            finish();
        }
        break;
    case kTowerPlaced:
        finish();
        break;
    default:
        break;
    }
}

void Teach::finish() {
    // Cleared before the trigger runs, so that a check made from the trigger finds no waiting
    // step.
    m_teaching = false;
    if (GK::Object* owner = GK::Object::getObjectById(m_ownerId)) {
        owner->runTrigger("teach_finished");
    }
    m_ownerId = -1;
    stopScript(false);
}
