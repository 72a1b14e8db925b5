#pragma once
// PlotDialog: the level-script node that shows a story dialog on the battlefield's dialogs layer and
// waits until the player has closed it. PlotDialogText: the one program-wide typewriter that types a
// dialog's text into a label inside the dialog, advanced every frame by the battlefield. The dialog
// object belongs to the dialogs layer; the typewriter holds a reference to its label while it types
// and lets go of it as soon as the dialog that held the label is gone.

#include "render/GETypes.h"
#include "script/PlotNode.h"

#include <string>

namespace GK {
class DescriptionReader;
class UILabelTTF;
} // namespace GK

namespace ge {
class GENode;
} // namespace ge

class PlotDialog : public PlotNode {
public:
    PlotDialog() : PlotNode(kDialog) {}

    // Shows the dialog on the first frame the battle is not paused (pausing it when game_pause is set)
    // and is done on the first frame on which the dialogs layer is empty.
    bool update(float dt) override;
    // "background", "text", "text_duration", "text_sound" and "game_pause", each required.
    bool load(const GK::ObjectCD& node) override;
    // Every key optional: "background", "text", "text_duration", "text_sound", "game_pause",
    // "dim_width", "dim_height" and "color" (0xBBGGRR, red in the low byte).
    bool loadTMD(const GK::TMD::Node& node) override;
    float getDuration() const override { return 0.0f; }
    bool isFinished() const override { return m_finished; }

    const std::string& getBackground() const { return m_background; }
    const std::string& getText() const { return m_text; }
    const std::string& getTextSound() const { return m_textSound; }
    float getTextDuration() const { return m_textDuration; }
    int getDimWidth() const { return m_dimWidth; }
    int getDimHeight() const { return m_dimHeight; }
    const ge::geColor3B& getColor() const { return m_color; }
    bool isGamePause() const { return m_gamePause; }
    bool isShown() const { return m_shown; }
    // The object id of the shown dialog; -1 before it was made.
    int getDialogObjectId() const { return m_dialogObjectId; }

private:
    int m_dialogObjectId = -1;
    std::string m_background;
    std::string m_text;
    std::string m_textSound;
    float m_textDuration = 0.0f;
    int m_dimWidth = 0;
    int m_dimHeight = 0;
    ge::geColor3B m_color{255, 255, 255};
    bool m_gamePause = true;
    bool m_finished = false;
    bool m_shown = false;
};

// The typewriter: one byte of the text per interval (duration / byte count), at most one per frame; a
// backslash followed by "n" types as one line break; the label shows only texts made of whole UTF-8
// characters. A dialog that starts while an earlier text is still typing gets no label of its own.
class PlotDialogText {
public:
    // Puts a new label (font "font1", size "dialog_font_size", anchored at its top-left corner, box
    // width x height when both are at least 1) into `parent` at z 100 and starts typing `text` over
    // `duration` seconds; a sound file differing from the last one replaces the typing sound. An empty
    // text types nothing and leaves the typewriter idle.
    static void start(ge::GENode* parent, const std::string& text, float duration, const std::string& soundFile,
                      int width, int height, const ge::geColor3B& color);
    // Types on; every frame, paused or not.
    static void update(float dt);
    // Shows the whole text at once and ends typing.
    static void finish();
    // False while the shown dialog, which opened under the player's taps, has not been seen long enough
    // to take a tap: since it opened, or since finish() showed the rest of its text
    // (CM::DialogTapGuard).
    static bool takesTaps();
    // True when nothing is being typed.
    static bool isIdle();
    // True while the typewriter holds a label (a plot dialog that showed one is still up).
    static bool hasLabel();
    // Forgets the typing state and the label (level start and teardown).
    static void reset();

    // The state, for tests.
    static GK::UILabelTTF* getLabel();
    static const std::string& getSoundFile();
};
