/*
 * Bounds-checks and edits the five slot bytes, and hit-tests slot pictures. Reads use m_bytes and
 * writes m_writable, which is null over read-only bytes.
 */
#include "data/GuardSlots.h"

#include "data/PlayerInfo.h"

int8_t GuardSlots::get(int index) const {
    return isIndex(index) ? m_bytes[index] : kEmpty;
}

int GuardSlots::towerAt(int index) const {
    const int value = get(index);
    return PlayerInfo::isTowerSlotFilled(value) ? value : 0;
}

// The filled test comes first, so 0 and -1 never count as held, however many slots carry them.
bool GuardSlots::contains(int id) const {
    if (!PlayerInfo::isTowerSlotFilled(id)) {
        return false;
    }
    for (int i = 0; i < kCount; ++i) {
        if (m_bytes[i] == id) {
            return true;
        }
    }
    return false;
}

bool GuardSlots::place(int index, int id) {
    if (m_writable == nullptr || !isIndex(index)) {
        return false;
    }
    // Empty and locked may repeat, so they skip the duplicate test; contains also sees slot
    // `index`, so a tower already there gives false.
    if (id != kEmpty && id != kLocked && (!PlayerInfo::isTowerSlotFilled(id) || contains(id))) {
        return false;
    }
    m_writable[index] = static_cast<int8_t>(id);
    return true;
}

bool GuardSlots::swap(int a, int b) {
    if (m_writable == nullptr || a == b || !isIndex(a) || !isIndex(b)) {
        return false;
    }
    // Written directly, since place would refuse an id still standing in the other slot.
    const int8_t held = m_bytes[a];
    m_writable[a] = m_writable[b];
    m_writable[b] = held;
    return true;
}

// With centre x 50 and width 20, x hits when 40 < x <= 60.
bool GuardSlots::hitsPicture(const ge::GEPoint& r, const ge::GEPoint& picturePosition, const ge::GESize& size) {
    const float halfWidth = size.width / 2;
    const float halfHeight = size.height / 2;
    return picturePosition.x - halfWidth < r.x && picturePosition.y - halfHeight < r.y &&
           r.x <= picturePosition.x + halfWidth && r.y <= picturePosition.y + halfHeight;
}
