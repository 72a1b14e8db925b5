/*
 * Simulates a pool of particles set up from a property list or by direct calls. Initialisation
 * allocates the pool and schedules the update, then reads the settings and finally the texture,
 * either from a file or from an image embedded in the list. Each update emits particles at the
 * configured rate, then ages and moves the living ones and passes each to updateQuadWithParticle
 * with its draw position. Living particles fill the front of the array without gaps, up to
 * m_uParticleCount; emission appends there, and a death moves the last one into the hole.
 */
#include "particles/GEParticleSystem.h"

#include "base/GEDictionary.h"
#include "base/GEFileUtils.h"
#include "base/GELog.h"
#include "base/GEString.h"
#include "base/ZipUtils.h"
#include "base/base64.h"
#include "platform/GEImage.h"
#include "render/GETexture2D.h"
#include "render/GETextureCache.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

namespace ge {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// A fresh random value in [-1, 1) for every use. Computed in double: 2 × rand() overflows an int, and
// a float could round rand() up to 2^31.
float randomMinus1To1() {
    return static_cast<float>(2.0 * std::rand() / 2147483648.0 - 1.0);
}

float clamp01(float value) {
    return std::min(1.0f, std::max(0.0f, value));
}

float floatFor(GEDictionary* dictionary, const char* key) {
    return dictionary->valueForKey(key)->floatValue();
}

int intFor(GEDictionary* dictionary, const char* key) {
    return dictionary->valueForKey(key)->intValue();
}

geColor4F colorFor(GEDictionary* dictionary, const char* red, const char* green, const char* blue, const char* alpha) {
    return {floatFor(dictionary, red), floatFor(dictionary, green), floatFor(dictionary, blue),
            floatFor(dictionary, alpha)};
}

// One colour drawn around `color` by `variance`, each component clamped to 0..1, in the order r, g, b, a.
geColor4F randomColor(const geColor4F& color, const geColor4F& variance) {
    geColor4F result;
    // Every component takes its own draw, so the variance can shift the hue and not just the
    // brightness.
    result.r = clamp01(color.r + variance.r * randomMinus1To1());
    result.g = clamp01(color.g + variance.g * randomMinus1To1());
    result.b = clamp01(color.b + variance.b * randomMinus1To1());
    result.a = clamp01(color.a + variance.a * randomMinus1To1());
    return result;
}

} // namespace

GEParticleSystem::GEParticleSystem() = default;

GEParticleSystem::~GEParticleSystem() {
    unscheduleUpdate();
    if (m_pTexture) {
        m_pTexture->release();
    }
}

bool GEParticleSystem::initWithFile(const char* plistFile) {
    if (!plistFile || !*plistFile) {
        GELog("GEParticleSystem: no property list given");
        return false;
    }
    // The path is stored before the dictionary is read because readTexture resolves the texture
    // name against it and may use it as the cache key.
    m_sPlistFile = GEFileUtils::sharedFileUtils()->fullPathFromRelativePath(plistFile);
    GEDictionary* dictionary = GEDictionary::createWithContentsOfFileThreadSafe(m_sPlistFile.c_str());
    // An unreadable file comes back as an empty dictionary, which would make an empty system that
    // reports success.
    bool result = false;
    if (dictionary->count() == 0) {
        GELog("GEParticleSystem: cannot read the particle property list %s", m_sPlistFile.c_str());
    } else {
        result = initWithDictionary(dictionary);
    }
    dictionary->release();
    return result;
}

bool GEParticleSystem::initWithDictionary(GEDictionary* dictionary) {
    if (!dictionary) {
        GELog("GEParticleSystem: no property list given");
        return false;
    }
    // The settings come first: setting the texture adapts the blend function to the texture's
    // alpha, and reading the settings afterwards would overwrite that choice.
    if (readSettings(dictionary) && readTexture(dictionary)) {
        return true;
    }
    // The update scheduled by initWithTotalParticles would keep the failed system alive.
    unscheduleUpdate();
    return false;
}

bool GEParticleSystem::readSettings(GEDictionary* dictionary) {
    const int maxParticles = intFor(dictionary, "maxParticles");
    // Checked while the number is still signed: the cast would turn -1 into 4294967295, which
    // initWithTotalParticles would cut to its maximum instead of refusing.
    if (maxParticles < 0) {
        GELog("GEParticleSystem: \"maxParticles\" %d cannot be allocated", maxParticles);
        return false;
    }
    // This has to run before the reads below, since it resets the blend function and the emitter
    // mode to their defaults.
    if (!initWithTotalParticles(static_cast<unsigned int>(maxParticles))) {
        return false;
    }

    m_fAngle = floatFor(dictionary, "angle");
    m_fAngleVar = floatFor(dictionary, "angleVariance");
    m_fDuration = floatFor(dictionary, "duration");
    m_tBlendFunc.src = static_cast<GLenum>(intFor(dictionary, "blendFuncSource"));
    m_tBlendFunc.dst = static_cast<GLenum>(intFor(dictionary, "blendFuncDestination"));

    m_tStartColor = colorFor(dictionary, "startColorRed", "startColorGreen", "startColorBlue", "startColorAlpha");
    m_tStartColorVar = colorFor(dictionary, "startColorVarianceRed", "startColorVarianceGreen",
                                "startColorVarianceBlue", "startColorVarianceAlpha");
    m_tEndColor = colorFor(dictionary, "finishColorRed", "finishColorGreen", "finishColorBlue", "finishColorAlpha");
    m_tEndColorVar = colorFor(dictionary, "finishColorVarianceRed", "finishColorVarianceGreen",
                              "finishColorVarianceBlue", "finishColorVarianceAlpha");

    m_fStartSize = floatFor(dictionary, "startParticleSize");
    m_fStartSizeVar = floatFor(dictionary, "startParticleSizeVariance");
    m_fEndSize = floatFor(dictionary, "finishParticleSize");
    m_fEndSizeVar = floatFor(dictionary, "finishParticleSizeVariance");

    // The source position places the node itself; particles are emitted around its origin.
    setPosition(floatFor(dictionary, "sourcePositionx"), floatFor(dictionary, "sourcePositiony"));
    m_tPosVar.setPoint(floatFor(dictionary, "sourcePositionVariancex"),
                       floatFor(dictionary, "sourcePositionVariancey"));

    m_fStartSpin = floatFor(dictionary, "rotationStart");
    m_fStartSpinVar = floatFor(dictionary, "rotationStartVariance");
    m_fEndSpin = floatFor(dictionary, "rotationEnd");
    m_fEndSpinVar = floatFor(dictionary, "rotationEndVariance");

    // The mode decides which group of keys is read; the members of the other group keep the values
    // they had.
    m_nEmitterMode = intFor(dictionary, "emitterType");
    if (m_nEmitterMode == kGEParticleModeGravity) {
        m_tGravity.setPoint(floatFor(dictionary, "gravityx"), floatFor(dictionary, "gravityy"));
        m_fSpeed = floatFor(dictionary, "speed");
        m_fSpeedVar = floatFor(dictionary, "speedVariance");
        m_fRadialAccel = floatFor(dictionary, "radialAcceleration");
        m_fRadialAccelVar = floatFor(dictionary, "radialAccelVariance");
        m_fTangentialAccel = floatFor(dictionary, "tangentialAcceleration");
        m_fTangentialAccelVar = floatFor(dictionary, "tangentialAccelVariance");
    } else if (m_nEmitterMode == kGEParticleModeRadius) {
        // In radius mode a particle travels from "maxRadius" to "minRadius": 100 and 0 over a life
        // of 2 seconds change the radius by -50 per second.
        m_fStartRadius = floatFor(dictionary, "maxRadius");
        m_fStartRadiusVar = floatFor(dictionary, "maxRadiusVariance");
        m_fEndRadius = floatFor(dictionary, "minRadius");
        m_fEndRadiusVar = 0.0f;
        m_fRotatePerSecond = floatFor(dictionary, "rotatePerSecond");
        m_fRotatePerSecondVar = floatFor(dictionary, "rotatePerSecondVariance");
    } else {
        GELog("GEParticleSystem: unknown \"emitterType\" %d", m_nEmitterMode);
        return false;
    }

    m_fLife = floatFor(dictionary, "particleLifespan");
    m_fLifeVar = floatFor(dictionary, "particleLifespanVariance");
    // The system is refilled once per average lifetime.
    m_fEmissionRate = static_cast<float>(m_uTotalParticles) / m_fLife;
    return true;
}

// Tries the named file first, then the embedded image. Having neither still counts as success,
// with no texture set; only embedded data that cannot be decoded or uploaded makes the whole
// initialisation fail.
bool GEParticleSystem::readTexture(GEDictionary* dictionary) {
    m_bOpacityModifyRGB = false;
    GEFileUtils* files = GEFileUtils::sharedFileUtils();
    const std::string textureName = dictionary->valueForKey("textureFileName")->getString();
    const std::string texturePath = files->fullPathFromRelativeFile(textureName.c_str(), m_sPlistFile.c_str());

    GETextureCache* cache = GETextureCache::sharedTextureCache();
    if (!textureName.empty()) {
        // A missing file falls back to the embedded image, so its failure is no news for the user.
        const bool popup = GEFileUtils::isPopupNotify();
        GEFileUtils::setPopupNotify(false);
        GETexture2D* texture = cache->addImage(texturePath.c_str());
        // The earlier setting is put back, not simply switched on, so a caller that had turned the
        // popups off keeps them off.
        GEFileUtils::setPopupNotify(popup);
        if (texture) {
            setTexture(texture);
            return true;
        }
    }

    const std::string& imageData = dictionary->valueForKey("textureImageData")->getString();
    if (imageData.empty()) {
        if (!textureName.empty()) {
            GELog("GEParticleSystem: no texture %s and no embedded image; the system has no texture",
                  texturePath.c_str());
        }
        return true;
    }
    GEImage* image = imageFromEmbeddedData(imageData);
    if (!image) {
        return false;
    }
    // The decoded image stands for the named file. Without a name it is keyed by the property list
    // itself, so that two lists in one folder do not share the first one's image.
    const std::string key = !textureName.empty() ? texturePath : m_sPlistFile;
    GETexture2D* texture = cache->addUIImage(image, key.empty() ? nullptr : key.c_str());
    // The image serves only for the upload, so it is released before the result is looked at and
    // the failure path has nothing left to free.
    image->release();
    if (!texture) {
        GELog("GEParticleSystem: the embedded image of %s cannot be uploaded", m_sPlistFile.c_str());
        return false;
    }
    setTexture(texture);
    if (key.empty()) {
        // Uncached: the texture belonged to this call until setTexture retained it.
        texture->release();
    }
    return true;
}

// Undoes the embedding in three stages: Base64 text to compressed bytes, those to the bytes of an
// image file, and those to an image. Each buffer is freed as soon as the next stage is done with
// it. The caller owns the returned image; null means that a stage failed and was logged.
GEImage* GEParticleSystem::imageFromEmbeddedData(const std::string& base64Text) {
    // The decoder takes an unsigned int length, so a longer text would be cut by the cast:
    // 4294967297 characters would be passed as 1.
    if (base64Text.size() > UINT_MAX) {
        GELog("GEParticleSystem: the embedded image data is too long");
        return nullptr;
    }
    unsigned char* compressed = nullptr;
    const unsigned int compressedLength = base64Decode(reinterpret_cast<const unsigned char*>(base64Text.data()),
                                                       static_cast<unsigned int>(base64Text.size()), &compressed);
    // Failure is read from the pointer, which was set to null before the call, and not from the
    // returned length.
    if (!compressed) {
        GELog("GEParticleSystem: the embedded image data is not Base64");
        return nullptr;
    }
    unsigned char* file = nullptr;
    const unsigned int fileLength = geInflateMemory(compressed, compressedLength, &file);
    delete[] compressed;
    if (!file) {
        GELog("GEParticleSystem: the embedded image data does not inflate");
        return nullptr;
    }
    GEImage* image = new GEImage();
    // The length is compared before the cast to int, and the && keeps a length that would turn
    // negative from reaching the decoder.
    const bool decoded = fileLength <= static_cast<unsigned int>(INT_MAX) &&
                         image->initWithImageData(file, static_cast<int>(fileLength), GEImage::kFormatUnknown, 0, 0, 8);
    delete[] file;
    if (!decoded) {
        GELog("GEParticleSystem: the embedded image data is not an image");
        image->release();
        return nullptr;
    }
    return image;
}

bool GEParticleSystem::initWithTotalParticles(unsigned int numberOfParticles) {
    if (numberOfParticles > kGEParticleMaxTotal) {
        GELog("GEParticleSystem: %u particles are more than %u; the system holds %u", numberOfParticles,
              kGEParticleMaxTotal, kGEParticleMaxTotal);
        numberOfParticles = kGEParticleMaxTotal;
    }
    m_uTotalParticles = numberOfParticles;
    // The nothrow form gives null instead of an exception, which the next test relies on. The
    // trailing parentheses zero the particles. A count of 0 still yields a non-null array, so an
    // empty system is valid.
    m_pParticles.reset(new (std::nothrow) tGEParticle[numberOfParticles]());
    if (!m_pParticles) {
        GELog("GEParticleSystem: no memory for %u particles", numberOfParticles);
        // With all counts at zero, addParticleAt refuses and update has nothing to walk, so the
        // null array is not touched.
        m_uAllocatedParticles = 0;
        m_uTotalParticles = 0;
        m_uParticleCount = 0;
        return false;
    }
    m_uAllocatedParticles = numberOfParticles;
    // When a running system is initialised again, the count must fit the new array: 50 living
    // particles become 30 in an array of 30. Their slots are zeroed, so they expire in the next
    // visible update.
    m_uParticleCount = std::min(m_uParticleCount, numberOfParticles);
    m_uParticleIdx = 0;
    m_bIsActive = true;
    m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    m_ePositionType = kGEPositionTypeFree;
    m_nEmitterMode = kGEParticleModeGravity;
    m_bIsAutoRemoveOnFinish = false;
    scheduleUpdateWithPriority(1);
    return true;
}

bool GEParticleSystem::addParticle() {
    return addParticleAt(emitterOrigin());
}

bool GEParticleSystem::addParticleAt(const geVertex2F& origin) {
    // The total can be lowered by setTotalParticles, while the allocated count is the real size of
    // the array, so the write below is also checked against the latter.
    if (isFull() || m_uParticleCount >= m_uAllocatedParticles) {
        return false;
    }
    // The slot just past the living particles is the free one; counting it afterwards keeps the
    // front of the array gapless.
    initParticle(&m_pParticles[m_uParticleCount], origin);
    ++m_uParticleCount;
    return true;
}

// Draws the start values around their averages and stores every change as a rate per second, (end
// - start) / life, so that update only has to multiply by the elapsed time. The life must
// therefore be drawn first.
void GEParticleSystem::initParticle(tGEParticle* particle, const geVertex2F& origin) {
    // A life of 2 with a variance of 0.5 gives 1.5 to 2.5 seconds. A variance larger than the
    // average could go below zero, which is cut to 0.
    particle->timeToLive = std::max(0.0f, m_fLife + m_fLifeVar * randomMinus1To1());

    particle->pos.x = m_tSourcePosition.x + m_tPosVar.x * randomMinus1To1();
    particle->pos.y = m_tSourcePosition.y + m_tPosVar.y * randomMinus1To1();

    const geColor4F start = randomColor(m_tStartColor, m_tStartColorVar);
    const geColor4F end = randomColor(m_tEndColor, m_tEndColorVar);
    const float life = particle->timeToLive;
    particle->color = start;
    // Red going from 0.2 to 1.0 in 2 seconds gets 0.4 per second and so reaches its end value as
    // the particle dies.
    particle->deltaColor = {(end.r - start.r) / life, (end.g - start.g) / life, (end.b - start.b) / life,
                            (end.a - start.a) / life};

    const float startSize = std::max(0.0f, m_fStartSize + m_fStartSizeVar * randomMinus1To1());
    particle->size = startSize;
    // The end size may hold a marker instead of a size; it is compared before any variance is
    // added, and the particle then keeps its start size.
    if (m_fEndSize == kGEParticleStartSizeEqualToEndSize) {
        particle->deltaSize = 0.0f;
    } else {
        const float endSize = std::max(0.0f, m_fEndSize + m_fEndSizeVar * randomMinus1To1());
        particle->deltaSize = (endSize - startSize) / life;
    }

    const float startSpin = m_fStartSpin + m_fStartSpinVar * randomMinus1To1();
    const float endSpin = m_fEndSpin + m_fEndSpinVar * randomMinus1To1();
    particle->rotation = startSpin;
    particle->deltaRotation = (endSpin - startSpin) / life;

    // Grouped particles need no origin, since update applies no correction for a moved emitter to
    // them.
    if (m_ePositionType != kGEPositionTypeGrouped) {
        particle->startPos = origin;
    }

    const float angle = (m_fAngle + m_fAngleVar * randomMinus1To1()) * kDegreesToRadians;
    if (m_nEmitterMode == kGEParticleModeGravity) {
        const float speed = m_fSpeed + m_fSpeedVar * randomMinus1To1();
        // The direction carries the speed, so it is a velocity: an angle of 90° and a speed of 60
        // give about (0, 60).
        particle->dir = {std::cos(angle) * speed, std::sin(angle) * speed};
        particle->radialAccel = m_fRadialAccel + m_fRadialAccelVar * randomMinus1To1();
        particle->tangentialAccel = m_fTangentialAccel + m_fTangentialAccelVar * randomMinus1To1();
    } else {
        const float startRadius = m_fStartRadius + m_fStartRadiusVar * randomMinus1To1();
        const float endRadius = m_fEndRadius + m_fEndRadiusVar * randomMinus1To1();
        particle->radius = startRadius;
        particle->deltaRadius =
            m_fEndRadius == kGEParticleStartRadiusEqualToEndRadius ? 0.0f : (endRadius - startRadius) / life;
        particle->angle = angle;
        // The field holds radians per second despite its name: 180 is stored as about 3.1416, and
        // update adds it directly to the angle, which is in radians too.
        particle->degreesPerSecond =
            (m_fRotatePerSecond + m_fRotatePerSecondVar * randomMinus1To1()) * kDegreesToRadians;
    }
}

// The result decides what a particle stays fixed to. In free mode it is the node's place in the
// world, so particles stay behind when the node or an ancestor moves; in relative mode it is the
// place within the parent, so they still follow the parent. Otherwise it is zero and update does
// not use it.
geVertex2F GEParticleSystem::emitterOrigin() {
    switch (m_ePositionType) {
    case kGEPositionTypeFree: {
        const GEPoint world = convertToWorldSpace(GEPointZero);
        return {world.x, world.y};
    }
    case kGEPositionTypeRelative:
        return {m_position.x, m_position.y};
    default:
        return {0.0f, 0.0f};
    }
}

// Ends the emission only; living particles go on until their time runs out. Clearing the counter
// keeps leftover time from producing particles after a restart.
void GEParticleSystem::stopSystem() {
    m_bIsActive = false;
    m_fElapsed = m_fDuration;
    m_fEmitCounter = 0.0f;
}

void GEParticleSystem::resetSystem() {
    m_bIsActive = true;
    m_fElapsed = 0.0f;
    for (unsigned int i = 0; i < m_uParticleCount; ++i) {
        // The particles are only marked as expired here; the next visible update removes them
        // along the same path as natural deaths.
        m_pParticles[i].timeToLive = 0.0f;
    }
}

void GEParticleSystem::update(float dt) {
    // The emitter does not move during the update: its origin is worked out once.
    const geVertex2F current = emitterOrigin();
    if (m_bIsActive && m_fEmissionRate != 0.0f) {
        // The inverse is the time between two particles. At 50 per second it is 0.02; an update of
        // 0.05 seconds from an empty counter emits two particles and carries 0.01 over.
        const float rate = 1.0f / m_fEmissionRate;
        // A full pool saves up no time, otherwise the first free slots would be filled in a burst.
        if (m_uParticleCount < m_uTotalParticles) {
            m_fEmitCounter += dt;
        }
        // Each pass adds a particle, so the loop ends at the total at the latest.
        while (m_uParticleCount < m_uTotalParticles && m_fEmitCounter > rate && addParticleAt(current)) {
            m_fEmitCounter -= rate;
        }
        m_fElapsed += dt;
        // The duration is tested after the emission, so the update that exceeds it still emits its
        // particles.
        if (m_fDuration != kGEParticleDurationInfinity && m_fDuration < m_fElapsed) {
            stopSystem();
        }
    }

    m_uParticleIdx = 0;
    const bool keepsWorldPlace = m_ePositionType == kGEPositionTypeFree || m_ePositionType == kGEPositionTypeRelative;

    // While the system is hidden its particles neither age nor move, although the emission and the
    // duration above go on.
    if (isVisible()) {
        while (m_uParticleIdx < m_uParticleCount) {
            tGEParticle* p = &m_pParticles[m_uParticleIdx];
            p->timeToLive -= dt;
            if (p->timeToLive > 0.0f) {
                if (m_nEmitterMode == kGEParticleModeGravity) {
                    geVertex2F n = {0.0f, 0.0f};
                    // A particle exactly on the emitter has no direction outwards; dividing by its
                    // zero length would spread NaN into its velocity and position.
                    if (p->pos.x != 0.0f || p->pos.y != 0.0f) {
                        const float length = std::sqrt(p->pos.x * p->pos.x + p->pos.y * p->pos.y);
                        n = {p->pos.x / length, p->pos.y / length};
                    }
                    // The radial pull acts along n and the tangential one along n turned by 90°,
                    // (-n.y, n.x). At position (3, 4), n is (0.6, 0.8) and the tangent is (-0.8,
                    // 0.6).
                    const float ax = n.x * p->radialAccel - n.y * p->tangentialAccel + m_tGravity.x;
                    const float ay = n.y * p->radialAccel + n.x * p->tangentialAccel + m_tGravity.y;
                    p->dir.x += ax * dt;
                    p->dir.y += ay * dt;
                    p->pos.x += p->dir.x * dt;
                    p->pos.y += p->dir.y * dt;
                } else {
                    p->angle += p->degreesPerSecond * dt;
                    p->radius += p->deltaRadius * dt;
                    // The minus signs put the particle opposite its angle: angle 0 with radius 10
                    // lies at (-10, 0).
                    p->pos.x = -std::cos(p->angle) * p->radius;
                    p->pos.y = -std::sin(p->angle) * p->radius;
                }

                p->color.r += p->deltaColor.r * dt;
                p->color.g += p->deltaColor.g * dt;
                p->color.b += p->deltaColor.b * dt;
                p->color.a += p->deltaColor.a * dt;
                p->size = std::max(0.0f, p->size + p->deltaSize * dt);
                p->rotation += p->deltaRotation * dt;

                geVertex2F drawAt = p->pos;
                if (keepsWorldPlace) {
                    // Positions are kept relative to the emitter, so its movement since the birth
                    // is taken off for drawing. Born at x 100 with the emitter now at 130, a
                    // particle at 5 is drawn at -25, which is still 105 in all. The stored
                    // position stays as it is, because the forces are worked out from it.
                    drawAt.x -= current.x - p->startPos.x;
                    drawAt.y -= current.y - p->startPos.y;
                }
                updateQuadWithParticle(p, drawAt);
                // The index advances only past a living particle; after a death it stays, so that
                // the particle moved into the slot is aged in this update too.
                ++m_uParticleIdx;
            } else {
                // The last living particle takes the place of the dead one and is processed next.
                const unsigned int last = m_uParticleCount - 1;
                if (m_uParticleIdx != last) {
                    m_pParticles[m_uParticleIdx] = m_pParticles[last];
                }
                --m_uParticleCount;
                if (m_uParticleCount == 0 && m_bIsAutoRemoveOnFinish) {
                    unscheduleUpdate();
                    // Removing may destroy this system: nothing of it is touched afterwards.
                    removeFromParentAndCleanup(true);
                    return;
                }
            }
        }
    }
    // Reached for hidden and empty systems as well; only the automatic removal above skips it.
    postStep();
}

// Called by update for each surviving particle, after its values have changed. The simulation does
// not depend on anything done here.
void GEParticleSystem::updateQuadWithParticle(tGEParticle*, const geVertex2F&) {}

// Limits the emission within the existing array, which is not enlarged. Living particles above a
// lowered total stay: with 60 alive and a total of 40, nothing is emitted until fewer than 40
// remain. The emission rate does not change.
void GEParticleSystem::setTotalParticles(unsigned int total) {
    if (total > m_uAllocatedParticles) {
        GELog("GEParticleSystem: %u particles are more than the %u allocated", total, m_uAllocatedParticles);
        total = m_uAllocatedParticles;
    }
    m_uTotalParticles = total;
}

void GEParticleSystem::setTexture(GETexture2D* texture) {
    // Setting the same texture again leaves both the reference count and the blend function alone.
    if (texture == m_pTexture) {
        return;
    }
    if (texture) {
        texture->retain();
    }
    if (m_pTexture) {
        m_pTexture->release();
    }
    m_pTexture = texture;
    updateBlendFunc();
}

void GEParticleSystem::setBlendFunc(const geBlendFunc& blendFunc) {
    if (!(blendFunc == m_tBlendFunc)) {
        m_tBlendFunc = blendFunc;
        updateBlendFunc();
    }
}

void GEParticleSystem::updateBlendFunc() {
    if (!m_pTexture) {
        return;
    }
    const bool premultiplied = m_pTexture->hasPremultipliedAlpha();
    m_bOpacityModifyRGB = false;
    // This pair expects colours already multiplied by alpha. With such a texture the flag records
    // that opacity has to scale the colour too; with another texture the source factor becomes
    // GL_SRC_ALPHA, so that blending does the multiplication. Other pairs are kept as they are,
    // with the flag off.
    if (m_tBlendFunc.src == GL_ONE && m_tBlendFunc.dst == GL_ONE_MINUS_SRC_ALPHA) {
        if (premultiplied) {
            m_bOpacityModifyRGB = true;
        } else {
            m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        }
    }
}

bool GEParticleSystem::isBlendAdditive() const {
    return m_tBlendFunc.src == GL_SRC_ALPHA && m_tBlendFunc.dst == GL_ONE;
}

void GEParticleSystem::setBlendAdditive(bool additive) {
    if (additive) {
        // This is the exact pair that isBlendAdditive looks for.
        m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE};
    } else if (!m_pTexture || m_pTexture->hasPremultipliedAlpha()) {
        m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    } else {
        m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

} // namespace ge
