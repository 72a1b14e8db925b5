#pragma once
// The screen layout check: whether a player can read what a running scene shows. It walks the visible
// nodes under a root (normally the director's running scene, built from the shipped content) and
// reports, each with the text, the description object's name and the boxes involved:
//
//  - outside: a text, button or picture that leaves the 800 x 480 design area;
//  - overlap: two texts whose boxes overlap, unless one of them stands under a description object
//    whose name holds "badge" (a deliberate badge over something else) or a panel drawn between the
//    two covers the overlap (a dialog's board over the screen beneath);
//  - not in its button: a text of a button (under its widget) that leaves the button's picture;
//  - not in its panel, under its panel: a text or button that leaves its panel, or that the panel's
//    picture is drawn over. A panel is a description Sprite whose name ends in "board" or "panel"; the
//    panel of a node is one among the other children of its parent, else of its grandparent and so on
//    up (of several, the one sharing most of the node's box), or an ancestor that is a panel itself. A
//    button's place in that tree is its widget's, while its picture is drawn with its window's menu,
//    before the window's other children;
//  - buttons touch: two buttons less than 4 points apart, which read and take taps as one;
//  - blank button: a button that shows neither a picture nor a caption. A caption is a visible text
//    under its widget; a picture is a sprite under its widget or a face of its own, any face but the
//    plain frames that only outline a button (kPlainButtonFaces);
//  - same picture: two different buttons that show the same picture and the same captions (or none),
//    which a player cannot tell apart. A button's picture is its face (unless a plain frame) with the
//    sprites under its widget, each compared by the pixels of its frame; a countdown button of the
//    battle (the cabinet's towers) counts too. A toggle's states are one button; the items of a list
//    that share a picture are told apart by their captions (the levels of one upgrade, the map's
//    buttons);
//  - too small: a text whose lines are less than 10 points high at the design size (its font's size, a
//    bitmap font's line height or a character map's cell height, times the label's scale on screen);
//  - at the edge: a text or button within 4 points of the screen's edge, where a finger or the
//    screen's frame covers it (the pictures behind them, backgrounds and bands, may reach the edge);
//  - bad line break: a wrapped text (a system-font label with a width) whose line ends inside a word of the
//    language's word list ("lang/<language>.words") while the line could have broken before the word
//    (the word does not start the line), or whose line starts with closing punctuation (，。：；！？、）」)
//    while the line before could have given it a character;
//  - English in Chinese: while the game's language is Chinese, a text of the English language file
//    that the Chinese file does not hold as well, or a text with an English word (three letters or
//    more, found in the English file's texts) that no text of the Chinese file holds.
//
// A node counts as visible when it and all its ancestors are; texts count when they are not empty.
// Boxes are frame pixels from the top-left corner of the 800 x 480 frame, as in screenshots and in
// playscript's lists. The language files are read through the engine's file access from the directory
// the game's language table was loaded from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ge {
class GENode;
} // namespace ge

namespace screenlayout {

// The plain frames of buttons, resource paths ending with a null: a button showing one of these needs
// a caption or an icon.
extern const char* const kPlainButtonFaces[];

struct Box {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// One thing on show: a text (its string) or a button or picture (empty text), under the name of the
// nearest description object it belongs to.
struct Item {
    std::string name;
    std::string text;
    Box box;
};

struct Finding {
    enum class Kind {
        Outside,
        Overlap,
        NotInButton,
        NotInPanel,
        UnderPanel,
        ButtonsTouch,
        BlankButton,
        TooSmall,
        AtEdge,
        EnglishInChinese,
        SamePicture,
        BadLineBreak
    };
    Kind kind;
    Item subject;
    Item other;        // the other text, the button or the panel; BadLineBreak: the break in its text
                       // ("水|晶"); empty for the other findings about one thing
    float measure = 0; // TooSmall: the text's height in points
    // One line naming the fault, the subject and the other.
    std::string describe() const;
};

// The bad breaks (see above) of `text` laid out by the text rasteriser in `font` of `pixelSize` pixels,
// wrapped at `boxWidth` pixels, in the game's current language, each as the two lines around it with a
// "|" between them and what is wrong ("我们的|水晶很多: 水|晶 is split"). Each "\n" starts a paragraph.
std::vector<std::string> badLineBreaks(const std::string& text, const std::string& font, int pixelSize, int boxWidth);

// Every finding on the visible tree under `root`, in the game's current language.
std::vector<Finding> check(ge::GENode* root);
// One line per finding.
std::string report(const std::vector<Finding>& findings);
// Success when the check finds nothing, else a failure carrying the report:
//   EXPECT_TRUE(screenlayout::readable(runningScene()));
::testing::AssertionResult readable(ge::GENode* root);

} // namespace screenlayout
