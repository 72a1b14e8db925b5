#pragma once
// LayerMask: the tutorial's full-screen touch mask. It sees touches before every menu and dialog and
// lets one through only where its 800 x 480 mask picture is fully transparent; "lost_control" blocks
// every touch. While a pause or result panel or a build menu is up every touch passes. A picture mask is
// also drawn, in black, so that what it blocks is seen dimmed and its hole clear. create() returns an
// autoreleased layer; the mask picture and the drawn shade are owned by it.

#include "nodes/GELayer.h"

#include <string>

namespace GK {
class Image;
} // namespace GK

class LayerMask : public ge::GELayer {
public:
    static constexpr const char* kLostControl = "lost_control";
    static constexpr int kTouchPriority = -1000;
    // The tag of the drawn shade among the layer's children.
    static constexpr int kShadeTag = 1;

    static LayerMask* create(const std::string& file);
    ~LayerMask() override;

    bool geTouchBegan(ge::GETouch* touch, ge::GEEvent* event) override;
    void registerWithTouchDispatcher() override;
    // "lost_control", or a PNG with alpha of exactly 800 x 480; false (logged) otherwise.
    virtual bool init(const std::string& file);

    // Whether a touch at the design point is swallowed.
    bool blocksPoint(float x, float y) const;

private:
    GK::Image* m_mask = nullptr;
    bool m_lostControl = false;
};
