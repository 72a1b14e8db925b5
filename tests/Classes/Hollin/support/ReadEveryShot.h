#pragma once
// Shots made the slow way, to compare battles with: while a ReadEveryShotKinds lives, every bullet kind
// of the registry is replaced by a subclass whose copies read the loaded bullet's description again
// (as each shot once did) instead of taking its values. Battles fought both ways must match frame for
// frame. Its destructor puts the real kinds back.

#include "weapons/BowBullets.h"
#include "weapons/BuffBullets.h"
#include "weapons/Bullet.h"
#include "weapons/IntervalMagicBallBullet.h"
#include "weapons/LightningBullet.h"
#include "weapons/MagicBallBullet.h"
#include "weapons/SeekerArrowBullet.h"
#include "weapons/SummonBullets.h"
#include "weapons/SwordBullet.h"

#include <string>
#include <utility>
#include <vector>

namespace readeveryshot {

template <class Kind> class ReadEveryShot : public Kind {
public:
    bool loadTMD(GK::TMD::Node* node) override {
        m_node = node;
        return Kind::loadTMD(node);
    }
    bool init(GK::ObjectCD* object) override {
        m_cd = object;
        return Kind::init(object);
    }
    // The description the loaded bullet came from, read again; the weapon keeps it while it lives.
    bool copyLoaded(const Bullet& loaded) override {
        const auto* from = dynamic_cast<const ReadEveryShot*>(&loaded);
        if (from == nullptr) {
            return false;
        }
        m_node = from->m_node;
        m_cd = from->m_cd;
        return m_node != nullptr ? Kind::loadTMD(m_node) : Kind::init(m_cd);
    }

private:
    GK::TMD::Node* m_node = nullptr;
    GK::ObjectCD* m_cd = nullptr;
};

template <class Kind> Bullet* createReadEveryShot() {
    return new ReadEveryShot<Kind>();
}

class ReadEveryShotKinds {
public:
    ReadEveryShotKinds() {
        replace<SwordBullet>("SwordBullet");
        replace<BowBullet>("BowBullet");
        replace<MultiBowBullet>("MultiBowBullet");
        replace<MagicBallBullet>("MagicBallBullet");
        replace<IntervalMagicBallBullet>("IntervalMagicBallBullet");
        replace<SeekerArrowBullet>("SeekerArrowBullet");
        replace<LightningBullet>("LightningBullet");
        replace<SINGLETON_BUFF_Bullet>("SINGLETON_BUFF_Bullet");
        replace<AOE_BUFF_Bullet>("AOE_BUFF_Bullet");
        replace<SummonBullet>("SummonBullet");
        replace<ReliveBullet>("ReliveBullet");
    }
    ~ReadEveryShotKinds() {
        for (const auto& real : m_real) {
            bulletKinds().add(real.first, real.second);
        }
    }
    ReadEveryShotKinds(const ReadEveryShotKinds&) = delete;
    ReadEveryShotKinds& operator=(const ReadEveryShotKinds&) = delete;

private:
    template <class Kind> void replace(const char* name) {
        m_real.emplace_back(name, bulletKinds().find(name));
        bulletKinds().add(name, &createReadEveryShot<Kind>);
    }

    std::vector<std::pair<std::string, BulletCreator>> m_real;
};

} // namespace readeveryshot
