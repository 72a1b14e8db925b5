#pragma once
// Arrow: the scene node of one flying arrow. A sprite cut from a sheet with one row per flight
// direction flies on an arc to a point, asks its listener (the bullet that shot it) every frame whether
// it touched its target, and when it misses sticks shaking in the ground for a moment. It removes
// itself from the scene when done; the scene owns it, the listener is not owned.

#include "nodes/GENode.h"

#include <memory>
#include <string>
#include <vector>

namespace ge {
class GEAnimation;
class GESprite;
class GESpriteFrame;
class GETexture2D;
} // namespace ge

struct ArrowConfig {
    std::string image; // the sheet
    int frameWidth = 0;
    int frameHeight = 0;
    int directions = 0; // rows of the sheet
    int flyFrames = 0;
    int shakeFrames = 0;
    float shakeDuration = 0.0f;
    int speed = 200;  // points per second
    int hitRatio = 0; // percent
};

// The cut of one arrow sheet: its first frame and, per row, the flight and shake animations, made once
// when a bullet loads and shared by every arrow it shoots (they are also entered in the animation
// cache under Arrow::animationName). The sheet retains its frames and animations.
class ArrowSheet {
public:
    // The sheet of the config's image, cut by its frame size and counts; null for an empty image or one
    // that cannot be loaded. A cut already cached the same way is reused, one cut another way is cut anew.
    static std::shared_ptr<const ArrowSheet> cut(const ArrowConfig& config);
    ~ArrowSheet();
    ArrowSheet(const ArrowSheet&) = delete;
    ArrowSheet& operator=(const ArrowSheet&) = delete;

    ge::GESpriteFrame* firstFrame() const { return m_first; }
    // The row's animations; null for a row outside the sheet.
    ge::GEAnimation* fly(int row) const;
    ge::GEAnimation* shake(int row) const;

private:
    ArrowSheet() = default;

    ge::GESpriteFrame* m_first = nullptr;
    std::vector<ge::GEAnimation*> m_fly;
    std::vector<ge::GEAnimation*> m_shake;
};

class Arrow : public ge::GENode {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // The flight ended at `point` without contact; 1 when something was hit.
        virtual int arrived(int targetId, const ge::GEPoint& point) = 0;
        // Asked every frame with the tip in field coordinates; 1 on contact with the target.
        virtual int moved(const ge::GEPoint& tip, int targetId, bool willHit) = 0;
        // The arrow was taken off the scene in flight (the battle ended under it): it will never
        // report, so whatever waits for its report lets go now.
        virtual void abandoned() {}
    };

    static Arrow* create();
    ~Arrow() override;

    // Cuts the sheet's flight and shake animations, rolls whether the arrow will hit and schedules
    // the contact test. False for a speed below 1 or a sheet without frames; an empty image or one
    // that cannot be loaded leaves the arrow without a sprite, which arrives as soon as it is shot.
    bool init(const ArrowConfig& config);
    // The same with the sheet already cut (ArrowSheet::cut of the same config, possibly null).
    bool init(const ArrowConfig& config, std::shared_ptr<const ArrowSheet> sheet);
    // Whether the config describes a flight the arrow can make (logged when not).
    static bool checkConfig(const ArrowConfig& config);
    // Flies from the node's position to the point.
    void shoot(int targetId, const ge::GEPoint& targetPoint);
    void update(float dt) override;
    // Taken off the scene before its flight ended: the listener hears that it was abandoned.
    void cleanup() override;

    void setListener(Listener* listener) { m_listener = listener; }
    bool isDone() const { return m_done; }
    bool willHit() const { return m_willHit; }
    int getDirectionRow() const { return m_directionRow; }
    ge::GESprite* getSprite() const { return m_sprite; }

    // The sheet row of a flight: sectors of 360 / directions degrees clockwise from straight up, the
    // first sector in the last row; -1 for no movement.
    static int directionIndex(const ge::GEPoint& from, const ge::GEPoint& to, int directions);
    // The arc's control height of a flight of that length (12/19 of it, cut).
    static int controlHeight(float distance);
    // The cached animation names of a sheet's row.
    static std::string animationName(const std::string& image, const char* kind, int row);

private:
    Arrow() = default;
    void startFlight(int row);
    void onFlightEnd();
    void onShakeEnd();
    void vanish();
    ge::GEPoint tip() const;

    int m_directions = 1;
    int m_directionRow = 0;
    ge::GESprite* m_sprite = nullptr;
    ge::GEPoint m_targetPoint;
    int m_targetId = -1;
    bool m_shot = false; // shoot() was called: the listener waits for a report
    bool m_done = false;
    bool m_willHit = false;
    int m_speed = 200;
    float m_distance = 0.0f;
    float m_shakeDuration = 1.0f;
    int m_flyFrames = 1;
    std::shared_ptr<const ArrowSheet> m_sheet;
    Listener* m_listener = nullptr;
};
