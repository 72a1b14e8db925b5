#pragma once
// Build: a building on the battlefield, made from its description: picture with damage overlays,
// smoke and door, blood bar, unit production up to its population, gold and red-stone income, rally
// point with march path, and the upgrade, repair and population clocks. Stronghold: the player's main
// building, whose fall fails the mission. The battlefield owns a building once it is added; the
// building owns its march path and keeps its clocks on the objects layer, which owns them.

#include "app/Broadcast.h"
#include "world/GameObj.h"
#include "world/ObjectView.h"
#include "world/VisionMask.h"
#include "units/UnitHome.h"

#include <memory>
#include <string>
#include <vector>

namespace GK {
class Object;
} // namespace GK

class BuildUpgradeClock;
class BuildUpgradePopulationClock;
class MarchPath;
class RepairBuildClock;

class Build : public BuildObj, public UnitHome {
public:
    // Damage states: undamaged, the three broken looks, destroyed.
    static constexpr int kUndamaged = -1;
    static constexpr int kDestroyed = 3;
    static constexpr const char* kGoldBar = "ui/blood_bar/bb_gold.TMD";
    static constexpr const char* kStrongholdBar = "ui/blood_bar/bb_stronghold.TMD";
    static constexpr const char* kProduceBar = "ui/blood_bar/bb_produce_build.TMD";
    static constexpr const char* kUpgradeFinishedEffect = "logo/upgrade_finished.TMD";
    static constexpr const char* kRepairFinishedEffect = "logo/repair_finished.TMD";

    Build();
    // Takes running clocks off their layer and the building off the manager's list.
    ~Build() override;

    // Told when a building's population work is done (the tutorial's population step hears it).
    static Broadcast<Build*>& populationFinished();

    // Reads the description at `path` and builds the picture and the bar; false (logged where the
    // reason is a value, a picture part or the type) when anything required is missing.
    bool init(const std::string& path);

    void setPosition(float x, float y) override { m_view.setPosition(x, y); }
    float getPositionX() override { return m_view.getPositionX(); }
    float getPositionY() override { return m_view.getPositionY(); }
    ge::GENode* getNode() override;
    void detachNode() override { m_view.detach(); }
    // Life messages first, then production (GOMSG_UNIT_DIED) and the clocks' messages; the result is 0
    // for the building's own messages.
    int onMessage(const GameObjMessage* message) override;
    // Production, then income.
    void update(float dt) override;
    void clearWaypoints() override;
    void previewWaypoint(const std::vector<ge::GEPoint>& points) override;
    void addWaypoint(const std::vector<ge::GEPoint>& points) override;
    float getCenterOffsetX() override;
    float getCenterOffsetY() override;

    float getBeAttackedOffsetX() override { return float(m_beAttackedOffsetX); }
    float getBeAttackedOffsetY() override { return float(m_beAttackedOffsetY); }
    float getHeadShootOffsetX() override { return float(m_headShootOffsetX); }
    float getHeadShootOffsetY() override { return float(m_headShootOffsetY); }
    float getBeAttackedRadius() override { return m_radius; }
    void onHit(LifeObj* attacker, int damage) override;
    // The site shows again, clocks are cancelled, the units lose their home, and the building leaves
    // the manager's list and, at the end of the frame, the field.
    void onDead() override;

    // Stores the site id and takes over the site's put point and rally point.
    void attachToBase(int siteId);
    void setRallyPoint(const ge::GEPoint& point) { m_rallyPoint = point; }
    // min(maximum, n); a unit-producing building starts an interval when none runs and shows the
    // population as grey pips.
    void setPopulation(int n);
    void setProduceLevel(int level);
    void addProducedUnit(int id) override;
    void setProducedUnits(const std::vector<int>& ids);
    // Spawns one unit near the put point, sends it to the rally point and opens the door. A unit that
    // does not spawn takes no place of the population.
    void produceUnit();
    // Damage state from the life ratio: destroyed at 0, then 0.15, 0.3 and 0.6 as the limits.
    void refreshDamageState(bool withEffects);
    void setDamageState(int state, bool withEffects);
    void updateMarchPath(float dt);
    // Sends the living player units of the building to the rally point, when a path was given.
    void orderRally();
    // Hands the produced units over to this building: each is told (GOMSG_HOME_UPGRADED) and replaces itself.
    void announceUpgrade();

    // Whether a building type ("build_warrior", ...) trains units: a barracks, an archery, a mage tower
    // or a chapel.
    static bool isProduceType(const std::string& type);
    bool isProduceBuild() const;
    bool isGoldBuild() const;
    // No upgrade, repair or population clock runs.
    bool isIdle() const;

    int getLevel() const { return m_level; }
    int getDamageState() const { return m_damageState; }
    bool isProducing() const { return m_producing; }
    float getClock() const { return m_clock; }
    int getDefaultPopulation() const { return m_defaultPopulation; }
    int getMaxPopulation() const { return m_maxPopulation; }
    int getPopulation() const { return m_population; }
    float getProduceInterval() const { return m_produceInterval; }
    int getGoldAmount() const { return m_goldAmount; }
    float getGoldInterval() const { return m_goldInterval; }
    int getRedStoneAmount() const { return m_redStoneAmount; }
    float getRedStoneInterval() const { return m_redStoneInterval; }
    float getPopulationUpgradeTime() const { return m_populationUpgradeTime; }
    float getUpgradeTime() const { return m_upgradeTime; }
    float getRepairTime() const { return m_repairTime; }
    float getRepairTickInterval() const { return m_repairTickInterval; }
    int getSiteId() const { return m_siteId; }
    float getBloodBarHeight() const { return m_view.getBarHeight(); }
    // What a sale gives half of: the gold put into the building, half as much again at each new level.
    int getValue() const { return m_value; }
    void setValue(int value) { m_value = value; }
    // The gold the player paid for the building and its upgrades: a sale never gives back more.
    int getPaid() const { return m_paid; }
    // Gold the player puts into the building (its price, an upgrade's) or, negative, takes back (an
    // upgrade that did not stand): its value and what was paid move together, neither below 0.
    void invest(int gold);
    // The worth of this new level, which replaces `old`: its value half as much again, what was paid the
    // same.
    void succeed(const Build& old);
    float getPutPointX() const { return m_putX; }
    float getPutPointY() const { return m_putY; }
    void setPutPoint(float x, float y) {
        m_putX = x;
        m_putY = y;
    }
    const ge::GEPoint& getRallyPoint() const override { return m_rallyPoint; }
    const std::vector<ge::GEPoint>& getWaypoints() const { return m_waypoints; }
    void setWaypoints(const std::vector<ge::GEPoint>& points) { m_waypoints = points; }
    const std::vector<ge::GEPoint>& getPreviewWaypoints() const { return m_previewWaypoints; }
    bool isHit() const { return m_hit; }
    void clearHit() { m_hit = false; }
    int getProduceLevel() const override { return m_produceLevel; }
    const std::string& getUnitFile() const override { return m_unitFile; }
    int getUnitCamp() const override { return m_unitCamp; }
    const std::string& getBuildType() const { return m_buildType; }
    const std::vector<int>& getProducedUnits() const { return m_producedUnits; }
    // The building's radial menu description; the menu itself is opened by the battle layer.
    const std::string& getMenuFile() const { return m_menuFile; }
    int getDoorObjectId() const { return m_doorObjectId; }
    GK::Object* getDisplay() const { return m_view.getNode(); }
    GK::Object* getBrokenOverlay(int index) const { return m_broken[index]; }
    GK::Object* getBaseSmoke() const { return m_baseSmoke; }
    GK::Object* getWaveSmoke() const { return m_waveSmoke; }
    GK::Object* getExplodeSmoke() const { return m_explodeSmoke; }
    MarchPath* getMarchPath() const { return m_marchPath.get(); }
    BuildUpgradeClock* getUpgradeClock() const { return m_upgradeClock; }
    RepairBuildClock* getRepairClock() const { return m_repairClock; }
    BuildUpgradePopulationClock* getPopulationClock() const { return m_populationClock; }

protected:
    // Damage on the building from a hit of `raw`, with the attacker's restrain factor, the defence and
    // the game's minimum damage.
    int computeDamage(const LifeObj& attacker, int raw) const;
    // The Build steps of a hit; the in-battle tip of a plain building stays with the battle layer.
    void applyHit(LifeObj* attacker, int raw);

private:
    // Reads the description's values; false at the first missing required one.
    bool readValues(const std::string& path);
    // False, the key logged, when a number read lies outside the range the building can work with.
    bool acceptValues(const std::string& path) const;
    // The description's "blood_bar_y": how high above the building its bar stands.
    void setBloodBarHeight(float height) { m_view.setBarHeight(height); }
    bool loadDisplay(const std::string& path);
    void startInterval();
    void refreshPips();
    void payIncome();
    // The clocks' messages, GOMSG_UPGRADE_START to GOMSG_POPULATION_CANCEL. The upgrade's price rides
    // with its clock: a next level that does not load gives it back.
    void startUpgrade(const std::string& nextFile, int price);
    void startRepair();
    void startPopulation();
    void finishUpgrade(const std::string& nextFile, int price);
    void finishRepair();
    void finishPopulation();
    // Takes a clock off the objects layer (releasing it) and clears its slot.
    template <class Clock> void dropClock(Clock*& slot);
    // The effect at `path` on the heads-up layer at (x, y).
    static void showFinishEffect(const char* path, float x, float y);

    // The picture and the blood bar above it; the position is kept while the building has no picture.
    ObjectView m_view{&m_bloodBar};
    GK::Object* m_broken[3] = {nullptr, nullptr, nullptr};
    GK::Object* m_baseSmoke = nullptr;
    GK::Object* m_door = nullptr;
    GK::Object* m_waveSmoke = nullptr;
    GK::Object* m_explodeSmoke = nullptr;
    BuildUpgradeClock* m_upgradeClock = nullptr;
    RepairBuildClock* m_repairClock = nullptr;
    BuildUpgradePopulationClock* m_populationClock = nullptr;
    int m_doorObjectId = -1;
    int m_damageState = kUndamaged;
    int m_level = 0;
    float m_produceStart = 0.0f;
    float m_clock = 0.0f;
    bool m_producing = false;
    int m_defaultPopulation = 0;
    int m_maxPopulation = 0;
    int m_population = 0;
    float m_produceInterval = 1.0f;
    float m_lastGoldTime = 0.0f;
    float m_goldInterval = 1.0f;
    int m_goldAmount = 0;
    float m_lastRedStoneTime = 0.0f;
    float m_redStoneInterval = 1.0f;
    int m_redStoneAmount = 0;
    float m_populationUpgradeTime = 10.0f;
    float m_upgradeTime = 10.0f;
    float m_repairTime = 10.0f;
    float m_repairTickInterval = 2.0f;
    int m_siteId = -1;
    int m_value = 0;
    int m_paid = 0;
    float m_putX = 0.0f;
    float m_putY = 0.0f;
    VisionMask m_enmityVision;
    std::unique_ptr<MarchPath> m_marchPath;
    ge::GEPoint m_rallyPoint;
    bool m_hit = false;
    int m_beAttackedOffsetX = 0;
    int m_beAttackedOffsetY = 0;
    int m_headShootOffsetX = 0;
    int m_headShootOffsetY = 0;
    int m_produceLevel = -1;
    std::string m_unitFile;
    int m_unitCamp = kCampPlayer;
    std::string m_buildType;
    std::vector<int> m_producedUnits;
    std::string m_menuFile;
};

class Stronghold : public Build {
public:
    Stronghold() { setKind(kKindStronghold); }
    // The building's hit; a hit with an attacker asks for the warning tip.
    void onHit(LifeObj* attacker, int damage) override;
    // The heads-up bar shows the stronghold's life whenever it changes, as its own bar does: from the
    // layout's life on, through hits, heals and repairs, to 0 at its fall.
    void onLifeChanged() override;
    // Leaves the list and the field; the mission fails.
    void onDead() override;
};
