#pragma once
// Helpers of the bullet kinds' tests: a director driven frame by frame over a running scene and a laid
// out battlefield, units with a hit circle and a head that count the hits they take, vision masks and
// effect descriptions written into a temporary resource root, and bullets that count their deletion.

#include "DirectorFixture.h"
#include "BattlefieldTestSupport.h"
#include "ImageFixtures.h"
#include "ObjectCD.h"
#include "TMDNode.h"
#include "WeaponTestData.h"
#include "base/GEAutoreleasePool.h"
#include "battle/UIEventSystem.h"
#include "world/VisionMask.h"
#include "nodes/GEScene.h"
#include "world/BuffHolder.h"
#include "weapons/Bullet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bullettest {

// A unit on the field with a hit circle around its position and a head 6 points above it.
class Unit : public battletest::FakeLife, public BuffHolder {
public:
    Unit(float x, float y, int camp, float radius = 10.0f) : FakeLife(x, y), m_radius(radius) { setCamp(camp); }
    float getBeAttackedRadius() override { return m_radius; }
    float getHeadShootOffsetY() override { return 6.0f; }
    bool isFlying() const override { return false; }
    void addBuff(Buff* buff) override {
        buffs.emplace_back(buff);
        ++buffsGiven;
    }
    std::vector<std::unique_ptr<Buff>> buffs;
    int buffsGiven = 0;

private:
    float m_radius;
};

// A bullet of kind T that counts its deletions.
template <typename T> class Counted : public T {
public:
    explicit Counted(int* deleted) : m_deleted(deleted) {}
    ~Counted() override { ++*m_deleted; }

private:
    int* m_deleted;
};

// A mask picture of side x side pixels, all of them marked (red 0).
inline std::string fullMask(int side) {
    std::vector<uint8_t> rgba(static_cast<size_t>(side * side * 4), 0);
    for (size_t i = 3; i < rgba.size(); i += 4) {
        rgba[i] = 255;
    }
    return imagefixtures::encodeRgbaPng(side, side, rgba);
}

// One column of three pixels, the top one marked: the area is the cell above the centre's.
inline std::string upMask() {
    std::vector<uint8_t> rgba(3 * 4, 255);
    rgba[0] = 0;
    return imagefixtures::encodeRgbaPng(1, 3, rgba);
}

using weapontest::makeNode;

class BulletTest : public testsupport::DirectorFixture {
protected:
    void SetUp() override {
        DirectorFixture::SetUp();
        registerGameEventSystems();
        root.write("masks/1.png", fullMask(1));
        root.write("masks/3.png", fullMask(3));
        root.write("masks/7.png", fullMask(7));
        root.write("masks/up.png", upMask());
        scene = ge::GEScene::create();
        director->runWithScene(scene);
        frameAt(0.0);
        held = std::make_unique<battletest::HeldBattlefield>();
        field = held->get();
    }
    void TearDown() override {
        field = nullptr;
        held.reset();
        harness::emptyAssetCaches();
        DirectorFixture::TearDown();
    }
    void runFor(double seconds) {
        const double end = now + seconds - 1e-9;
        while (now < end) {
            frameAt(now + 1.0 / 30.0);
        }
    }
    // A unit put on the field, which owns it.
    Unit* place(float x, float y, int camp, float radius = 10.0f) {
        auto* unit = new Unit(x, y, camp, radius);
        field->addObject(unit);
        return unit;
    }
    // Places and launches a bullet the way a weapon fires it: the description is loaded into a bullet
    // of the node's kind, which `bullet` copies; false when the load or the copy fails.
    bool fire(Bullet* bullet, GK::TMD::Node& node, int ownerId, int targetId, int damage = 9) {
        const BulletCreator create = bulletKinds().find(node.getType());
        std::unique_ptr<Bullet> loaded(create != nullptr ? create() : nullptr);
        if (loaded == nullptr || !loaded->loadTMD(&node) || !bullet->copyLoaded(*loaded)) {
            delete bullet;
            return false;
        }
        bullet->setOwnerId(ownerId);
        bullet->setTargetId(targetId);
        bullet->setDamage(damage, damage);
        if (ge::GENode* node = bullet->getNode()) {
            scene->addChild(node);
        }
        bullet->launch();
        return true;
    }

    // Loads a bullet of kind T from `node` the way a weapon does (and never shoots it), deletes it after
    // a frame, and tells whether the node it made to fly (`flyerOf` the bullet) is then held by nothing
    // but this check: flying nodes schedule their update when they are made.
    template <typename T, typename FlyerOf>
    ::testing::AssertionResult droppedUnshotLetsGo(GK::TMD::Node& node, FlyerOf flyerOf) {
        auto* bullet = new T();
        if (!bullet->loadTMD(&node) || flyerOf(*bullet) == nullptr) {
            delete bullet;
            return ::testing::AssertionFailure() << "the bullet did not load a flyer";
        }
        ge::GENode* flyer = flyerOf(*bullet);
        flyer->retain();
        delete bullet;
        frameAt(now + 1.0 / 30.0);
        const unsigned int holders = flyer->retainCount();
        flyer->release();
        if (holders != 1) {
            return ::testing::AssertionFailure() << holders - 1 << " other holder(s) keep the flyer";
        }
        return ::testing::AssertionSuccess();
    }

    battletest::ResourceRoot root;
    std::unique_ptr<battletest::HeldBattlefield> held;
    Battlefield* field = nullptr;
    ge::GEScene* scene = nullptr;
};

} // namespace bullettest
