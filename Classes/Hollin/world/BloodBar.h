#pragma once
// BloodBar: the life bar above a unit, building or tower, built from a bar description ("slot" and
// "bar" sprites; buildings add "build_progress" and the pip group "produce_farmer_cnt"). It is held by
// value in its LifeObj and keeps one reference to its root node, which the owner adds to the objects
// layer; the pips only grow (lit pips when the count first reaches them, grey pips with the maximum).
// The lit and the grey pip are two pictures, each of its own texture: their container is a plain node,
// since a sprite batch draws one texture only.

#include <string>

namespace ge {
class GENode;
} // namespace ge

namespace GK {
class Object;
class Sprite;
} // namespace GK

class BloodBar {
public:
    BloodBar() = default;
    ~BloodBar();
    BloodBar(const BloodBar&) = delete;
    BloodBar& operator=(const BloodBar&) = delete;

    // Builds the bar from `file` (through the description cache). False when the file does not make an
    // object, lacks the "slot" or "bar" sprite, or has a build progress without "produce_farmer_cnt".
    bool init(const std::string& file, int maximum, int value);
    // maximum = m; the value is clamped down to it and shown.
    void setMax(int maximum);
    // value = max(v, 0); the bar's length is value / maximum (empty for a maximum of 0); the bar hides
    // at 0 and shows again above it.
    void setValue(int value);
    void setPosition(float x, float y);
    float getPositionX() const;
    float getPositionY() const;
    // Lit pips for the produced units and grey pips up to the population limit (bars with pips only).
    void setFarmerCount(int count);
    void setFarmerMax(int maximum);
    void showBuildProgress();
    // The progress bar's length; a full ratio hides it.
    void setBuildProgress(float ratio);
    void setGroupId(int) {}
    void show();
    void hide();
    bool isVisible() const;

    GK::Object* getRoot() const { return m_root; }
    GK::Sprite* getBar() const { return m_bar; }
    GK::Sprite* getBuildProgress() const { return m_buildProgress; }
    ge::GENode* getPips() const { return m_pips; }
    int getMax() const { return m_max; }
    int getValue() const { return m_value; }
    int getFarmerCount() const { return m_farmerCount; }
    int getFarmerMax() const { return m_farmerMax; }

private:
    // The x of pip i: pips overlap by one point, starting half the slot's width left of the centre.
    float pipX(int index) const;

    GK::Object* m_root = nullptr;
    GK::Sprite* m_slot = nullptr;
    GK::Sprite* m_bar = nullptr;
    GK::Sprite* m_buildProgress = nullptr;
    ge::GENode* m_pips = nullptr;
    GK::Object* m_unitGroup = nullptr;
    int m_max = 0;
    int m_value = 0;
    int m_farmerCount = 0;
    int m_farmerMax = 0;
    // The lit pip's width less one, read once when the pips are made.
    int m_pipStep = 0;
};
