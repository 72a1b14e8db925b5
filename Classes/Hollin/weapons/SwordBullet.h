#pragma once
// SwordBullet: a melee blow that strikes as soon as it is launched (the target, or with multi hurt
// every hittable object filed in the target's grid cell) and deletes itself within the launch.

#include "weapons/Bullet.h"

class SwordBullet : public Bullet {
public:
    static Bullet* create() { return new SwordBullet(); }
    void launch() override;
};
