// Particle objects in a running scene driven by a scripted clock: systems come from the pool by path
// and are never shown by two owners, an owner robbed of its system leaves cleanly, repeats and times
// play out before the object removes itself, description keys override the property list, and the
// texture follows the frames of a sprite sheet on screen.
#include "Particle.h"

#include "../../engine/platform/TestView.h"
#include "GLTestFixture.h"
#include "ImageFixtures.h"
#include "LogCapture.h"
#include "ObjectCD.h"
#include "ObjectMaker.h"
#include "ParticleSystem.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TestSupport.h"

#include "base/GEAutoreleasePool.h"
#include "base/GEFileUtils.h"
#include "nodes/GEDirector.h"
#include "nodes/GEScene.h"
#include "particles/GEParticleSystemQuad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using ge::GEParticleSystemQuad;
using GK::Particle;
using testsupport::pixelNear;
using testsupport::RGBA;

// A gravity-mode list without a texture whose settings are all told apart from the overrides below.
// duration -1 emits for ever; life 0.35 with 4 particles emits one about every 0.09 s.
std::string particlePlist(float duration, float life) {
    // The two placeholders take duration and life in this order. %g prints six significant digits,
    // so 0.35f comes out as 0.35 and -1 as -1. The fixed part matters to the on-screen test:
    // particles start at 200, 100 and are 20 wide, and without speed and with so little gravity
    // one moves less than a tenth of a point in a life of 0.5 s.
    return GK::stringFormat(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
<key>maxParticles</key><integer>4</integer>
<key>duration</key><real>%g</real>
<key>emitterType</key><integer>0</integer>
<key>blendFuncSource</key><integer>1</integer><key>blendFuncDestination</key><integer>771</integer>
<key>particleLifespan</key><real>%g</real>
<key>startParticleSize</key><real>20</real>
<key>finishParticleSize</key><real>-1</real>
<key>startColorRed</key><real>0.1</real><key>startColorGreen</key><real>0.2</real>
<key>startColorBlue</key><real>0.3</real><key>startColorAlpha</key><real>0.4</real>
<key>startColorVarianceRed</key><real>0.01</real><key>startColorVarianceGreen</key><real>0.02</real>
<key>startColorVarianceBlue</key><real>0.03</real><key>startColorVarianceAlpha</key><real>0.04</real>
<key>finishColorRed</key><real>0.5</real><key>finishColorGreen</key><real>0.6</real>
<key>finishColorBlue</key><real>0.7</real><key>finishColorAlpha</key><real>0.8</real>
<key>finishColorVarianceRed</key><real>0.05</real><key>finishColorVarianceGreen</key><real>0.06</real>
<key>finishColorVarianceBlue</key><real>0.07</real><key>finishColorVarianceAlpha</key><real>0.08</real>
<key>sourcePositionx</key><real>200</real><key>sourcePositiony</key><real>100</real>
<key>speed</key><real>0</real><key>speedVariance</key><real>0</real>
<key>gravityx</key><real>0.25</real><key>gravityy</key><real>-0.5</real>
</dict>
</plist>
)",
                            duration, life);
}

// A format-0 sprite sheet of three 8 x 8 frames "spark0.png" .. "spark2.png" side by side in sparks.png.
std::string sparkSheet() {
    std::string frames;
    for (int i = 0; i < 3; ++i) {
        // The frames lie at x = 0, 8 and 16, which matches the columns painted by sparkPixels. The
        // names end in the frame number without padding, as a frame name of "spark" plus a number
        // needs.
        frames += GK::stringFormat("<key>spark%d.png</key><dict><key>x</key><integer>%d</integer>"
                                   "<key>y</key><integer>0</integer><key>width</key><integer>8</integer>"
                                   "<key>height</key><integer>8</integer><key>offsetX</key><real>0</real>"
                                   "<key>offsetY</key><real>0</real><key>originalWidth</key><integer>8</integer>"
                                   "<key>originalHeight</key><integer>8</integer></dict>\n",
                                   i, 8 * i);
    }
    // Only the frames dictionary is written, with no metadata section beside it.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict><key>frames</key><dict>\n" +
           frames + "</dict></dict>\n</plist>\n";
}

// The colours of the three spark frames.
const RGBA kSparkColors[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};

// Builds 24 x 8 pixels of four bytes, 768 in all, row by row. Every row is the same, so turning
// the image upside down would not change what a frame shows.
std::vector<uint8_t> sparkPixels() {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 24; ++x) {
            // Integer division picks the frame: x from 0 to 7 gives 0, 8 to 15 gives 1 and 16 to
            // 23 gives 2.
            const RGBA& c = kSparkColors[x / 8];
            rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return rgba;
}

// A "Particle" description in CD text; `keys` are "key=value" lines.
std::string particleDescription(const std::vector<std::string>& keys) {
    // The name is fixed because the error checks further down look for "TMD Name:burst" in the
    // log.
    std::string text = "<begin=Particle>\nname=burst\n";
    for (const std::string& key : keys) {
        text += key + "\n";
    }
    return text + "<end>\n";
}

// Time moves only through frame, so how long an effect plays depends on the number of frames a
// test runs and not on the speed of the machine. The descriptions and lists are real files in a
// temporary folder, since the pool finds its systems by path.
class ParticleTest : public testsupport::GLTestFixture {
protected:
    void SetUp() override {
        GLTestFixture::SetUp();
        // A fixed seed makes code that draws from std::rand see the same sequence in each run.
        std::srand(5);
        m_director = ge::GEDirector::sharedDirector();
        m_view = new testsupport::TestView(kWidth, kHeight);
        m_director->setOpenGLView(m_view);
        // Splits the counter into seconds and the rest: 1250000 becomes 1 s and 250000
        // microseconds. The function reads the fixture's counter at each call, so the director may
        // use it only while the fixture lives.
        m_director->setClock([this] {
            return ge::GETimeValue{static_cast<long>(m_microseconds / 1000000),
                                   static_cast<long>(m_microseconds % 1000000)};
        });
        // Makes relative names such as fx/burst.plist resolve inside the temporary folder, so it
        // has to precede the loads.
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(m_dir.path());
        m_dir.write("fx/burst.plist", particlePlist(0.25f, 0.35f));
        // Emits without end, for the tests in which an effect must not stop by itself.
        m_dir.write("fx/glow.plist", particlePlist(-1.0f, 0.5f));
        m_dir.write("fx/sparks.plist", sparkSheet());
        // The size passed here has to agree with sparkPixels, which returns exactly 24 x 8 pixels.
        m_dir.write("fx/sparks.png", imagefixtures::encodeRgbaPng(24, 8, sparkPixels()));
    }

    // Empties the particle pool, the autorelease pool and the description caches so that the next
    // test reads its files anew. The view goes last because the director was given a plain pointer
    // to it.
    void TearDown() override {
        GK::ParticleSystem::purgeSharedPool();
        ge::GEPoolManager::sharedPoolManager()->pop();
        GK::TMD::clearCache(1);
        GK::clearCDCache();
        m_director->purgeDirector();
        delete m_view;
    }

    // Starts an empty running scene.
    ge::GEScene* startScene() {
        ge::GEScene* scene = ge::GEScene::create();
        m_director->runWithScene(scene);
        // Runs the loop once without moving the clock, so the scene is in place before the first
        // timed frame.
        frame(0.0f);
        return scene;
    }

    // One frame of the main loop `seconds` after the previous one.
    void frame(float seconds) {
        // Whole microseconds add up without drift: ten frames of 0.1f make exactly 1000000.
        // Rounding also keeps a product just under the whole number from losing a microsecond.
        m_microseconds += static_cast<long long>(std::lround(seconds * 1e6f));
        // An unchecked cast; it relies on the shared director being of this class, which is where
        // mainLoop is reached.
        static_cast<ge::GEDisplayLinkDirector*>(m_director)->mainLoop();
    }

    // The particle of the description at `path` (written from `keys`, read afresh), or null.
    Particle* make(const std::string& path, const std::vector<std::string>& keys) {
        m_dir.write(path, particleDescription(keys));
        // Gives null both for a load that failed and for an object of another class.
        return dynamic_cast<Particle*>(GK::createObjectFromFile(path.c_str(), 0));
    }

    // Counts the systems filed under the path, whether they have an owner or are free. The key is
    // the resolved path and not the text written in a description.
    static size_t pooled(const std::string& path) { return GK::ParticleSystem::sharedPool()->count(path); }

    ge::GEDirector* m_director = nullptr;
    testsupport::TestView* m_view = nullptr;
    testsupport::TempDir m_dir;
    long long m_microseconds = 0;
};

TEST_F(ParticleTest, ThePoolNeverGivesOneSystemToTwoOwnersAndTheSixthEffectTakesTheOldest) {
    ge::GEScene* scene = startScene();
    // A path that starts with ./ is joined to the folder of the description: ./glow.plist in
    // fx/pair.gk is filed as fx/glow.plist. The burst effects below give the path from the
    // resource root instead.
    const std::vector<std::string> forever = {"effect_mode=repeat", "repeat=-1", "path=./glow.plist"};

    // Two effects started in one frame, before either system has a living particle.
    Particle* first = make("fx/pair.gk", forever);
    Particle* second = make("fx/pair.gk", forever);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first->getParticleSystem(), nullptr);
    // A pool that judged a system free by its lack of particles would hand out the same one twice
    // here.
    EXPECT_NE(first->getParticleSystem(), second->getParticleSystem());
    EXPECT_EQ(pooled("fx/glow.plist"), 2u);
    scene->addChild(first);
    scene->addChild(second);
    frame(0.1f);

    // An owner that goes frees its system, which the next effect reuses, restarted.
    GEParticleSystemQuad* freed = first->getParticleSystem();
    first->removeFromParentAndCleanup(true);
    frame(0.1f);
    EXPECT_EQ(freed->getParent(), nullptr);
    Particle* reuser = make("fx/pair.gk", forever);
    ASSERT_NE(reuser, nullptr);
    EXPECT_EQ(reuser->getParticleSystem(), freed);
    EXPECT_EQ(pooled("fx/glow.plist"), 2u) << "no new system for a free one";
    scene->addChild(reuser);
    frame(0.1f);
    // Four particles of 0.5 s give one every 0.125 s, so a single frame of 0.1 s would be too
    // short to see the restarted system emit.
    frame(0.1f);
    EXPECT_GT(freed->getParticleCount(), 0u) << "the reused system emits again";

    // Six effects of one path over six frames: five systems, then the first is taken from its owner.
    std::vector<Particle*> effects;
    for (int i = 0; i < 5; ++i) {
        effects.push_back(make("fx/burst.gk", {"effect_mode=repeat", "repeat=-1", "path=fx/burst.plist"}));
        ASSERT_NE(effects.back(), nullptr);
        scene->addChild(effects.back());
        // A frame between the creations lets each effect run before the next one asks for a
        // system.
        frame(0.1f);
    }
    // A set drops duplicates, so a size of 5 means that no two effects share a system.
    std::set<GEParticleSystemQuad*> systems;
    for (Particle* effect : effects) {
        systems.insert(effect->getParticleSystem());
    }
    EXPECT_EQ(systems.size(), 5u);
    EXPECT_EQ(pooled("fx/burst.plist"), 5u);

    Particle* robbed = effects[0];
    GEParticleSystemQuad* oldest = robbed->getParticleSystem();
    // Kept because the robbed object destroys itself in the next frame; looking up the id tells so
    // without reading a dead pointer.
    const int robbedId = robbed->getObjectId();
    Particle* sixth = make("fx/burst.gk", {"effect_mode=repeat", "repeat=-1", "path=fx/burst.plist"});
    ASSERT_NE(sixth, nullptr);
    EXPECT_EQ(sixth->getParticleSystem(), oldest);
    EXPECT_EQ(robbed->getParticleSystem(), nullptr) << "the robbed owner no longer reaches the system";
    EXPECT_EQ(pooled("fx/burst.plist"), 5u);
    // Equal keys stay in order of insertion, so the range lists the systems from oldest to newest.
    // With systems 0 to 4 the theft takes 0 and files it again at the end, which leaves 1, 2, 3,
    // 4, 0.
    auto range = GK::ParticleSystem::sharedPool()->equal_range("fx/burst.plist");
    EXPECT_EQ(std::prev(range.second)->second, oldest) << "the taken system moves to the end of its path";
    EXPECT_EQ(range.first->second, effects[1]->getParticleSystem()) << "the next theft takes the next one";
    scene->addChild(sixth);

    // The robbed object notices the loss in its own update, so it needs one frame to leave the
    // scene.
    frame(0.1f);
    EXPECT_EQ(GK::Object::getObjectById(robbedId), nullptr) << "the robbed object removed itself and is gone";
    EXPECT_EQ(oldest->getParent(), sixth);
    frame(0.1f);
    EXPECT_GT(oldest->getParticleCount(), 0u);
    // Starts at 1 because effects[0] is the robbed object and has been destroyed.
    for (size_t i = 1; i < effects.size(); ++i) {
        EXPECT_EQ(effects[i]->getParent(), scene) << i;
    }
}

TEST_F(ParticleTest, RepeatsAndTimesPlayOutBeforeTheObjectRemovesItself) {
    ge::GEScene* scene = startScene();
    // burst.plist emits for 0.25 s; its particles live 0.35 s. Frames are 0.1 s.
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        // A loop started anew counts as another emission, so "repeat 3" means three in all and not
        // three after the first.
        int runs;       // emissions in all; 0: never removed within the frames below
        // A run of 0.25 s is over in its third frame, at 0.3 s, and the object acts on it in the
        // next. One run thus finishes in frame 4 and three in frame 4 + 3 + 3 = 10. The time limit
        // of 0.65 s is passed in frame 7, at 0.7 s, which leaves room for a second run but not for
        // a third.
        int finishedAt; // frame whose update finishes the effect (0: never)
    };
    const std::vector<Case> cases = {
        {"repeat 3", {"effect_mode=repeat", "repeat=3"}, 3, 10},
        {"repeat 1", {"effect_mode=repeat", "repeat=1"}, 1, 4},
        {"repeat 0 plays once", {"effect_mode=repeat", "repeat=0"}, 1, 4},
        {"repeat -1", {"effect_mode=repeat", "repeat=-1"}, 0, 0},
        {"time 0.65 s", {"effect_mode=time", "duration=0.65"}, 2, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> keys = c.keys;
        keys.push_back("path=fx/burst.plist");
        Particle* particle = make("fx/play.gk", keys);
        ASSERT_NE(particle, nullptr);
        // The system and the id are fetched now because the particle will be gone when they are
        // needed; the pool keeps the system.
        GEParticleSystemQuad* system = particle->getParticleSystem();
        const int id = particle->getObjectId();
        scene->addChild(particle);

        // The first emission is already under way when the loop starts, so it is counted here and
        // the loop adds only the restarts.
        int runs = 1;
        bool wasActive = true;
        int finishedAt = 0;
        bool sawFinishedWithParticles = false;
        int removedAt = 0;
        // Forty frames are 4 s, well beyond the ten that the longest finite case needs to finish.
        for (int f = 1; f <= 40 && removedAt == 0; ++f) {
            frame(0.1f);
            // This comes before any use of particle in the frame, since the object may have
            // removed itself during the update.
            if (GK::Object::getObjectById(id) == nullptr) {
                removedAt = f;
                EXPECT_EQ(system->getParticleCount(), 0u) << "removed only after the last particle died";
                break;
            }
            // Adds one when the system was idle after the previous frame and is active after this
            // one. The whole && expression is the condition of the ?: operator.
            runs += !wasActive && system->isActive() ? 1 : 0;
            wasActive = system->isActive();
            // Keeps the first frame in which the object reports that it is finished; later frames
            // must not overwrite it.
            if (particle->isFinished() && finishedAt == 0) {
                finishedAt = f;
            }
            // Remembers whether there was a frame in which emission had ended for good but
            // particles were still alive.
            sawFinishedWithParticles |= particle->isFinished() && system->getParticleCount() > 0;
        }
        if (c.runs == 0) {
            EXPECT_EQ(removedAt, 0);
            // At about three frames a run, forty frames give some thirteen runs.
            EXPECT_GT(runs, 10) << "a negative count restarts for ever";
            // An endless effect does not leave by itself, so it is taken out before the next case
            // uses the same path.
            particle->removeFromParentAndCleanup(true);
            continue;
        }
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(finishedAt, c.finishedAt);
        EXPECT_TRUE(sawFinishedWithParticles) << "a finished object stays while its particles live";
        // The last particles live up to 0.35 s after the end of emission, so removal must come in
        // a later frame than the finish.
        EXPECT_GT(removedAt, finishedAt);
        EXPECT_EQ(system->getParent(), nullptr) << "the system went back to the pool";
    }
}

TEST_F(ParticleTest, DescriptionKeysOverrideTheListAndLoadErrorsAreReported) {
    // Enough for a load that succeeds; each case adds its keys after these.
    const std::vector<std::string> base = {"effect_mode=repeat", "repeat=1", "path=./burst.plist"};
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        std::function<void(GEParticleSystemQuad*)> check;
        const char* error; // a logged detail, or empty
    };
    // Compares all four channels and allows a small difference, as the values come from decimal
    // text.
    auto color = [](const ge::geColor4F& c, float r, float g, float b, float a) {
        return std::fabs(c.r - r) < 1e-6f && std::fabs(c.g - g) < 1e-6f && std::fabs(c.b - b) < 1e-6f &&
               std::fabs(c.a - a) < 1e-6f;
    };
    // Each check states both what its keys change and what has to stay as the property list gave
    // it.
    const std::vector<Case> cases = {
        {"no overrides: the list's values",
         {},
         [&](GEParticleSystemQuad* s) {
             // These figures are the ones written by particlePlist and serve as the reference for
             // the cases below.
             EXPECT_EQ(s->getTotalParticles(), 4u);
             EXPECT_FLOAT_EQ(s->getDuration(), 0.25f);
             EXPECT_TRUE(color(s->getStartColor(), 0.1f, 0.2f, 0.3f, 0.4f));
             EXPECT_TRUE(s->getGravity().equals(ge::GEPoint(0.25f, -0.5f)));
         },
         ""},
        {"count and every plain setting",
         {"count=3", "start_size=1", "start_size_var=2", "end_size=3", "end_size_var=4", "life=5", "particle_life=6",
          "particle_life_var=7", "angle=8", "angle_var=9", "start_spin=10", "start_spin_var=11", "end_spin=12",
          "end_spin_var=13"},
         [](GEParticleSystemQuad* s) {
             // The count is checked apart because it is outside the series of numbers 1 to 13 used
             // for the other keys.
             EXPECT_EQ(s->getTotalParticles(), 3u);
             // The getters stand in the order of the keys, so entry i must hold i + 1, and two
             // settings mixed up would show. The fifth key, "life", sets the duration of the
             // emitter, while "particle_life" sets the life of a particle.
             const float values[] = {s->getStartSize(), s->getStartSizeVar(), s->getEndSize(),      s->getEndSizeVar(),
                                     s->getDuration(),  s->getLife(),         s->getLifeVar(),      s->getAngle(),
                                     s->getAngleVar(),  s->getStartSpin(),    s->getStartSpinVar(), s->getEndSpin(),
                                     s->getEndSpinVar()};
             for (int i = 0; i < 13; ++i) {
                 EXPECT_FLOAT_EQ(values[i], static_cast<float>(i + 1)) << "setting " << i;
             }
         },
         ""},
        {"colours only when all four channels are given",
         {"color_s_r=0.9", "color_s_g=0.8", "color_s_b=0.7", "color_s_a=0.6", "color_s_r_var=0.5", "color_s_g_var=0.5",
          "color_s_b_var=0.5", "color_e_r=1", "color_e_g=1", "color_e_a=1", "color_e_r_var=0", "color_e_g_var=0",
          "color_e_b_var=0", "color_e_a_var=0"},
         [&](GEParticleSystemQuad* s) {
             // The start colour and the end variance are complete and replace the list's. The
             // start variance lacks alpha and the end colour lacks blue, so both keep all their
             // old channels instead of mixing old and new.
             EXPECT_TRUE(color(s->getStartColor(), 0.9f, 0.8f, 0.7f, 0.6f));
             EXPECT_TRUE(color(s->getStartColorVar(), 0.01f, 0.02f, 0.03f, 0.04f)) << "alpha missing";
             EXPECT_TRUE(color(s->getEndColor(), 0.5f, 0.6f, 0.7f, 0.8f)) << "blue missing";
             // Zeros that are given count as values; they are not taken for missing keys.
             EXPECT_TRUE(color(s->getEndColorVar(), 0.0f, 0.0f, 0.0f, 0.0f));
         },
         ""},
        {"gravity mode: speed and a whole gravity; radius keys ignored",
         {"speed=40", "speed_var=4", "gravity_x=3", "gravity_y=-9", "start_radius=50", "rotate_per=90"},
         [](GEParticleSystemQuad* s) {
             EXPECT_FLOAT_EQ(s->getSpeed(), 40.0f);
             EXPECT_FLOAT_EQ(s->getSpeedVar(), 4.0f);
             EXPECT_TRUE(s->getGravity().equals(ge::GEPoint(3.0f, -9.0f)));
             // The radius settings stay at 0 although their keys are present, because the mode
             // decides which group of keys is read.
             EXPECT_FLOAT_EQ(s->getStartRadius(), 0.0f);
             EXPECT_FLOAT_EQ(s->getRotatePerSecond(), 0.0f);
         },
         ""},
        {"gravity needs both axes",
         {"gravity_x=3"},
         [](GEParticleSystemQuad* s) { EXPECT_TRUE(s->getGravity().equals(ge::GEPoint(0.25f, -0.5f))); },
         ""},
        {"radius mode: its keys, not the gravity ones",
         {"particle_mode=radius", "start_radius=50", "start_radius_var=5", "end_radius=10", "end_radius_var=1",
          "rotate_per=90", "rotate_per_var=9", "speed=40"},
         [](GEParticleSystemQuad* s) {
             // The list asks for gravity mode, so the key has to switch the mode before the mode's
             // own settings are read.
             EXPECT_EQ(s->getEmitterMode(), ge::kGEParticleModeRadius);
             const float values[] = {s->getStartRadius(),  s->getStartRadiusVar(),  s->getEndRadius(),
                                     s->getEndRadiusVar(), s->getRotatePerSecond(), s->getRotatePerSecondVar()};
             const float expected[] = {50, 5, 10, 1, 90, 9};
             for (int i = 0; i < 6; ++i) {
                 EXPECT_FLOAT_EQ(values[i], expected[i]) << "setting " << i;
             }
             // The 40 from the keys is not used in this mode, and the list's speed is 0.
             EXPECT_FLOAT_EQ(s->getSpeed(), 0.0f);
         },
         ""},
        {"unknown mode keeps the list's",
         {"particle_mode=spiral", "start_radius=50"},
         [](GEParticleSystemQuad* s) {
             // After the error the mode is still gravity, which is also why the start radius key
             // has no effect.
             EXPECT_EQ(s->getEmitterMode(), ge::kGEParticleModeGravity);
             EXPECT_FLOAT_EQ(s->getStartRadius(), 0.0f);
         },
         " No This Particle Mode : [spiral] "},
        {"a negative count is refused",
         {"count=-2"},
         [](GEParticleSystemQuad* s) { EXPECT_EQ(s->getTotalParticles(), 4u); },
         " Error Value : [count] "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> keys = base;
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        // Set up for each case anew, so the counts below cover this one load.
        gktest::LogCapture log;
        Particle* particle = make("fx/override.gk", keys);
        ASSERT_NE(particle, nullptr) << log.all();
        ASSERT_NE(particle->getParticleSystem(), nullptr);
        c.check(particle->getParticleSystem());
        // An empty text stands for a case that must log no error at all.
        if (c.error[0] == '\0') {
            EXPECT_EQ(log.count("ERR"), 0u) << log.all();
        } else {
            // The expected text starts with the name from the description, so the check also
            // covers that the message says which object it is about.
            EXPECT_EQ(log.countContaining("ERR", std::string("\nTMD Name:burst - ") + c.error), 1u) << log.all();
        }
        // Overrides stay with a pooled system: every case starts from a newly read list.
        particle->cleanup();
        // The particle was not added to a scene, so the pop frees it. The particle pool is purged
        // afterwards, when no owner is left.
        ge::GEPoolManager::sharedPoolManager()->pop();
        GK::ParticleSystem::purgeSharedPool();
    }

    // Loads that fail name the key or the path; the maker destroys the object.
    struct Failure {
        const char* name;
        std::vector<std::string> keys;
        // One failure can be reported at several levels, and each text listed must appear exactly
        // once.
        std::vector<const char*> details;
    };
    // The frame cases turn on the numbering. With a count of 3 the frames are 0 to 2, so a first
    // frame of 3 is out of range. With a count of 4 the names run from spark0.png to spark3.png,
    // and the sheet ends at spark2.png.
    const std::vector<Failure> failures = {
        {"no path", {"effect_mode=repeat", "repeat=1"}, {" Cannot Find The Value : [path] "}},
        {"unreadable list",
         {"effect_mode=repeat", "repeat=1", "path=./absent.plist"},
         {"Cannot Find The Particle : [fx/absent.plist]", "Error FilePath : [fx/absent.plist]",
          " Failed To Init Particle By Path [fx/absent.plist] "}},
        {"frame list without a frame name",
         {"effect_mode=repeat", "repeat=1", "path=./burst.plist", "plist_path=./sparks.plist", "frame_count=3"},
         {"Can't found the value:[frame_name]"}},
        {"first frame past the count",
         {"effect_mode=repeat", "repeat=1", "path=./burst.plist", "plist_path=./sparks.plist", "frame_name=spark",
          "frame_count=3", "frame_begin_num=3", "duration=0.1"},
         {"Error action_begin_num"}},
        {"frame missing from the sheet",
         {"effect_mode=repeat", "repeat=1", "path=./burst.plist", "plist_path=./sparks.plist", "frame_name=spark",
          "frame_count=4", "frame_begin_num=0", "duration=0.1"},
         {"Can't find the name[spark3.png] which was previously added!", "Error load plist failed!"}},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        gktest::LogCapture log;
        EXPECT_EQ(make("fx/failure.gk", f.keys), nullptr);
        for (const char* detail : f.details) {
            EXPECT_EQ(log.countContaining("ERR", detail), 1u) << detail << "\n" << log.all();
        }
    }
    // Some of these loads fail only after they have taken a system from the pool, which then must
    // not stay attached to the failed object.
    for (const auto& entry : *GK::ParticleSystem::sharedPool()) {
        EXPECT_EQ(entry.second->getParent(), nullptr) << "a failed load gives its system back";
    }

    // Batch mode refuses the frame list but loads; children are reported and not built.
    {
        gktest::LogCapture log;
        m_dir.write("fx/kids.gk", "<begin=Particle>\nname=kids\neffect_mode=repeat\nrepeat=1\npath=./burst.plist\n"
                                  "batch=true\nplist_path=./sparks.plist\n<begin=Group>\n<end>\n<end>\n");
        Particle* kids = dynamic_cast<Particle*>(GK::createObjectFromFile("fx/kids.gk", 1));
        ASSERT_NE(kids, nullptr) << log.all();
        EXPECT_TRUE(kids->isBatch());
        // The sheet was named in the description, but no frame animation was started from it.
        EXPECT_EQ(kids->numberOfRunningActions(), 0u);
        // The system is itself a child node of the particle, so the count is 1 and not 0; the
        // described group would have made it 2.
        EXPECT_EQ(kids->getChildrenCount(), 1u) << "only the system";
        EXPECT_EQ(log.countContaining("ERR", "\nTMD Name:kids -  Batch Mode Cannot Use Plist ... "), 1u) << log.all();
        EXPECT_EQ(log.countContaining("ERR", " Particle Cannot Have Sub !!! "), 1u) << log.all();
        EXPECT_EQ(log.countContaining("WAR", " particle cannot include any sub class "), 1u) << log.all();
        kids->cleanup();
    }

    // The CD form: "batch" is an integer, and paths join the CD file's folder.
    {
        // Filled by hand in place of a parsed file. The directory is used to join paths, while
        // file and line turn up in the error text further down.
        GK::ObjectCD object;
        object.type = "Particle";
        object.file = "fx/cd.gk";
        object.directory = "/fx/";
        object.line = 4;
        // A single colour channel is included to show that the rule of four complete channels
        // holds in this form too.
        object.attributes = {{"effect_mode", "time"}, {"duration", "1"}, {"path", "burst.plist"},
                             {"batch", "true"},       {"count", "2"},    {"color_s_r", "1"}};
        Particle* fromText = new Particle();
        gktest::LogCapture log;
        EXPECT_TRUE(fromText->loadFromCD(&object)) << log.all();
        ASSERT_NE(fromText->getParticleSystem(), nullptr);
        // The bare name is joined to the folder here without a leading ./ in the path.
        EXPECT_EQ(fromText->getParticleSystem()->getPlistFile(), m_dir.path() + "fx/burst.plist");
        EXPECT_FALSE(fromText->isBatch()) << "the text \"true\" reads as the integer 0";
        EXPECT_EQ(fromText->getParticleSystem()->getTotalParticles(), 2u);
        EXPECT_TRUE(color(fromText->getParticleSystem()->getStartColor(), 0.1f, 0.2f, 0.3f, 0.4f));
        // Replaces all attributes of the same description. A sheet without a frame name must make
        // the load fail, although the effect keys are complete.
        object.attributes = {
            {"effect_mode", "time"}, {"duration", "1"}, {"path", "burst.plist"}, {"plist_path", "sparks.plist"}};
        EXPECT_FALSE(fromText->loadFromCD(&object));
        EXPECT_EQ(log.countContaining("ERR", "\nFile:[fx/cd.gk]\nLine:[4]\nMsg:\"Cannot Find The Value:[frame_name]\""),
                  1u)
            << log.all();
        fromText->cleanup();
    }
}

TEST_F(ParticleTest, TheTextureFollowsTheSpriteSheetFramesOnScreen) {
    ge::GEScene* scene = startScene();
    // White with no variance at both ends leaves the texture's colours as they are; the list's own
    // colours would tint them. The count of 3 with a first frame of 1 is meant to play 1, 2, 0.
    Particle* particle =
        make("fx/anim.gk", {"effect_mode=repeat", "repeat=-1",       "path=./glow.plist", "plist_path=./sparks.plist",
                            "frame_name=spark",   "frame_count=3",   "frame_begin_num=1", "duration=0.1",
                            "color_s_r=1",        "color_s_g=1",     "color_s_b=1",       "color_s_a=1",
                            "color_s_r_var=0",    "color_s_g_var=0", "color_s_b_var=0",   "color_s_a_var=0",
                            "color_e_r=1",        "color_e_g=1",     "color_e_b=1",       "color_e_a=1",
                            "color_e_r_var=0",    "color_e_g_var=0", "color_e_b_var=0",   "color_e_a_var=0"});
    ASSERT_NE(particle, nullptr);
    GEParticleSystemQuad* system = particle->getParticleSystem();
    scene->addChild(particle);

    // The frame a quad shows, from its left texture coordinate in the 24-pixel-wide sheet.
    auto shownFrame = [&] { return static_cast<int>(std::lround(system->getQuads()[0].tl.texCoords.u * 3.0f)); };
    std::vector<int> shown;
    int drawnFrames = 0;
    // Sixteen frames of 0.07 s cover 1.12 s, about eleven steps of the animation. A frame is
    // shorter than the 0.1 s step, so no step can pass unseen between two readings.
    for (int f = 0; f < 16; ++f) {
        frame(0.07f);
        ASSERT_NE(system->getTexture(), nullptr);
        const int current = shownFrame();
        // Stores a frame number only when it changes, so the order can be checked without regard
        // to how long each was shown.
        if (shown.empty() || shown.back() != current) {
            shown.push_back(current);
        }
        // At 0.07 s nothing is alive yet and at 0.14 s the first particle is, so nearly all of the
        // sixteen frames go on to the pixel checks.
        if (system->getParticleCount() == 0) {
            continue; // the first particle is due after 0.125 s
        }
        ++drawnFrames;
        // Particles are drawn at the system's place, 20 points wide, in the frame's colour.
        EXPECT_TRUE(pixelNear(readPixel(200, 100), kSparkColors[current])) << "frame " << f;
        // The particle reaches 10 points to each side, from 190 to 210, so the pixel at 215 must
        // still show the background.
        EXPECT_TRUE(pixelNear(readPixel(215, 100), RGBA{0, 0, 0, 255})) << "frame " << f;
    }
    // Guards against a run in which the pixel checks were skipped too often to mean anything.
    EXPECT_GE(drawnFrames, 12);
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown[0], 1) << "the animation starts at the first frame number";
    // Each entry is compared with the one before it: after 2 comes (2 + 1) % 3 = 0.
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], (shown[i - 1] + 1) % 3) << "frames in order, wrapping to 0, at step " << i;
    }
    EXPECT_TRUE(noGLError());

    // A batch particle keeps its system's texture; a direct frame list with a bad count is refused.
    Particle* batch = new Particle();
    // Loads the list directly and turns batch mode on through the second argument, without a
    // description.
    ASSERT_TRUE(batch->initWithFile("fx/burst.plist", true));
    GK::ParticleFrameList frames;
    frames.plistPath = "fx/sparks.plist";
    frames.framePrefix = "spark";
    frames.frameCount = 3;
    frames.delayPerFrame = 0.1f;
    // Accepted even in batch mode; what batch mode prevents is the change of texture, which is
    // checked after the frames below.
    ASSERT_TRUE(batch->runPlist(frames));
    scene->addChild(batch);
    // Two frames make 0.2 s, twice the delay per frame, so an animation that did touch the texture
    // would have done so by now.
    frame(0.1f);
    frame(0.1f);
    // The property list names no texture, so keeping the system's own means that it is still null.
    EXPECT_EQ(batch->getParticleSystem()->getTexture(), nullptr);
    gktest::LogCapture log;
    // Only the count is changed from the list accepted above, so the refusal and its single error
    // must come from it.
    frames.frameCount = 0;
    EXPECT_FALSE(batch->runPlist(frames));
    EXPECT_EQ(log.count("ERR"), 1u) << log.all();
}

} // namespace
