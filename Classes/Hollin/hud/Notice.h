#pragma once
// Notice: a short line of text over the running screen for a few seconds, for what the player must
// know but need not answer (a screen that could not be opened, progress that cannot be saved). It
// takes no touches, so the screen under it keeps answering the next tap. The scene it is shown on
// owns its nodes; it fades and removes itself.

#include <string>

namespace ge {
class GENode;
class GEScene;
} // namespace ge

class Notice {
public:
    // Above everything the screens build, below nothing.
    static constexpr int kZOrder = 90000;
    // The name of the band's node, for finding a notice on a screen.
    static constexpr int kTag = 0x4e6f7465;
    static constexpr float kShownSeconds = 4.0f;
    static constexpr float kFadeSeconds = 0.5f;

    // Shows `text` across the middle of `scene`, or of the running scene when that is null, in place of
    // a notice still shown there; the band,
    // or null when there is no scene to show it on.
    static ge::GENode* show(const std::string& text, ge::GEScene* scene = nullptr);
    // Takes a notice still shown on `scene` (the running scene when null) away at once.
    static void dismiss(ge::GEScene* scene = nullptr);
    // A notice still shown on `from` moves to `to`, its time running on: what the player was told
    // outlives the screen it was told on. Nothing when `from` shows none.
    static void carryOver(ge::GEScene* from, ge::GEScene* to);
};
