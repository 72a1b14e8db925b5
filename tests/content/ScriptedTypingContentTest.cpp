// The scripted game's "type" command as a developer's tour uses it: the whole game headless from a new
// save slot, taps and text through SDL's event queue. From the map's arena button the nickname dialog
// opens; a tap on its field and the typed nickname, Chinese and Latin letters, show in the field whole.
#include "ScriptedGame.h"

#include "nodes/GEDirector.h"
#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"
#include "nodes/GEScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Whether a label under `node` shows `text`.
bool showsText(ge::GENode* node, const std::string& text) {
    if (node == nullptr) {
        return false;
    }
    if (auto* label = dynamic_cast<ge::GELabelProtocol*>(node); label != nullptr && label->getString() == text) {
        return node->isVisible();
    }
    ge::GEArray* children = node->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i) {
        if (showsText(static_cast<ge::GENode*>(children->objectAtIndex(i)), text)) {
            return true;
        }
    }
    return false;
}

TEST(ScriptedTypingContentTest, TypedTextReachesTheFieldBeingEdited) {
    std::error_code ignored;
    const std::string home =
        (std::filesystem::temp_directory_path(ignored) / ("scriptedtyping-" + std::to_string(::getpid()))).string();
    harness::ScriptedGame game;
    ASSERT_TRUE(game.open(std::string(VEXHOLD_DATA_DIR) + "/", home, 5));
    // A new game goes to level 1-1; its pause panel's Map button leads to the map.
    std::istringstream script("seconds 4\n"
                              "tap 400 400\n"
                              "seconds 2\n"
                              "tap 400 170\n"
                              "seconds 2\n"
                              "tap 160 395\n"
                              "seconds 5\n"
                              "tapname pause_button\n"
                              "seconds 1.5\n"
                              "tapname map\n"
                              "seconds 4\n"
                              "tapname btn_arena\n"
                              "seconds 2\n"
                              "tapname arena_regist_field_box\n"
                              "seconds 0.5\n"
                              "type 守卫者Bram\n"
                              "seconds 0.5\n");
    const bool played = game.run(script);
    const bool shown = showsText(ge::GEDirector::sharedDirector()->getRunningScene(), "守卫者Bram");
    std::filesystem::remove_all(home, ignored);
    ASSERT_TRUE(played) << "every line of the script ran";
    EXPECT_TRUE(shown) << "the nickname field shows the typed text";
}

} // namespace
