#pragma once
// GEParticleSystem: a node that emits, moves and retires particles (small squares whose position,
// colour, size and spin change over their lifetime), in gravity or radius mode, set up in code or from
// a particle property list. It only simulates; GEParticleSystemQuad draws. The system owns its particle
// array and retains its texture; while its per-frame update is scheduled the scheduler holds it too.

#include "base/GEGeometry.h"
#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"
#include "render/GETypes.h"

#include <memory>
#include <string>

namespace ge {

class GEDictionary;
class GEImage;
class GETexture2D;

// Emitter modes.
enum {
    // Particles fly out with a speed and are pulled by gravity, radial and tangential accelerations.
    kGEParticleModeGravity = 0,
    // Particles circle the emitter while their radius changes.
    kGEParticleModeRadius = 1,
};

// Where emitted particles stay when the emitter or its parent moves.
enum tGEPositionType {
    // Where they were emitted, in world space.
    kGEPositionTypeFree = 0,
    // Where they were emitted relative to the emitter's parent: moving the parent carries them along.
    kGEPositionTypeRelative = 1,
    // With the emitter node.
    kGEPositionTypeGrouped = 2,
};

// The emitter emits until stopSystem.
constexpr float kGEParticleDurationInfinity = -1.0f;
// As end size: particles keep their start size.
constexpr float kGEParticleStartSizeEqualToEndSize = -1.0f;
// As end radius: particles keep their start radius.
constexpr float kGEParticleStartRadiusEqualToEndRadius = -1.0f;

// Most particles one system holds: each is drawn as four vertices addressed through 16-bit indices.
constexpr unsigned int kGEParticleMaxTotal = 65536 / 4;

// One particle: plain data (points as geVertex2F), so that particle arrays are zeroed and copied as bytes.
struct tGEParticle {
    geVertex2F pos;      // relative to the emission origin
    geVertex2F startPos; // the emitter's position at emission (free and relative types)
    geColor4F color;
    geColor4F deltaColor; // per second
    float size;
    float deltaSize; // per second
    float rotation;  // degrees
    float deltaRotation;
    float timeToLive; // seconds
    // Gravity mode.
    geVertex2F dir; // velocity, points per second
    float radialAccel;
    float tangentialAccel;
    // Radius mode.
    float angle;            // radians
    float degreesPerSecond; // radians per second
    float radius;
    float deltaRadius; // per second
};

class GEParticleSystem : public GENode, public GETextureProtocol {
public:
    GEParticleSystem();
    // Frees the particles and releases the texture.
    ~GEParticleSystem() override;
    GEParticleSystem(const GEParticleSystem&) = delete;
    GEParticleSystem& operator=(const GEParticleSystem&) = delete;

    // Loads the particle property list at `plistFile` (resolved against the resources; property lists
    // do not pass the file-data hook). False when the file cannot be read or initWithDictionary fails.
    bool initWithFile(const char* plistFile);
    // Applies a particle property list: capacity, mode, every setting, and the texture from
    // "textureFileName" (beside the property list) or else from the embedded "textureImageData".
    // False for a negative "maxParticles", an "emitterType" other than 0 or 1, or embedded image data
    // that cannot be decoded; a texture that cannot be found at all leaves the system without one.
    // A failed init never releases the system: its creator does, once.
    bool initWithDictionary(GEDictionary* dictionary);
    // Allocates `numberOfParticles` zeroed particles (capped at kGEParticleMaxTotal with a warning),
    // resets mode, blend and position type and schedules the per-frame update at priority 1. False
    // when the memory cannot be had.
    virtual bool initWithTotalParticles(unsigned int numberOfParticles);

    // The image embedded in a particle property list: Base64 of a zlib- or gzip-compressed PNG or
    // JPEG file. A new image the caller releases, or null (logged) when any step fails.
    static GEImage* imageFromEmbeddedData(const std::string& base64Text);

    // Emits one particle now; false when the system is full.
    bool addParticle();
    bool isFull() const { return m_uParticleCount == m_uTotalParticles; }
    // Stops emitting; living particles live on until they expire.
    void stopSystem();
    // Emits again from the start; living particles expire on the next update.
    void resetSystem();

    // The per-frame step: emits what is owed, then ages, moves and retires the particles. A system set
    // to remove itself on finish returns at once after its last particle went.
    void update(float dt) override;
    virtual void updateWithNoTime() { update(0.0f); }

    // Properties ---------------------------------------------------------------------------
    virtual unsigned int getParticleCount() const { return m_uParticleCount; }
    virtual float getDuration() const { return m_fDuration; }
    virtual void setDuration(float duration) { m_fDuration = duration; }
    // The emission origin in the node's own space.
    virtual const GEPoint& getSourcePosition() const { return m_tSourcePosition; }
    virtual void setSourcePosition(const GEPoint& position) { m_tSourcePosition = position; }
    virtual const GEPoint& getPosVar() const { return m_tPosVar; }
    virtual void setPosVar(const GEPoint& posVar) { m_tPosVar = posVar; }
    virtual float getLife() const { return m_fLife; }
    virtual void setLife(float life) { m_fLife = life; }
    virtual float getLifeVar() const { return m_fLifeVar; }
    virtual void setLifeVar(float lifeVar) { m_fLifeVar = lifeVar; }
    // Degrees.
    virtual float getAngle() const { return m_fAngle; }
    virtual void setAngle(float angle) { m_fAngle = angle; }
    virtual float getAngleVar() const { return m_fAngleVar; }
    virtual void setAngleVar(float angleVar) { m_fAngleVar = angleVar; }

    // Gravity mode (not checked against the mode).
    virtual const GEPoint& getGravity() const { return m_tGravity; }
    virtual void setGravity(const GEPoint& gravity) { m_tGravity = gravity; }
    virtual float getSpeed() const { return m_fSpeed; }
    virtual void setSpeed(float speed) { m_fSpeed = speed; }
    virtual float getSpeedVar() const { return m_fSpeedVar; }
    virtual void setSpeedVar(float speedVar) { m_fSpeedVar = speedVar; }
    virtual float getTangentialAccel() const { return m_fTangentialAccel; }
    virtual void setTangentialAccel(float accel) { m_fTangentialAccel = accel; }
    virtual float getTangentialAccelVar() const { return m_fTangentialAccelVar; }
    virtual void setTangentialAccelVar(float accelVar) { m_fTangentialAccelVar = accelVar; }
    virtual float getRadialAccel() const { return m_fRadialAccel; }
    virtual void setRadialAccel(float accel) { m_fRadialAccel = accel; }
    virtual float getRadialAccelVar() const { return m_fRadialAccelVar; }
    virtual void setRadialAccelVar(float accelVar) { m_fRadialAccelVar = accelVar; }

    // Radius mode (not checked against the mode); rotations in degrees per second.
    virtual float getStartRadius() const { return m_fStartRadius; }
    virtual void setStartRadius(float radius) { m_fStartRadius = radius; }
    virtual float getStartRadiusVar() const { return m_fStartRadiusVar; }
    virtual void setStartRadiusVar(float radiusVar) { m_fStartRadiusVar = radiusVar; }
    virtual float getEndRadius() const { return m_fEndRadius; }
    virtual void setEndRadius(float radius) { m_fEndRadius = radius; }
    virtual float getEndRadiusVar() const { return m_fEndRadiusVar; }
    virtual void setEndRadiusVar(float radiusVar) { m_fEndRadiusVar = radiusVar; }
    virtual float getRotatePerSecond() const { return m_fRotatePerSecond; }
    virtual void setRotatePerSecond(float degrees) { m_fRotatePerSecond = degrees; }
    virtual float getRotatePerSecondVar() const { return m_fRotatePerSecondVar; }
    virtual void setRotatePerSecondVar(float degrees) { m_fRotatePerSecondVar = degrees; }

    virtual bool isActive() const { return m_bIsActive; }
    // Additive blending is (GL_SRC_ALPHA, GL_ONE).
    virtual bool isBlendAdditive() const;
    virtual void setBlendAdditive(bool additive);

    virtual float getStartSize() const { return m_fStartSize; }
    virtual void setStartSize(float size) { m_fStartSize = size; }
    virtual float getStartSizeVar() const { return m_fStartSizeVar; }
    virtual void setStartSizeVar(float sizeVar) { m_fStartSizeVar = sizeVar; }
    virtual float getEndSize() const { return m_fEndSize; }
    virtual void setEndSize(float size) { m_fEndSize = size; }
    virtual float getEndSizeVar() const { return m_fEndSizeVar; }
    virtual void setEndSizeVar(float sizeVar) { m_fEndSizeVar = sizeVar; }
    virtual const geColor4F& getStartColor() const { return m_tStartColor; }
    virtual void setStartColor(const geColor4F& color) { m_tStartColor = color; }
    virtual const geColor4F& getStartColorVar() const { return m_tStartColorVar; }
    virtual void setStartColorVar(const geColor4F& color) { m_tStartColorVar = color; }
    virtual const geColor4F& getEndColor() const { return m_tEndColor; }
    virtual void setEndColor(const geColor4F& color) { m_tEndColor = color; }
    virtual const geColor4F& getEndColorVar() const { return m_tEndColorVar; }
    virtual void setEndColorVar(const geColor4F& color) { m_tEndColorVar = color; }
    // Degrees.
    virtual float getStartSpin() const { return m_fStartSpin; }
    virtual void setStartSpin(float spin) { m_fStartSpin = spin; }
    virtual float getStartSpinVar() const { return m_fStartSpinVar; }
    virtual void setStartSpinVar(float spinVar) { m_fStartSpinVar = spinVar; }
    virtual float getEndSpin() const { return m_fEndSpin; }
    virtual void setEndSpin(float spin) { m_fEndSpin = spin; }
    virtual float getEndSpinVar() const { return m_fEndSpinVar; }
    virtual void setEndSpinVar(float spinVar) { m_fEndSpinVar = spinVar; }
    // Particles per second.
    virtual float getEmissionRate() const { return m_fEmissionRate; }
    virtual void setEmissionRate(float rate) { m_fEmissionRate = rate; }
    // The most particles alive at once.
    virtual unsigned int getTotalParticles() const { return m_uTotalParticles; }
    // Here the total cannot exceed the allocated capacity; the quad system reallocates instead.
    virtual void setTotalParticles(unsigned int total);

    // The texture is retained. Setting one adapts the blend function to its premultiplied alpha.
    GETexture2D* getTexture() const override { return m_pTexture; }
    void setTexture(GETexture2D* texture) override;
    const geBlendFunc& getBlendFunc() const override { return m_tBlendFunc; }
    void setBlendFunc(const geBlendFunc& blendFunc) override;
    // Colours are multiplied by their alpha when drawn (textures with premultiplied alpha).
    virtual bool isOpacityModifyRGB() const { return m_bOpacityModifyRGB; }
    virtual void setOpacityModifyRGB(bool value) { m_bOpacityModifyRGB = value; }
    virtual tGEPositionType getPositionType() const { return m_ePositionType; }
    virtual void setPositionType(tGEPositionType type) { m_ePositionType = type; }
    // Remove the node from its parent once the emitter stopped and the last particle expired.
    virtual bool isAutoRemoveOnFinish() const { return m_bIsAutoRemoveOnFinish; }
    virtual void setAutoRemoveOnFinish(bool value) { m_bIsAutoRemoveOnFinish = value; }
    virtual int getEmitterMode() const { return m_nEmitterMode; }
    virtual void setEmitterMode(int mode) { m_nEmitterMode = mode; }

    // The full path of the property list the system was made from; "" otherwise.
    const std::string& getPlistFile() const { return m_sPlistFile; }
    float getElapsed() const { return m_fElapsed; }
    // The particles alive after the last update, in array order (the first getParticleCount()).
    const tGEParticle* getParticles() const { return m_pParticles.get(); }

protected:
    // Gives the particle about to be emitted its life, place, colours, size, spin and motion; `origin`
    // is the emitter's current origin (emitterOrigin).
    void initParticle(tGEParticle* particle, const geVertex2F& origin);
    // addParticle with the emitter's origin already known.
    bool addParticleAt(const geVertex2F& origin);
    // Writes the drawing data of the particle at the current particle index, drawn at `position`.
    virtual void updateQuadWithParticle(tGEParticle* particle, const geVertex2F& position);
    // After each update's particles: hands the drawing data to the GPU.
    virtual void postStep() {}
    // With a texture: premultiplied alpha keeps (GL_ONE, GL_ONE_MINUS_SRC_ALPHA) and multiplies the
    // colours by alpha; otherwise that default becomes (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA).
    virtual void updateBlendFunc();

    // The emitter's current origin as the position type sees it.
    geVertex2F emitterOrigin();

    std::string m_sPlistFile;
    float m_fElapsed = 0.0f;

    // Gravity mode.
    GEPoint m_tGravity;
    float m_fSpeed = 0.0f;
    float m_fSpeedVar = 0.0f;
    float m_fTangentialAccel = 0.0f;
    float m_fTangentialAccelVar = 0.0f;
    float m_fRadialAccel = 0.0f;
    float m_fRadialAccelVar = 0.0f;
    // Radius mode.
    float m_fStartRadius = 0.0f;
    float m_fStartRadiusVar = 0.0f;
    float m_fEndRadius = 0.0f;
    float m_fEndRadiusVar = 0.0f;
    float m_fRotatePerSecond = 0.0f;
    float m_fRotatePerSecondVar = 0.0f;

    std::unique_ptr<tGEParticle[]> m_pParticles;
    float m_fEmitCounter = 0.0f; // seconds of emission owed
    // The index reached by the last update: the number of particles written for drawing.
    unsigned int m_uParticleIdx = 0;
    unsigned int m_uAllocatedParticles = 0;
    bool m_bIsActive = true;
    unsigned int m_uParticleCount = 0;
    float m_fDuration = 0.0f;
    GEPoint m_tSourcePosition;
    GEPoint m_tPosVar;
    float m_fLife = 0.0f;
    float m_fLifeVar = 0.0f;
    float m_fAngle = 0.0f;
    float m_fAngleVar = 0.0f;
    float m_fStartSize = 0.0f;
    float m_fStartSizeVar = 0.0f;
    float m_fEndSize = 0.0f;
    float m_fEndSizeVar = 0.0f;
    geColor4F m_tStartColor = {0.0f, 0.0f, 0.0f, 0.0f};
    geColor4F m_tStartColorVar = {0.0f, 0.0f, 0.0f, 0.0f};
    geColor4F m_tEndColor = {0.0f, 0.0f, 0.0f, 0.0f};
    geColor4F m_tEndColorVar = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fStartSpin = 0.0f;
    float m_fStartSpinVar = 0.0f;
    float m_fEndSpin = 0.0f;
    float m_fEndSpinVar = 0.0f;
    float m_fEmissionRate = 0.0f;
    unsigned int m_uTotalParticles = 0;
    GETexture2D* m_pTexture = nullptr;
    geBlendFunc m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    bool m_bOpacityModifyRGB = false;
    tGEPositionType m_ePositionType = kGEPositionTypeFree;
    bool m_bIsAutoRemoveOnFinish = false;
    int m_nEmitterMode = kGEParticleModeGravity;

private:
    // Applies every setting of the property list before the texture.
    bool readSettings(GEDictionary* dictionary);
    // The texture of the property list, from the named file or the embedded image data.
    bool readTexture(GEDictionary* dictionary);
};

} // namespace ge
