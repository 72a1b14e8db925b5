#pragma once
// IntervalMagicBallBullet: a salvo of magic balls, one at the launch and one every interval after it,
// all from the owner's weapon point toward the point the target's head had at the first shot. Each ball
// hits what it touches or around where it lands, as a single magic ball does. The balls are children of
// the bullet's node, which the scene holds; the bullet holds a reference to it. The bullet is deleted
// once no ball is in flight and none is left to fire; a ball that cannot be launched (owner or target
// gone) is dropped and counts as finished. The emptied node then leaves the scene.

#include "weapons/Bullet.h"
#include "weapons/MagicBall.h"

#include <string>

namespace GK {
class DescriptionReader;
} // namespace GK

class IntervalMagicBallBullet : public Bullet {
public:
    // The salvo's node: its timer fires the next ball every interval while it has a bullet.
    class RenderableNode : public ge::GENode {
    public:
        static RenderableNode* create(IntervalMagicBallBullet* bullet, float interval);
        void fire(float dt);
        // Cleaned up with balls still to come (the field is cleared): the bullet goes first, so that
        // no ball reports to it any more.
        void cleanup() override;
        void startFiring();
        // The bullet has gone: no more shots, and the node leaves the scene at its next step.
        void detach(IntervalMagicBallBullet* bullet);
        float getInterval() const { return m_interval; }

    private:
        RenderableNode() = default;
        void leave();

        IntervalMagicBallBullet* m_bullet = nullptr;
        float m_interval = 1.0f;
    };

    static Bullet* create() { return new IntervalMagicBallBullet(); }
    ~IntervalMagicBallBullet() override;

    // The base keys, a vision mask (required in CD text, logged when a node has none), then the balls'
    // keys, "cnt" (at least 1) and "interval".
    bool init(GK::ObjectCD* object) override;
    bool loadTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Bullet& loaded) override;
    ge::GENode* getNode() override { return m_node; }
    // Fires the next ball; the first call locks the target and its point and starts the timer.
    void launch() override;

    int getCount() const { return m_cnt; }
    int getLaunched() const { return m_launched; }
    int getRemaining() const { return m_remaining; }
    float getInterval() const { return m_interval; }
    const ge::GEPoint& getTargetPoint() const { return m_targetPoint; }

private:
    class Listener : public MagicBall::MagicBallListener {
    public:
        explicit Listener(IntervalMagicBallBullet* bullet) : m_bullet(bullet) {}
        int moved(const ge::GEPoint& point, int targetId) override;
        int arrived(const ge::GEPoint& point) override;
        void finished() override;

    private:
        IntervalMagicBallBullet* m_bullet;
    };

    bool loadSalvo(const GK::DescriptionReader& reader);
    // The salvo's node, with every ball still to come.
    void makeNode();
    // The next ball, made and added to the node; null when all have been made or it does not load.
    MagicBall* nextBall();
    // A ball has finished (or was dropped): the bullet goes after the last.
    void ballDone();

    Listener m_listener{this};
    RenderableNode* m_node = nullptr;
    int m_lockedTargetId = -1;
    ge::GEPoint m_targetPoint;
    int m_speed = 0;
    bool m_bezier = false;
    std::string m_flyFile;
    std::string m_explodeFile;
    int m_cnt = 1;
    int m_launched = 0;
    int m_remaining = 0;
    float m_interval = 0.0f;
};
