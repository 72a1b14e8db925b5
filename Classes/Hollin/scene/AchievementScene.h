#pragma once
// The achievements (game state 15): the description "logo/achievement.TMD" with six categories of up
// to eight levels. Each category shows a bar towards its lowest level not granted with that level's
// counter over its target beside it (its last level full once all are granted); the chosen category's
// levels show their small icons on eight buttons (greyed while not granted), and the chosen level its
// description, name and reward. Whether a level is granted is its own flag in the save record
// (Achievement::isGranted), whatever the levels below it: the levels of a category may watch different
// counters. Opening the screen grants what is pending and clears the achievement news bit. The Game
// owns the AchievementScene; the layer lives in the scene; the receiver "AchievementUI" is made by the
// first scene and lives for the process.

#include "EventReceiver.h"
#include "ScreenLayer.h"

#include <map>
#include <string>
#include <vector>

struct AchievementInfo;
namespace GK {
class UIButton;
class UILabelBase;
} // namespace GK
namespace ge {
class GESprite;
} // namespace ge

class AchievementLayer : public ScreenLayer {
public:
    static constexpr int kLevelButtons = 8;
    static constexpr int kCategories = 6;
    // The layer's tag in its scene; the brief flash of a chosen level's icon on its button.
    static constexpr int kLayerTag = 1000;
    static constexpr int kFlashTag = 100;
    static constexpr int kShineZ = 1000;

    AchievementLayer();
    // Stops being the current layer.
    ~AchievementLayer() override;
    // The layer of the screen that is showing; null when none is.
    static AchievementLayer* getCurrent();

    // Category "1".."6": its shine, and its records' small icons in the middle of the level buttons;
    // the buttons past the category's records are hidden.
    void selCategory(const std::string& key);
    // The record at `position` (from 1) of category `key`: its texts, shine and flash. A position
    // past the category's records empties the name, description and reward; below 1 does nothing.
    void selLevel(const std::string& key, int position);
    // The position (from 1) a category opens on: its granted level of highest level, 1 when none is.
    int getOpeningPosition(const std::string& key) const;
    // The not yet granted record of lowest level in a category; null when all are granted.
    const AchievementInfo* getNextAchievement(const std::string& key) const;
    const std::vector<const AchievementInfo*>& getCategory(const std::string& key) const;
    int getCurrentCategory() const { return m_currentCategory; }
    GK::UIButton* getLevelButton(int number) const;
    GK::UILabelBase* getTextLabel() const { return m_textLabel; }
    GK::UILabelBase* getRewardLabel() const { return m_rewardLabel; }
    GK::UILabelBase* getHeaderLabel() const { return m_headerLabel; }

    void onExit() override;

protected:
    bool onInit() override;

private:
    void buildLists();
    // The category's bar and its numbers: the next level's counter over its target.
    void showCategoryProgress(const std::string& key);

    std::map<std::string, const AchievementInfo*> m_next;
    std::map<std::string, std::vector<const AchievementInfo*>> m_categories;
    ge::GESprite* m_categoryShine = nullptr; // a child of its holder while shown
    ge::GESprite* m_levelShine = nullptr;
    GK::UIButton* m_levelButtons[kLevelButtons] = {};
    GK::UILabelBase* m_textLabel = nullptr;
    GK::UILabelBase* m_rewardLabel = nullptr;
    GK::UILabelBase* m_headerLabel = nullptr;
    int m_currentCategory = 1;
};

class AchievementScene : public ScreenScene<AchievementLayer> {
public:
    AchievementScene();
};

// The receiver "AchievementUI": 1..6 choose a category (opening on its last granted level), 11..18
// choose a level of the current category. Nothing while no achievement screen shows.
class AchievementUIEvent : public GK::IEventReceiver {
public:
    static constexpr const char* kName = "AchievementUI";
    // Always true.
    bool onEvent(int sender, const GK::EventData& event) override;
};
