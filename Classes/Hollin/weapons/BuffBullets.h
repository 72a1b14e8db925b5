#pragma once
// Buff bullets: they deal no damage and only hand out the bullet's buff (its description node's first
// child, rolled with the buff ratio). SINGLETON_BUFF_Bullet gives it to the target or to the shooter;
// AOE_BUFF_Bullet to every living unit of the shooter's camp (or of every other camp) in its own area
// mask around the shooter. Neither has a scene node; both finish and delete themselves in the launch.
// The area bullet owns its mask.

#include "world/VisionMask.h"
#include "weapons/Bullet.h"

namespace GK {
class DescriptionReader;
} // namespace GK

class SINGLETON_BUFF_Bullet : public Bullet {
public:
    static Bullet* create() { return new SINGLETON_BUFF_Bullet(); }

    // The base keys, then "target_is_me".
    bool init(GK::ObjectCD* object) override;
    bool loadTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Bullet& loaded) override;
    void launch() override;

    bool isTargetMe() const { return m_targetIsMe; }

private:
    bool m_targetIsMe = false;
};

class AOE_BUFF_Bullet : public Bullet {
public:
    static Bullet* create() { return new AOE_BUFF_Bullet(); }

    // The base keys, then the area mask ("aoe" resolved / "vision" as written), the camp relation
    // ("aoe_camp" / "same_camp") and "exclude_me"; false when the mask does not load.
    bool init(GK::ObjectCD* object) override;
    bool loadTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Bullet& loaded) override;
    void launch() override;

    const VisionMask& getAreaMask() const { return m_areaMask; }
    bool isExcludeMe() const { return m_excludeMe; }
    bool isSameCamp() const { return m_sameCampOnly; }

private:
    bool loadArea(const GK::DescriptionReader& reader);

    VisionMask m_areaMask;
    bool m_excludeMe = false;
    bool m_sameCampOnly = false;
};
