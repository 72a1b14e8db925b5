#pragma once
// GameScene: the battle screen (state 4). Its engine scene holds one GameLayer, which makes the
// battlefield, loads the level chosen on the map (or the fallback level) and turns the player's touches
// into battle commands: towers dragged out of their cabinet buttons and paid in red stone, rally points
// dragged out of producing buildings, taps opening the radial build menu of a site or an idle building,
// and taps sending the hero to attack or to walk; a tap goes to the topmost thing drawn under the finger
// (FieldIndex::answerTouch). The commands of the menus' buttons arrive at the "ui"
// receiver (battle/UIEventSystem.h), which shares the open menu's state (hud/BuildMenuState.h).
// The Game object owns the GameScene; the engine scene and layer are autoreleased and kept by the
// director. The layer refers to the objects of the field (the tower being placed, a rally marker) by id.

#include "app/IGameLayer.h"
#include "app/IGameScene.h"
#include "hud/BuildMenuState.h"

#include <string>

class ArcMenu;
class GameObj;
class Battlefield;
class Build;
class BuildBase;
class Sound;
class TrapButton;

namespace GK {
class Object;
class UIWidget;
} // namespace GK

class GameLayer : public IGameLayer {
public:
    // How far from a touch a dropped crystal is picked up.
    static constexpr float kCrystalPickUpRadius = 100.0f;
    // A touch that moves further than this from where it began is a drag, not a tap.
    static constexpr float kDragDistance = 20.0f;
    // A tower must be dragged at least this far out of its button.
    static constexpr float kTowerMinDrag = 32.0f;
    // Said when a tower is let go before it was dragged that far: "Drag the %s from the cabinet onto
    // the field to place it." (the tower's name).
    static constexpr unsigned kDragTowerText = 21944;
    // The build sites' and buildings' hit factors of a tap and of the pressed building.
    static constexpr float kBuildingHitFactor = 1.5f;
    static constexpr float kSiteHitFactor = 1.0f;
    // How far beyond its hit circle a tap on bare ground still reaches a unit.
    static constexpr float kHeroPickRadius = 25.0f;
    static constexpr int kHeroAttackThreat = 99999;
    static constexpr float kTargetBlinkSeconds = 0.25f;
    // The tag of the price label on a build menu button's item.
    static constexpr int kCostLabelTag = 100;
    static constexpr int kTrapErrorIconZ = 100;
    static constexpr const char* kTrapErrorIconFile = "picture/trap_error_icon.gk";
    static constexpr const char* kBeginOverlayFile = "picture/begin_battlefield.gk";
    // The overlay's tag among the battlefield's children.
    static constexpr int kBeginOverlayTag = 0x42656769;
    static constexpr const char* kBeginTipsLabel = "game_tips";
    static constexpr const char* kRallyMarkerFile = "ui/build_collect_point.gk";
    static constexpr const char* kHeroMoveMarkerFile = "picture/hero_move.gk";
    static constexpr const char* kHeroCannotMoveMarkerFile = "picture/hero_can_not_move.gk";
    // The menu buttons the layer prices: a site's build buttons, in this order, and a building's.
    static constexpr const char* kSiteButtons[] = {"build_warrior", "build_arrow", "build_magic",
                                                   "build_gold",    "build_red",   "build_priest"};
    static constexpr const char* kUpgradeButton = "upgrade";
    static constexpr const char* kPopulationButton = "upgrade_population";
    static constexpr const char* kRepairButton = "repair";
    static constexpr const char* kSellButton = "sell";

    static GameLayer* create();
    ~GameLayer() override;
    Battlefield* getBattlefield() const { return m_battlefield; }

    // The tower following the finger, or null.
    GameObj* getTrapBeingPlaced() const;
    bool isPlacementInvalid() const { return m_placementInvalid; }
    GK::Object* getTrapErrorIcon() const { return m_trapErrorIcon; }
    // The "begin" overlay while it shows; null once it has gone.
    GK::Object* getBeginOverlay();
    int getLastRallyMarkerId() const { return m_lastRallyMarkerId; }

    // Gold below a priced button's price disables its item and colours its label red; otherwise
    // enabled and white. A repair button stays disabled while the selected building has its full life.
    void refreshCostLabels();

protected:
    // The battlefield (started, a child of the layer), then the level of NextLevelInfo or the fallback
    // level; false when the level does not load. Then the tower error icon, the "begin" overlay with a
    // loading tip (on the battlefield, under its pause and result panels), and the tower's placing sound.
    bool onInit() override;
    // Leaving the battle pauses it, closes and lets go the cached build menus and forgets the two-tap
    // mark.
    void onExit() override;
    // Prices follow the gold; a finished mission closes the menus; a pause panel ends the "begin"
    // overlay; the screen effects step; a level requested through the "system" receiver
    // (SETID_SELECT_LEVEL) replaces the running one.
    void onUpdate(float dt) override;
    // The first touch of each set, in design space with the origin at the bottom left; nothing while
    // battle input is off, there is no battlefield or the battle is paused.
    void onTouchesBegan(ge::GESet* touches, ge::GEEvent* event) override;
    void onTouchesMoved(ge::GESet* touches, ge::GEEvent* event) override;
    void onTouchesEnded(ge::GESet* touches, ge::GEEvent* event) override;
    // An invalid drop: the tower being placed goes, nothing is spent, no rally point is set.
    void onTouchesCancelled(ge::GESet* touches, ge::GEEvent* event) override;
    const char* getPageName() const override { return "GameScene"; }

private:
    // The first touch of the set as a point with the origin at the bottom left, when the layer takes
    // touches now.
    bool takeTouch(ge::GESet* touches, ge::GEPoint& point);
    // The layer's battlefield while it is the current one; null once another battle has replaced it.
    Battlefield* liveField();
    void startTrapPlacement(const ge::GEPoint& point);
    void dragTrap(const ge::GEPoint& point);
    // True when the touch was used (a tower dropped or removed, a rally drag ended).
    bool finishDrag(const ge::GEPoint& point);
    void placeTrap(const ge::GEPoint& point);
    // The tower leaves the field; the placement ends.
    void dropTrap();
    void endPlacement();
    // The site's build menu opens; false (nothing done) for a null site or one without its menu.
    bool tapSite(BuildBase* site);
    // An idle building's menu opens, a busy one takes the tap and does nothing; false for a null
    // building or one without its menu.
    bool tapBuilding(Build* building);
    void openBuildSiteMenu(ArcMenu* menu, BuildBase* site);
    void processArcBuildMenu(ArcMenu* menu, Build* building);
    void refreshBuildButton(ArcMenu* menu, const char* name);
    void showCostLabel(GK::UIWidget* button, int price);
    // The amount on a button's picture in the price font, made the first time.
    static void writeAmountLabel(GK::UIWidget* button, int amount);
    // The living hero goes for the unit, which blinks.
    void attackUnit(int targetId);
    // The living hero walks to the point (a marker shows where, or that he cannot go there).
    bool moveHero(const ge::GEPoint& point);
    // A self-removing marker made from `path`, put at `point` on the object layer (on top or by depth).
    GK::Object* showMarker(const char* path, const ge::GEPoint& point, bool onTop);
    // The cached menu of a description path, or null.
    static ArcMenu* cachedMenu(const std::string& path);
    TrapButton* placingButton() const;
    // The pressed building when it produces units, else null.
    Build* pressedProducer() const;
    void switchLevel(const std::string& level);

    Battlefield* m_battlefield = nullptr;
    int m_lastRallyMarkerId = -1;
    int m_pressedBuildId = -1;
    bool m_dragged = false;
    ge::GEPoint m_touchStart;
    int m_placingTrapId = -1;
    // The index of the placing tower's button among the battlefield's tower buttons, -1 for none.
    int m_placingButtonIndex = -1;
    GK::Object* m_trapErrorIcon = nullptr;
    bool m_placementInvalid = false;
    Sound* m_locateSound = nullptr;
};

class GameScene : public IGameScene {
public:
    static IGameScene* create() { return new GameScene(); }
    bool init() override;
    void exit() override {}
    GameLayer* getLayer() const { return m_layer; }

private:
    GameLayer* m_layer = nullptr;
};
