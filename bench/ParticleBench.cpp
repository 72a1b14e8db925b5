// Particle systems: one system of 2,000 particles and ten systems of 200, each run for 600 frames of
// 1/60 s after a warm-up that fills them. Reported per scene:
// - update_us: microseconds per particle per frame of the simulation alone (plain particle systems);
// - quad_fill_us: what the quad systems add per particle per frame (writing and uploading the quads);
// - draw_calls: draw calls per frame (one per system);
// - frame_ms: quad update plus drawing, with a glFinish every frame (headless frames count only so);
// - time_x_baseline: frame_ms over the same frame of a minimal hand-written GL ES 2 loop that moves
//   the same number of particles, fills the same quads and draws them in one call per system.
#include "ge.h"
#include "platform/GEEGLView.h"
#include "platform/GEViewShell.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace ge;

namespace {

constexpr int kFrames = 600;
constexpr int kWarmUpFrames = 90;
// A fixed step, never the measured time, so the amount of simulated motion does not depend on how
// fast the machine runs.
constexpr float kDt = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The window, the GL context and the director, made once for the process.
struct Stage {
    std::unique_ptr<GEViewShell> shell;
    // Shared by the quad systems and the baseline. It is the last thing stage() makes, so null
    // tells a caller that the set-up failed.
    GETexture2D* texture = nullptr;
    // Means that the set-up was tried, not that it worked: it is set before the first step, so a
    // failed set-up is not repeated for the next scene.
    bool ready = false;
};

Stage& stage() {
    static Stage s;
    if (!s.ready) {
        s.ready = true;
        // Falls back to a windowless driver only when the environment names neither a display nor
        // a driver, so a caller can still choose one.
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        }
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
            return s;
        }
        s.shell = GEViewShell::open(800, 480, "particle bench");
        if (!s.shell) {
            return s;
        }
        // Without this a buffer swap could wait for the display's refresh.
        SDL_GL_SetSwapInterval(0);
        GEDirector::sharedDirector()->setOpenGLView(GEEGLView::sharedOpenGLView());
        // 8 x 8 texels of four bytes, all 255: opaque white, so multiplying by the texture leaves
        // a particle's own colour unchanged.
        const std::vector<unsigned char> white(8 * 8 * 4, 255);
        s.texture = new GETexture2D();
        s.texture->initWithData(white.data(), kGETexture2DPixelFormat_RGBA8888, 8, 8, GESize(8, 8));
    }
    return s;
}

// A fountain: `total` particles living about a second, emitted at total per second, fading, shrinking
// and spinning as they fly up and fall back.
void configure(GEParticleSystem* system, unsigned int total, float x) {
    system->initWithTotalParticles(total);
    system->setDuration(kGEParticleDurationInfinity);
    system->setLife(1.0f);
    system->setLifeVar(0.25f);
    system->setEmissionRate(static_cast<float>(total));
    system->setAngle(90.0f);
    system->setAngleVar(40.0f);
    system->setSpeed(180.0f);
    system->setSpeedVar(40.0f);
    system->setGravity(GEPoint(0.0f, -150.0f));
    system->setRadialAccel(-10.0f);
    system->setTangentialAccel(15.0f);
    system->setStartSize(12.0f);
    system->setStartSizeVar(4.0f);
    system->setEndSize(3.0f);
    system->setStartSpin(0.0f);
    system->setEndSpin(270.0f);
    system->setStartColor({1.0f, 0.6f, 0.2f, 1.0f});
    system->setStartColorVar({0.0f, 0.2f, 0.2f, 0.0f});
    system->setEndColor({0.4f, 0.1f, 0.0f, 0.0f});
    system->setPosition(x, 60.0f);
}

// The hand-written loop: the same motion without the engine, quads filled into one buffer and drawn
// with one call per system through the same program, texture and blend.
class BaselineSystem {
public:
    // Needs a current GL context. Indices are 16 bits wide, so `total` may be at most 16,384 (four
    // vertices each); 2,000 particles reach vertex 7,999.
    explicit BaselineSystem(unsigned int total, float x) : m_total(total), m_x(x), m_quads(total) {
        std::vector<GLushort> indices(total * 6);
        for (unsigned int i = 0; i < total; ++i) {
            const GLushort v = static_cast<GLushort>(4 * i);
            // Two triangles that share the edge between v + 1 and v + 2: the second particle gets
            // 4, 5, 6, 7, 6, 5.
            const GLushort quad[6] = {
                v, GLushort(v + 1), GLushort(v + 2), GLushort(v + 3), GLushort(v + 2), GLushort(v + 1)};
            std::copy(quad, quad + 6, &indices[i * 6]);
        }
        glGenBuffers(2, m_buffers);
        // The index buffer binding belongs to the bound vertex array object, so the default one is
        // selected first to keep these bindings out of any other.
        geGLBindVertexArray(0);
        geGLBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        // Reserves room for the full count without data; update() then overwrites only the part
        // that living particles use.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * sizeof(geV3F_C4B_T2F_Quad)), nullptr,
                     GL_DYNAMIC_DRAW);
        geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                     indices.data(), GL_STATIC_DRAW);
        geGLBindBuffer(GL_ARRAY_BUFFER, 0);
        geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // Texture corners never change, so they are written once here, and update() touches only
        // positions and colours.
        for (geV3F_C4B_T2F_Quad& q : m_quads) {
            q.tl.texCoords = {0, 0};
            q.tr.texCoords = {1, 0};
            q.bl.texCoords = {0, 1};
            q.br.texCoords = {1, 1};
        }
    }
    ~BaselineSystem() {
        geGLDeleteBuffer(m_buffers[0]);
        geGLDeleteBuffer(m_buffers[1]);
    }

    // Emits, then ages, moves and writes each particle in one pass, and uploads the result.
    // Afterwards quad i belongs to particle i, with no gaps, which draw() relies on.
    void update(float dt) {
        m_owed += dt * static_cast<float>(m_total);
        // The fraction left over carries to the next frame: 200 per second owes 3.33 a frame, so
        // the first frame emits 3 and keeps about 0.33. The size check keeps the particles within
        // m_quads and the GL buffer; what is still owed waits for a free place.
        while (m_owed >= 1.0f && m_particles.size() < m_total) {
            m_owed -= 1.0f;
            const float angle = (90.0f + 40.0f * random()) * 0.017453292f;
            const float speed = 180.0f + 40.0f * random();
            Particle p;
            p.x = m_x;
            p.y = 60.0f;
            p.vx = std::cos(angle) * speed;
            p.vy = std::sin(angle) * speed;
            p.life = 1.0f + 0.25f * random();
            p.age = 0.0f;
            m_particles.push_back(p);
        }
        for (size_t i = 0; i < m_particles.size();) {
            Particle& p = m_particles[i];
            p.age += dt;
            if (p.age >= p.life) {
                // The last particle fills the gap, and `i` stays put so that the moved one is
                // still aged and drawn this frame.
                p = m_particles.back();
                m_particles.pop_back();
                continue;
            }
            p.vy -= 150.0f * dt;
            p.x += p.vx * dt;
            p.y += p.vy * dt;
            const float t = p.age / p.life;
            // Half the side, as the corners lie at plus and minus s. Halfway through a life the
            // side is 12 - 4.5 = 7.5, so s is 3.75.
            const float s = (12.0f - 9.0f * t) * 0.5f;
            // Degrees to radians, negative to turn clockwise: at half life, -135 degrees.
            const float r = -270.0f * t * 0.017453292f;
            const float cr = std::cos(r);
            const float sr = std::sin(r);
            // Fades from the start colour to the end colour that configure() sets; at half life
            // the bytes are 178, 89, 25, 127.
            const geColor4B c = {GLubyte(255 * (1.0f - 0.6f * t)), GLubyte(255 * (0.6f - 0.5f * t)),
                                 GLubyte(255 * 0.2f * (1.0f - t)), GLubyte(255 * (1.0f - t))};
            geV3F_C4B_T2F_Quad& q = m_quads[i];
            // Each corner (±s, ±s) is rotated by r and then moved to the particle's position.
            q.bl.vertices = {-s * cr + s * sr + p.x, -s * sr - s * cr + p.y, 0};
            q.br.vertices = {s * cr + s * sr + p.x, s * sr - s * cr + p.y, 0};
            q.tr.vertices = {s * cr - s * sr + p.x, s * sr + s * cr + p.y, 0};
            q.tl.vertices = {-s * cr - s * sr + p.x, -s * sr + s * cr + p.y, 0};
            q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = c;
            ++i;
        }
        geGLBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_particles.size() * sizeof(geV3F_C4B_T2F_Quad)),
                        m_quads.data());
    }

    // Expects the caller to have set the program, blending, enabled attributes and default vertex
    // array, and update() to have uploaded the quads.
    void draw(GLuint texture) {
        geGLBindBuffer(GL_ARRAY_BUFFER, m_buffers[0]);
        geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffers[1]);
        const GLsizei stride = sizeof(geV3F_C4B_T2F);
        // Reads two of the three position floats. The colour follows at byte 12, after all three,
        // and the texture coordinates at 16, after four colour bytes.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
        geGLBindTexture2D(texture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_particles.size() * 6), GL_UNSIGNED_SHORT, nullptr);
    }

private:
    struct Particle {
        float x, y, vx, vy, life, age;
    };
    // Roughly -1 to 1, for a std::rand that reaches 2^31 - 1; scaled by each variance in update().
    static float random() { return static_cast<float>(2.0 * std::rand() / 2147483648.0 - 1.0); }

    unsigned int m_total;
    float m_x;
    float m_owed = 0.0f;
    std::vector<Particle> m_particles;
    std::vector<geV3F_C4B_T2F_Quad> m_quads;
    GLuint m_buffers[2] = {0, 0};
};

// One scene: `systems` systems of `particles` each, spread across the window.
void BM_ParticleScene(benchmark::State& state) {
    const int systems = static_cast<int>(state.range(0));
    const unsigned int particles = static_cast<unsigned int>(state.range(1));
    Stage& s = stage();
    if (!s.texture) {
        state.SkipWithError("no GL ES 2 context");
        return;
    }
    // Restarts the sequence behind BaselineSystem::random(), so a scene does not depend on which
    // ran before it.
    std::srand(1);

    std::vector<GEParticleSystem*> plain;
    GEScene* scene = GEScene::create();
    scene->retain();
    std::vector<GEParticleSystemQuad*> quads;
    std::vector<std::unique_ptr<BaselineSystem>> baseline;
    for (int i = 0; i < systems; ++i) {
        // Centres of equal slices of a 720-pixel span: one system stands at 400, ten at 76, 148
        // and so on to 724.
        const float x = 40.0f + 720.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(systems);
        GEParticleSystem* simulation = new GEParticleSystem();
        configure(simulation, particles, x);
        plain.push_back(simulation);
        GEParticleSystemQuad* quad = new GEParticleSystemQuad();
        configure(quad, particles, x);
        quad->setTexture(s.texture);
        scene->addChild(quad);
        // The scene keeps the quad system alive from here; the pointers in `quads` are valid only
        // until the scene is released.
        quad->release();
        quads.push_back(quad);
        baseline.emplace_back(new BaselineSystem(particles, x));
    }
    for (int frame = 0; frame < kWarmUpFrames; ++frame) {
        for (int i = 0; i < systems; ++i) {
            plain[i]->update(kDt);
            quads[i]->update(kDt);
            baseline[i]->update(kDt);
        }
    }

    double simulationSeconds = 0.0;
    double quadUpdateSeconds = 0.0;
    double drawSeconds = 0.0;
    double baselineSeconds = 0.0;
    double particleFrames = 0.0;
    unsigned long draws = 0;
    GEGLProgram* program = GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionTextureColor);
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            Clock::time_point start = Clock::now();
            for (GEParticleSystem* system : plain) {
                system->update(kDt);
            }
            simulationSeconds += secondsSince(start);
            // Counted after the clock is read, so the counting is not charged to the simulation.
            for (GEParticleSystem* system : plain) {
                particleFrames += system->getParticleCount();
            }

            start = Clock::now();
            for (GEParticleSystemQuad* system : quads) {
                system->update(kDt);
            }
            quadUpdateSeconds += secondsSince(start);

            start = Clock::now();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // The counter keeps running, so only the difference across the visit belongs to the
            // engine's scene.
            const unsigned long drawsBefore = g_numberOfDraws;
            kmGLPushMatrix();
            scene->visit();
            kmGLPopMatrix();
            glFinish();
            drawSeconds += secondsSince(start);
            draws += g_numberOfDraws - drawsBefore;

            start = Clock::now();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // The scene's visit leaves its own GL state behind, so the baseline sets all it needs
            // again each frame, and pays for that within its own time.
            geGLBindVertexArray(0);
            program->use();
            program->setUniformsForBuiltins();
            geGLEnable(GE_GL_BLEND);
            geGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            geGLEnableVertexAttribs(kGEVertexAttribFlagPosColorTex);
            for (auto& system : baseline) {
                // Moving and uploading count in the baseline's time, just as the quad update
                // counts in frame_ms.
                system->update(kDt);
            }
            for (auto& system : baseline) {
                system->draw(s.texture->getName());
            }
            geGLBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            glFinish();
            baselineSeconds += secondsSince(start);
        }
    }

    // Microseconds per particle per frame: 1 s spent on 2,000 particles over 600 frames would give
    // 0.83.
    const double perParticle = 1e6 / particleFrames;
    const double frames = static_cast<double>(kFrames) * static_cast<double>(state.iterations());
    // The plain systems' time is left out, because the quad update already includes a simulation
    // of its own.
    const double frameSeconds = (quadUpdateSeconds + drawSeconds) / frames;
    state.counters["update_us"] = simulationSeconds * perParticle;
    state.counters["quad_fill_us"] = (quadUpdateSeconds - simulationSeconds) * perParticle;
    state.counters["draw_calls"] = static_cast<double>(draws) / frames;
    state.counters["frame_ms"] = frameSeconds * 1e3;
    state.counters["baseline_ms"] = baselineSeconds / frames * 1e3;
    state.counters["time_x_baseline"] = frameSeconds / (baselineSeconds / frames);
    state.counters["particles"] = particleFrames / frames;

    // These systems are in no scene, so the scene's cleanup does not reach them; each is
    // unscheduled and released by hand.
    for (GEParticleSystem* system : plain) {
        system->unscheduleUpdate();
        system->release();
    }
    scene->cleanup();
    scene->release();
}

// Both scenes hold 2,000 particles in all, so they differ in the number of systems. One iteration
// is enough, since it already averages 600 frames.
BENCHMARK(BM_ParticleScene)->Args({1, 2000})->Args({10, 200})->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
