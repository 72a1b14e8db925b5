#pragma once
// MarchPath: the dotted line a building shows from itself to its rally point: a batch of dot sprites on
// top of the objects layer that glide towards the end for 3 seconds of battle time. Owned by its
// building; the container belongs to the objects layer and is removed (with its dots) when the path
// is destroyed. The dot list only grows: a shorter path hides the extra dots.

#include "base/GEGeometry.h"

#include <vector>

namespace ge {
class GESprite;
class GESpriteBatchNode;
} // namespace ge

class MarchPath {
public:
    MarchPath() = default;
    ~MarchPath();
    MarchPath(const MarchPath&) = delete;
    MarchPath& operator=(const MarchPath&) = delete;

    // Makes the container of the BATTLEFIELD_BLUE_BALL picture and puts it on top of the current
    // battlefield's objects layer. False (logged) when the picture cannot be made.
    bool init();
    // One dot every 10 points from `start`, the last one a step short of `end`; nothing for a path
    // shorter than 10.
    void setPath(const ge::GEPoint& start, const ge::GEPoint& end);
    // Starts the gliding and the 3-second display.
    void show();
    // Makes the container visible again and hides and stops every dot.
    void hide();
    // Counts the display time down; hides the container when it runs out.
    void update(float elapsed);

    bool isShown() const { return m_shown; }
    float getTimeLeft() const { return m_timeLeft; }
    ge::GESpriteBatchNode* getContainer() const { return m_container; }
    const std::vector<ge::GESprite*>& getDots() const { return m_dots; }
    int getLaidCount() const { return m_laid; }

    static constexpr float kShowSeconds = 3.0f;

private:
    std::vector<ge::GESprite*> m_dots;
    ge::GESpriteBatchNode* m_container = nullptr;
    bool m_shown = false;
    float m_timeLeft = kShowSeconds;
    int m_laid = 0;
};
