#pragma once
// SeekerArrowBullet: fires one homing arrow from the owner's weapon point at the target's head and hits
// when it arrives: the target while it lives (single target), else whatever hittable unit's circle
// covers the arrival point in its grid cell (all of them with multi hurt). The bullet holds a reference
// to its arrow; it is deleted on arrival, or at once when its owner or target is gone at launch.

#include "weapons/Bullet.h"
#include "weapons/SeekerArrow.h"

#include <string>

namespace GK {
class DescriptionReader;
} // namespace GK

class SeekerArrowBullet : public Bullet {
public:
    static Bullet* create() { return new SeekerArrowBullet(); }
    ~SeekerArrowBullet() override;

    // The base keys, then "file" (CD: resolved against the description's folder) and "speed".
    bool init(GK::ObjectCD* object) override;
    bool loadTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Bullet& loaded) override;
    ge::GENode* getNode() override { return m_arrow; }
    void launch() override;

    SeekerArrow* getArrow() const { return m_arrow; }
    float getSpeed() const { return m_speed; }

private:
    class SeekerArrowBulletListener : public SeekerArrrowListener {
    public:
        explicit SeekerArrowBulletListener(SeekerArrowBullet* bullet) : m_bullet(bullet) {}
        bool updateTargetPoint(int targetId, ge::GEPoint& point) override;
        void arrived(ge::GEPoint point, int targetId) override;
        void abandoned() override;

    private:
        SeekerArrowBullet* m_bullet;
    };

    bool loadArrow(const GK::DescriptionReader& reader);
    bool makeArrow();
    // Hits in the point's grid cell the units whose circle covers it; only the first without multi hurt.
    void hitCell(const ge::GEPoint& point);

    SeekerArrow* m_arrow = nullptr;
    float m_speed = 0.0f;
    std::string m_file;
    SeekerArrowBulletListener m_listener{this};
};
