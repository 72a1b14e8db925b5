/*
 * Reads blood descriptions into a list of entries for each kind and, on request, plays the splash
 * of a random entry and leaves its stain. The entry's fading time decides the stain's form: above
 * zero it becomes a sprite of its own that removes itself, otherwise it is blended into the target
 * picture. The manager keeps loaded bloods and stain pictures by path. Entries point into that
 * picture cache without owning anything, and loading a blood fills the cache along the way.
 */
#include "world/Blood.h"

#include "Decal.h"
#include "DescriptionReader.h"
#include "Image.h"
#include "Log.h"
#include "ObjectCD.h"
#include "actions/GEActionColor.h"
#include "actions/GEActionComposition.h"
#include "actions/GEActionInstant.h"
#include "world/BattleEffects.h"
#include "world/FieldStage.h"
#include "nodes/GESprite.h"

#include <cmath>
#include <cstdlib>

namespace {

// A stain lying on the ground layer that takes itself off when its fading ends.
class LyingStain : public ge::GESprite {
public:
    // Null when the picture does not load. The sprite is deleted by hand on that path because it
    // has not been handed to autorelease yet; after success the caller must add it to a parent to
    // keep it.
    static LyingStain* create(const std::string& path) {
        auto* stain = new LyingStain();
        if (!stain->initWithFile(path.c_str())) {
            delete stain;
            return nullptr;
        }
        stain->autorelease();
        return stain;
    }
    void leave() { removeFromParentAndCleanup(true); }
};

// The ground layer lies over the background picture; its stains lie under whatever else is on it.
constexpr int kStainZ = -1;

} // namespace

// Entries read before a bad child stay in the lists, so a blood that returned false must be
// dropped, as loadBlood does. A second call would append to the lists, not replace them.
bool Blood::init(const std::string& path) {
    const GK::ObjectCD* root = GK::loadCDFile(path.c_str(), 1);
    if (root == nullptr) {
        return false;
    }
    for (const auto& child : root->children) {
        GK::DescriptionReader reader(*child, "init");
        std::string image;
        if (!reader.requireString("image", image)) {
            return false;
        }
        std::string imagePath;
        GK::ObjectCD::resolvePath(imagePath, child.get(), image);
        // Loaded for fading entries too, although they later draw from the path, so a missing
        // picture fails the whole file here.
        GK::Decal* stain = BloodMgr::getInstance()->getDecal(imagePath);
        if (stain == nullptr) {
            return false;
        }
        std::string type;
        if (!reader.requireString("type", type)) {
            return false;
        }
        int kind;
        if (type == "hit") {
            kind = kHit;
        } else if (type == "explode") {
            kind = kExplode;
        } else if (type == "dead") {
            kind = kDead;
        } else {
            GK_LOG_ERROR("Invalid blood type! " + type, "gamecfg.generic");
            return false;
        }
        std::string splash;
        if (reader.getString("spew", splash)) {
            std::string resolved;
            GK::ObjectCD::resolvePath(resolved, child.get(), splash);
            splash = resolved;
        }
        float fadeTime = 0.0f;
        std::string fadeText;
        if (reader.getString("fade_time", fadeText)) {
            char* end = nullptr;
            fadeTime = std::strtof(fadeText.c_str(), &end);
            // Text left over after the number, as in "1.5s", stops end before the terminator.
            // Empty text needs its own test, since end then already stands on the terminator.
            // strtof also accepts "inf" and "nan", which isfinite turns away.
            if (fadeText.empty() || *end != '\0' || !std::isfinite(fadeTime) || fadeTime < 0.0f) {
                GK_LOG_ERROR("Invalid blood fade_time! " + fadeText, "gamecfg.generic");
                return false;
            }
        }
        m_entries[kind].push_back({stain, splash, imagePath, fadeTime});
    }
    return true;
}

void Blood::show(GK::DecalTarget* target, int x, int y, int kind) {
    // The range is tested before the list is indexed, and an empty list would make the modulo
    // below divide by zero.
    if (kind < 0 || kind >= kKindCount || m_entries[kind].empty()) {
        return;
    }
    const Entry& entry = m_entries[kind][std::rand() % m_entries[kind].size()];
    const ge::GEPoint at(static_cast<float>(x), static_cast<float>(y));
    // The splash starts before the stain is dealt with, so it plays even when no stain can be
    // placed.
    showEffectOnField(entry.splash, &at, false, false);
    if (entry.fadeTime > 0.0f) {
        FieldStage* field = FieldStage::current();
        ge::GENode* ground = field != nullptr ? field->getLayer(FieldStage::kLayerGround) : nullptr;
        LyingStain* stain = ground != nullptr ? LyingStain::create(entry.stainPath) : nullptr;
        if (stain == nullptr) {
            return;
        }
        stain->setPosition(at);
        ground->addChild(stain, kStainZ);
        // A fading time of 5 seconds lies whole for 3 and fades for 2. The removal must come last,
        // as it takes the sprite off its layer.
        stain->runAction(ge::GESequence::create(ge::GEDelayTime::create(entry.fadeTime * kStainHoldShare),
                                                ge::GEFadeOut::create(entry.fadeTime * (1.0f - kStainHoldShare)),
                                                ge::GECallFunc::create(stain, (ge::SEL_CallFunc)(&LyingStain::leave)),
                                                nullptr));
        return;
    }
    if (target == nullptr || target->getImage() == nullptr || entry.stain->getImage() == nullptr) {
        return;
    }
    const int w = entry.stain->getImage()->getWidth();
    const int h = entry.stain->getImage()->getHeight();
    const int fieldWidth = target->getImage()->getWidth();
    const int fieldHeight = target->getImage()->getHeight();
    const int x0 = x - w / 2;
    const int y0 = y - h / 2;
    // Only stains wholly inside the picture are stamped; a partial one is dropped, not clipped.
    if (x0 < 0 || y0 < 0 || x0 + w >= fieldWidth || y0 + h >= fieldHeight) {
        return;
    }
    // The picture counts y from the opposite edge to the field. In a picture 480 high, a stain 40
    // high at y 100 starts at 480 - 100 - 20 = 360, which puts its centre at 380.
    entry.stain->stamp(target, x0, fieldHeight - y - h / 2, GK::kBlitModeBlend);
}

void Blood::preloadSplashes() {
    for (const auto& list : m_entries) {
        for (const Entry& entry : list) {
            preloadEffect(entry.splash);
        }
    }
}

BloodMgr* BloodMgr::getInstance() {
    static BloodMgr manager;
    return &manager;
}

// The manager keeps ownership of the result. A file that fails is not remembered, so the next
// request reads it again.
Blood* BloodMgr::loadBlood(const std::string& path) {
    auto found = m_bloods.find(path);
    if (found != m_bloods.end()) {
        return found->second.get();
    }
    auto blood = std::make_unique<Blood>();
    if (!blood->init(path)) {
        GK_LOG_ERROR("Dead blood load failed! " + path, "BloodMgr");
        return nullptr;
    }
    Blood* result = blood.get();
    // Moving the unique_ptr does not move the object, so the pointer taken before stays good.
    m_bloods.emplace(path, std::move(blood));
    return result;
}

GK::Decal* BloodMgr::getDecal(const std::string& path) {
    auto found = m_decals.find(path);
    if (found != m_decals.end()) {
        return found->second.get();
    }
    auto decal = std::make_unique<GK::Decal>();
    if (!decal->load(path.c_str())) {
        return nullptr;
    }
    GK::Decal* result = decal.get();
    m_decals.emplace(path, std::move(decal));
    return result;
}
