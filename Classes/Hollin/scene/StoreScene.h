#pragma once
// The crystal store (game state 14): the description "logo/store_app.gk" with a pay dialog embedded in
// its "slot" object (without the dialog's own close and back buttons). Leaving it fades for 1.0 s. The
// Game owns the StoreScene of state 14; a store pushed over the running screen (system event 16) is
// owned here instead and deleted by closePushed, which pops it when the store's back button asks for
// any screen.

#include "ScreenLayer.h"
#include "hud/PayDialog.h"

class StoreLayer : public ScreenLayer {
public:
    static constexpr const char* kDescription = "logo/store_app.gk";
    static constexpr const char* kPayDialogFile = PayDialog::kDescriptionFile;
    // The news bit of the store, cleared once the player has seen it.
    static constexpr unsigned kStoreNewsFlag = 32;

    StoreLayer();
    PayDialog* getPayDialog() const { return m_payDialog; }

protected:
    // The description, the embedded pay dialog and the cleared news bit; false (logged) when the
    // description, the pay dialog, its close or back button, or the "slot" is missing.
    bool onInit() override;

private:
    PayDialog* m_payDialog = nullptr; // a child of the description's "slot"
};

class StoreScene : public ScreenScene<StoreLayer> {
public:
    StoreScene();

    // Builds the store and pushes it over the running screen with its own transition; the Game's
    // current screen and state stay. True when a store is pushed (one already there counts).
    static bool pushOverRunningScene();
    // Pops the pushed store, if any, back to the screen below and deletes it; true when there was one.
    static bool closePushed();
    // The pushed store; null when none is.
    static StoreScene* getPushed();
};
