// This program names no maker class: every built-in maker must reach it through the registry alone.
#include "ObjectMaker.h"

#include <gtest/gtest.h>

TEST(ObjectMakerLink, EveryBuiltInMakerResolvesInALinkedProgram) {
    const char* const builtIns[] = {
        "Group",   "Root",    "Particle", "Sprite",   "SpritePlist",    "ActionGroup", "Action",       "Config",
        "Trigger", "UIEvent", "UIWindow", "UIButton", "UIToggleButton", "UILabelTTF",  "UILabelAtlas", "UILabelBMFont"};
    for (const char* type : builtIns) {
        GK::ObjectMaker* maker = GK::getObjectMaker(type);
        ASSERT_NE(maker, nullptr) << type;
        EXPECT_STREQ(maker->getName(), type);
    }
}
