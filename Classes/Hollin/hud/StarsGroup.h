#pragma once
// StarsGroup: a row of up to five stars, the stars a level was won with, as the gate dialog shows
// them on its sub-gate buttons. Each star is the configured "COMMON_STAR" picture on the arc of the
// five configured offsets ("star_N_offset_x" / "_y"), a shorter row centred on it, all drawn through
// one batch node on the star's texture. create()
// returns the group autoreleased; the caller adds it to a holder node, which then owns it.

#include "nodes/GENode.h"

#include <array>

class StarsGroup : public ge::GENode {
public:
    // The most stars a group shows.
    static constexpr int kMaxStars = 5;

    // A group of `count` stars, the count clamped to 0..5; null when its init fails.
    static StarsGroup* create(int count);
    // Anchored at its centre; the batch node with one star sprite per star. False when the star
    // picture cannot be made.
    bool init() override;

    int getCount() const { return m_count; }
    // Where star `index` (from 0) of a row of `count` stands: five stars take the five offsets, fewer
    // stand centred on the same arc.
    static ge::GEPoint arcPlace(int index, int count);
    // The same on the arc of five given places.
    static ge::GEPoint arcPlace(int index, int count, const std::array<ge::GEPoint, kMaxStars>& places);

private:
    explicit StarsGroup(int count);

    int m_count;
};
