#pragma once
// Scene transitions: a temporary scene that the director runs in place of the outgoing scene while it
// animates the change to the incoming one, then replaces itself with the incoming scene. The
// transition retains both scenes and drives their enter, exit and cleanup calls itself; neither is its
// child. The out scene is the scene that runs when the transition is made, and becomes the one it
// actually replaces when it starts to run. Touch dispatch is off from the transition's init until it
// hands over. A transition left before its end (another scene replaces it, is pushed over it, or it is
// popped) is finished at once by the director: its actions stop, both scenes stand at rest, and the in
// scene it entered runs in its place until that switch takes it out. create functions return
// autoreleased transitions, or null (logged) when the init fails; the caller then switches directly.
// This file holds the base, the interface of transitions that ease their actions, the fade through a
// colour and the cross-fade; the moving, flipping and tiled kinds have their own files.

#include "nodes/GEAction.h"
#include "nodes/GEScene.h"
#include "render/GETypes.h"

namespace ge {

// The tag of the layer that the fade and the cross-fade add over the scenes.
constexpr int kSceneFade = static_cast<int>(0xFADEFADEu);
// The tag of the actions a transition runs on its scenes and on itself: they are the transition's,
// and stop when it is finished early or cleaned up, whatever the scenes run of their own.
constexpr int kSceneTransitionAction = 0x7A5C0DE5;

class GETransitionScene : public GEScene {
public:
    GETransitionScene();
    ~GETransitionScene() override;

    // Takes the director's running scene (or a new empty one) as the out scene and `scene` as the in
    // scene, and switches touch dispatch off. Fails without a scene, and when `scene` is the running
    // scene itself.
    virtual bool initWithDuration(float duration, GEScene* scene);
    // Which scene is drawn last: the in scene here.
    virtual void sceneOrder();

    bool isTransitionScene() const override { return true; }
    GEScene* getIncomingScene() const override { return m_inScene; }
    // The scene the transition replaces becomes its out scene (none keeps the one it has).
    void setOutgoingScene(GEScene* running) override;
    // Stops the animation where it is (when it had not ended), puts both scenes at rest, shown, and
    // hands over: the exit keeps the in scene entered, and touches flow again.
    void finishTransition() override;
    // The transition's own children enter, then the in scene.
    void onEnter() override;
    // The out scene exits and the in scene is told its transition finished; a transition left
    // without being finished by the director (the director ends) takes the in scene out with it.
    void onExit() override;
    // The out scene is cleaned up too when the transition was installed by replacement, and the in
    // scene when the transition never handed over to it; the actions the transition runs on its scenes
    // stop in any case.
    void cleanup() override;
    // Draws both scenes, the one on top last.
    void draw() override;

    // Ends the animation: both scenes are reset (visible in scene, hidden out scene, no offset, scale,
    // rotation or camera) and the hand-over to the in scene is scheduled for the next frames.
    void finish();
    // Hands over: asks the director to replace the transition with the in scene. Only the running
    // transition asks, and only while no other scene change is pending: the director then finishes the
    // transition at that switch instead.
    void setNewScene(float dt);
    void hideOutShowIn();

    GEScene* getInScene() const { return m_inScene; }
    GEScene* getOutScene() const { return m_outScene; }
    float getDuration() const { return m_duration; }
    // True once the animation reached its end (or was stopped there).
    bool isFinished() const { return m_finished; }
    bool isInSceneOnTop() const { return m_isInSceneOnTop; }

protected:
    // Switches touch dispatch on again once no transition holds it off.
    void releaseTouches();
    // Calls of finish and of hideOutShowIn, as steps of the transition's actions.
    GEFiniteTimeAction* finishAction();
    GEFiniteTimeAction* hideOutShowInAction();
    // Runs one of the transition's actions on `node` (a scene or the transition), tagged as the
    // transition's.
    void runTransitionAction(GENode* node, GEAction* action);
    // Stops the transition's actions on its scenes and on itself.
    void stopTransitionActions();

    GEScene* m_inScene = nullptr;
    GEScene* m_outScene = nullptr;
    float m_duration = 0.0f;
    bool m_isInSceneOnTop = false;
    bool m_isSendCleanupToScene = false;
    // Set when the animation reached its end (or was stopped there).
    bool m_finished = false;
    // Set when the director ends the transition: its in scene stays entered and runs.
    bool m_handedOver = false;
    // Whether this transition still holds touch dispatch off.
    bool m_holdsTouches = false;
};

// Transitions whose actions go through an ease of their choice.
class GETransitionEaseScene {
public:
    virtual ~GETransitionEaseScene() = default;
    // The action wrapped in an ease, or the action itself.
    virtual GEActionInterval* easeActionWithAction(GEActionInterval* action) = 0;
};

// The create function of a transition of class T: new, initWithDuration (duration, scene, extra...),
// autoreleased; null when the init fails.
template <class T, class... Extra> T* createTransition(float duration, GEScene* scene, Extra... extra) {
    T* transition = new T();
    return finishCreate(transition, transition->initWithDuration(duration, scene, extra...));
}

// Fades the out scene to a colour, swaps the scenes at the midpoint, and fades the colour away from the
// in scene.
class GETransitionFade : public GETransitionScene {
public:
    GETransitionFade();

    // Through black.
    static GETransitionFade* create(float duration, GEScene* scene);
    static GETransitionFade* create(float duration, GEScene* scene, const geColor3B& color);

    bool initWithDuration(float duration, GEScene* scene) override;
    virtual bool initWithDuration(float duration, GEScene* scene, const geColor3B& color);

    // Adds the colour layer over both scenes and starts the fade.
    void onEnter() override;
    // Removes the colour layer and stops its actions.
    void onExit() override;

protected:
    geColor4B m_color = {0, 0, 0, 0};
};

// Shows the in scene through the out scene as the out scene fades away. Both scenes are drawn once, when
// the transition enters, into render textures; the transition then draws only the two pictures. When
// a render texture cannot be made, the transition hands over to the in scene at once.
class GETransitionCrossFade : public GETransitionScene {
public:
    static GETransitionCrossFade* create(float duration, GEScene* scene);

    void onEnter() override;
    // Removes the pictures and stops their fade.
    void onExit() override;
    // Nothing: only the pictures are seen.
    void draw() override;
};

} // namespace ge
