/*
 * Loads the animated view of a unit from a description, cuts its pictures into four rows of
 * frames, one per facing, and plays the row that fits the current action and facing. Both loaders
 * pass each entry through addEntry to the view's AnimationSet, which stores the cut rows in a
 * cache shared by all sets of the same name. playAnim later looks the row up by action name plus
 * facing suffix and runs it on the sprite. A one-shot animation ends in a call to a process-wide
 * registry, which finds the view by slot number and tells its listener. A view has to be loaded
 * before it can play, and callers change currentAction first and then call playAnim.
 */
#include "units/AVata.h"

#include "app/Game.h"
#include "DescriptionReader.h"
#include "Log.h"
#include "ObjectCD.h"
#include "ProcessTable.h"
#include "Sprite.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "actions/GEActionColor.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "actions/GEAnimate.h"
#include "base/GEArray.h"
#include "nodes/GEAnimation.h"
#include "nodes/GEAnimationCache.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteFrame.h"
#include "render/GETexture2D.h"
#include "render/GETextureCache.h"

#include <array>
#include <cstdint>

namespace {

// AnimationSet shifts a 32-bit one by the action number, so an action numbered 32 or more would
// have no bit of its own.
static_assert(AVATA_NONE <= 32, "the repeat flags of a set fit 32 bits");

// The position in this list is the AvataAction number, so the order must match the enum. After
// "attack_start" at 2, "attack_start_n" stands at 2 + 2n and its end one later: "attack_start_3"
// is 8, "attack_over_3" is 9. Descriptions must spell their entry names exactly like this for an
// action to find them.
const char* const kActionNames[AVATA_NONE] = {"idle",
                                              "walk",
                                              "attack_start",
                                              "attack_over",
                                              "attack_start_1",
                                              "attack_over_1",
                                              "attack_start_2",
                                              "attack_over_2",
                                              "attack_start_3",
                                              "attack_over_3",
                                              "attack_start_4",
                                              "attack_over_4",
                                              "attack_start_5",
                                              "attack_over_5",
                                              "attack_start_6",
                                              "attack_over_6",
                                              "attack_start_7",
                                              "attack_over_7",
                                              "attack_start_8",
                                              "attack_over_8",
                                              "attack_start_9",
                                              "attack_over_9",
                                              "attack_start_10",
                                              "attack_over_10",
                                              "skill_start",
                                              "skill_over",
                                              "dead",
                                              "fly"};

// The index is the facing and also the row in the picture, so row 0 of a sheet holds the right-top
// frames and row 3 the left-top ones.
const char* const kDirectionSuffixes[4] = {"_righttop", "_rightbottom", "_leftbottom", "_lefttop"};

// Every set's own animation cache, by set name; each retained once by the table.
struct AnimationCaches {
    std::map<std::string, ge::GEAnimationCache*> caches;
    void clear() {
        // Gives back the one reference the table took over when getAnimationCache made the cache.
        // The map is emptied right after, so a second call, such as the one from the destructor,
        // releases nothing twice.
        for (auto& entry : caches) {
            entry.second->release();
        }
        caches.clear();
    }
    ~AnimationCaches() { clear(); }
};

Avata::AnimPlayerOverCallBack* s_callbackRegistry = nullptr;

// The cached animation names of every action in every direction, made once: a unit changes its
// animation many times a second, and naming it anew each time built a string on the heap.
const std::string& actionDirectionName(int action, int direction) {
    // Filled on the first call and never deleted, so the references handed out stay valid for the
    // rest of the process.
    static const auto* const names = [] {
        auto* table = new std::array<std::array<std::string, 4>, AVATA_NONE>();
        for (int a = 0; a < AVATA_NONE; ++a) {
            for (int d = 0; d < 4; ++d) {
                (*table)[static_cast<size_t>(a)][static_cast<size_t>(d)] =
                    AnimationSet::getDirectionName(kActionNames[a], d);
            }
        }
        return table;
    }();
    // Neither index is checked here. Callers must have ruled out actions outside 0 to 27 and
    // directions outside 0 to 3.
    return (*names)[static_cast<size_t>(action)][static_cast<size_t>(direction)];
}

} // namespace

const char* avataActionName(int action) {
    return action >= 0 && action < AVATA_NONE ? kActionNames[action] : nullptr;
}

ge::GEAnimationCache* getAnimationCache(const std::string& setName) {
    AnimationCaches* table = GK::ProcessTable<AnimationCaches>::get();
    if (table == nullptr) {
        return nullptr;
    }
    // The frames hold the game's textures: they go with the game, while its GL context still lives, and
    // a game started again in the same process (a test's next case) cuts its own.
    static const bool purgedWithTheGame = [] {
        // Only the address of this byte is passed on, as the subscriber's key. It is static so
        // that the address stays valid after the lambda has returned.
        static const char kKey = 0;
        Game::ending().subscribe(&kKey, purgeAnimationCaches);
        return true;
    }();
    (void)purgedWithTheGame;
    auto found = table->caches.find(setName);
    if (found != table->caches.end()) {
        return found->second;
    }
    // The new object's first reference passes to the table, which releases it in clear(). When
    // init fails the cache never enters the table, so the reference is dropped here.
    auto* cache = new ge::GEAnimationCache();
    if (!cache->init()) {
        cache->release();
        return nullptr;
    }
    table->caches[setName] = cache;
    return cache;
}

void purgeAnimationCaches() {
    if (AnimationCaches* table = GK::ProcessTable<AnimationCaches>::find()) {
        table->clear();
    }
}

// ---- AnimationSet ----

namespace {

// The frame of row `row` and column `column` of an animation's picture.
ge::GERect frameRect(const AnimationDesc& desc, int row, int column) {
    // With frames of 64x48, row 2 and column 3 give a rectangle at x 192, y 96.
    const float width = static_cast<float>(desc.frameWidth);
    const float height = static_cast<float>(desc.frameHeight);
    return ge::GERect(static_cast<float>(column) * width, static_cast<float>(row) * height, width, height);
}

// Whether a cached animation was cut from the same picture into the same frames of row `row` with the
// same delay. Every unit of a kind loads the kind's set again; such a row is then kept, so that the
// units of one kind share their frames instead of each holding and walking a copy of its own.
bool cutAlike(ge::GEAnimation* animation, ge::GETexture2D* texture, const AnimationDesc& desc, int row) {
    // A null animation, meaning the row is not cached yet, counts as different and makes
    // addAnimation cut it.
    ge::GEArray* frames = animation != nullptr ? animation->getFrames() : nullptr;
    if (frames == nullptr || frames->count() != static_cast<unsigned int>(desc.frameCount) ||
        animation->getDelayPerUnit() != desc.frameDelay) {
        return false;
    }
    for (int i = 0; i < desc.frameCount; ++i) {
        auto* frame = static_cast<ge::GEAnimationFrame*>(frames->objectAtIndex(static_cast<unsigned int>(i)));
        ge::GESpriteFrame* sprite = frame->getSpriteFrame();
        // Exact float comparison works because both rectangles come from frameRect with the same
        // whole numbers. Textures are compared by pointer, so a picture loaded again as a new
        // texture object is cut anew.
        if (frame->getDelayUnits() != 1.0f || sprite == nullptr || sprite->getTexture() != texture ||
            !sprite->getRect().equals(frameRect(desc, row, i))) {
            return false;
        }
    }
    return true;
}

} // namespace

AnimationSet::AnimationSet(const std::string& name) : m_name(name) {}

std::string AnimationSet::getDirectionName(const std::string& name, int direction) {
    // addAnimation caches rows only under suffixed names, so the bare name returned for an odd
    // direction normally leads createAnimate to null rather than to a wrong row.
    if (direction < 0 || direction > 3) {
        return name;
    }
    return name + kDirectionSuffixes[direction];
}

bool AnimationSet::addAnimation(const AnimationDesc& desc) {
    ge::GETexture2D* texture = ge::GETextureCache::sharedTextureCache()->addImage(desc.image.c_str());
    if (texture == nullptr) {
        return false;
    }
    const float width = static_cast<float>(desc.frameWidth);
    const float height = static_cast<float>(desc.frameHeight);
    // Four rows of at least one frame each, all inside the picture: frames cut beyond it would show
    // nothing, and a wild count would make millions of them.
    const ge::GESize size = texture->getContentSize();
    // Eight frames of 64x48 need a picture at least 512 wide and 192 high. The products are taken
    // in float, so a huge frame count cannot overflow an int and slip through the test.
    if (desc.frameCount < 1 || width * static_cast<float>(desc.frameCount) > size.width ||
        height * 4.0f > size.height) {
        GK_LOG_ERROR(GK::stringFormat("AnimationSet animation %s: %d frames of %dx%d do not fit its %gx%g picture",
                                      desc.name.c_str(), desc.frameCount, desc.frameWidth, desc.frameHeight,
                                      static_cast<double>(size.width), static_cast<double>(size.height)),
                     "game.farmer");
        return false;
    }
    ge::GEAnimationCache* cache = getAnimationCache(m_name);
    if (cache == nullptr) {
        return false;
    }
    for (int row = 0; row < 4; ++row) {
        const std::string rowName = getDirectionName(desc.name, row);
        // Keeping an equal row also leaves animations that other units are running from it
        // untouched. The four rows are judged one by one, so only those that differ are replaced.
        if (cutAlike(cache->animationByName(rowName), texture, desc, row)) {
            continue;
        }
        ge::GEArray* frames = ge::GEArray::createWithCapacity(static_cast<unsigned int>(desc.frameCount));
        for (int i = 0; i < desc.frameCount; ++i) {
            frames->addObject(ge::GESpriteFrame::create(texture, frameRect(desc, row, i)));
        }
        cache->addAnimation(ge::GEAnimation::createWithSpriteFrames(frames, desc.frameDelay), rowName);
    }
    // On a duplicate name the earlier entry and its repeat flag stay as they were, and the false
    // returned here makes the whole load fail.
    if (m_animations.count(desc.name) != 0) {
        GK_LOG_ERROR(GK::stringFormat("AnimationSet animation %s already exist!", desc.name.c_str()), "game.farmer");
        return false;
    }
    m_animations[desc.name] = desc;
    // Turns the entry's name into action bits: a repeating "walk" is action 1 and sets the value
    // 2. An entry whose name is no action name is kept but sets no bit, and can be reached only
    // through the lookup by name.
    for (int action = 0; action < AVATA_NONE; ++action) {
        if (desc.repeat && desc.name == kActionNames[action]) {
            m_repeatActions |= uint32_t{1} << action;
        }
    }
    return true;
}

const AnimationDesc* AnimationSet::findAnimation(const std::string& name) const {
    // The pointer leads into the map. Entries are neither erased nor overwritten and map nodes do
    // not move, so it stays valid as long as the set lives.
    auto found = m_animations.find(name);
    return found != m_animations.end() ? &found->second : nullptr;
}

namespace {

// A new animate action of the set's cached animation of that name (the full name, row suffix and
// all), or null.
ge::GEAnimate* createCachedAnimate(const std::string& setName, const std::string& fullName) {
    // Looks up without making a cache for the set, so asking for a name never loaded, or asking
    // after a purge, gives null and leaves the table as it was.
    AnimationCaches* table = GK::ProcessTable<AnimationCaches>::find();
    if (table == nullptr) {
        return nullptr;
    }
    auto found = table->caches.find(setName);
    if (found == table->caches.end()) {
        return nullptr;
    }
    ge::GEAnimation* animation = found->second->animationByName(fullName);
    return animation != nullptr ? ge::GEAnimate::create(animation) : nullptr;
}

} // namespace

ge::GEAnimate* AnimationSet::createAnimate(const std::string& name, int direction) const {
    return createCachedAnimate(m_name, getDirectionName(name, direction));
}

ge::GEAnimate* AnimationSet::createAnimate(int action, int direction) const {
    const char* name = avataActionName(action);
    if (name == nullptr) {
        return nullptr;
    }
    // These directions must not reach actionDirectionName, which would index past its four names.
    if (direction < 0 || direction > 3) {
        return createCachedAnimate(m_name, std::string(name));
    }
    return createCachedAnimate(m_name, actionDirectionName(action, direction));
}

bool AnimationSet::isRepeat(int action) const {
    // The range test has to come before the shift, since shifting by a negative number or by 32
    // and more is undefined. AVATA_NONE therefore answers false.
    return action >= 0 && action < AVATA_NONE && (m_repeatActions & (uint32_t{1} << action)) != 0;
}

// ---- AvataDirection ----

bool AvataDirection::update(const ge::GEPoint& from, const ge::GEPoint& to) {
    // A positive dy means up, so the signs of dx and dy pick one of four diagonal facings. Equal
    // points leave both at zero, match no branch and keep the facing.
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const int old = m_direction;
    int next = old;
    if (dx < 0.0f) {
        if (dy > 0.0f) {
            next = 3;
        } else if (dy < 0.0f) {
            next = 2;
        } else if (old != 2 && old != 3) {
            // For a purely sideways move either facing on that side will do, and the present one
            // is kept to avoid a needless restart. A view facing 1 that moves straight left turns
            // to 3, while one facing 2 stays at 2.
            next = 3;
        }
    } else if (dx > 0.0f) {
        if (dy > 0.0f) {
            next = 0;
        } else if (dy < 0.0f) {
            next = 1;
        } else if (old != 0 && old != 1) {
            next = 0;
        }
    } else if (dy > 0.0f) {
        // Vertical moves work the same way with the top pair 0 and 3. Only a view facing neither
        // turns, and then to the left one: from 1 straight up gives 3.
        if (old != 0 && old != 3) {
            next = 3;
        }
    } else if (dy < 0.0f) {
        // The bottom pair is 1 and 2, so a view facing 0 that moves straight down turns to 2.
        if (old != 1 && old != 2) {
            next = 2;
        }
    }
    m_direction = next;
    return next != old;
}

// ---- the call-back registry ----

Avata::AnimPlayerOverCallBack::AnimPlayerOverCallBack() {
    // The array has no initialiser of its own. Without this loop registerAvata would take garbage
    // for occupied slots and findAvata would hand it out as views.
    for (Avata*& slot : m_slots) {
        slot = nullptr;
    }
}

Avata::AnimPlayerOverCallBack* Avata::AnimPlayerOverCallBack::shared() {
    if (s_callbackRegistry == nullptr) {
        // Kept for the rest of the process: call-backs of running sequences may still come.
        s_callbackRegistry = new AnimPlayerOverCallBack();
    }
    return s_callbackRegistry;
}

int Avata::AnimPlayerOverCallBack::registerAvata(Avata* avata) {
    // Starts behind the last slot taken and wraps round: after slot 1023 the next search begins at
    // 0. A view that is made and deleted at once thus has its slot tried last, so a late call-back
    // carrying that number tends to find it empty rather than held by a newer view.
    for (int probe = 0; probe < kSlots; ++probe) {
        const int slot = (m_nextSlot + probe) % kSlots;
        if (m_slots[slot] == nullptr) {
            m_slots[slot] = avata;
            m_nextSlot = (slot + 1) % kSlots;
            return slot;
        }
    }
    return -1;
}

void Avata::AnimPlayerOverCallBack::unregisterAvata(int slot) {
    // The test also lets a view that never got a slot pass its -1 without harm.
    if (slot >= 0 && slot < kSlots) {
        m_slots[slot] = nullptr;
    }
}

Avata* Avata::AnimPlayerOverCallBack::findAvata(int slot) const {
    return slot >= 0 && slot < kSlots ? m_slots[slot] : nullptr;
}

void Avata::AnimPlayerOverCallBack::onAnimationOver(ge::GENode*, void* data) {
    // The data is a slot number dressed as a pointer, not the view's address. If the view was
    // deleted while its sequence still ran, the slot has been emptied and the call ends here
    // without touching freed memory.
    Avata* avata = findAvata(static_cast<int>(reinterpret_cast<intptr_t>(data)));
    if (avata != nullptr && avata->listener != nullptr) {
        // Reports currentAction, not playingAction, so a caller that has already set the next
        // action but not yet called playAnim gets that new action reported.
        avata->listener->onAnimationOver(avata->currentAction);
    }
}

// ---- Avata ----

Avata::Avata(int) {
    callbackSlot = AnimPlayerOverCallBack::shared()->registerAvata(this);
    // All 1024 slots are taken. The view still loads and plays, but its call-backs carry -1, find
    // no view, and its listener is never told of an end.
    if (callbackSlot < 0) {
        GK_LOG_ERROR("NO APOC_ID", "AVATA");
    }
}

Avata::~Avata() {
    // The slot must be emptied here because the registry outlives the view and the sprite's
    // running sequence may do so too.
    if (callbackSlot >= 0 && s_callbackRegistry != nullptr) {
        s_callbackRegistry->unregisterAvata(callbackSlot);
    }
    delete animationSet;
    delete direction;
    ge::releaseSlot(sprite);
}

void Avata::prepare(const std::string& setName) {
    // A set from an earlier load is kept together with its name, so entries of a later load join
    // it and go to the same cache. Loading the same description twice into one view therefore
    // fails on the duplicate entry names.
    if (animationSet == nullptr) {
        animationSet = new AnimationSet(setName);
    }
    if (direction == nullptr) {
        // A loaded view starts with facing 0, whereas getDirection answers 3 as long as this
        // object does not exist.
        direction = new AvataDirection(0);
    }
}

bool Avata::addEntry(const AnimationDesc& desc, const char* function) {
    // A zero frame size would make the anchor a division by zero and the frames empty.
    const bool sized = desc.frameWidth > 0 && desc.frameHeight > 0;
    if (!sized) {
        GK_LOG_ERROR_FOR(
            function,
            GK::stringFormat("Animation %s has frame size %dx%d", desc.name.c_str(), desc.frameWidth, desc.frameHeight),
            "game.farmer");
    }
    // An entry without a size is stopped before addAnimation, so the fit test there gets only
    // positive sizes from this path. prepare must have run, because animationSet is used
    // unchecked.
    if (!sized || !animationSet->addAnimation(desc)) {
        GK_LOG_ERROR_FOR(function, GK::stringFormat("Load avata animation failed! %s", desc.name.c_str()),
                         "game.farmer");
        return false;
    }
    // Only the first good entry shapes the sprite: its picture, the top left frame and its anchor.
    // The anchors of later entries are stored in the set but not applied here.
    if (sprite == nullptr) {
        auto* made = new GK::Sprite();
        if (!made->initWithFile(desc.image, ge::GERect(0.0f, 0.0f, static_cast<float>(desc.frameWidth),
                                                       static_cast<float>(desc.frameHeight)))) {
            return false;
        }
        made->setAnchorPoint(ge::GEPoint(desc.anchorX, desc.anchorY));
        ge::retainInto(sprite, made);
    }
    return true;
}

namespace {

// The keys of one entry, after its name; the anchor pixels become fractions of the frame.
bool readEntry(const GK::DescriptionReader& reader, bool resolveImage, AnimationDesc& desc) {
    int anchorX = 0;
    int anchorY = 0;
    // Reading stops at the first missing key and leaves desc partly filled. Both callers then drop
    // it and fail the load.
    if (!reader.requireString("ani_image", desc.image) || !reader.requireInt("ani_frame_width", &desc.frameWidth) ||
        !reader.requireInt("ani_frame_height", &desc.frameHeight) ||
        !reader.requireInt("ani_frame_count", &desc.frameCount) ||
        !reader.requireFloat("ani_frame_delay", &desc.frameDelay) ||
        !reader.requireSwitch("ani_frame_repeat", &desc.repeat) || !reader.requireInt("ani_frame_anchor_x", &anchorX) ||
        !reader.requireInt("ani_frame_anchor_y", &anchorY)) {
        return false;
    }
    // Only load asks for this, while loadTMD uses the image name as it is written.
    if (resolveImage) {
        desc.image = reader.resolvePath(desc.image);
    }
    // An anchor of 32 pixels in a frame 64 wide becomes 0.5. Without a positive size the division
    // is skipped and the default anchors stay, and addEntry then refuses the entry.
    if (desc.frameWidth > 0 && desc.frameHeight > 0) {
        desc.anchorX = static_cast<float>(anchorX) / static_cast<float>(desc.frameWidth);
        desc.anchorY = static_cast<float>(anchorY) / static_cast<float>(desc.frameHeight);
    }
    return true;
}

} // namespace

bool Avata::loadTMD(GK::TMD::Node* node) {
    if (node == nullptr) {
        return false;
    }
    const GK::TMD::Describe* owner = node->getOwner();
    // This name selects the shared cache, so all views loaded from one description file share
    // their frames. The node's own name serves only when no owner with a file name exists.
    const std::string setName =
        owner != nullptr && !owner->getFileName().empty() ? owner->getFileName() : node->getName();
    prepare(setName);
    GK::DescriptionReader reader(*node, "loadTMD");
    // The values go straight into the view's fields and the chain stops at the first key that
    // fails, so a failed load can leave some fields changed.
    if (!reader.requireFloat("radius", &radius) || !reader.requireInt("be_attacked_off_x", &beAttackedOffX) ||
        !reader.requireInt("be_attacked_off_y", &beAttackedOffY) ||
        !reader.requireFloat("be_attacked_radius", &beAttackedRadius) ||
        !reader.requireInt("weapon_off_x", &weaponOffX) || !reader.requireInt("weapon_off_y", &weaponOffY) ||
        !reader.requireInt("head_shoot_off_x", &headShootOffX) ||
        !reader.requireInt("head_shoot_off_y", &headShootOffY) || !reader.requireInt("foot_off_x", &footOffX) ||
        !reader.requireInt("foot_off_y", &footOffY)) {
        return false;
    }
    scale = 1.0f;
    if (!reader.requireFloat("scale", &scale)) {
        return false;
    }
    for (const auto& child : node->getChildren()) {
        // One child of another type fails the whole load, though entries read before it stay in
        // the set and the sprite may already exist.
        if (child->getType() != "AnimControl") {
            GK_LOG_ERROR(GK::stringFormat("%s has error AnimControl", setName.c_str()), "AVATA");
            return false;
        }
        AnimationDesc desc;
        desc.name = child->getName();
        GK::DescriptionReader entry(*child, "loadTMD");
        if (!readEntry(entry, false, desc) || !addEntry(desc, "loadTMD")) {
            return false;
        }
    }
    if (sprite == nullptr) {
        return noEntries(setName, "loadTMD");
    }
    finishLoad(setName);
    return true;
}

bool Avata::load(const std::string& path) {
    // Runs before the file is opened, so even a failed load leaves the view with a set and a
    // facing.
    prepare(path);
    GK::ObjectCD* root = GK::loadCDFile(path.c_str(), 1);
    if (root == nullptr) {
        return false;
    }
    GK::DescriptionReader reader(*root, "load");
    if (!reader.requireFloat("radius", &radius) || !reader.requireInt("be_attacked_off_x", &beAttackedOffX) ||
        !reader.requireInt("be_attacked_off_y", &beAttackedOffY) ||
        !reader.requireFloat("be_attacked_radius", &beAttackedRadius)) {
        return false;
    }
    // The results are ignored on purpose of the format: these keys are optional, and a missing one
    // does not fail the load.
    reader.getInt("weapon_off_x", &weaponOffX);
    reader.getInt("weapon_off_y", &weaponOffY);
    reader.getInt("head_shoot_off_x", &headShootOffX);
    reader.getInt("head_shoot_off_y", &headShootOffY);
    reader.getInt("foot_off_x", &footOffX);
    reader.getInt("foot_off_y", &footOffY);
    // Set back first, because the key is optional and an earlier load may have left another scale
    // in the view.
    scale = 1.0f;
    reader.getFloat("scale", &scale);
    for (const auto& child : root->children) {
        AnimationDesc desc;
        GK::DescriptionReader entry(*child, "load");
        if (!entry.requireString("ani_name", desc.name) || !readEntry(entry, true, desc) || !addEntry(desc, "load")) {
            return false;
        }
    }
    if (sprite == nullptr) {
        return noEntries(path, "load");
    }
    finishLoad(path);
    return true;
}

bool Avata::noEntries(const std::string& setName, const char* function) {
    // Without an entry there is nothing to show or scale: the view is refused.
    GK_LOG_ERROR_FOR(function, GK::stringFormat("Avata %s has no animation", setName.c_str()), "game.farmer");
    return false;
}

void Avata::finishLoad(const std::string& setName) {
    // Callers have checked that the sprite exists. In a fresh view playingAction is still
    // AVATA_NONE, so the unforced playAnim sees a change and starts. A description without an
    // "idle" entry only gets an error logged there, and the load still succeeds.
    currentAction = AVATA_IDLE;
    playAnim(0);
    sprite->setScale(scale);
    name = setName;
}

// ---- animation ----

void Avata::setTargetPoint(float x, float y) {
    targetPoint = ge::GEPoint(x, y);
    // Tracking stays on until a caller clears the flag. From now on each playAnim works out the
    // facing from position and this point, and may replace a value given to setDirection.
    directionTracking = true;
}

void Avata::setDirection(int value) {
    if (direction != nullptr) {
        // Does not restart anything: playAnim(0) notices only turns made by tracking, so a facing
        // set here shows at the next restart. The value is not checked, and one outside 0 to 3
        // finds no row to play.
        direction->set(value);
    }
}

int Avata::getDirection() const {
    return direction != nullptr ? direction->get() : 3;
}

void Avata::playAnim(int force) {
    bool turned = false;
    if (directionTracking && direction != nullptr) {
        // Has to come before the early return below, since a turn alone is reason enough to
        // restart the same action with another row.
        turned = direction->update(position, targetPoint);
    }
    if (force == 0 && !turned && currentAction == playingAction) {
        return;
    }
    // Noted before the animation is known to exist, so a missing one is logged once and not again
    // at every unforced call while neither action nor facing changes.
    playingAction = currentAction;
    ge::GESprite* core = sprite != nullptr ? sprite->getCoreSprite() : nullptr;
    // Stops by tag so that only the animation ends. A tint started by blink carries no such tag
    // and runs on.
    if (runningTag != -1 && core != nullptr) {
        core->stopActionByTag(runningTag);
    }
    ge::GEAnimate* animate =
        animationSet != nullptr ? animationSet->createAnimate(currentAction, getDirection()) : nullptr;
    if (animate == nullptr || core == nullptr) {
        GK_LOG_ERROR("animate is NULL", "Avata");
        return;
    }
    ge::GEAction* action = nullptr;
    // A repeating action never ends, so it gets no call-back. Listeners hear only of one-shot
    // animations that ran to their end, as one stopped early by a restart never reaches the second
    // half of its sequence.
    if (animationSet->isRepeat(currentAction)) {
        action = ge::GERepeatForever::create(animate);
    } else {
        AnimPlayerOverCallBack* registry = AnimPlayerOverCallBack::shared();
        action = ge::GESequence::createWithTwoActions(
            animate, ge::GECallFuncND::create(registry, callfuncND_selector(AnimPlayerOverCallBack::onAnimationOver),
                                              reinterpret_cast<void*>(static_cast<intptr_t>(callbackSlot))));
    }
    // The tag must be set on the outer action, the one the sprite runs, or stopActionByTag would
    // not find it at the next change.
    action->setTag(kRunningTag);
    core->runAction(action);
    runningTag = kRunningTag;
}

void Avata::blink(float duration, int times) {
    ge::GESprite* core = sprite != nullptr ? sprite->getCoreSprite() : nullptr;
    // The test on times also guards the cast below, where -1 would become a round count of about
    // four billion.
    if (core == nullptr || times < 1) {
        return;
    }
    // Each half takes half the duration: blink(1.0, 3) tints for 0.5 s, returns for 0.5 s and does
    // so three times, 3 s in all. Every round ends at full white, so a blink that runs out leaves
    // no tint behind.
    ge::GEFiniteTimeAction* round = ge::GESequence::createWithTwoActions(
        ge::GETintTo::create(duration / 2.0f, 220, 75, 75), ge::GETintTo::create(duration / 2.0f, 255, 255, 255));
    core->runAction(ge::GERepeat::create(round, static_cast<unsigned int>(times)));
}
