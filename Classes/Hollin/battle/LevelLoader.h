#pragma once
// LevelLoader: reads a level file and builds the level on its battlefield, and keeps what the level is
// made of: the level's keys and settings, its paths, the background picture, the scene object, the
// script (Gate), the build layout, the block grid and the weather. The battlefield owns the loader; the
// background sprite and the scene object are the battlefield's children, the rest is owned here until
// the level is cleared or replaced.

#include "world/LevelSettings.h"
#include "battle/Weather.h"

#include <memory>
#include <string>

namespace GK {
class DecalTarget;
class Object;
} // namespace GK

namespace ge {
class GESprite;
} // namespace ge

class Battlefield;
class BlockGrid;
class BuildLayout;
class Gate;

class LevelLoader {
public:
    // The level played when none is named, the level that closes the campaign, and the failure panels
    // of campaign and arena levels.
    static constexpr const char* kFallbackLevel = "gate/campaign/0.level";
    static constexpr const char* kClosingLevel = "the_end.level";
    static constexpr const char* kFailurePanelFile = "logo/over.TMD";
    static constexpr const char* kArenaFailurePanelFile = "logo/arena_leaderboard.TMD";

    explicit LevelLoader(Battlefield& field);
    ~LevelLoader();
    LevelLoader(const LevelLoader&) = delete;
    LevelLoader& operator=(const LevelLoader&) = delete;

    // Reads the level file and builds the level in the world the battlefield made for it
    // (Battlefield::loadLevel, which calls this): the keys, the grid, the purse's start amounts, the
    // layers and result panels, background, scenes, script, layout, block grid and weather, the hero at
    // its start, the heads-up display; false (logged) at the first step that fails, leaving what was
    // done in place.
    bool load(const std::string& path);
    // Clears the battlefield, loads the level path again (in a new world) and reports which way the
    // level being left ended.
    void reload();
    // Replaces the background picture and its sprite (z 0, anchor (0, 0), a child of the battlefield);
    // false when the picture does not load (the new, empty picture is kept). On a frame that shows the
    // design area unscaled the picture is sampled nearest (see drawnTexelPerPixel).
    bool loadBackground(const std::string& path);
    // True when the window shows one design point per pixel (view and content scale 1), where a
    // picture drawn at its own size puts one texel on each pixel.
    static bool drawnTexelPerPixel();
    // The level's script, layout, block grid and background picture go.
    void clear();

    void setLevelPaths(const std::string& levelPath, const std::string& nextPath, float nextMapX, float nextMapY);
    const std::string& getLevelPath() const { return m_levelPath; }
    const std::string& getLevelFileName() const { return m_levelFileName; }
    // The level as the player reads it on the screen ("1-2"; an optional gate's name); see
    // GameLib::getSelectionLabel, which the load makes name this level.
    const std::string& getLevelLabel() const { return m_levelLabel; }
    const LevelKeys& getKeys() const { return m_keys; }
    const LevelSettings& getSettings() const { return m_keys.settings; }
    // The load fills the settings; a field built by code (tools, tests) sets them here.
    void setSettings(const LevelSettings& settings) { m_keys.settings = settings; }
    const std::string& getHeroDescriptionPath() const { return m_heroPath; }
    // The failure panel of the level: the arena's or the plain one.
    const std::string& getFailurePanelFile() const { return m_failurePanelFile; }
    GK::DecalTarget* getBackgroundPicture() const { return m_background.get(); }
    ge::GESprite* getBackgroundSprite() const { return m_backgroundSprite; }
    GK::Object* getSceneObject() const { return m_sceneObject; }
    Gate* getGate() const { return m_gate.get(); }
    BlockGrid* getBlockGrid() const { return m_blockGrid.get(); }
    // Takes the grid (null: none).
    void setBlockGrid(BlockGrid* grid);
    // The level's clouds and thunder; read at each level load, ticked by the half-second block.
    Weather& getWeather() { return m_weather; }

private:
    // A description object made for a scene of the level, actions started; null (logged) when it fails.
    GK::Object* loadSceneObject(const std::string& path, const char* what);

    Battlefield& m_field;
    std::string m_levelPath;
    std::string m_levelFileName;
    std::string m_levelLabel;
    LevelKeys m_keys;
    std::string m_heroPath;
    std::string m_failurePanelFile;
    std::unique_ptr<GK::DecalTarget> m_background;
    ge::GESprite* m_backgroundSprite = nullptr;
    GK::Object* m_sceneObject = nullptr;
    std::unique_ptr<Gate> m_gate;
    std::unique_ptr<BuildLayout> m_layout;
    std::unique_ptr<BlockGrid> m_blockGrid;
    Weather m_weather;
};
