#pragma once
// LabelPrograss: a row of up to ten segment pictures over an optional background that shows a small
// count (the hero skill level stars). create() returns an autoreleased node; its sprites are children.

#include "nodes/GENode.h"

#include <array>
#include <string>

namespace ge {
class GESprite;
} // namespace ge

class LabelPrograss : public ge::GENode {
public:
    static constexpr int kMaxSegments = 10;

    static LabelPrograss* create(const std::string& background, const std::string& segment);
    // The background (an empty name gives an empty sprite) and ten hidden segments side by side. True.
    bool init(const std::string& background, const std::string& segment);
    // Shows n segments, n clamped to 0 .. 10.
    void setValue(int value);
    int getValue() const { return m_value; }
    ge::GESprite* getSegment(int index) const { return m_segments[index]; }

private:
    std::string m_backgroundName;
    std::string m_segmentName;
    int m_value = 0;
    ge::GESprite* m_background = nullptr;
    std::array<ge::GESprite*, kMaxSegments> m_segments{};
};
