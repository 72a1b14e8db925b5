#pragma once
// Avata: the animated view of a fighting unit (one library sprite plus the offsets that place hits,
// weapons and foot markers on it), its animation set cut from four-row sprite sheets, its facing
// state and the process-wide registry that routes the end of a one-shot animation to the unit. The
// unit owns its view; the view owns its set and facing state and holds one reference to its sprite,
// so the sprite stays valid for the view also after the node that shows it has gone.

#include "base/GEGeometry.h"
#include "nodes/GENode.h"

#include <cstdint>
#include <map>
#include <string>

namespace ge {
class GEAnimate;
class GEAnimationCache;
} // namespace ge

namespace GK {
class Sprite;
namespace TMD {
class Node;
} // namespace TMD
} // namespace GK

// The actions a view shows. Attack start actions are the even numbers 2 to 22, each followed by its
// end action.
enum AvataAction {
    AVATA_IDLE = 0,
    AVATA_WALK = 1,
    AVATA_ATTACK_START = 2,
    AVATA_ATTACK_OVER = 3,
    AVATA_SKILL_START = 24,
    AVATA_SKILL_OVER = 25,
    AVATA_DEAD = 26,
    AVATA_FLY = 27,
    AVATA_NONE = 28,
};

// The animation name of an action, or null for none (28) and numbers out of range.
const char* avataActionName(int action);

// One animation entry of a view description.
struct AnimationDesc {
    std::string name;
    std::string image;
    int frameWidth = 0;
    int frameHeight = 0;
    int frameCount = 0;
    float frameDelay = 0.0f; // seconds per frame
    bool repeat = false;
    float anchorX = 0.5f; // fractions of one frame
    float anchorY = 0.0f;
};

// The animation cache of a set name, created on first use and kept until the game ends (Game::ending);
// null when a new cache cannot be initialised.
ge::GEAnimationCache* getAnimationCache(const std::string& setName);
// Releases every set's cache (the game's end does so); a test without a game calls it before the
// engine's caches and context go away.
void purgeAnimationCaches();

// The animation entries of one view, by name, and the cached animations cut from them.
class AnimationSet {
public:
    explicit AnimationSet(const std::string& name);

    // Cuts the entry's image into four direction rows, caches each row's animation under its frame
    // name (replacing an earlier one) and then keeps the entry. False, logged, when the image cannot
    // be loaded, the cache cannot be made, or the set already has an entry of that name (the
    // animations are cached all the same).
    bool addAnimation(const AnimationDesc& desc);

    // The cached animation's name: the animation name plus the row's suffix.
    static std::string getDirectionName(const std::string& name, int direction);
    // A new animate action (autoreleased) of the cached animation, or null when there is none.
    ge::GEAnimate* createAnimate(const std::string& name, int direction) const;
    ge::GEAnimate* createAnimate(int action, int direction) const;
    // Whether the set holds a repeating entry named after the action (one bit read: a unit asks at
    // every change of its animation).
    bool isRepeat(int action) const;

    const std::string& getName() const { return m_name; }
    const AnimationDesc* findAnimation(const std::string& name) const;

private:
    std::string m_name;
    std::map<std::string, AnimationDesc> m_animations;
    // Bit a set for each action a whose entry is kept and repeats, written as the entry is kept.
    uint32_t m_repeatActions = 0;
};

// The facing of a view: 0 right-top, 1 right-bottom, 2 left-bottom, 3 left-top.
class AvataDirection {
public:
    explicit AvataDirection(int direction = 0) : m_direction(direction) {}
    // Turns to face the move from `from` to `to` (a purely horizontal or vertical move keeps a facing
    // that already matches it); true when the direction changed.
    bool update(const ge::GEPoint& from, const ge::GEPoint& to);
    int get() const { return m_direction; }
    void set(int direction) { m_direction = direction; }

private:
    int m_direction;
};

// Told by a view when its one-shot animation ends.
class AvataAnimationPlayOverListener {
public:
    virtual ~AvataAnimationPlayOverListener() = default;
    // `action` is the view's current action at that moment.
    virtual void onAnimationOver(int action) = 0;
};

class Avata {
public:
    static constexpr int kRunningTag = 100;

    // The registry of live views by slot: the target of the end-of-animation call-backs. One instance
    // for the process, never added to a scene.
    class AnimPlayerOverCallBack : public ge::GENode {
    public:
        static constexpr int kSlots = 1024;
        static AnimPlayerOverCallBack* shared();
        // The view's slot, searching on from the slot after the last one taken; -1 when all are taken.
        int registerAvata(Avata* avata);
        void unregisterAvata(int slot);
        Avata* findAvata(int slot) const;
        // The call-back: `data` carries the slot.
        void onAnimationOver(ge::GENode* node, void* data);

    private:
        AnimPlayerOverCallBack();
        Avata* m_slots[kSlots];
        int m_nextSlot = 0;
    };

    // An empty view registered for call-backs (the argument is unused).
    explicit Avata(int unused = 0);
    virtual ~Avata();
    Avata(const Avata&) = delete;
    Avata& operator=(const Avata&) = delete;

    // Loads the view from a description node: every offset, "scale" and "AnimControl" children.
    bool loadTMD(GK::TMD::Node* node);
    // Loads the view from a CD text file: the weapon, head-shot and foot offsets and "scale" are
    // optional, entries are any children and name themselves with "ani_name".
    bool load(const std::string& path);

    // Brings the shown animation in line with currentAction and the facing: restarts it when forced,
    // when the action changed or (while tracking) when the facing changed.
    void playAnim(int force);
    void setPosition(float x, float y) { position = ge::GEPoint(x, y); }
    void setTargetPoint(float x, float y);
    void setTargetPoint(const ge::GEPoint& point) { setTargetPoint(point.x, point.y); }
    void setDirection(int direction);
    // The facing; 3 before the view was loaded.
    int getDirection() const;
    // `times` rounds of a red tint and back, `duration` seconds each, on the engine sprite.
    void blink(float duration, int times);

    // The view's sprite (its reference held by the view), or null before the first entry loads.
    GK::Sprite* getSprite() const { return sprite; }
    AnimationSet* getAnimationSet() const { return animationSet; }
    int getCallbackSlot() const { return callbackSlot; }

    GK::Sprite* sprite = nullptr;
    std::string name;
    bool directionTracking = false;
    ge::GEPoint position;
    ge::GEPoint targetPoint;
    float radius = 0.0f;
    int currentAction = AVATA_NONE;
    int playingAction = AVATA_NONE;
    AnimationSet* animationSet = nullptr;
    AvataDirection* direction = nullptr;
    AvataAnimationPlayOverListener* listener = nullptr;
    int beAttackedOffX = 0;
    int beAttackedOffY = 0;
    float beAttackedRadius = 13.0f;
    int weaponOffX = 0;
    int weaponOffY = 0;
    int headShootOffX = 0;
    int headShootOffY = 0;
    int footOffX = 0;
    int footOffY = 0;
    int runningTag = -1;
    float scale = 1.0f;
    int callbackSlot = -1;

private:
    void prepare(const std::string& setName);
    // Adds one entry to the set; the first one also makes the sprite.
    bool addEntry(const AnimationDesc& desc, const char* function);
    // Starts the idle action, scales the sprite and names the view.
    void finishLoad(const std::string& setName);
    // A description without entries: logged, false.
    static bool noEntries(const std::string& setName, const char* function);
};
