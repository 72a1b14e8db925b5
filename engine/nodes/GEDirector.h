#pragma once
// The director runs the engine: it owns the scheduler, the action manager, the touch and keypad
// dispatchers and the accelerometer, holds the running scene and the scene stack (each scene retained),
// knows the window size, sets the projection, draws the statistics labels it owns and runs the main
// loop once per frame. The one instance, a GEDisplayLinkDirector, is created by the first
// sharedDirector() and destroyed by purgeDirector(). The OpenGL view is not owned.

#include "base/GEGeometry.h"
#include "base/GEObject.h"

#include <functional>

namespace ge {

class GEAccelerometer;
class GEActionManager;
class GEArray;
class GEEGLViewProtocol;
class GEKeypadDispatcher;
class GELabelProtocol;
class GELabelTTF;
class GENode;
class GEScene;
class GEScheduler;
class GETouchDispatcher;

// A reading of the director's clock.
struct GETimeValue {
    long seconds = 0;
    long microseconds = 0;
};

// The director's clock. Tests replace it to script the time steps of the main loop.
using GEClock = std::function<GETimeValue()>;

// The projection the director loads.
enum GEDirectorProjection {
    kGEDirectorProjection2D = 0,
    kGEDirectorProjection3D = 1,
    kGEDirectorProjectionCustom = 2,
    kGEDirectorProjectionDefault = kGEDirectorProjection3D,
};

// Supplies the matrices of the custom projection.
class GEDirectorDelegate {
public:
    virtual ~GEDirectorDelegate() = default;
    virtual void updateProjection() = 0;
};

// What the director takes from the text layer, which stands above it: the statistics labels are TTF
// labels, and the text caches are purged with the director's own. The text layer lends these
// (geConnectTextToDirector); a director without them shows no statistics labels and purges no text
// cache. Process-wide, like the caches they reach.
struct GEDirectorTextHooks {
    // An autoreleased label showing `text` in `fontName` at `fontSize` points; null when none can be
    // made.
    GELabelTTF* (*createLabelTTF)(const char* text, const char* fontName, float fontSize) = nullptr;
    // The label as the node the director retains, places and draws, and as the text it refreshes.
    GENode* (*labelNode)(GELabelTTF* label) = nullptr;
    GELabelProtocol* (*labelText)(GELabelTTF* label) = nullptr;
    // Frees the text layer's caches (the bitmap-font configurations).
    void (*purgeCachedData)() = nullptr;
};

class GEDirector : public GEObject {
public:
    ~GEDirector() override;

    // The one director, created and initialised on first use.
    static GEDirector* sharedDirector();

    // The text layer's hooks, for every director. Set them before a view is attached: the statistics
    // labels made through one set are released through the same.
    static void setTextHooks(const GEDirectorTextHooks& hooks);
    static const GEDirectorTextHooks& getTextHooks();

    virtual bool init();
    // A hash of the class name, the same in every run.
    virtual long getClassTypeInfo();

    // The main loop, driven once per frame by the host's frame timer.
    virtual void setAnimationInterval(double seconds) = 0;
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    virtual void mainLoop() = 0;

    virtual GEScheduler* getScheduler() { return m_scheduler; }
    virtual void setScheduler(GEScheduler* scheduler);
    virtual GEActionManager* getActionManager() { return m_actionManager; }
    virtual void setActionManager(GEActionManager* actionManager);
    // The touch dispatcher is the attached view's touch delegate: a new one takes the view's touches
    // over. The setters of the dispatchers retain the new one and release the old one; the accelerometer
    // is not reference counted and the old one is deleted. None of them takes null.
    virtual GETouchDispatcher* getTouchDispatcher() { return m_touchDispatcher; }
    virtual void setTouchDispatcher(GETouchDispatcher* touchDispatcher);
    virtual GEKeypadDispatcher* getKeypadDispatcher() { return m_keypadDispatcher; }
    virtual void setKeypadDispatcher(GEKeypadDispatcher* keypadDispatcher);
    virtual GEAccelerometer* getAccelerometer() { return m_accelerometer; }
    virtual void setAccelerometer(GEAccelerometer* accelerometer);

    // The clock that measures the time steps; an empty function restores the system's monotonic
    // clock.
    void setClock(GEClock clock);
    GETimeValue now() const;

    // Scenes ---------------------------------------------------------------------------------
    // A scene change asked for takes effect at the next frame's switch, after that frame's update; the
    // last one asked for wins. Every scene that becomes the running scene is entered once, and exits
    // once when it is switched away. A running transition is left by any switch: when the switch is
    // not its own hand-over it is finished at once, and the scene it brought in stands in its place
    // (on the stack as well, when another scene was pushed over it) and is then switched away like any
    // running scene.
    GEScene* getRunningScene() const { return m_runningScene; }
    // The scene the next switch runs; null while no change is pending.
    GEScene* getNextScene() const { return m_nextScene; }
    // Runs the first scene and starts animation.
    void runWithScene(GEScene* scene);
    // Puts the scene on top of the stack; the running one stays below without being cleaned up.
    void pushScene(GEScene* scene);
    // Replaces the top of the stack; the old scene is cleaned up.
    void replaceScene(GEScene* scene);
    // Goes back to the scene below the top; the top scene is cleaned up. The last scene cannot be
    // popped (there would be nothing to run).
    void popScene();
    // True while the scene change in progress came from replaceScene (or popScene).
    bool isSendCleanupToScene() const { return m_sendCleanupToScene; }
    unsigned int getSceneStackCount() const;

    // The main loop ---------------------------------------------------------------------------
    // Measures the time step, updates unless paused, draws the running scene and swaps buffers.
    void drawScene();
    // Pausing keeps drawing but stops every update, timer and action; the interval drops to 0.25 s.
    void pause();
    // Restores the interval; the next time step is measured from the moment of resuming.
    void resume();
    bool isPaused() const { return m_paused; }
    // Tears the director down at the next mainLoop.
    void end() { m_purgeDirectorInNextLoop = true; }
    // Leaves the running scene, purges the engine's caches, ends the view and destroys the director.
    void purgeDirector();
    // Frees what nothing holds on a memory warning.
    void purgeCachedData();

    double getAnimationInterval() const { return m_animationInterval; }
    float getDeltaTime() const { return m_deltaTime; }
    // The next time step is 0 whatever the clock says.
    void setNextDeltaTimeZero(bool zero) { m_nextDeltaTimeZero = zero; }
    bool isNextDeltaTimeZero() const { return m_nextDeltaTimeZero; }
    unsigned int getTotalFrames() const { return m_totalFrames; }

    // Statistics --------------------------------------------------------------------------------
    // While on, every frame ends with three labels at the lower left: from the bottom, frames per
    // second, seconds per frame and the draw calls of the frame, refreshed every 0.1 s.
    bool isDisplayStats() const { return m_displayStats; }
    void setDisplayStats(bool display) { m_displayStats = display; }
    float getSecondsPerFrame() const { return m_secondsPerFrame; }
    float getFrameRate() const { return m_frameRate; }
    // The statistics labels; null until a view that can draw gives the director a window size, and
    // null without the text layer's hooks.
    GELabelTTF* getFPSLabel() const { return m_FPSLabel; }
    GELabelTTF* getSPFLabel() const { return m_SPFLabel; }
    GELabelTTF* getDrawsLabel() const { return m_drawsLabel; }

    // The view and the projection ---------------------------------------------------------------
    GEEGLViewProtocol* getOpenGLView() const { return m_openGLView; }
    // Attaches the view: the window size becomes its design size and the GL defaults are applied. The
    // view's design-resolution listener becomes updateWinSizeFromView until the director lets it go.
    void setOpenGLView(GEEGLViewProtocol* view);
    // Called by the attached view when its design resolution changes.
    void updateWinSizeFromView();
    // Blending on with premultiplied alpha, no depth test, the current projection, black clear colour.
    void setGLDefaultValues();
    int getProjection() const { return m_projection; }
    void setProjection(int projection);
    // The eye distance of the 3-D projection for the current window height.
    float getZEye() const;
    GEDirectorDelegate* getDelegate() const { return m_projectionDelegate; }
    void setDelegate(GEDirectorDelegate* delegate) { m_projectionDelegate = delegate; }

    // Window size in points.
    const GESize& getWinSize() const { return m_winSizeInPoints; }
    GESize getWinSizeInPixels() const;
    float getContentScaleFactor() const { return m_contentScaleFactor; }
    GEPoint getVisibleOrigin() const;
    // A point of the view (origin top left) in engine coordinates (origin bottom left).
    GEPoint convertToGL(const GEPoint& point) const;

protected:
    GEDirector();

    // Cleans up a scene that leaves the stack without being the running scene.
    void dropSceneFromStack(GEScene* dropped, GEScene* replacement);
    void calculateDeltaTime();
    void setNextScene();
    // Ends the running transition: it finishes, exits and is cleaned up, and the scene it brought in
    // becomes the running scene and takes its place on the stack.
    void leaveRunningTransition();
    void showStats();
    // Builds the statistics labels anew for the window size (font size and place follow it).
    void createStatsLabel();
    void releaseStatsLabels();
    // The window size, also written to the viewport state that touches convert through.
    void setWinSizeInPoints(const GESize& size);

    GEScheduler* m_scheduler = nullptr;
    GEActionManager* m_actionManager = nullptr;
    GETouchDispatcher* m_touchDispatcher = nullptr;
    GEKeypadDispatcher* m_keypadDispatcher = nullptr;
    GEAccelerometer* m_accelerometer = nullptr;
    bool m_purgeDirectorInNextLoop = false;
    GEEGLViewProtocol* m_openGLView = nullptr;
    double m_animationInterval = 1.0 / 60;
    double m_oldAnimationInterval = 1.0 / 60;
    bool m_displayStats = false;
    float m_accumDt = 0.0f;
    float m_frameRate = 0.0f;
    GELabelTTF* m_FPSLabel = nullptr;
    GELabelTTF* m_SPFLabel = nullptr;
    GELabelTTF* m_drawsLabel = nullptr;
    bool m_paused = false;
    unsigned int m_totalFrames = 0;
    unsigned int m_frames = 0;
    float m_secondsPerFrame = 0.0f;
    GEScene* m_runningScene = nullptr;
    GEScene* m_nextScene = nullptr;
    bool m_sendCleanupToScene = false;
    GEArray* m_scenesStack = nullptr;
    GETimeValue m_lastUpdate;
    float m_deltaTime = 0.0f;
    bool m_nextDeltaTimeZero = false;
    int m_projection = kGEDirectorProjectionDefault;
    GESize m_winSizeInPoints;
    float m_contentScaleFactor = 1.0f;
    GEDirectorDelegate* m_projectionDelegate = nullptr;
    GEClock m_clock;
};

// The director whose main loop the host's frame timer calls.
class GEDisplayLinkDirector : public GEDirector {
public:
    GEDisplayLinkDirector();

    void setAnimationInterval(double seconds) override;
    void stopAnimation() override;
    void startAnimation() override;
    // Purges the director when asked to, else draws a frame and empties the autorelease pool.
    void mainLoop() override;
    bool isAnimationStopped() const { return m_invalid; }

private:
    bool m_invalid = false;
};

} // namespace ge
