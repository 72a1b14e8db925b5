#pragma once
// Bullets that add units: SummonBullet spawns, for each of its entries, a number of units of a
// description on a circle around the owner or the target, in the owner's camp; ReliveBullet brings back
// dead units of the owner's camp (of the listed types, or of any) found in its vision mask around the
// owner, each as a new unit of the same description at the corpse's place. Neither has a scene node;
// both finish and delete themselves in the launch.

#include "weapons/Bullet.h"

#include <string>
#include <vector>

class SummonBullet : public Bullet {
public:
    struct SummonItem {
        std::string farmer; // the unit's description
        int count = 0;
        bool target = false; // around the target, else around the owner
        int offsetRadius = 0;
    };

    static Bullet* create() { return new SummonBullet(); }

    // CD text: one entry per child object, every key optional. A node: one per "SummonType" child,
    // every key required.
    bool init(GK::ObjectCD* object) override;
    bool loadTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Bullet& loaded) override;
    void launch() override;

    const std::vector<SummonItem>& getItems() const { return m_items; }

private:
    std::vector<SummonItem> m_items;
};

class ReliveBullet : public Bullet {
public:
    static Bullet* create() { return new ReliveBullet(); }

    // The base keys and a vision mask (required in CD text, logged when a node has none), the count, the
    // effects and the types ("bullet_relive_type_0", 1, ... up to the first gap; "ReliveType" children).
    bool init(GK::ObjectCD* object) override;
    bool loadTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Bullet& loaded) override;
    void launch() override;

    int getReliveCount() const { return m_reliveCount; }
    const std::vector<std::string>& getReliveTypes() const { return m_reliveTypes; }
    const std::string& getSrcEffect() const { return m_srcEffect; }
    const std::string& getTargetEffect() const { return m_targetEffect; }

private:
    // Plays the effect (an uncached description) on the node, on top of its children.
    static void showEffect(const std::string& file, ge::GENode* node);

    int m_reliveCount = 0;
    std::vector<std::string> m_reliveTypes;
    std::string m_srcEffect;
    std::string m_targetEffect;
};
