#pragma once
// PayDialog: the crystal-store panel, built from a dialog description. The battle opens it when the
// player's crystals do not cover a price; its close button raises "store_event" 9999, which resumes the
// battle and lets the panel go. create() returns it autoreleased; its parent owns it. The process keeps
// the count of live panels and the current one (the last made), which the "store_event" receiver closes.
// The packs and their purchases are not part of this panel yet: the store events that buy do nothing.

#include "nodes/GENode.h"

#include <string>

namespace GK {
class Object;
} // namespace GK

class PayDialog : public ge::GENode {
public:
    static constexpr const char* kReceiverName = "store_event";
    static constexpr int kCloseEvent = 9999;

    // A new panel from the dialog description, autoreleased; null when the description does not load
    // or lacks its "crystals_cnt" label. Each panel made counts as live and becomes the current one.
    static PayDialog* create(const std::string& file);
    // Lowers the count of live pay dialogs (not below 0); at 0 the current one leaves its parent.
    static void releaseInstance();
    static int getLiveCount();
    // The last panel made that is still alive, or null.
    static PayDialog* getCurrent();

    // A panel that goes counts as closed; it is the current one no longer.
    ~PayDialog() override;
    // The description object, a child of the panel.
    GK::Object* getDialog() const { return m_dialog; }

private:
    PayDialog();
    // The description, its actions started and triggers collected, as the only child; the
    // "crystals_cnt" label shows the player's crystals.
    bool initWithFile(const std::string& file);

    GK::Object* m_dialog = nullptr;
};
