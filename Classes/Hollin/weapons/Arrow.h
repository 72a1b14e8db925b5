#pragma once
// Arrow: the scene node of one flying arrow. A sprite cut from a sheet with one row per flight
// direction flies on an arc to a point, asks its listener (the bullet that shot it) every frame whether
// it touched its target, and when it misses sticks shaking in the ground for a moment. It removes
// itself from the scene when done; the scene owns it, the listener is not owned.

#include "nodes/GENode.h"

#include <string>

namespace ge {
class GESprite;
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
    int m_shakeFrames = 1;
    std::string m_image;
    Listener* m_listener = nullptr;
};
