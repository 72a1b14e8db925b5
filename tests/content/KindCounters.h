/*
 * Swaps registry entries for the lifetime of one object and tallies in one static integer per
 * kind. The constructor saves the creator found under a name, then registers one that builds a
 * counting subclass; a bullet or buff made through the registry after that adds one in its launch
 * or start before the real behaviour runs. The tallies belong to the kind, not to the object, so a
 * second KindCounters alive at the same time would zero and share the first one's numbers.
 */
#pragma once
// Counts, for a battle played over the built data, how often each bullet kind is launched and each buff
// kind started: while a KindCounters lives, the kind registries make counting subclasses of the real
// kinds, which behave exactly as the kinds do; its destructor puts the real creators back.

#include "units/Buff.h"
#include "weapons/BuffKinds.h"
#include "weapons/BuffBullets.h"
#include "weapons/BowBullets.h"
#include "weapons/Bullet.h"
#include "weapons/IntervalMagicBallBullet.h"
#include "weapons/LightningBullet.h"
#include "weapons/MagicBallBullet.h"
#include "weapons/SeekerArrowBullet.h"
#include "weapons/SummonBullets.h"
#include "weapons/SwordBullet.h"
#include "weapons/buffs/AnimalBuff.h"
#include "weapons/buffs/AttributeBuff.h"
#include "weapons/buffs/CharmBuff.h"
#include "weapons/buffs/CycloneBuff.h"
#include "weapons/buffs/EscapeBuff.h"
#include "weapons/buffs/FreezeBuff.h"
#include "weapons/buffs/FuseBuff.h"
#include "weapons/buffs/GodBuff.h"
#include "weapons/buffs/HarmBuff.h"
#include "weapons/buffs/RepelBuff.h"
#include "weapons/buffs/StorageBuff.h"

#include <string>
#include <vector>

namespace contenttest {

// How often the kind was launched (a bullet) or started (a buff) while counted.
template <class Kind> int& kindCount() {
    // The template gives one static per Kind, and the returned reference lets the same function
    // raise, read and zero it.
    static int count = 0;
    return count;
}

template <class Kind> class CountedBullet : public Kind {
public:
    void launch() override {
        ++kindCount<Kind>();
        // The qualified call runs the kind's own launch; an unqualified one would come back to
        // this override without end.
        Kind::launch();
    }
};

template <class Kind> class CountedBuff : public Kind {
public:
    void start() override {
        ++kindCount<Kind>();
        Kind::start();
    }
};

template <class Kind> Bullet* createCountedBullet() {
    return new CountedBullet<Kind>();
}
template <class Kind> Buff* createCountedBuff() {
    return new CountedBuff<Kind>();
}

class KindCounters {
public:
    struct Counted {
        std::string name;
        // Points to one kind's kindCount, so unrelated types fit one list; calling it gives the
        // number at that moment.
        int& (*count)();
    };

    KindCounters() {
        // The string is the registry key and must belong to the template argument, or the registry
        // would build another kind under that name.
        countBullet<SwordBullet>("SwordBullet");
        countBullet<BowBullet>("BowBullet");
        countBullet<MultiBowBullet>("MultiBowBullet");
        countBullet<MagicBallBullet>("MagicBallBullet");
        countBullet<IntervalMagicBallBullet>("IntervalMagicBallBullet");
        countBullet<SeekerArrowBullet>("SeekerArrowBullet");
        countBullet<LightningBullet>("LightningBullet");
        countBullet<SINGLETON_BUFF_Bullet>("SINGLETON_BUFF_Bullet");
        countBullet<AOE_BUFF_Bullet>("AOE_BUFF_Bullet");
        countBullet<SummonBullet>("SummonBullet");
        countBullet<ReliveBullet>("ReliveBullet");
        countBuff<HarmBuff>("HarmBuff");
        countBuff<AttributeBuff>("AttributeBuff");
        countBuff<StorageBuff>("StorageBuff");
        countBuff<FuseBuff>("FuseBuff");
        countBuff<FreezeBuff>("FreezeBuff");
        countBuff<GodBuff>("GodBuff");
        countBuff<CycloneBuff>("CycloneBuff");
        countBuff<CharmBuff>("CharmBuff");
        countBuff<RepelBuff>("RepelBuff");
        countBuff<AnimalBuff>("AnimalBuff");
        countBuff<EscapeBuff>("EscapeBuff");
    }
    ~KindCounters() {
        for (const auto& real : m_realBullets) {
            bulletKinds().add(real.first, real.second);
        }
        for (const auto& real : m_realBuffs) {
            buffKinds().add(real.first, real.second);
        }
        // Objects made earlier keep their counting override and can still raise a count after
        // this, so countBullet and countBuff zero it again.
        for (const Counted& kind : m_bullets) {
            kind.count() = 0;
        }
        for (const Counted& kind : m_buffs) {
            kind.count() = 0;
        }
    }
    // A copy's destructor would restore the creators and zero the counts while the original was
    // still counting.
    KindCounters(const KindCounters&) = delete;
    KindCounters& operator=(const KindCounters&) = delete;

    const std::vector<Counted>& bullets() const { return m_bullets; }
    const std::vector<Counted>& buffs() const { return m_buffs; }
    int count(const std::string& name) const {
        for (const std::vector<Counted>* kinds : {&m_bullets, &m_buffs}) {
            for (const Counted& kind : *kinds) {
                if (kind.name == name) {
                    return kind.count();
                }
            }
        }
        // Tells an unlisted name from a kind that has not run: after one HarmBuff start,
        // "HarmBuff" gives 1, "Harm" gives -1.
        return -1;
    }

private:
    template <class Kind> void countBullet(const char* name) {
        // The lookup must come before add; afterwards it would find the counting creator, and the
        // destructor would put that back.
        m_realBullets.emplace_back(name, bulletKinds().find(name));
        bulletKinds().add(name, &createCountedBullet<Kind>);
        kindCount<Kind>() = 0;
        m_bullets.push_back({name, &kindCount<Kind>});
    }
    template <class Kind> void countBuff(const char* name) {
        m_realBuffs.emplace_back(name, buffKinds().find(name));
        buffKinds().add(name, &createCountedBuff<Kind>);
        kindCount<Kind>() = 0;
        m_buffs.push_back({name, &kindCount<Kind>});
    }

    std::vector<std::pair<std::string, BulletCreator>> m_realBullets;
    std::vector<std::pair<std::string, BuffCreator>> m_realBuffs;
    std::vector<Counted> m_bullets;
    std::vector<Counted> m_buffs;
};

} // namespace contenttest
