// The tower shop's dragging: bought towers go from the list cells into the guard slots, between
// slots, or out of a slot. A drag runs from the touch that starts it until its icon has flown to its
// end place; the slot bytes change at the drop, and the layer's exit saves them.
#include "scene/GuardTowerScene.h"

#include "Object.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "actions/GEActionMotion.h"
#include "data/GameInfo.h"
#include "data/GameLib.h"
#include "data/PlayerInfo.h"
#include "data/GuardSlots.h"
#include "nodes/GESprite.h"

#include <cmath>

namespace {

constexpr int kDragIconZ = 100;
constexpr float kLiftScale = 1.2f;
constexpr float kScaleSeconds = 0.1f;
constexpr float kFlySeconds = 0.15f;
constexpr float kReturnToSlotSeconds = 0.1f;
// Both blends take the source colour as it is. kNormalBlend then covers what is behind by the
// picture's alpha, while kGlowBlend adds to it, so a lifted picture looks brighter than its
// neighbours.
const ge::geBlendFunc kNormalBlend{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
const ge::geBlendFunc kGlowBlend{GL_ONE, GL_ONE};

void setBlend(ge::GESprite* sprite, const ge::geBlendFunc& blend) {
    if (sprite != nullptr) {
        sprite->setBlendFunc(blend);
    }
}

ge::GEFiniteTimeAction* pulse() {
    return ge::GESequence::createWithTwoActions(ge::GEScaleTo::create(0.1f, 1.2f), ge::GEScaleTo::create(0.1f, 1.0f));
}

void runPulse(ge::GESprite* sprite) {
    if (sprite != nullptr) {
        sprite->runAction(pulse());
    }
}

PlayerInfo* player() {
    return PlayerInfo::getInstance();
}

} // namespace

void GuardTowerLayer::onTouchesBegan(ge::GESet* touches, ge::GEEvent*) {
    ge::GEPoint p;
    if (touchPoint(touches, &p)) {
        beginDrag(p);
    }
}

void GuardTowerLayer::onTouchesMoved(ge::GESet* touches, ge::GEEvent*) {
    ge::GEPoint p;
    // A flying icon is on its way to its end place: the finger no longer steers it.
    if (m_flying || m_dragSource == -1 || m_dragIcon == nullptr || !touchPoint(touches, &p)) {
        return;
    }
    // The icon keeps the grip the finger took in startDrag. With an offset of (10, -5) and the
    // finger at (200, 100) it goes to (190, 105), so its position does not jump to the finger.
    m_dragIcon->setPosition(ge::GEPoint(p.x - m_dragOffset.x, p.y - m_dragOffset.y));
}

void GuardTowerLayer::onTouchesEnded(ge::GESet* touches, ge::GEEvent*) {
    ge::GEPoint p;
    // An end during the flight would drop a second time, into a slot the player never touched.
    if (m_flying || m_dragSource == -1 || m_dragIcon == nullptr || !touchPoint(touches, &p)) {
        return;
    }
    if (m_dragFromSlot) {
        dropFromSlot(p);
    } else {
        dropFromList(p);
    }
}

void GuardTowerLayer::onTouchesCancelled(ge::GESet*, ge::GEEvent*) {
    cancelDrag();
}

void GuardTowerLayer::runTrigger(const char* name) {
    if (GK::Object* content = getContent()) {
        content->runTrigger(name);
    }
}

// The picture is tested, not the node: `r` is the touch relative to the node, the space of the
// picture's own position. A node at (100, 200) touched at (110, 195) in its parent's space gives
// (10, -5). `r` is also written on a miss, so callers use it only after true.
bool GuardTowerLayer::hits(GK::Object* node, ge::GENode* picture, const ge::GEPoint& p, ge::GEPoint* r) {
    if (node == nullptr || picture == nullptr) {
        return false;
    }
    // The touch in the space of the node's parent, relative to the node.
    ge::GENode* parent = node->getParent();
    const ge::GEPoint world = convertToWorldSpace(p);
    const ge::GEPoint local = parent != nullptr ? parent->convertToNodeSpace(world) : world;
    *r = ge::GEPoint(local.x - node->getPositionX(), local.y - node->getPositionY());
    return GuardSlots::hitsPicture(*r, picture->getPosition(), picture->getContentSize());
}

void GuardTowerLayer::beginDrag(const ge::GEPoint& p) {
    // isDragging stays true through the flight, until onDragFinished resets the source and the
    // icon, so a new touch cannot replace an icon still on its way.
    if (isDragging()) {
        return;
    }
    if (!beginDragFromList(p)) {
        beginDragFromSlot(p);
    }
}

void GuardTowerLayer::startDrag(int source, bool fromSlot, int id, GK::Object* node, ge::GESprite* picture,
                                const ge::GEPoint& r) {
    // Everything that can fail comes before the first state change: with no tower or no icon the
    // drag stays idle, and the callers' isDragging() reports false.
    const TrapInfo* tower = GameLib::getInstance()->findTrap(id);
    ge::GESprite* icon = tower != nullptr ? createTowerIcon(tower->icon, tower->redStoneCost) : nullptr;
    if (icon == nullptr) {
        return;
    }
    m_dragSource = source;
    m_dragOffset = ge::GEPoint(r.x - picture->getPositionX(), r.y - picture->getPositionY());
    m_dragIcon = icon;
    addChild(icon, kDragIconZ, kDragIconTag);
    icon->setPosition(convertPositionOf(node));
    // The picture left behind glows too. A way to end the drag must set it back or have showPage
    // rebuild it.
    setBlend(picture, kGlowBlend);
    setBlend(icon, kGlowBlend);
    icon->runAction(ge::GEScaleTo::create(kScaleSeconds, kLiftScale));
    m_dragFromSlot = fromSlot;
    m_draggedTrapId = id;
    m_flying = false;
}

bool GuardTowerLayer::beginDragFromList(const ge::GEPoint& p) {
    const GuardSlots slots(player()->record().towerSlots);
    for (int i = 1; i <= kTowersPerPage; ++i) {
        GK::Object* cell = getCell(i);
        ge::GESprite* picture = getCellPicture(i);
        ge::GEPoint r;
        if (!hits(cell, picture, p, &r)) {
            continue;
        }
        runTrigger("begin_drag_trigger");
        // Cells count from 1 and the list from 0: cell 3 on page 2 is 2 * 10 + 3 - 1 = 22.
        const int index = getPage() * kTowersPerPage + i - 1;
        if (index >= getItemCount()) {
            return false;
        }
        selectTower(index);
        const TrapInfo& tower = *towerAt(index);
        // isTowerAvailable has to stay first: it checks the id before towerState is indexed with
        // it. What passes all three tests is a bought tower standing in no slot.
        if (isTowerAvailable(tower.id) && !slots.contains(tower.id) &&
            player()->record().towerState[tower.id] != kStateForSale) {
            showDragHint(kDragHintText);
            startDrag(i, false, tower.id, cell, picture, r);
            return isDragging();
        }
        // The hint the touch showed tells why this tower stays where it is.
        showDragHint(stateHint(tower));
        runPulse(picture);
    }
    return false;
}

bool GuardTowerLayer::beginDragFromSlot(const ge::GEPoint& p) {
    const GuardSlots slots(player()->record().towerSlots);
    for (int j = 0; j < GuardSlots::kCount; ++j) {
        GK::Object* slot = getSlot(j + 1);
        ge::GESprite* picture = getSlotPicture(j + 1);
        ge::GEPoint r;
        if (!hits(slot, picture, p, &r)) {
            continue;
        }
        runTrigger("begin_drag_trigger");
        const int id = slots.towerAt(j);
        if (id == 0) {
            return false;
        }
        selectTowerById(id);
        showDragHint(kDragHintText);
        // The source is kept as the slot's number from 1, while `j` counts from 0; dropFromSlot
        // takes the 1 off again.
        startDrag(j + 1, true, id, slot, picture, r);
        return isDragging();
    }
    return false;
}

void GuardTowerLayer::flyIcon(const ge::GEPoint& to, float seconds) {
    // Set before the actions start, so that move, end and cancel leave the icon alone until
    // onDragFinished clears it. The scaling runs beside the move; the callback waits for the move
    // alone.
    m_flying = true;
    m_dragIcon->runAction(ge::GEScaleTo::create(kScaleSeconds, 1.0f));
    m_dragIcon->runAction(ge::GESequence::createWithTwoActions(
        ge::GEMoveTo::create(seconds, to),
        ge::GECallFunc::create(this, callfunc_selector(GuardTowerLayer::onDragFinished))));
}

int GuardTowerLayer::unlockedSlotAt(const ge::GEPoint& p) {
    const GuardSlots slots(player()->record().towerSlots);
    for (int i = 0; i < GuardSlots::kCount; ++i) {
        GK::Object* slot = getSlot(i + 1);
        ge::GEPoint r;
        // The frame is tested rather than the tower picture because fillSlot gives a frame to
        // empty slots too, and those must accept a drop.
        if (hits(slot, slot != nullptr ? slot->getChildByTag(kSlotFrameTag) : nullptr, p, &r) && !slots.isLocked(i)) {
            return i;
        }
    }
    return -1;
}

void GuardTowerLayer::dropFromList(const ge::GEPoint& p) {
    const int cell = m_dragSource;
    const int id = m_draggedTrapId;
    if (const int i = unlockedSlotAt(p); i != -1) {
        setBlend(m_dragIcon, kNormalBlend);
        flyIcon(convertPositionOf(getSlot(i + 1)), kFlySeconds);
        if (player()->placeTowerInSlot(i, id)) {
            // showPage replaces the cell's glowing picture with a new one, so the pulse must ask
            // for the picture after it. The flying icon survives, being a child of the layer and
            // not of a cell.
            showPage();
            runPulse(getCellPicture(cell));
            runTrigger("end_drag_trigger");
        } else {
            setBlend(getCellPicture(cell), kNormalBlend);
        }
        return;
    }
    // On a locked slot or beside every slot: back to the cell.
    setBlend(getCellPicture(cell), kNormalBlend);
    setBlend(m_dragIcon, kNormalBlend);
    if (GK::Object* source = getCell(cell)) {
        flyIcon(convertPositionOf(source), kFlySeconds);
    } else {
        // With no cell to fly to, the drag ends at once; otherwise the source would stay set and
        // beginDrag would refuse later touches.
        onDragFinished();
    }
    runTrigger("end_drag_trigger");
}

void GuardTowerLayer::dropFromSlot(const ge::GEPoint& p) {
    const int source = m_dragSource;
    // A release over the tower's own slot also ends here, so the distance rule below applies only
    // to releases over no unlocked slot.
    if (const int i = unlockedSlotAt(p); i != -1) {
        setBlend(m_dragIcon, kNormalBlend);
        flyIcon(convertPositionOf(getSlot(i + 1)), kFlySeconds);
        if (player()->swapTowerSlots(i, source - 1)) {
            showPage();
            runPulse(getSlotPicture(source));
        } else {
            setBlend(getSlotPicture(source), kNormalBlend);
        }
        runTrigger("end_drag_trigger");
        return;
    }
    setBlend(getSlotPicture(source), kNormalBlend);
    setBlend(m_dragIcon, kNormalBlend);
    GK::Object* sourceSlot = getSlot(source);
    // A missing slot makes the distance 0, so the tower is kept and the icon lands where it is.
    const ge::GEPoint home = sourceSlot != nullptr ? convertPositionOf(sourceSlot) : m_dragIcon->getPosition();
    const ge::GEPoint at = m_dragIcon->getPosition();
    const float distance = std::hypot(at.x - home.x, at.y - home.y);
    // The distance runs from the icon, not the finger. An icon 30 across and 40 up from home is 50
    // away and flies back; at 48 and 64 it is 80 away and the tower leaves its slot.
    if (distance <= kDragOutDistance) {
        flyIcon(home, kReturnToSlotSeconds);
        runTrigger("end_drag_trigger");
        return;
    }
    player()->placeTowerInSlot(source - 1, GuardSlots::kEmpty);
    m_flying = true;
    m_dragIcon->runAction(ge::GESequence::createWithTwoActions(
        ge::GEScaleTo::create(kScaleSeconds, 0.0f),
        ge::GECallFunc::create(this, callfunc_selector(GuardTowerLayer::onDragFinished))));
    showPage();
    runTrigger("drag_out_trigger");
}

void GuardTowerLayer::cancelDrag() {
    // A cancel during the flight is ignored, since the end of the drag is already decided.
    if (m_flying || m_dragSource == -1 || m_dragIcon == nullptr) {
        return;
    }
    setBlend(m_dragIcon, kNormalBlend);
    GK::Object* source = m_dragFromSlot ? getSlot(m_dragSource) : getCell(m_dragSource);
    setBlend(m_dragFromSlot ? getSlotPicture(m_dragSource) : getCellPicture(m_dragSource), kNormalBlend);
    if (source != nullptr) {
        flyIcon(convertPositionOf(source), m_dragFromSlot ? kReturnToSlotSeconds : kFlySeconds);
    } else {
        onDragFinished();
    }
    runTrigger("end_drag_trigger");
}

void GuardTowerLayer::onDragFinished() {
    if (m_dragIcon != nullptr) {
        m_dragIcon->setVisible(false);
        m_dragIcon->removeAllChildrenWithCleanup(true);
        // The landed icon is drawn no more; it leaves the layer rather than pile up there.
        m_dragIcon->removeFromParentAndCleanup(true);
        // isDragging tests this pointer, and the removed sprite may be gone, so it must not stay
        // set.
        m_dragIcon = nullptr;
    }
    m_dragSource = -1;
    m_draggedTrapId = -1;
    m_flying = false;
}
