// The bullet kind map and the registration of every kind built. The map's accessor lives here, so a
// program that looks kinds up links this file and with it every kind's creator.

#include "weapons/BowBullets.h"
#include "weapons/Bullet.h"
#include "weapons/SwordBullet.h"

std::map<std::string, BulletCreator>& bulletKindMap() {
    static std::map<std::string, BulletCreator> kinds;
    return kinds;
}

void registerBulletCreator(const std::string& name, BulletCreator creator) {
    bulletKindMap()[name] = creator;
}

namespace {

struct BulletKindRegistration {
    BulletKindRegistration() {
        registerBulletCreator("SwordBullet", &SwordBullet::create);
        registerBulletCreator("BowBullet", &BowBullet::create);
        registerBulletCreator("MultiBowBullet", &MultiBowBullet::create);
    }
};

const BulletKindRegistration s_registration;

} // namespace
