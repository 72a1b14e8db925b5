/*
 * Carries one script event from its description to the battlefield. Either loader fills the fields
 * and ends in applyOnceFlag, which leaves the node armed or, when the player's record already has
 * its flag, marks it finished so that update returns at once. The first armed update sets the
 * flag, dispatches the event and shows the description; later calls only run the duration down.
 * The loaders must therefore run before the first update.
 */
#include "script/EventNode.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "Object.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "TMDNode.h"
#include "world/FieldStage.h"
#include "data/PlayerInfo.h"
#include "units/Farmer.h"

namespace {

constexpr int kEffectsZ = 10000;
// A duration of exactly this value fires the node while its plot loads.
constexpr float kFireAtLoad = -1.0f;
// Above the unit's own picture and whatever its view carries.
constexpr int kMarkZ = 100;

// With kMaxOnceEventId at 1018 the flag area must be 1019 long. Changing one without the other
// stops the build, which keeps the range check in applyOnceFlag in step with the array it guards.
static_assert(EventNode::kMaxOnceEventId + 1 == sizeof(PlayerRecord::onceEventFlags),
              "once ids index the record's flag area");

// The view of the first living unit of that type on the current battlefield; null when there is none.
ge::GENode* viewOfLivingUnit(const std::string& typeName) {
    FieldStage* field = FieldStage::current();
    if (field == nullptr) {
        return nullptr;
    }
    for (GameObj* object : field->getObjects()) {
        Farmer* unit = object->asFarmer();
        if (unit != nullptr && !unit->isDead() && unit->getTypeName() == typeName) {
            return unit->getNode();
        }
    }
    return nullptr;
}

} // namespace

bool EventNode::update(float dt) {
    if (m_finished) {
        return true;
    }
    if (!m_fired) {
        // The flag is set before anything is dispatched or shown, so a description that cannot be
        // created still uses up the once id. The default id of -1 skips this.
        if (m_onceEventId >= 0) {
            PlayerInfo::getInstance()->markOnceEventDone(m_onceEventId);
        }
        if (m_event.eventId != 0 && !m_event.eventTarget.empty()) {
            GK::dispatchEvent(-1, m_event);
        }
        ge::GENode* marked = m_attachTo.empty() ? nullptr : viewOfLivingUnit(m_attachTo);
        const bool show = !m_gkFilename.empty() && (m_attachTo.empty() || marked != nullptr);
        if (show) {
            GK::Object* shown = GK::createObjectFromFile(m_gkFilename.c_str(), 1);
            if (shown == nullptr) {
                m_fired = true;
                m_finished = true;
                return true;
            }
            shown->applyAction();
            shown->collectTriggers();
            if (marked != nullptr) {
                marked->addChild(shown, kMarkZ, kMarkTag);
            } else if (FieldStage* field = FieldStage::current()) {
                if (m_gkZorder) {
                    field->reorderObject(shown, false);
                } else if (ge::GENode* effects = field->getLayer(FieldStage::kLayerEffects)) {
                    effects->addChild(shown, kEffectsZ);
                }
            }
        }
        m_fired = true;
    }
    bool done = false;
    // The test comes before the subtraction: a duration of 1.0 with steps of 0.5 is seen as 1.0,
    // 0.5 and 0.0, so the third call finishes the node.
    if (m_duration <= 0.0f) {
        m_finished = true;
        done = true;
    }
    m_duration -= dt;
    return done;
}

bool EventNode::applyOnceFlag(const char* function) {
    // This check must precede the array access below: id 1018 reads the last flag, 1019 is
    // refused, and a negative id means the node has no flag.
    if (m_onceEventId > kMaxOnceEventId) {
        GK_LOG_ERROR_FOR(function, "once_event_id invalid!", "error");
        return false;
    }
    m_fired = false;
    if (m_onceEventId >= 0 && PlayerInfo::getInstance()->record().onceEventFlags[m_onceEventId] != 0) {
        m_finished = true;
        m_fired = true;
    }
    return true;
}

bool EventNode::load(const GK::ObjectCD& node) {
    const GK::DescriptionReader reader(node, "load");
    if (!reader.requireString("gk_filename", m_gkFilename)) {
        return false;
    }
    if (!reader.requireBool("gk_zorder", &m_gkZorder)) {
        return false;
    }
    reader.getFloat("duration", &m_duration);
    reader.getInt("once_event_id", &m_onceEventId);
    return applyOnceFlag("load");
}

bool EventNode::loadTMD(const GK::TMD::Node& node) {
    const GK::DescriptionReader keys = plotNodeReader(node, "loadTMD");
    keys.getString("gk_filename", m_gkFilename);
    keys.getBool("gk_zorder", &m_gkZorder);
    keys.getFloat("duration", &m_duration);
    keys.getString("target_name", m_event.eventTarget);
    keys.getInt("event_id", &m_event.eventId);
    for (const auto& child : keys.tmdNode()->getChildren()) {
        const GK::DescriptionReader property(*child, "loadTMD");
        std::string key;
        std::string value;
        if (!property.requireString("key", key) || !property.requireString("value", value)) {
            return false;
        }
        m_event.properties[key] = value;
    }
    keys.getInt("once_event_id", &m_onceEventId);
    keys.getString("attach_to", m_attachTo);
    if (!applyOnceFlag("loadTMD")) {
        return false;
    }
    // Firing here happens before the gate has inserted the node. Since -1 is not above 0, that one
    // call also finishes it, and the gate later just retires it. A duration of -0.5 waits for the
    // first frame instead.
    if (!m_finished && m_duration == kFireAtLoad) {
        update(0.0f);
    }
    return true;
}
