#pragma once
// MagicBallBullet: launches one magic ball from the owner's weapon point to the target's head and turns
// the ball's reports into hits: on the target it touches, or around the landing point (every hittable
// object there with multi hurt, else the one on the point or the nearest). The bullet holds a reference
// to its ball; the scene holds the ball while it flies. The bullet is deleted when the ball's explosion
// has played, or at once when its owner or target is gone at launch.

#include "weapons/Bullet.h"
#include "weapons/MagicBall.h"

#include <string>

namespace GK {
class DescriptionReader;
} // namespace GK

// The ball keys of either form (CD files resolved against the description's folder), shared by the
// kinds that launch magic balls.
struct MagicBallKeys {
    int speed = 0;
    bool bezier = false;
    std::string flyFile;
    std::string explodeFile;

    // A magic-ball kind needs a vision mask: false (logged) in CD text, only logged in a node.
    static bool checkVision(const Bullet& bullet, const GK::DescriptionReader& reader, const char* kind);
    bool read(const GK::DescriptionReader& reader);
};

class MagicBallBullet : public Bullet {
public:
    static Bullet* create() { return new MagicBallBullet(); }
    ~MagicBallBullet() override;

    // The base keys, a vision mask (required in CD text, logged when a node has none), then speed, arc
    // flag, fly and explode effects.
    bool init(GK::ObjectCD* object) override;
    bool loadTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Bullet& loaded) override;
    ge::GENode* getNode() override { return m_ball; }
    void launch() override;

    MagicBall* getBall() const { return m_ball; }

    // The contact test of a ball of `bullet` at the point: the living target's hit circle covers it and
    // the bullet may hit it. Then with multi hurt the area around the target is hit (1 when anything
    // was), else the target (1). 0 lets the ball fly on.
    static int touch(Bullet& bullet, const ge::GEPoint& point, int targetId);
    // Hits around the point, in the bullet's vision mask (the owner left out): every hittable object
    // when `all`; otherwise the first one whose hit circle covers the point, else the one nearest to
    // the point. True when something was hit.
    static bool explodeAt(Bullet& bullet, const ge::GEPoint& point, bool all);

private:
    class Listener : public MagicBall::MagicBallListener {
    public:
        explicit Listener(MagicBallBullet* bullet) : m_bullet(bullet) {}
        int moved(const ge::GEPoint& point, int targetId) override;
        int arrived(const ge::GEPoint& point) override;
        void finished() override;

    private:
        MagicBallBullet* m_bullet;
    };

    bool loadBall(const GK::DescriptionReader& reader);
    bool makeBall();

    MagicBallKeys m_keys;
    MagicBall* m_ball = nullptr;
    Listener m_listener{this};
};
