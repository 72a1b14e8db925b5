#pragma once
// Archery bullets: BowBullet shoots one arrow from the owner's weapon point to the target's head and
// hits on contact or on arrival; MultiBowBullet shoots a volley, the first arrow at the target and
// the others at random points around it, each aimed at whatever hittable object stands where it
// falls. Both hold their arrows (and the volley's container) until they are deleted; the scene holds
// them while they fly.

#include "weapons/Arrow.h"
#include "weapons/Bullet.h"

#include <memory>
#include <vector>

namespace GK {
class DescriptionReader;
} // namespace GK

class BowBullet : public Bullet {
public:
    static Bullet* create() { return new BowBullet(); }
    ~BowBullet() override;

    // The base keys, then the arrow's keys ("bullet_image" ... in CD text, "image" ... in a node).
    bool init(GK::ObjectCD* object) override;
    bool loadTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Bullet& loaded) override;
    ge::GENode* getNode() override { return m_arrow; }
    // Shoots the arrow; without its owner or target the bullet takes its arrow off and deletes itself.
    void launch() override;

    Arrow* getArrow() const { return m_arrow; }

private:
    class ArrowListener : public Arrow::Listener {
    public:
        explicit ArrowListener(BowBullet* bullet) : m_bullet(bullet) {}
        int arrived(int targetId, const ge::GEPoint& point) override;
        int moved(const ge::GEPoint& tip, int targetId, bool willHit) override;
        void abandoned() override;

    private:
        BowBullet* m_bullet;
    };

    // The arrow's keys and the sheet's cut, then the arrow.
    bool loadArrow(const GK::DescriptionReader& reader);
    bool makeArrow();

    ArrowConfig m_config;
    std::shared_ptr<const ArrowSheet> m_sheet;
    Arrow* m_arrow = nullptr;
    ArrowListener m_listener{this};
    ge::GEPoint m_aimPoint;
    ge::GEPoint m_startPoint;
};

class MultiBowBullet : public Bullet {
public:
    static Bullet* create() { return new MultiBowBullet(); }
    ~MultiBowBullet() override;

    // The base keys, the arrow's keys with the falling radius and the count (at least 1).
    bool init(GK::ObjectCD* object) override;
    bool loadTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Bullet& loaded) override;
    ge::GENode* getNode() override { return m_container; }
    // Shoots the volley; without its owner or target the bullet takes its container off and deletes
    // itself. It is deleted once its last arrow has reported.
    void launch() override;

    const std::vector<Arrow*>& getArrows() const { return m_arrows; }
    int getRemaining() const { return m_remaining; }
    int getFallingRadius() const { return m_fallingRadius; }

private:
    class ArrowListener : public Arrow::Listener {
    public:
        explicit ArrowListener(MultiBowBullet* bullet) : m_bullet(bullet) {}
        int arrived(int targetId, const ge::GEPoint& point) override;
        int moved(const ge::GEPoint& tip, int targetId, bool willHit) override;
        void abandoned() override;

    private:
        MultiBowBullet* m_bullet;
    };

    // The arrow's and the volley's keys (at least one arrow) and the sheet's cut, then the arrows.
    bool loadVolley(const GK::DescriptionReader& reader);
    bool makeArrows();
    // One arrow has reported: the bullet goes with the last.
    void arrowDone();

    ArrowConfig m_config;
    std::shared_ptr<const ArrowSheet> m_sheet;
    std::vector<Arrow*> m_arrows;
    ge::GENode* m_container = nullptr;
    ArrowListener m_listener{this};
    int m_fallingRadius = 0;
    int m_count = 0;
    int m_remaining = 0;
};
