#pragma once
// SkillDescDialog: the hero shop's modal description of one skill of the shown hero (picture, name,
// icon, description, unlock level, cooldown and up to ten level rows in two columns). One at a time:
// the open dialog sits in a process-wide slot, cleared when the dialog goes. create() returns it
// autoreleased; the shop adds it to its layer, whose tree owns it. A touch no window takes closes it.

#include "dialogs/DialogLayer.h"

#include <string>

namespace GK {
class Object;
class UILabelTTF;
} // namespace GK

struct HeroInfo;

class SkillDescDialog : public CM::DialogLayer {
public:
    static constexpr int kLevelRows = 10;
    // The gap between two level rows, in points.
    static constexpr float kRowGap = 5.0f;
    // The space between a caption and its value, and between a level and its text ("Lv 1" and
    // "Damage ..." never run together).
    static constexpr float kColumnGap = 8.0f;

    // The dialog of `path` for the live shop's shown hero and skill; null when one is already open
    // ("SkillDescDialog variable already exist!") or its content cannot be built.
    static SkillDescDialog* create(const std::string& path);
    // The open dialog, or null.
    static SkillDescDialog* getOpen();

    ~SkillDescDialog() override;

    // Builds the content from the path; true for an empty path, false when the shop, its hero or a
    // named part of the content is missing.
    bool onInitDialog() override;
    // Fills the skill's texts into `root` and lays the level rows out from y = 0 downward, the level
    // labels at x = 0 and their texts after the widest level label.
    void showSkillRows(GK::Object* root, const HeroInfo& hero, int skill);

    GK::Object* getContent() const { return m_content; }
    GK::UILabelTTF* getLevelLabel(int row) const { return m_levelLabels[row]; }
    GK::UILabelTTF* getLevelTextLabel(int row) const { return m_levelTextLabels[row]; }

protected:
    // Closes the dialog when the lifted finger was on none of its windows.
    void onOutsideTouchEnded() override;

private:
    SkillDescDialog() = default;

    std::string m_path;
    GK::Object* m_content = nullptr;
    GK::UILabelTTF* m_levelLabels[kLevelRows] = {};
    GK::UILabelTTF* m_levelTextLabels[kLevelRows] = {};
    GK::UILabelTTF* m_unlockLevel = nullptr;
    GK::UILabelTTF* m_unlockLevelCaption = nullptr;
    GK::UILabelTTF* m_cooldown = nullptr;
    GK::UILabelTTF* m_cooldownCaption = nullptr;
};
