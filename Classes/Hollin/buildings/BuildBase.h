#pragma once
// BuildBase: an empty build site on the battlefield, where the player orders a building
// (GOMSG_BUILD_START); its construction clock (BuildCreateClock) counts the build time down and the site
// then raises the building (GOMSG_BUILD_DONE), hides, and shows again when that building falls
// (GOMSG_SHOW_BASE). The battlefield owns a site on the field; the site holds one reference to its
// picture (its view node) and one to its running clock, which the objects layer shows.

#include "app/Broadcast.h"
#include "world/GameObj.h"
#include "world/ObjectView.h"
#include "hud/SkillButton.h"

#include <string>

namespace GK {
class Object;
} // namespace GK

class Build;
class BuildBase;

// The record GOMSG_BUILD_START points at: the building's description file, what the player paid for it
// and its type as the build menu's button names it ("build_warrior", ...; empty when the sender names
// none). The sender keeps it alive during the call.
struct BuildOrder {
    std::string buildFile;
    int cost = 0;
    std::string buildType = {};
};

// The construction countdown above a site. It keeps its site's id, not a pointer: the site may be gone
// when the countdown ends.
class BuildCreateClock : public SkillButton {
public:
    static constexpr const char* kStencil = "ui/build_create_clock_stencil.png";
    static constexpr const char* kPicture = "ui/build_create_clock.png";

    // Made, placed at the site plus the game's clock offsets and started; null when it cannot be built.
    static BuildCreateClock* create(BuildBase* site, float seconds, const std::string& buildFile, int cost);
    bool init(BuildBase* site, float seconds, const std::string& buildFile, int cost);
    void onClick() override {}
    // GOMSG_BUILD_DONE from the site to itself: the cost and the building file.
    void onCooldownEnd() override;

    int getSiteId() const { return m_siteId; }
    const std::string& getBuildFile() const { return m_buildFile; }
    int getCost() const { return m_cost; }

private:
    int m_siteId = -1;
    std::string m_buildFile;
    int m_cost = 0;
};

class BuildBase : public GameObj {
public:
    // The build time of an order that names none (0 or less).
    static constexpr float kDefaultBuildSeconds = 10.0f;

    BuildBase();
    // Leaves the manager's site list, lets the picture go and takes a running clock off its layer.
    ~BuildBase() override;

    // Told when a site has raised its building on the field (the tutorial's building steps hear it).
    static Broadcast<Build*>& buildingRaised();
    // Told when a site has begun a construction, with its order (the tutorial's building steps hear it:
    // their hint has been followed, though the step waits until the building stands).
    static Broadcast<const BuildOrder&>& constructionBegun();

    // The picture made from its description (through the cache), its actions started and its triggers
    // collected; false when it cannot be made.
    bool loadDisplay(const std::string& path);

    void setPosition(float x, float y) override { m_view.setPosition(x, y); }
    float getPositionX() override { return m_view.getPositionX(); }
    float getPositionY() override { return m_view.getPositionY(); }
    ge::GENode* getNode() override;
    void detachNode() override { m_view.detach(); }
    // GOMSG_SHOW_BASE: shown again. GOMSG_BUILD_START (p1 the build time's float bits, p2 a BuildOrder):
    // 1 when the clock now runs, 0 when refused (a clock runs already, no order, the clock cannot be
    // made). GOMSG_BUILD_DONE (p1 the cost, p2 the building file): the building is raised (and told to
    // a tutorial step waiting for one); one that does not load is refunded and the site stays free.
    // Every other message: 0.
    int onMessage(const GameObjMessage* message) override;
    void update(float) override {}

    // Sends GOMSG_BUILD_START from the site to itself as the battle layer's build command does; its result.
    static int orderBuild(int siteId, float seconds, const BuildOrder& order);

    // Free to build on: shown, and no construction running.
    bool isFree() const;
    BuildCreateClock* getClock() const { return m_clock; }
    GK::Object* getDisplay() const { return m_view.getNode(); }
    float getPutPointX() const { return m_putX; }
    float getPutPointY() const { return m_putY; }
    void setPutPoint(float x, float y) {
        m_putX = x;
        m_putY = y;
    }
    const ge::GEPoint& getRallyPoint() const { return m_rallyPoint; }
    void setRallyPoint(const ge::GEPoint& point) { m_rallyPoint = point; }
    const std::string& getMenuFile() const { return m_menuFile; }
    void setMenuFile(const std::string& file) { m_menuFile = file; }
    int getSiteNumber() const { return m_siteNumber; }
    void setSiteNumber(int number) { m_siteNumber = number; }
    // The type of the layout entry that placed the site (0, 1, or 3 for the site under a building).
    int getLayoutType() const { return m_layoutType; }
    void setLayoutType(int type) { m_layoutType = type; }

private:
    int startConstruction(float seconds, const BuildOrder* order);
    void finishConstruction(int cost, const std::string* buildFile);
    // Takes the clock off its layer and lets it go.
    void dropClock();

    // The picture; it keeps the site's position while the site has none.
    ObjectView m_view;
    BuildCreateClock* m_clock = nullptr;
    float m_putX = 0.0f;
    float m_putY = 0.0f;
    ge::GEPoint m_rallyPoint;
    std::string m_menuFile;
    int m_siteNumber = -1;
    int m_layoutType = -1;
};
