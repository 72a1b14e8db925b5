#pragma once
// IGameScene: one screen of the game, a plain object that builds one engine scene and remembers the
// transition (kind and duration) the game uses when it leaves the screen. The Game object owns the
// current IGameScene; the engine scene is autoreleased and kept alive by the director once shown,
// not by the game scene.

namespace ge {
class GELayer;
class GEScene;
} // namespace ge

class IGameScene {
public:
    IGameScene() = default;
    virtual ~IGameScene() = default;
    IGameScene(const IGameScene&) = delete;
    IGameScene& operator=(const IGameScene&) = delete;

    // Builds the engine scene and its main layer (fitted with fitLayer) and sets the transition of
    // its leaving; false when the layer cannot be made.
    virtual bool init() = 0;
    // Called just before the Game deletes the scene it left.
    virtual void exit() = 0;
    // The engine scene init built; null before.
    virtual ge::GEScene* getScene() { return m_scene; }

    // The transition used when the game leaves this scene: a kind of the table of
    // Game::replaceSceneWithTransition (0: none) and its duration in seconds.
    int getTransitionKind() const { return m_transitionKind; }
    float getTransitionDuration() const { return m_transitionDuration; }

    // Scales the layer by the design scale and puts it at the origin with anchor (0, 0).
    static void fitLayer(ge::GELayer* layer);

protected:
    int m_transitionKind = 0;
    float m_transitionDuration = 0.0f;
    ge::GEScene* m_scene = nullptr;
};
