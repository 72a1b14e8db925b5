/*
 * Converts between design points and frame pixels, and turns host touches into sets of GETouch
 * objects for the delegate. setDesignResolutionSize computes the scale factors and the viewport
 * rectangle that the viewport, scissor and touch conversions then use, so the frame size must be
 * set before it. Touches live in one registry shared by all views: a begin takes a slot, moves
 * update the same object, and an end or cancel frees the slot before the delegate hears of it.
 */
#include "platform/GEEGLViewProtocol.h"

#include "base/GESet.h"
#include "platform/GETouch.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace ge {

namespace {

// The touch registry, one for all views: the five slots, the mask of used slots and the slot of
// each host touch id.
struct TouchRegistry {
    // Each non-null entry holds the reference that came with new; collectEndingTouches or
    // resetTouches releases it.
    GETouch* slots[kGEMaxTouches] = {nullptr};
    // Bit i stands for slot i and must agree with slots and slotOfId, so the three are changed
    // together.
    unsigned int usedSlots = 0;
    std::map<intptr_t, int> slotOfId;
};

TouchRegistry& touchRegistry() {
    static TouchRegistry registry;
    return registry;
}

// Takes the lowest free slot and marks it used, or returns -1 when all are taken. With slots 0 and
// 2 in use (mask 5) it returns 1 and leaves mask 7.
int takeFreeSlot() {
    TouchRegistry& registry = touchRegistry();
    for (int i = 0; i < kGEMaxTouches; ++i) {
        if (!(registry.usedSlots & (1u << i))) {
            registry.usedSlots |= 1u << i;
            return i;
        }
    }
    return -1;
}

} // namespace

GEEGLViewProtocol::GEEGLViewProtocol() = default;

GEEGLViewProtocol::~GEEGLViewProtocol() = default;

void GEEGLViewProtocol::setFrameSize(float width, float height) {
    // Only the two sizes change here; scale, viewport rectangle and policy keep their values until
    // setDesignResolutionSize runs.
    m_frameSize = GESize(width, height);
    m_designResolutionSize = GESize(width, height);
}

GESize GEEGLViewProtocol::getVisibleSize() const {
    // Only this policy cuts off part of the design area. For a 1000 x 500 frame and a 400 x 250
    // design the scale is 2.5, so 400 x 200 points are visible.
    if (m_resolutionPolicy == kResolutionNoBorder) {
        return GESize(m_frameSize.width / m_scaleX, m_frameSize.height / m_scaleY);
    }
    return m_designResolutionSize;
}

GEPoint GEEGLViewProtocol::getVisibleOrigin() const {
    if (m_resolutionPolicy == kResolutionNoBorder) {
        // Half of what is cut off lies on each side: in the same example (250 - 200) / 2 puts the
        // visible origin at (0, 25).
        return GEPoint((m_designResolutionSize.width - m_frameSize.width / m_scaleX) / 2.0f,
                       (m_designResolutionSize.height - m_frameSize.height / m_scaleY) / 2.0f);
    }
    return GEPoint(0.0f, 0.0f);
}

void GEEGLViewProtocol::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    // Both values are divisors below. The listener is not run in this case either.
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    m_designResolutionSize = GESize(width, height);
    // A 1000 x 500 frame with a 400 x 250 design gives factors 2.5 and 2. ShowAll takes 2 on both
    // axes, a picture of 800 x 500 at (100, 0). NoBorder takes 2.5, a picture of 1000 x 625 at (0,
    // -62.5), which sticks out above and below.
    m_scaleX = m_frameSize.width / width;
    m_scaleY = m_frameSize.height / height;
    if (policy == kResolutionShowAll) {
        m_scaleX = m_scaleY = std::min(m_scaleX, m_scaleY);
    } else if (policy == kResolutionNoBorder) {
        m_scaleX = m_scaleY = std::max(m_scaleX, m_scaleY);
    }

    // The picture is centred on the frame.
    const float viewPortWidth = width * m_scaleX;
    const float viewPortHeight = height * m_scaleY;
    m_viewPortRect = GERect((m_frameSize.width - viewPortWidth) / 2.0f, (m_frameSize.height - viewPortHeight) / 2.0f,
                            viewPortWidth, viewPortHeight);
    m_resolutionPolicy = policy;

    // Runs last, so the listener sees the new scale, rectangle and policy.
    if (m_designResolutionListener) {
        m_designResolutionListener();
    }
}

void GEEGLViewProtocol::setViewPortInPoints(float x, float y, float w, float h) {
    // Sizes are only scaled, while positions are also moved by the picture's offset. With scale 2
    // and the picture at (100, 0), the rectangle (10, 20, 50, 40) becomes (120, 40, 100, 80) in
    // pixels.
    glViewport(static_cast<GLint>(x * m_scaleX + m_viewPortRect.origin.x),
               static_cast<GLint>(y * m_scaleY + m_viewPortRect.origin.y), static_cast<GLsizei>(w * m_scaleX),
               static_cast<GLsizei>(h * m_scaleY));
}

void GEEGLViewProtocol::setScissorInPoints(float x, float y, float w, float h) {
    glScissor(static_cast<GLint>(x * m_scaleX + m_viewPortRect.origin.x),
              static_cast<GLint>(y * m_scaleY + m_viewPortRect.origin.y), static_cast<GLsizei>(w * m_scaleX),
              static_cast<GLsizei>(h * m_scaleY));
}

void GEEGLViewProtocol::setViewName(const char* name) {
    if (!name || !*name) {
        return;
    }
    // strncpy writes no terminator when the name has 50 characters or more, so the next line sets
    // it in the array's extra last element.
    std::strncpy(m_viewName, name, kGEViewNameLength);
    m_viewName[kGEViewNameLength] = '\0';
}

// Touches ------------------------------------------------------------------------------------

void GEEGLViewProtocol::setTouchInfoInDesign(GETouch* touch, int slot, float pixelX, float pixelY) const {
    // The inverse of the viewport mapping: with scale 2 and the picture at x = 100, pixel 300 is
    // design point 100. A touch on a bar falls outside the design area and is passed on all the
    // same. The y axis is not flipped here.
    touch->setTouchInfo(slot, (pixelX - m_viewPortRect.origin.x) / m_scaleX,
                        (pixelY - m_viewPortRect.origin.y) / m_scaleY);
}

void GEEGLViewProtocol::handleTouchesBegin(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    TouchRegistry& registry = touchRegistry();
    GESet* set = new GESet();
    for (int i = 0; i < num; ++i) {
        // A finger that is already tracked keeps its touch and slot; a second begin for it is
        // ignored.
        if (registry.slotOfId.count(ids[i])) {
            continue;
        }
        const int slot = takeFreeSlot();
        if (slot < 0) {
            continue; // all five slots are in use: this finger is ignored until it lifts
        }
        GETouch* touch = new GETouch();
        registry.slots[slot] = touch;
        setTouchInfoInDesign(touch, slot, xs[i], ys[i]);
        registry.slotOfId[ids[i]] = slot;
        // The touch now has two owners, the registry until the finger lifts and the set for this
        // dispatch.
        set->addObject(touch);
    }
    if (set->count() > 0 && m_delegate) {
        m_delegate->touchesBegan(set, nullptr);
    }
    set->release();
}

void GEEGLViewProtocol::handleTouchesMove(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    TouchRegistry& registry = touchRegistry();
    GESet* set = new GESet();
    for (int i = 0; i < num; ++i) {
        auto found = registry.slotOfId.find(ids[i]);
        if (found == registry.slotOfId.end()) {
            // Fingers without a slot, such as a sixth one, are skipped here and when they end.
            continue;
        }
        GETouch* touch = registry.slots[found->second];
        if (!touch) {
            set->release();
            return;
        }
        setTouchInfoInDesign(touch, found->second, xs[i], ys[i]);
        set->addObject(touch);
    }
    if (set->count() > 0 && m_delegate) {
        m_delegate->touchesMoved(set, nullptr);
    }
    set->release();
}

void GEEGLViewProtocol::collectEndingTouches(GESet* set, int num, const intptr_t ids[], const float xs[],
                                             const float ys[]) {
    TouchRegistry& registry = touchRegistry();
    for (int i = 0; i < num; ++i) {
        auto found = registry.slotOfId.find(ids[i]);
        if (found == registry.slotOfId.end()) {
            continue;
        }
        // Copied out first, because erasing the map entry invalidates the iterator.
        const int slot = found->second;
        registry.slotOfId.erase(found);
        GETouch* touch = registry.slots[slot];
        if (!touch) {
            continue;
        }
        setTouchInfoInDesign(touch, slot, xs[i], ys[i]);
        // The set keeps the touch alive for the dispatch.
        set->addObject(touch);
        // Gives up the registry's reference, so the touch lives on only through the set and
        // whoever else retained it. The slot is free from here on, even for a begin that arrives
        // during the dispatch.
        touch->release();
        registry.slots[slot] = nullptr;
        registry.usedSlots &= ~(1u << slot);
    }
}

void GEEGLViewProtocol::handleTouchesEnd(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    GESet* set = new GESet();
    collectEndingTouches(set, num, ids, xs, ys);
    // Unlike a begin or move, an end or cancel reaches the delegate even when no id was known, so
    // the set can be empty.
    if (m_delegate) {
        m_delegate->touchesEnded(set, nullptr);
    }
    set->release();
}

void GEEGLViewProtocol::handleTouchesCancel(int num, const intptr_t ids[], const float xs[], const float ys[]) {
    GESet* set = new GESet();
    collectEndingTouches(set, num, ids, xs, ys);
    if (m_delegate) {
        m_delegate->touchesCancelled(set, nullptr);
    }
    set->release();
}

void GEEGLViewProtocol::resetTouches() {
    TouchRegistry& registry = touchRegistry();
    // Taken by reference to the pointer, so that setting it to null clears the slot itself. The
    // delegate is not told about the dropped touches.
    for (GETouch*& touch : registry.slots) {
        if (touch) {
            touch->release();
            touch = nullptr;
        }
    }
    registry.usedSlots = 0;
    registry.slotOfId.clear();
}

} // namespace ge
