#pragma once
// MagicBall: the scene node of a spell projectile. A fly effect and a hidden explode effect, both built
// from descriptions, fly straight or on an arc to a point; every frame the ball asks its listener (the
// bullet that launched it) whether it touched its target, and it explodes on contact or at the end of
// the flight. It does no damage itself. When the explode effect raises event 1 at "action_event" (or 5 s
// after the explosion began, for effects that never do) the listener hears it has finished and the ball
// removes itself from the scene. A ball cleaned up before that (the field is cleared) finishes too.
// The scene owns the ball; the listener is not owned.

#include "nodes/GENode.h"

#include <string>

namespace GK {
class Object;
} // namespace GK

class MagicBall : public ge::GENode {
public:
    class MagicBallListener {
    public:
        virtual ~MagicBallListener() = default;
        // The ball's point in field coordinates, every frame of the flight; 1 on contact (the listener
        // has done the hit and the ball explodes), 0 to fly on.
        virtual int moved(const ge::GEPoint& point, int targetId) = 0;
        // The flight ended at the point without contact.
        virtual int arrived(const ge::GEPoint& point) = 0;
        // The explosion has played; the ball leaves the scene right after.
        virtual void finished() = 0;
    };

    // The name of the fly effect's object whose "hit" trigger fires at the explosion.
    static constexpr const char* kBallObjectName = "magicball";
    // How long an explosion may play before the ball finishes without its event.
    static constexpr float kExplodeTimeout = 5.0f;

    static MagicBall* create();

    // Builds both effects (cached descriptions), hides the explode effect and schedules the contact
    // test. False (logged) when an effect does not load.
    bool init(const std::string& flyFile, const std::string& explodeFile, int speed, bool bezier);
    // Flies from the node's position to the point; the caller places the node and sets the target first.
    void flyTo(const ge::GEPoint& point);
    void update(float dt) override;
    // Taken off the field before its explosion has played (the battle ends): the listener finishes all
    // the same, so that its bullet does not outlive the battle.
    void cleanup() override;
    // The explode effect has played: the listener finishes, then the ball leaves the scene. Nothing
    // without a listener.
    void onExplodeEvent();

    void setListener(MagicBallListener* listener) { m_listener = listener; }
    void setTargetId(int id) { m_targetId = id; }
    int getTargetId() const { return m_targetId; }
    bool isArrived() const { return m_arrived; }
    int getSpeed() const { return m_speed; }
    float getDistance() const { return m_distance; }
    GK::Object* getFlyObject() const { return m_flyObject; }
    GK::Object* getExplodeObject() const { return m_explodeObject; }
    int getBallObjectId() const { return m_ballObjectId; }

private:
    MagicBall() = default;
    void startFlight();
    void onArrive();
    // Fires "hit" on the ball object and plays the explosion.
    void explode();

    ge::GEPoint m_targetPoint;
    int m_speed = 0;
    float m_distance = 0.0f;
    bool m_bezier = true;
    GK::Object* m_flyObject = nullptr;
    GK::Object* m_explodeObject = nullptr;
    int m_ballObjectId = -1;
    MagicBallListener* m_listener = nullptr;
    int m_targetId = -1;
    bool m_arrived = false;
    float m_explodeTime = 0.0f;
};
