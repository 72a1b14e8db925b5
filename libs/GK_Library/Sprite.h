#pragma once
// Sprite: the description object that shows a picture (an image file, one frame of a sprite-frame
// list written "list.plist|frame.png", or a looping frame animation of such a list). It is a group
// that owns one engine sprite, its core sprite, as its child at z 0 and keeps it in step with its own
// anchor, flips and opacity; the object also holds a reference to the core sprite, so replacing or
// losing the child never leaves it dangling. SpritePlist is the same object under the type
// "SpritePlist". Objects come out autoreleased (see Object); sprite-frame lists and textures loaded
// here stay in the engine's shared caches.

#include "Group.h"
#include "ObjectMaker.h"

#include <string>

namespace ge {
class GEAnimation;
class GESprite;
class GESpriteFrame;
} // namespace ge

namespace GK {

class DescriptionReader;

// A frame animation of a sprite-frame list: the frames "<frame_name><n>.png" for n from
// frame_begin_num up to frame_count - 1, continuing from 0, frame_count frames in all.
struct PlistAnimation {
    std::string path; // the sprite-frame list, already resolved
    std::string frame_name;
    int frame_count = 0;
    float duration = 0.0f; // seconds each frame is shown
    int frame_begin_num = 0;
    int loop_count = -1; // -1 plays without end in practice (4,294,967,295 loops)
};

// Reads the keys of a frame animation whose sprite-frame list is `path` as the description writes it:
// "frame_name", "frame_count", "frame_begin_num" and "duration" are required, "loop_count" is read
// when present (`animation` keeps its own loop count otherwise); the path is then resolved. False,
// logged, for a missing key or a negative begin number.
bool readPlistAnimation(const DescriptionReader& reader, const std::string& path, PlistAnimation* animation);
// The animation of a numbered sequence: loads the sprite-frame list `sheet` into the shared cache, then
// takes its frames in animation order (see PlistAnimation), each shown for `delayPerFrame` seconds,
// once. Autoreleased; null after logging the first frame name the cache lacks.
ge::GEAnimation* loadNumberedAnimation(const std::string& sheet, const std::string& frameName, int frameCount,
                                       int beginNumber, float delayPerFrame);
// The same for a PlistAnimation, playing its loop count.
ge::GEAnimation* loadNumberedAnimation(const PlistAnimation& animation);

// The frame a picture name shows: the named frame of a sprite-frame list (loaded into the shared
// cache first), or `rect` of an image file (its whole texture for the zero rectangle). Null when there
// is no such frame or image.
ge::GESpriteFrame* getSpriteFrame(const std::string& name, const ge::GERect& rect);
// An engine sprite showing the picture (an empty sprite for an empty name), autoreleased and added
// nowhere; null when there is no such picture.
ge::GESprite* createCoreSprite(const std::string& name);

class Sprite : public Group {
public:
    ~Sprite() override;

    // The node's anchor, passed on to the core sprite.
    void setAnchorPoint(const ge::GEPoint& anchorPoint) override;
    // The group keys, then the picture: "path" (empty: an empty sprite; a ".plist" list without "|":
    // a frame animation of "frame_name", "frame_count", "frame_begin_num", "duration" and
    // "loop_count"; otherwise a picture name), resolved against the description's folder; then
    // "flip_x" and "flip_y" when present. False, logged, when the picture cannot be made.
    bool loadFromTMD(TMD::Node* node) override;
    bool loadFromCD(const ObjectCD* object) override;
    const char* getTypeName() const override { return "Sprite"; }
    // The object children's flips (see Object), then the core sprite's.
    void setFlipX(bool flip) override;
    void setFlipY(bool flip) override;
    // Stored, and set on the core sprite.
    void setOpacity(unsigned char opacity) override;
    // The core sprite's content size.
    ge::GESize getObjectSize() const override;

    // Each of these first removes the current core sprite with cleanup, then makes the new one, adds
    // it at z 0 with its own tag and gives it the object's opacity. False, logged, when it cannot be
    // made; the object is then without a core sprite.
    // An empty engine sprite.
    bool createCoreSprite();
    // A sprite showing a picture name (see getSpriteFrame).
    bool initWithFile(const std::string& name, const ge::GERect& rect);
    // An empty sprite running the frame animation.
    bool initWithPList(const PlistAnimation& animation);

    ge::GESprite* getCoreSprite() const { return m_coreSprite; }

private:
    void removeCoreSprite();
    bool adoptCoreSprite(ge::GESprite* sprite);
    // The picture keys, read through either form.
    bool loadPicture(const DescriptionReader& reader);

    ge::GESprite* m_coreSprite = nullptr;
};

class SpritePlist : public Sprite {
public:
    const char* getTypeName() const override { return "SpritePlist"; }
};

class SpriteObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "Sprite"; }
    Object* onCreate(TMD::Node* node) override;
};

class SpritePlistObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "SpritePlist"; }
    Object* onCreate(TMD::Node* node) override;
};

} // namespace GK
