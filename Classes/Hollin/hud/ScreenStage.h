#pragma once
// ScreenStage: the engine scene of a screen, and of the battle. An achievement's notice added to it
// (the root of Achievement::kNoticeFile, which a grant adds to the running scene) is moved to the place
// its screen keeps clear for notices, when the screen's description marks one (an object named
// kNoticePlaceName); otherwise the notice stays where its own description puts it, at the top of the
// screen. The battle takes the place its result panel marks while the panel shows, and forgets it when
// the level starts again. create() returns an autoreleased scene; the director owns it once it runs.

#include "nodes/GEScene.h"

namespace GK {
class Object;
} // namespace GK

// The object named `name` in a screen's description `content`: the description's root itself or an
// object under it; null when there is none (or no description).
GK::Object* findInDescription(GK::Object* content, const char* name);

class ScreenStage : public ge::GEScene {
public:
    // The name of the object of a screen's description that marks where achievements' notices show on
    // that screen (its centre, clear of the screen's texts).
    static constexpr const char* kNoticePlaceName = "achievement_notice_place";

    static ScreenStage* create();

    // Notices added from now on stand at `place` (design space, the notice's centre).
    void setNoticePlace(const ge::GEPoint& place);
    // The place `content` (a screen's description, shown) marks, when it marks one, becomes the notice
    // place.
    void takeNoticePlace(GK::Object* content);
    // Notices added from now on stand where their own description puts them.
    void forgetNoticePlace() { m_hasNoticePlace = false; }
    // The notices `layer` (a child of this stage, or the stage itself) took while it was built move to
    // the notice place.
    void placeNoticesOf(ge::GENode* layer);
    bool hasNoticePlace() const { return m_hasNoticePlace; }
    const ge::GEPoint& getNoticePlace() const { return m_noticePlace; }

    using ge::GEScene::addChild;
    // An achievement's notice is put at the notice place first; any other child is added as it is.
    void addChild(ge::GENode* child, int zOrder, int tag) override;

private:
    ge::GEPoint m_noticePlace;
    bool m_hasNoticePlace = false;
};
