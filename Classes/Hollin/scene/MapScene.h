#pragma once
// The world map (game state 5): the campaign's gates as buttons joined by path lines on "logo/map.TMD",
// opened by the player's progress, with the crystal count, the news badges and the buttons to the
// other screens. Entering the map applies the progress of the last won level, plays the opening of a
// gate that has just opened (once) and may ask the player to rate the game. A gate button opens the
// gate dialog ("logo/map_gate_select.TMD"), where the player picks a sub gate and a difficulty and
// starts the level; its operations are the layer's (MapGateSelect.cpp). A tap on a place the ground
// draws (a level's, the arena's field, the keep) answers too (MapPlaces.cpp).
//
// Ownership: the Game owns the MapScene; the engine scene owns the layer; the layer's node tree owns
// the description and the dialogs. The live map layer (MapLayer::getLive) is the layer of the map now
// shown, cleared by the scene's and the layer's destructors. The one MapEvent ("map_event") lives for
// the process and acts only through the live layer, so events with no map shown do nothing.

#include "EventReceiver.h"
#include "LiveLayer.h"
#include "ScreenLayer.h"
#include "SystemInfo.h"

#include <cstdint>
#include <string>

namespace GK {
class UIButton;
class UILabelBMFont;
} // namespace GK

class CommonDialog;

class MapLayer : public ScreenLayer, public LiveLayer<MapLayer>, public SystemInfoDelegate {
public:
    // Where the gate dialog and the description dialogs of event 1001 sit on the layer (z order and
    // tag alike), and the tag of the tips panel on the gate dialog's content.
    static constexpr int kGateDialogTag = 10000;
    // "Level %s is locked: win level %s first." (the locked level, the one before it).
    static constexpr unsigned kSubGateLockedText = 21940;
    static constexpr int kDescriptionDialogTag = 9999;
    static constexpr int kTipsPanelTag = 1999;
    static constexpr int kTipsPanelZ = 999;
    // Where the arena registration dialog sits on the layer: above the gate dialog.
    static constexpr int kArenaDialogZ = 10001;
    // The rating's thanks, on the layer above every dialog of it: the answer comes while the map may
    // still be fading in, when the director's running scene is the transition, which goes with it.
    static constexpr int kThanksZ = 10002;
    // The news bits of the badges, in the order the map shows them.
    struct NewsBadge {
        const char* name;
        unsigned mask;
    };
    static const NewsBadge kNewsBadges[6];
    // The analytics label of each answer of the rating prompt.
    static constexpr const char* kVoteEvent = "Vote";

    MapLayer();
    // Forgets the rating prompt it may still wait for and leaves the live pointer when it holds it.
    ~MapLayer() override;

    // The badge `name` is visible exactly when the player's news bits share a bit with `mask`; a
    // badge missing from the description is logged and left alone.
    void showNewsEventFlag(const char* name, unsigned mask);
    // Shows the buttons of the opened gates and the lines to them; a gate that has just opened is
    // hidden and its animated line's trigger "gate_first_unlock" runs instead (once: the new-gate
    // flag is cleared, unless the animated line is missing).
    void refreshMapGate();
    // The gates follow the player's progress while the map shows (a redeem code may move it on), and
    // the news badges the news bits (an achievement granted by a purchase over the map). The first
    // frame the map's scene runs, the achievements' grant pass runs (what the last screen counted
    // without one: units' kills, deaths, towers placed), so that its notices show on the map.
    void onUpdate(float dt) override;
    // The crystal label shows the player's crystals; nothing without a label. Scheduled.
    void refreshCrystals(float dt);
    // One more unlock effect ("logo/map_gate_unlock_effect.TMD") on the button "map_entry_<n>";
    // nothing when that button does not exist.
    void showGateUnlockEffect(int n);
    // The answer to the rating prompt: 0 rate now (rated, rewarded once, thanked), 1 never (rated,
    // no reward), 2 later (asked again after "vote_duration" seconds); other values do nothing.
    void onAlertResult(int result) override;

    // Map event 1012: with a stored arena account and device id, they go to the arena login server
    // again (its reply opens the arena gate); otherwise the live map layer opens the registration
    // dialog. Works without a live layer for the first case.
    static void enterArena();

    // The gate dialog (MapGateSelect.cpp) -------------------------------------------------------
    // Chooses the sub gate the dialog starts on, makes `gate` the current gate and opens the dialog.
    void showGateSelect(int gate);
    // Closes any open description dialog and opens the gate dialog for the current gate, its
    // difficulty and sub gate applied (forced). False when the dialog cannot be made.
    bool openGateDialog();
    // The difficulty (0 easy, 1 normal, 2 hard) or sub gate (0..4) becomes `value` and the dialog is
    // refreshed; nothing when it already is and `force` is false.
    void setDifficulty(int difficulty, bool force);
    void setSubGate(int subGate, bool force);
    // A tap on sub gate `subGate`'s button: an unlocked one is chosen (setSubGate); a locked one is
    // not, and a notice says which win unlocks it.
    void chooseSubGate(int subGate);
    // The chosen difficulty's button is disabled (shown as chosen), the other two enabled; other
    // values change nothing.
    void refreshDifficultyButtons(int difficulty);
    // Shows and stars the sub-gate buttons of the current gate and difficulty, a locked one under its
    // grey mark (enabled all the same, so that its tap is answered).
    void refreshSubGateButtons();
    // Numbers of the unlocked sub gates, and the selection mark on `subGate` when it is unlocked.
    void refreshSubGateMarks(int subGate);
    // Gate and sub-gate names, description, screenshot and the reward of the current difficulty (its
    // row hidden when the level gives no crystals).
    void refreshGateInfo(int subGate);
    // The sub gate's tips in a new tips panel; blank tips keep the panel shown before.
    void refreshGateTips(int subGate);
    // The visible sub-gate buttons pop in.
    void popSubGateButtons();
    // Map event 1002: with the gate dialog open and the current gate's first sub gate unlocked, the
    // selected level becomes the next level and the game goes to the loading screen; false otherwise.
    bool startSelectedGate();
    // Map event 1001: the description dialog of `path` over the map (at most one CommonDialog at a
    // time: none while another is open). False when it cannot be made.
    bool openDescriptionDialog(const std::string& path);

    // The places (MapPlaces.cpp) -----------------------------------------------------------------
    // "%s opens when you win %s." (the place's level, the level whose win opens it), and the keep's word.
    static constexpr unsigned kPlaceOpensText = 22181;
    static constexpr unsigned kKeepText = 22182;
    // A tap at `point` (design space) on a place the ground draws, its name's plate or its picture: an
    // opened level opens the gate dialog on it, the arena's field enters the arena (enterArena), a level
    // not yet opened is answered by a notice naming the win that opens it, the keep by a notice saying
    // what it is. False when no place is drawn there.
    bool answerPlaceTap(const ge::GEPoint& point);

    // The open gate dialog (the CommonDialog child with kGateDialogTag), or null.
    CommonDialog* getGateDialog() const;
    GK::UILabelBMFont* getCrystalLabel() const { return m_crystalLabel; }

protected:
    // Builds the map (description, badges, crystals, buttons, pending progress, gates, rating prompt,
    // video, crystal refresh; the achievements' grant pass waits for the map's first frame on screen). False only when
    // the description cannot be built; an object it lacks is logged and left out.
    bool onInit() override;
    // A tap that no button of the map took goes to the place under it (answerPlaceTap).
    void onTouchesEnded(ge::GESet* touches, ge::GEEvent* event) override;

private:
    // The named object of the map's namespace; null when absent.
    GK::Object* find(const std::string& name) const { return findInContent(name.c_str()); }
    GK::UIButton* findGateButton(int gate) const;
    // The named object of the gate dialog's namespace; null without a dialog or object.
    GK::Object* findInGateDialog(const std::string& name) const;
    void applyPendingProgress();
    // Shows each news badge by the news bits (showNewsEventFlag) and notes the bits shown.
    void refreshNewsBadges();
    // Shows the rating prompt when the network is there, the player has not rated and the interval
    // since the last prompt has passed.
    void askForRating();

    GK::UILabelBMFont* m_crystalLabel = nullptr; // in the description; not owned
    // The progress gate the gates were last shown for.
    int m_shownFrontier = -1;
    // The news bits the badges were last shown for.
    uint32_t m_shownNews = 0;
    // Whether the grant pass has run on the map.
    bool m_grantsChecked = false;
};

class MapScene : public ScreenScene<MapLayer> {
public:
    MapScene();
    // Leaves the live pointer when it holds this scene's layer.
    ~MapScene() override;
};

class MapEvent : public GK::IEventReceiver {
public:
    // The event ids the map's descriptions raise.
    enum Id {
        kFirstGate = 1,
        kLastGate = 1000,
        kOpenDescriptionDialog = 1001, // "gk_path"
        kStartGate = 1002,
        kEasy = 1003,
        kNormal = 1004,
        kHard = 1005,
        kFirstSubGate = 1006,
        kLastSubGate = 1010,
        kGateUnlockEffect = 1011, // "map_id"
        kArenaEntry = 1012,
    };

    // Creates the one receiver and registers it as "map_event" the first time; nothing afterwards.
    static void registerInstance();
    static MapEvent* getInstance() { return s_instance; }

    // True for the ids above (acting only while a map is shown); an unknown id is logged: false.
    bool onEvent(int sender, const GK::EventData& event) override;

private:
    MapEvent() = default;

    static MapEvent* s_instance;
};
