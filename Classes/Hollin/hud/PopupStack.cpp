/*
 * Entries stay in the order they were added, which is what tells remove which ones to lower.
 */
#include "hud/PopupStack.h"

#include "Object.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionMotion.h"
#include "nodes/GENode.h"

#include <algorithm>

PopupStack* PopupStack::getInstance() {
    static PopupStack stack;
    return &stack;
}

void PopupStack::add(ge::GENode* node) {
    // Refusing a node already listed keeps one entry per node, so the single erase in remove
    // leaves no second pointer to it.
    if (node != nullptr && std::find(m_entries.begin(), m_entries.end(), node) == m_entries.end()) {
        m_entries.push_back(node);
    }
}

void PopupStack::remove(ge::GENode* node) {
    auto found = std::find(m_entries.begin(), m_entries.end(), node);
    if (found == m_entries.end()) {
        return;
    }
    for (auto it = found; it != m_entries.end(); ++it) {
        ge::GENode* entry = *it;
        // Falls 75 in 0.2 s, then hops 18 high (75 / 4 in whole numbers) for another 0.2 s.
        entry->runAction(ge::GESequence::createWithTwoActions(
            ge::GEMoveBy::create(0.2f, ge::GEPoint(0.0f, -static_cast<float>(kVerticalSpacing))),
            ge::GEJumpBy::create(0.2f, ge::GEPoint(0.0f, 0.0f), static_cast<float>(kVerticalSpacing / 4), 1)));
        if (auto* object = GK::Object::fromNode(entry)) {
            object->applyAction();
        }
    }
    // Erased before the node leaves its parent, since leaving may destroy it.
    m_entries.erase(found);
    node->removeFromParentAndCleanup(true);
}
