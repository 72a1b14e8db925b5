#pragma once
// PayDialog: the crystal-store panel, built from a dialog description. The battle opens it when the
// player's crystals do not cover a price; closing it resumes the battle. At most one is open.

#include "nodes/GENode.h"

#include <string>

class PayDialog : public ge::GENode {
public:
    // A new panel from the dialog description, autoreleased; null when the description does not load.
    static PayDialog* create(const std::string& file);
    // Lowers the count of open pay dialogs; at 0 the current one leaves the screen.
    static void releaseInstance();
};
