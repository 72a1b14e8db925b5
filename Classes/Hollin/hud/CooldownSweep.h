#pragma once
// The part every circular countdown button of the battle shares: a stencil over the button's picture
// and a radial sweep from empty to full over the cooldown, after which the button is ready again.

#include "actions/GEActionInstant.h"

#include <string>

namespace ge {
class GENode;
class GEProgressTimer;
class GESprite;
} // namespace ge

// The stencil and the radial sweep a button shows while it cools down; both are children of the button.
class CooldownSweep {
public:
    // The z of a button's own picture, below the stencil (z 0) and the sweep.
    static constexpr int kItemZ = -100;

    // The stencil picture (hidden) at z 0 and a hidden sweep over a copy of the normal picture at z 100;
    // a picture that cannot be made leaves its part absent.
    void build(ge::GENode* button, const std::string& stencil, const std::string& normal);
    // Shows both and sweeps from empty to full over `seconds`, then calls `finished` on `target`; a
    // running sweep starts over.
    void start(float seconds, ge::GEObject* target, ge::SEL_CallFunc finished);
    // Hides both and stops the sweep at empty.
    void end();
    bool isStencilVisible() const;
    bool isSweepVisible() const;
    ge::GEProgressTimer* getProgress() const { return m_progress; }

private:
    ge::GESprite* m_stencil = nullptr;
    ge::GEProgressTimer* m_progress = nullptr;
};
