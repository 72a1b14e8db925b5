/*
 * Fills an event declaration from either description format: the group's own keys load first, then
 * the three event keys that both formats share, then the properties. The first required key that
 * is missing ends the load with false.
 */
#include "UIEvent.h"

#include "DescriptionKeys.h"
#include "ObjectCD.h"
#include "TMDNode.h"

namespace GK {

namespace {

bool readEventKeys(const KeyReader& reader, std::string& uiEvent, EventData& event) {
    return reader.requireString("ui_event", uiEvent) && reader.requireInt("event_id", &event.eventId) &&
           reader.requireString("event_target", event.eventTarget);
}

} // namespace

bool UIEvent::loadFromTMD(TMD::Node* node) {
    if (!Group::loadFromTMD(node) || !readEventKeys(KeyReader(*node, "", "", __func__), m_uiEvent, m_event)) {
        return false;
    }
    for (const auto& child : node->getChildren()) {
        const KeyReader property(*child, "", "", __func__);
        std::string key;
        std::string value;
        // One child without its key or value fails the whole load; properties taken from earlier
        // children stay in m_event.
        if (!property.requireString("key", key) || !property.requireString("value", value)) {
            return false;
        }
        m_event.properties[key] = value;
    }
    return true;
}

bool UIEvent::loadFromCD(const ObjectCD* object) {
    if (!Group::loadFromCD(object) || !readEventKeys(KeyReader(*object, __func__), m_uiEvent, m_event)) {
        return false;
    }
    // Replaces the whole property map, while the node form adds to what is already there.
    m_event.properties = object->attributes;
    return true;
}

Object* UIEventObjectMaker::onCreate(TMD::Node* node) {
    UIEvent* event = new UIEvent();
    createChildren(event, node);
    return event;
}

} // namespace GK
