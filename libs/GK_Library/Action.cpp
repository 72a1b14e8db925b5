/*
 * Turns the kept description of one action into a new engine action each time it is asked. Loading
 * stores a private copy of either the CD object or the TMD node's first child. createCoreAction
 * then picks the form, wraps the copy in a DescriptionReader, finds the builder for the kind in a
 * table and lets it read its keys. A load must come first, since the builders see nothing but that
 * copy. Null means failure all the way up, and the kinds that look names up at run time also take
 * this Action as their owner.
 */
#include "Action.h"

#include "ActionKinds.h"
#include "DescriptionReader.h"
#include "Log.h"
#include "ObjectLog.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "actions/GEActionMotion.h"
#include "nodes/GEAnimation.h"

#include <map>

namespace GK {

namespace {

using Builder = ge::GEFiniteTimeAction* (*)(const DescriptionReader& reader, Action* owner);

// setOwner retains the owner, so this Action stays alive while the engine action may still need
// its namespace, even after it has left its group. The concrete type is returned so that the call
// can wrap a create in one expression.
template <class T> T* withOwner(T* action, Action* owner) {
    action->setOwner(owner);
    return action;
}

// A plain timed action: it waits its duration and changes nothing.
ge::GEFiniteTimeAction* createIdle(float duration) {
    auto* idle = new ge::GEFiniteTimeAction();
    idle->setDuration(duration);
    idle->autorelease();
    return idle;
}

// The two coordinates go to a move-by, so despite their key names they are an offset: a target at
// (10, 20) with dst_x 5 and dst_y 0 ends at (15, 20). Reading stops at the first missing key.
ge::GEFiniteTimeAction* buildMove(const DescriptionReader& reader, Action*) {
    float x = 0.0f;
    float y = 0.0f;
    float duration = 0.0f;
    if (!reader.requireFloat("dst_x", &x) || !reader.requireFloat("dst_y", &y) ||
        !reader.requireFloat("duration", &duration)) {
        return nullptr;
    }
    return ge::GEMoveBy::create(duration, ge::GEPoint(x, y));
}

ge::GEFiniteTimeAction* buildIdle(const DescriptionReader& reader, Action*) {
    float duration = 0.0f;
    return reader.requireFloat("duration", &duration) ? createIdle(duration) : nullptr;
}

// The switch is required and gives the final flip state. The action sets that state and does not
// toggle it, so playing it twice leaves the same result.
ge::GEFiniteTimeAction* buildFlipX(const DescriptionReader& reader, Action*) {
    bool enable = false;
    return reader.requireSwitch("enable", &enable) ? Action::FlipX::create(enable) : nullptr;
}

ge::GEFiniteTimeAction* buildFlipY(const DescriptionReader& reader, Action*) {
    bool enable = false;
    return reader.requireSwitch("enable", &enable) ? Action::FlipY::create(enable) : nullptr;
}

ge::GEFiniteTimeAction* buildRotate(const DescriptionReader& reader, Action*) {
    float duration = 0.0f;
    float angle = 0.0f;
    if (!reader.requireFloat("duration", &duration) || !reader.requireFloat("angle", &angle)) {
        return nullptr;
    }
    return ge::GERotateBy::create(duration, angle);
}

ge::GEFiniteTimeAction* buildScale(const DescriptionReader& reader, Action*) {
    float duration = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    // The factors are written under the keys "angle_x" and "angle_y".
    if (!reader.requireFloat("duration", &duration) || !reader.requireFloat("angle_x", &scaleX) ||
        !reader.requireFloat("angle_y", &scaleY)) {
        return nullptr;
    }
    return ge::GEScaleBy::create(duration, scaleX, scaleY);
}

ge::GEFiniteTimeAction* buildJump(const DescriptionReader& reader, Action*) {
    float duration = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float height = 0.0f;
    int times = 0;
    if (!reader.requireFloat("duration", &duration) || !reader.requireFloat("dst_x", &x) ||
        !reader.requireFloat("dst_y", &y) || !reader.requireFloat("height", &height) ||
        !reader.requireInt("times", &times)) {
        return nullptr;
    }
    return ge::GEJumpBy::create(duration, ge::GEPoint(x, y), height, static_cast<unsigned int>(times));
}

// The duration, and in the TMD form the range "start" to "end" (0 and 1 when absent; CD text always
// fades the whole range).
bool readFade(const DescriptionReader& reader, float* duration, float* from, float* to) {
    if (!reader.requireFloat("duration", duration)) {
        return false;
    }
    *from = 0.0f;
    *to = 1.0f;
    if (!reader.isCD()) {
        // Both results are ignored on purpose: the defaults assigned above stand when a key is
        // absent, so "start" or "end" can be given alone.
        reader.getFloat("start", from);
        reader.getFloat("end", to);
    }
    return true;
}

ge::GEFiniteTimeAction* buildFadeIn(const DescriptionReader& reader, Action*) {
    float duration = 0.0f;
    float from = 0.0f;
    float to = 1.0f;
    return readFade(reader, &duration, &from, &to) ? Action::FadeIn::create(duration, from, to) : nullptr;
}

// The range is passed in the same order as for a fade-in; FadeOut::update runs it backwards. With
// the default 0 to 1, the target starts opaque and ends transparent.
ge::GEFiniteTimeAction* buildFadeOut(const DescriptionReader& reader, Action*) {
    float duration = 0.0f;
    float from = 0.0f;
    float to = 1.0f;
    return readFade(reader, &duration, &from, &to) ? Action::FadeOut::create(duration, from, to) : nullptr;
}

// CD text: every attribute as written (expressions unevaluated). TMD: one "_EventDataProperty"-style
// child per property, each with "key" and "value"; a later key replaces an earlier one.
bool readEventProperties(const DescriptionReader& reader, std::map<std::string, std::string>& properties) {
    if (reader.isCD()) {
        // The whole attribute map is taken, so keys such as "event_id" and "event_target" are
        // among the properties too. The TMD form below holds just the listed pairs.
        properties = reader.cdObject()->attributes;
        return true;
    }
    for (const auto& child : reader.tmdNode()->getChildren()) {
        // The function name is written out because __func__ would name this helper here, not the
        // method that started the build.
        const DescriptionReader property(*child, "", "", "_createCoreActionFromTMD");
        std::string key;
        std::string value;
        if (!property.requireString("key", key) || !property.requireString("value", value)) {
            // One child without a key or a value fails the whole event; properties gathered so far
            // are dropped with it.
            return false;
        }
        properties[key] = value;
    }
    return true;
}

ge::GEFiniteTimeAction* buildEvent(const DescriptionReader& reader, Action* owner) {
    EventData event;
    if (!reader.requireInt("event_id", &event.eventId) || !reader.requireString("event_target", event.eventTarget) ||
        !readEventProperties(reader, event.properties)) {
        return nullptr;
    }
    // The sender is fixed at build time as the id of this Action. The event gets the number and no
    // owner, so it holds no reference to the Action.
    return Action::Event::create(owner->getObjectId(), event);
}

ge::GEFiniteTimeAction* buildTrigger(const DescriptionReader& reader, Action* owner) {
    std::string objectName;
    std::string triggerName;
    if (!reader.requireString("obj_name", objectName) || !reader.requireString("trigger_name", triggerName)) {
        return nullptr;
    }
    // The owner supplies the namespace for the object name when the action runs on a node that is
    // no description object.
    return withOwner(Action::Trigger::create(objectName, triggerName), owner);
}

ge::GEFiniteTimeAction* buildRemove(const DescriptionReader& reader, Action* owner) {
    std::string target;
    // The name is optional. When it stays empty, the action works on the node it runs on, and the
    // owner matters just for a named target.
    reader.getString("target", target);
    return withOwner(Action::Remove::create(target), owner);
}

ge::GEFiniteTimeAction* buildVisible(const DescriptionReader& reader, Action* owner) {
    bool enable = false;
    if (!reader.requireSwitch("enable", &enable)) {
        return nullptr;
    }
    std::string target;
    reader.getString("target", target);
    return withOwner(Action::Visible::create(enable, target), owner);
}

ge::GEFiniteTimeAction* buildStop(const DescriptionReader& reader, Action* owner) {
    // Without a name, CD text stops the object the action runs on; a TMD node must name its target.
    std::string target;
    if (reader.isCD()) {
        reader.getString("target", target);
    } else if (!reader.requireString("target", target)) {
        return nullptr;
    }
    return withOwner(Action::Stop::create(target), owner);
}

ge::GEFiniteTimeAction* buildAnim(const DescriptionReader& reader, Action*) {
    std::string path;
    if (!reader.getString("path", path)) {
        // A missing path is a valid description, not an error: it asks for the running frame
        // animation to be cleared.
        return Action::SpriteClearAnimation::create();
    }
    PlistAnimation frames;
    // Preset before the read, so one pass is what remains unless readPlistAnimation writes another
    // count.
    frames.loop_count = 1;
    if (!readPlistAnimation(reader, path, &frames)) {
        return nullptr;
    }
    ge::GEAnimation* animation = loadNumberedAnimation(frames);
    return animation ? Action::SpriteAnimate::create(animation) : nullptr;
}

ge::GEFiniteTimeAction* buildModify(const DescriptionReader& reader, Action* owner) {
    std::string target;
    reader.getString("target", target);
    Action::Modify* modify = Action::Modify::create(target);
    float x = 0.0f;
    float y = 0.0f;
    // The x key decides for the pair: src_x 50 without src_y selects (50, 0), while src_y without
    // src_x is ignored and the position is left alone. The scale pair below is gated by scale_x in
    // the same way.
    if (reader.getFloat("src_x", &x)) {
        reader.getFloat("src_y", &y);
        modify->selectPosition(x, y);
    }
    float angle = 0.0f;
    if (reader.getFloat("angle", &angle)) {
        modify->selectRotation(angle);
    }
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    if (reader.getFloat("scale_x", &scaleX)) {
        reader.getFloat("scale_y", &scaleY);
        modify->selectScale(scaleX, scaleY);
    }
    // Modify::update takes the presence of an owner as the sign that it must look up a name.
    // Setting one with an empty target would make it search for an empty name and not use the node
    // it runs on.
    return target.empty() ? modify : withOwner(modify, owner);
}

// Built on the first call and shared from then on. Names match exactly, case included, and a new
// kind becomes reachable by adding its builder here.
const std::map<std::string, Builder>& builders() {
    static const std::map<std::string, Builder> table = {
        {"move", &buildMove},        {"idle", &buildIdle},   {"flip_x", &buildFlipX},    {"flip_y", &buildFlipY},
        {"rotate", &buildRotate},    {"scale", &buildScale}, {"jump", &buildJump},       {"fade_in", &buildFadeIn},
        {"fade_out", &buildFadeOut}, {"event", &buildEvent}, {"trigger", &buildTrigger}, {"remove", &buildRemove},
        {"visible", &buildVisible},  {"stop", &buildStop},   {"anim", &buildAnim},       {"modify", &buildModify},
    };
    return table;
}

// The engine action of one kind, its keys read through `reader`; null after logging.
ge::GEFiniteTimeAction* buildKind(const std::string& kind, const DescriptionReader& reader, Action* owner) {
    auto found = builders().find(kind);
    if (found == builders().end()) {
        reader.logError(stringFormat(" Error action_type : [%s] ", kind.c_str()));
        return nullptr;
    }
    // Builders just return null on failure; the common message is logged here, so a new builder
    // need not add it.
    ge::GEFiniteTimeAction* action = found->second(reader, owner);
    if (!action) {
        GK_LOG_ERROR("Action Build Failed !!!", "object.maker");
    }
    return action;
}

} // namespace

// Constructor and destructor are defined here because destroying m_actionNode needs the complete
// TMD::Node, which this file includes.
Action::Action() = default;

Action::~Action() = default;

bool Action::loadFromCD(const ObjectCD* object) {
    if (object == nullptr) {
        return false;
    }
    // Emptied first so that a second load keeps nothing of the earlier description, however assign
    // treats existing entries.
    m_cd.children.clear();
    m_cd.attributes.clear();
    m_cd.assign(*object);
    int aud = 0;
    // An absent key and a zero both give false, so this form resets the flag on each load. The TMD
    // form writes it just when the key is present.
    m_removeAfterBuild = m_cd.getInt("action_aud", &aud) && aud != 0;
    m_directory = object->directory;
    m_fileName = object->file;
    return true;
}

bool Action::loadFromTMD(TMD::Node* node) {
    if (node == nullptr) {
        return false;
    }
    // Checked before front() is called below, which is undefined on an empty list.
    if (node->getChildren().empty()) {
        GK_LOG_ERROR(nodeLogMessage(node, "Action Has No Action Node"), "object.maker");
        return false;
    }
    bool aud = false;
    if (node->getBool("action_aud", &aud)) {
        m_removeAfterBuild = aud;
    }
    // A clone, so later builds do not depend on how long the loaded node lives. reset also frees
    // the copy from an earlier load.
    m_actionNode.reset(TMD::Node::clone(node->getChildren().front().get()));
    const TMD::Describe* describe = node->getOwner();
    // A node without an owning description gives empty strings, and loading still succeeds.
    m_directory = describe ? describe->getDirectory() : std::string();
    m_fileName = describe ? describe->getFileName() : std::string();
    return true;
}

ge::GEFiniteTimeAction* Action::createCoreAction() {
    // A kept node takes precedence; m_cd is used when no TMD node was ever loaded.
    return m_actionNode ? _createCoreActionFromTMD() : _createCoreActionFromCD();
}

ge::GEFiniteTimeAction* Action::_createCoreActionFromTMD() {
    if (!m_actionNode) {
        return nullptr;
    }
    const DescriptionReader reader(*m_actionNode, m_directory, m_fileName, __func__);
    // In this form the node's type is the kind, where CD text names it in the "action_type"
    // attribute.
    return buildKind(m_actionNode->getType(), reader, this);
}

ge::GEFiniteTimeAction* Action::_createCoreActionFromCD() {
    const DescriptionReader reader(m_cd, __func__);
    std::string kind;
    if (!reader.requireString("action_type", kind)) {
        return nullptr;
    }
    return buildKind(kind, reader, this);
}

Object* ActionObjectMaker::onCreate(TMD::Node*) {
    return new Action();
}

} // namespace GK
