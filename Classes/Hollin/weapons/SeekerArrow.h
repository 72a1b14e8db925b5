#pragma once
// SeekerArrow: the scene node of a homing arrow. Every frame it asks its listener for the target's
// current point, turns its look (drawn pointing right) toward it and moves a fixed distance; on reaching
// the point it tells the listener and removes itself from the scene. The scene owns the node; the
// listener is not owned.

#include "nodes/GENode.h"

#include <string>

namespace GK {
class Object;
} // namespace GK

class SeekerArrrowListener {
public:
    virtual ~SeekerArrrowListener() = default;
    // Refreshes the point from the target; false (point unchanged) when the target cannot be found.
    virtual bool updateTargetPoint(int targetId, ge::GEPoint& point) = 0;
    // The arrow reached the point.
    virtual void arrived(ge::GEPoint point, int targetId) = 0;
    // The arrow was cleaned up before arriving (the field is cleared): nothing is hit.
    virtual void abandoned() = 0;
};

struct SeekerArrowConfig {
    std::string path; // the look's description
    float speed = 1.0f;
};

class SeekerArrow : public ge::GENode {
public:
    static SeekerArrow* create();

    // Builds the look (cached description), runs its actions and schedules the flight; false (logged)
    // when the description does not load.
    bool init(const SeekerArrowConfig& config);
    void update(float dt) override;
    // Tells an unfinished listener that the arrow will not arrive.
    void cleanup() override;
    // One frame of flight from the position toward the target.
    void step(const ge::GEPoint& position, const ge::GEPoint& target);
    // The direction from one point to another in degrees, counter-clockwise from the right, in
    // [0, 360); 0 for two equal points (the stored angle is then kept).
    float angleTo(const ge::GEPoint& from, const ge::GEPoint& to);

    void setListener(SeekerArrrowListener* listener) { m_listener = listener; }
    void setTargetId(int id) { m_targetId = id; }
    int getTargetId() const { return m_targetId; }
    void setTargetPoint(const ge::GEPoint& point) { m_targetPoint = point; }
    const ge::GEPoint& getTargetPoint() const { return m_targetPoint; }
    float getSpeed() const { return m_speed; }
    float getAngle() const { return m_angle; }
    GK::Object* getView() const { return m_view; }

private:
    SeekerArrow() = default;
    void arrive();

    GK::Object* m_view = nullptr;
    float m_speed = 1.0f;
    float m_angle = 0.0f;
    int m_targetId = -1;
    ge::GEPoint m_targetPoint;
    SeekerArrrowListener* m_listener = nullptr;
};
