#pragma once
// LightningBullet: strikes at once. It stretches and turns its bolt (a description drawn pointing up
// from its anchor, width factor points long at scale 1) from the owner's weapon point to the target's
// head and hits within the launch: the target, or with multi hurt every hittable unit in the vision
// mask around it. The bolt is the bullet's node; the scene keeps it, and its own actions remove it.
// The bullet is deleted at the end of its launch.

#include "weapons/Bullet.h"

#include <string>

namespace GK {
class DescriptionReader;
class Object;
} // namespace GK

class LightningBullet : public Bullet {
public:
    static Bullet* create() { return new LightningBullet(); }
    ~LightningBullet() override;

    // The base keys, a vision mask (required in CD text, logged when a node has none), the bolt
    // ("lightning" / "file") and its width factor ("lightning_width_factor" / "width_factor", above 0).
    bool init(GK::ObjectCD* object) override;
    bool loadTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Bullet& loaded) override;
    ge::GENode* getNode() override;
    void launch() override;

    // The bolt's rotation from one point to another in degrees: 0 straight up, growing clockwise.
    static float boltAngle(const ge::GEPoint& start, const ge::GEPoint& end);

    GK::Object* getView() const { return m_view; }
    float getWidthFactor() const { return m_widthFactor; }

private:
    bool loadBolt(const GK::DescriptionReader& reader);
    bool makeView();

    GK::Object* m_view = nullptr;
    std::string m_file;
    float m_widthFactor = 0.0f;
};
