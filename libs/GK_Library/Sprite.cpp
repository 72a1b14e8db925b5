/*
 * Builds the engine sprite behind a description object and replaces it as a unit. A load reads the
 * group's keys first, then loadPicture chooses by the path between an empty sprite, a frame
 * animation and a single picture. Each of these makers drops the old core sprite, creates an
 * autoreleased one and hands it to adoptCoreSprite, which retains it and adds it as a child. The
 * anchor and flips are applied at the end of the load, and later setter calls are forwarded. The
 * free functions take frames and textures from the engine's shared caches and need no Sprite
 * object.
 */
#include "Sprite.h"

#include "DescriptionReader.h"
#include "Log.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "actions/GEAnimate.h"
#include "base/GEArray.h"
#include "nodes/GEAnimation.h"
#include "nodes/GESprite.h"
#include "nodes/GESpriteFrame.h"
#include "nodes/GESpriteFrameCache.h"
#include "render/GETexture2D.h"
#include "render/GETextureCache.h"

namespace GK {

namespace {

// The frames of a numbered sequence from the shared sprite-frame cache, in animation order: an
// autoreleased array, or null after logging the first name the cache lacks.
ge::GEArray* collectNumberedFrames(const std::string& frameName, int frameCount, int beginNumber) {
    ge::GESpriteFrameCache* cache = ge::GESpriteFrameCache::sharedSpriteFrameCache();
    ge::GEArray* frames = ge::GEArray::create();
    // Wide enough that a begin number near the top of int never overflows while counting on.
    long long number = beginNumber;
    // With a count of 5 and a begin number of 3 the names run 3, 4, 0, 1, 2. The wrap happens only
    // on reaching the count exactly, so a begin number of 7 runs on from 7 to 11. A count of zero
    // or less gives an empty array, not null.
    for (int i = 0; i < frameCount; ++i) {
        if (number == frameCount) {
            number = 0;
        }
        const std::string name = stringFormat("%s%lld.png", frameName.c_str(), number);
        ge::GESpriteFrame* frame = cache->spriteFrameByName(name.c_str());
        if (!frame) {
            GK_LOG_ERROR(stringFormat("Can't find the name[%s] which was previously added!", name.c_str()),
                         "object.generic");
            // One missing frame drops the whole sequence; the array is autoreleased, so nothing
            // has to be freed here.
            return nullptr;
        }
        frames->addObject(frame);
        ++number;
    }
    return frames;
}

} // namespace

bool readPlistAnimation(const DescriptionReader& reader, const std::string& path, PlistAnimation* animation) {
    // The reads stop at the first key that fails, which leaves the fields before it already
    // written; a caller should discard the animation on false.
    if (!reader.requireString("frame_name", animation->frame_name) ||
        !reader.requireInt("frame_count", &animation->frame_count) ||
        !reader.requireInt("frame_begin_num", &animation->frame_begin_num) ||
        !reader.requireFloat("duration", &animation->duration)) {
        return false;
    }
    reader.getInt("loop_count", &animation->loop_count);
    // A negative number would be formatted into the name with its sign, such as "run-1.png".
    if (animation->frame_begin_num < 0) {
        reader.logError("Error action_begin_num");
        return false;
    }
    animation->path = reader.resolvePath(path);
    return true;
}

ge::GEAnimation* loadNumberedAnimation(const std::string& sheet, const std::string& frameName, int frameCount,
                                       int beginNumber, float delayPerFrame) {
    // The list has to be loaded before the frames are collected, because the lookup that follows
    // passes frame names only and never mentions the sheet.
    ge::GESpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet.c_str());
    ge::GEArray* frames = collectNumberedFrames(frameName, frameCount, beginNumber);
    return frames ? ge::GEAnimation::createWithSpriteFrames(frames, delayPerFrame) : nullptr;
}

ge::GEAnimation* loadNumberedAnimation(const PlistAnimation& animation) {
    ge::GEAnimation* frames = loadNumberedAnimation(animation.path, animation.frame_name, animation.frame_count,
                                                    animation.frame_begin_num, animation.duration);
    if (frames) {
        frames->setLoops(static_cast<unsigned int>(animation.loop_count));
    }
    return frames;
}

ge::GESpriteFrame* getSpriteFrame(const std::string& name, const ge::GERect& rect) {
    // For "ui.plist|ok.png" the bar is at index 8, giving the list "ui.plist" and the frame
    // "ok.png". The rectangle is ignored in this form, since the list defines the frame's area.
    const size_t bar = name.find('|');
    if (bar != std::string::npos) {
        ge::GESpriteFrameCache* cache = ge::GESpriteFrameCache::sharedSpriteFrameCache();
        cache->addSpriteFramesWithFile(name.substr(0, bar).c_str());
        return cache->spriteFrameByName(name.substr(bar + 1).c_str());
    }
    ge::GETexture2D* texture = ge::GETextureCache::sharedTextureCache()->addImage(name.c_str());
    if (!texture) {
        return nullptr;
    }
    const ge::GESize size = texture->getContentSize();
    const ge::GERect whole(0.0f, 0.0f, size.width, size.height);
    return ge::GESpriteFrame::createWithTexture(texture, rect.equals(ge::GERectZero) ? whole : rect);
}

ge::GESprite* createCoreSprite(const std::string& name) {
    if (name.empty()) {
        return ge::GESprite::create();
    }
    ge::GESpriteFrame* frame = getSpriteFrame(name, ge::GERectZero);
    return frame ? ge::GESprite::createWithSpriteFrame(frame) : nullptr;
}

Sprite::~Sprite() {
    if (m_coreSprite) {
        // Balances the retain in adoptCoreSprite; the child link is separate from this reference.
        m_coreSprite->release();
        m_coreSprite = nullptr;
    }
}

void Sprite::removeCoreSprite() {
    if (m_coreSprite) {
        // The object's own reference keeps the sprite alive through the removal, so it is released
        // only afterwards. The pointer is then cleared because the setters and getObjectSize test
        // it.
        removeChild(m_coreSprite, true);
        m_coreSprite->release();
        m_coreSprite = nullptr;
    }
}

bool Sprite::adoptCoreSprite(ge::GESprite* sprite) {
    // Overwrites the pointer without releasing it, so removeCoreSprite must have run first, as it
    // does in every maker. The sprite passed in must not be null.
    m_coreSprite = sprite;
    m_coreSprite->retain();
    addChild(m_coreSprite, 0, m_coreSprite->getTag());
    // Only the opacity is carried over here; the anchor and flips come from loadPicture or from
    // later setter calls.
    m_coreSprite->setOpacity(getOpacity());
    return true;
}

bool Sprite::createCoreSprite() {
    removeCoreSprite();
    ge::GESprite* sprite = ge::GESprite::create();
    if (!sprite) {
        GK_LOG_ERROR("Create core sprite failed!", "object.generic");
        return false;
    }
    return adoptCoreSprite(sprite);
}

bool Sprite::initWithFile(const std::string& name, const ge::GERect& rect) {
    // The old picture goes before the new one is tried, so a failed call leaves no core sprite
    // rather than the previous one.
    removeCoreSprite();
    ge::GESpriteFrame* frame = getSpriteFrame(name, rect);
    // When no frame was found, the engine gets a second try with the name and rectangle as given;
    // only if that fails too is the error logged.
    ge::GESprite* sprite =
        frame ? ge::GESprite::createWithSpriteFrame(frame) : ge::GESprite::create(name.c_str(), rect);
    if (!sprite) {
        GK_LOG_ERROR(stringFormat("Error To Create Sprite : [%s]", name.c_str()), "object.generic");
        return false;
    }
    return adoptCoreSprite(sprite);
}

bool Sprite::initWithPList(const PlistAnimation& animation) {
    removeCoreSprite();
    ge::GEAnimation* frameAnimation = loadNumberedAnimation(animation);
    if (!frameAnimation) {
        return false;
    }
    ge::GESprite* sprite = ge::GESprite::create();
    if (!sprite) {
        GK_LOG_ERROR("Create core sprite failed!", "object.generic");
        return false;
    }
    // The sprite starts without a picture and takes it from the animation's frames; the loop count
    // is already set on the animation.
    sprite->runAction(ge::GEAnimate::create(frameAnimation));
    return adoptCoreSprite(sprite);
}

bool Sprite::loadFromTMD(TMD::Node* node) {
    // The group part comes first, so an anchor set while it loads is the one loadPicture copies to
    // the new sprite.
    if (!Group::loadFromTMD(node)) {
        return false;
    }
    return loadPicture(DescriptionReader(*node, __func__));
}

bool Sprite::loadFromCD(const ObjectCD* object) {
    if (!Group::loadFromCD(object)) {
        return false;
    }
    const DescriptionReader reader(*object, __func__);
    return loadPicture(reader);
}

bool Sprite::loadPicture(const DescriptionReader& reader) {
    std::string path;
    reader.getString("path", path);
    if (path.empty()) {
        if (!createCoreSprite()) {
            GK_LOG_ERROR(stringFormat("Create core sprite failed! %s", reader.fileName().c_str()), "object.generic");
            return false;
        }
    } else if (path.find('|') == std::string::npos && path.find(".plist") != std::string::npos) {
        // Only a list without "|" gets here: "fx.plist" plays an animation, while "fx.plist|a.png"
        // names a single frame and goes to initWithFile.
        PlistAnimation animation;
        // The path is passed as written, because readPlistAnimation resolves it itself; the
        // picture branch below resolves its own.
        if (!readPlistAnimation(reader, path, &animation)) {
            return false;
        }
        if (!initWithPList(animation)) {
            reader.logError("Error load plist failed!");
            return false;
        }
    } else if (!initWithFile(reader.resolvePath(path), ge::GERectZero)) {
        reader.logError("Error load image failed!");
        return false;
    }

    // Every failed branch above has returned, so the core sprite exists here.
    m_coreSprite->setAnchorPoint(getAnchorPoint());
    bool flip = false;
    // The flips go through the object's own setters so that the group and the core sprite both get
    // them; an absent key changes nothing.
    if (reader.getBool("flip_x", &flip)) {
        setFlipX(flip);
    }
    if (reader.getBool("flip_y", &flip)) {
        setFlipY(flip);
    }
    return true;
}

void Sprite::setAnchorPoint(const ge::GEPoint& anchorPoint) {
    Group::setAnchorPoint(anchorPoint);
    // The setters can be called before any picture is loaded. The value read back from the group
    // is passed on, so both hold the same anchor.
    if (m_coreSprite) {
        m_coreSprite->setAnchorPoint(getAnchorPoint());
    }
}

void Sprite::setFlipX(bool flip) {
    Group::setFlipX(flip);
    if (m_coreSprite) {
        m_coreSprite->setFlipX(flip);
    }
}

void Sprite::setFlipY(bool flip) {
    Group::setFlipY(flip);
    if (m_coreSprite) {
        m_coreSprite->setFlipY(flip);
    }
}

void Sprite::setOpacity(unsigned char opacity) {
    Group::setOpacity(opacity);
    if (m_coreSprite) {
        m_coreSprite->setOpacity(opacity);
    }
}

ge::GESize Sprite::getObjectSize() const {
    return m_coreSprite ? m_coreSprite->getContentSize() : ge::GESize();
}

Object* SpriteObjectMaker::onCreate(TMD::Node* node) {
    // The object starts without a core sprite; the picture keys are read in loadFromTMD, which is
    // not called here directly.
    Sprite* sprite = new Sprite();
    createChildren(sprite, node);
    return sprite;
}

Object* SpritePlistObjectMaker::onCreate(TMD::Node* node) {
    // Differs from the plain maker only in the class created, whose type name is "SpritePlist";
    // loading is inherited.
    SpritePlist* sprite = new SpritePlist();
    createChildren(sprite, node);
    return sprite;
}

} // namespace GK
