// The bullet kinds' registry, built with every kind the game has. The accessor lives here, so a
// program that looks kinds up links this file and with it every kind's creator.

#include "weapons/BowBullets.h"
#include "weapons/BuffBullets.h"
#include "weapons/Bullet.h"
#include "weapons/IntervalMagicBallBullet.h"
#include "weapons/LightningBullet.h"
#include "weapons/MagicBallBullet.h"
#include "weapons/SeekerArrowBullet.h"
#include "weapons/SummonBullets.h"
#include "weapons/SwordBullet.h"

GK::KindRegistry<BulletCreator>& bulletKinds() {
    static GK::KindRegistry<BulletCreator> kinds("bullet kind",
                                                 {{"SwordBullet", &SwordBullet::create},
                                                  {"BowBullet", &BowBullet::create},
                                                  {"MultiBowBullet", &MultiBowBullet::create},
                                                  {"MagicBallBullet", &MagicBallBullet::create},
                                                  {"ReliveBullet", &ReliveBullet::create},
                                                  {"SummonBullet", &SummonBullet::create},
                                                  {"AOE_BUFF_Bullet", &AOE_BUFF_Bullet::create},
                                                  {"SINGLETON_BUFF_Bullet", &SINGLETON_BUFF_Bullet::create},
                                                  {"IntervalMagicBallBullet", &IntervalMagicBallBullet::create},
                                                  {"SeekerArrowBullet", &SeekerArrowBullet::create},
                                                  {"LightningBullet", &LightningBullet::create}});
    return kinds;
}
