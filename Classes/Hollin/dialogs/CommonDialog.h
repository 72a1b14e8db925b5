#pragma once
// CommonDialog: a modal dialog made from a description file alone, one at a time (the crystal-shop
// prompt the shops open when the crystals fall short of a price, the map's description dialogs). The
// open dialog sits in a process-wide slot and closes through the static close(); the slot is cleared
// whenever the dialog goes, by close() or with its scene. create() returns the dialog autoreleased; the
// caller adds it to the running scene, whose node tree then owns it.

#include "dialogs/DialogLayer.h"

#include <string>

namespace GK {
class Object;
} // namespace GK

class CommonDialog : public CM::DialogLayer {
public:
    // The crystal-shop prompt: its "Shop" button opens the crystal store, "Later" closes it.
    static constexpr const char* kCrystalShopPromptFile = "logo/go_to_crystals_shop.gk";

    // The dialog of `path`, paused director and close-on-touch as asked; null when one is already
    // open ("GotoCrystalsShop global variable already exist!") or the description does not load.
    static CommonDialog* create(const std::string& path, bool pauseDirector, bool closeOnTouch);
    // The crystal-shop prompt on `parent` (no pause, no close on touch); nothing while a dialog is open.
    static void openCrystalShopPrompt(ge::GENode* parent);
    // Resumes the director when the open dialog paused it and takes the dialog off its parent;
    // nothing when none is open.
    static void close();
    // The open dialog, or null.
    static CommonDialog* getOpen();

    // Leaves the slot when it still holds this dialog.
    ~CommonDialog() override;

    // Loads the description (cached), lists its windows, adds it, runs its actions and collects its
    // triggers; pauses the director when asked (until close() or until it leaves the stage with its
    // scene). False (logged) when the description does not load.
    bool onInitDialog() override;

    GK::Object* getContent() const { return m_content; }

protected:
    // A touch no window took has ended: the dialog closes when it closes on touch.
    void onOutsideTouchEnded() override;

private:
    CommonDialog() = default;

    std::string m_path;
    GK::Object* m_content = nullptr;
    bool m_pauseDirector = false;
    bool m_closeOnTouch = false;
};
