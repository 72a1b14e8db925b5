/*
 * Writes a node's opacity or colour as a function of the action's time t, through the colour
 * interface that rgbaOf looks up anew on each update. The two plain fades compute the value from t
 * alone and are each other's reverse. GEFadeTo and GETintTo blend from a value that
 * startWithTarget reads off the node, so they need a start before the first update. The computed
 * values pass through toByte on their way to the node.
 */
#include "actions/GEActionColor.h"

#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"

namespace ge {

namespace {

// The node's colour interface, or null when it has none.
GERGBAProtocol* rgbaOf(GENode* node) {
    // A null node counts as one without the interface, so an update with no target changes
    // nothing.
    return node ? node->asRGBAProtocol() : nullptr;
}

// A computed channel value as a byte: truncated toward zero, then its low eight bits.
GLubyte toByte(float value) {
    // The step through int makes values past a byte wrap: 300 becomes 44 and -1 becomes 255. A
    // direct cast from float would be undefined for them.
    return static_cast<GLubyte>(static_cast<int>(value));
}

// The value between `from` and `to` at t, the difference taken as a signed integer.
GLubyte between(GLubyte from, GLubyte to, float t) {
    return toByte(static_cast<float>(from) + static_cast<float>(static_cast<int>(to) - static_cast<int>(from)) * t);
}

void setOpacityOf(GENode* node, float opacity) {
    if (GERGBAProtocol* rgba = rgbaOf(node)) {
        rgba->setOpacity(toByte(opacity));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GEFadeIn and GEFadeOut

GEFadeIn* GEFadeIn::create(float duration) {
    return createWithDuration<GEFadeIn>(duration);
}

GEObject* GEFadeIn::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(this, zone);
}

void GEFadeIn::update(float t) {
    // No start value is read, so the node jumps to 0 at t = 0; at t = 0.5, 127.5 is stored as 127.
    setOpacityOf(m_target, 255.0f * t);
}

GEFiniteTimeAction* GEFadeIn::reverse() {
    return GEFadeOut::create(m_duration);
}

GEFadeOut* GEFadeOut::create(float duration) {
    return createWithDuration<GEFadeOut>(duration);
}

GEObject* GEFadeOut::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(this, zone);
}

void GEFadeOut::update(float t) {
    setOpacityOf(m_target, 255.0f * (1.0f - t));
}

GEFiniteTimeAction* GEFadeOut::reverse() {
    return GEFadeIn::create(m_duration);
}

// ---------------------------------------------------------------------------------------------
// GEFadeTo

GEFadeTo* GEFadeTo::create(float duration, GLubyte opacity) {
    return createWithDuration<GEFadeTo>(duration, opacity);
}

bool GEFadeTo::initWithDuration(float duration, GLubyte opacity) {
    GEActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

GEObject* GEFadeTo::copyWithZone(GEZone* zone) {
    return copyWithBase<GEActionInterval>(this, zone,
                                          [this](GEFadeTo* copy) { copy->initWithDuration(m_duration, m_toOpacity); });
}

void GEFadeTo::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    // Read at the start, not at creation, so that inside a sequence the fade goes on from what the
    // action before it left.
    if (GERGBAProtocol* rgba = rgbaOf(target)) {
        m_fromOpacity = rgba->getOpacity();
    }
}

void GEFadeTo::update(float t) {
    if (GERGBAProtocol* rgba = rgbaOf(m_target)) {
        rgba->setOpacity(between(m_fromOpacity, m_toOpacity, t));
    }
}

// ---------------------------------------------------------------------------------------------
// GETintTo

GETintTo* GETintTo::create(float duration, GLubyte red, GLubyte green, GLubyte blue) {
    return createWithDuration<GETintTo>(duration, red, green, blue);
}

bool GETintTo::initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue) {
    GEActionInterval::initWithDuration(duration);
    m_to = {red, green, blue};
    return true;
}

GEObject* GETintTo::copyWithZone(GEZone* zone) {
    // The start colour is not handed on, since the copy reads its own when it starts.
    return copyWithBase<GEActionInterval>(
        this, zone, [this](GETintTo* copy) { copy->initWithDuration(m_duration, m_to.r, m_to.g, m_to.b); });
}

void GETintTo::startWithTarget(GENode* target) {
    GEActionInterval::startWithTarget(target);
    if (GERGBAProtocol* rgba = rgbaOf(target)) {
        m_from = rgba->getColor();
    }
}

void GETintTo::update(float t) {
    if (GERGBAProtocol* rgba = rgbaOf(m_target)) {
        // Each channel is cut to a byte by itself: (255, 0, 100) to (0, 255, 100) at t = 0.5 gives
        // (127, 127, 100).
        const geColor3B color = {between(m_from.r, m_to.r, t), between(m_from.g, m_to.g, t),
                                 between(m_from.b, m_to.b, t)};
        rgba->setColor(color);
    }
}

} // namespace ge
