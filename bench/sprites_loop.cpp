// The baseline of the sprite scene: a minimal hand-written GL ES 2 loop that moves and turns N quads on
// the CPU, uploads them into one vertex buffer and draws them with one indexed call. It asks for the
// same context, allocator settings, blending and per-frame glFinish as sprites_scene, so the ratio of
// the two measures the engine alone.
// With a fourth argument "engine-gl" the same loop draws the way the engine's GL calls must: the
// engine's program for sprites of their own colours, texture only (the position multiplied by the 4 x 4
// projection x model-view matrix, here the director's default perspective view of the window), and its
// 24-byte vertices (three position floats, four colour bytes, two texture floats). Its time against the
// plain loop's is the part of the engine's time that no engine code can save.
#include "SpriteSceneRules.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// 20 bytes: position, texture coordinates, colour.
struct Vertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
};

const char* kVertexShader = "uniform vec2 u_half;\n"
                            "attribute vec2 a_position;\n"
                            "attribute vec2 a_texCoord;\n"
                            "attribute vec4 a_color;\n"
                            "varying vec2 v_texCoord;\n"
                            "varying lowp vec4 v_color;\n"
                            "void main() {\n"
                            "    v_texCoord = a_texCoord;\n"
                            "    v_color = a_color;\n"
                            "    gl_Position = vec4(a_position / u_half - 1.0, 0.0, 1.0);\n"
                            "}\n";
// The engine's vertex layout and its texture-only program, as the engine writes them.
struct EngineVertex {
    float x, y, z;
    uint8_t r, g, b, a;
    float u, v;
};

const char* kEngineVertexShader = "attribute vec4 a_position;\n"
                                  "attribute vec2 a_texCoord;\n"
                                  "uniform mat4 u_MVPMatrix;\n"
                                  "varying mediump vec2 v_texCoord;\n"
                                  "void main() {\n"
                                  "    gl_Position = u_MVPMatrix * a_position;\n"
                                  "    v_texCoord = a_texCoord;\n"
                                  "}\n";
const char* kEngineFragmentShader = "precision lowp float;\n"
                                    "varying mediump vec2 v_texCoord;\n"
                                    "uniform sampler2D u_texture;\n"
                                    "void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }\n";

// The director's default view of a W x H window, column-major: a perspective of 60 degrees (near 0.1, far
// twice the eye's height) from an eye above the window's centre at h / 1.1566, looking down at it.
void defaultPerspective(float w, float h, float out[16]) {
    const float zeye = h / 1.1566f;
    const float nearZ = 0.1f;
    const float farZ = zeye * 2.0f;
    const float cot = 1.0f / std::tan(30.0f * 0.017453292f);
    const float depth = -(farZ + nearZ) / (farZ - nearZ);
    const float shift = -2.0f * farZ * nearZ / (farZ - nearZ);
    for (int i = 0; i < 16; ++i) {
        out[i] = 0.0f;
    }
    out[0] = cot / (w / h);
    out[5] = cot;
    out[10] = depth;
    out[11] = -1.0f;
    // The projection times the eye's translation by (-w/2, -h/2, -zeye).
    out[12] = out[0] * -w / 2.0f;
    out[13] = cot * -h / 2.0f;
    out[14] = depth * -zeye + shift;
    out[15] = zeye;
}

const char* kFragmentShader = "precision lowp float;\n"
                              "varying mediump vec2 v_texCoord;\n"
                              "varying vec4 v_color;\n"
                              "uniform sampler2D u_texture;\n"
                              "void main() { gl_FragColor = v_color * texture2D(u_texture, v_texCoord); }\n";

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

} // namespace

int main(int argc, char** argv) {
    spritescene::Options options;
    if (!spritescene::parseOptions(argc, argv, options)) {
        return 2;
    }
    // The same start-up setting as the engine's host.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sprites_loop: SDL video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("sprites_loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          spritescene::kWidth, spritescene::kHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "sprites_loop: no GL ES 2 context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);

    const bool engineGL = argc > 4 && std::strcmp(argv[4], "engine-gl") == 0;
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, engineGL ? kEngineVertexShader : kVertexShader));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, engineGL ? kEngineFragmentShader : kFragmentShader));
    // The engine's attribute numbers: position 0, colour 1, texture coordinates 2.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, engineGL ? 2 : 1, "a_texCoord");
    glBindAttribLocation(program, engineGL ? 1 : 2, "a_color");
    glLinkProgram(program);
    glUseProgram(program);
    if (engineGL) {
        float mvp[16];
        defaultPerspective(static_cast<float>(spritescene::kWidth), static_cast<float>(spritescene::kHeight), mvp);
        glUniformMatrix4fv(glGetUniformLocation(program, "u_MVPMatrix"), 1, GL_FALSE, mvp);
    } else {
        glUniform2f(glGetUniformLocation(program, "u_half"), spritescene::kWidth / 2.0f, spritescene::kHeight / 2.0f);
    }
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

    const int size = options.size;
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = spritescene::kTexel[i % 4];
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The texture is premultiplied, as in the engine's scene.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    const int n = options.sprites;
    std::vector<uint16_t> indices(static_cast<size_t>(n) * 6);
    for (int i = 0; i < n; ++i) {
        const uint16_t first = static_cast<uint16_t>(i * 4);
        const uint16_t quad[6] = {first,
                                  static_cast<uint16_t>(first + 1),
                                  static_cast<uint16_t>(first + 2),
                                  static_cast<uint16_t>(first + 3),
                                  static_cast<uint16_t>(first + 2),
                                  static_cast<uint16_t>(first + 1)};
        std::copy(quad, quad + 6, &indices[static_cast<size_t>(i) * 6]);
    }
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indices.size() * sizeof(uint16_t), indices.data(), GL_STATIC_DRAW);
    std::vector<Vertex> vertices(engineGL ? 0 : static_cast<size_t>(n) * 4);
    std::vector<EngineVertex> engineVertices(engineGL ? static_cast<size_t>(n) * 4 : 0);
    const size_t vertexBytes =
        engineGL ? engineVertices.size() * sizeof(EngineVertex) : vertices.size() * sizeof(Vertex);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), nullptr, GL_DYNAMIC_DRAW);
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glEnableVertexAttribArray(attribute);
    }
    if (engineGL) {
        const GLsizei stride = sizeof(EngineVertex);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(EngineVertex, x)));
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(offsetof(EngineVertex, r)));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(EngineVertex, u)));
    } else {
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                              reinterpret_cast<void*>(offsetof(Vertex, r)));
    }
    glClearColor(0, 0, 0, 1);

    std::vector<spritescene::Mover> movers = spritescene::startingMovers(n);
    const float half = size / 2.0f;
    // Corners top-left, bottom-left, top-right, bottom-right around the center, and their texels.
    const float cornerX[4] = {-half, -half, half, half};
    const float cornerY[4] = {half, -half, half, -half};
    const float cornerU[4] = {0, 0, 1, 1};
    const float cornerV[4] = {0, 1, 0, 1};
    auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < spritescene::kWarmUpFrames + options.frames; ++frame) {
        spritescene::beginFrame(frame, start);
        for (int i = 0; i < n; ++i) {
            spritescene::Mover& m = movers[i];
            spritescene::step(m);
            const float radians = m.rotation * 0.017453292f;
            const float c = std::cos(radians), s = std::sin(radians);
            for (int k = 0; k < 4; ++k) {
                const float x = m.x + cornerX[k] * c - cornerY[k] * s;
                const float y = m.y + cornerX[k] * s + cornerY[k] * c;
                const size_t at = static_cast<size_t>(i) * 4 + k;
                if (engineGL) {
                    engineVertices[at] = {x, y, 0.0f, 255, 255, 255, 255, cornerU[k], cornerV[k]};
                } else {
                    vertices[at] = {x, y, cornerU[k], cornerV[k], 255, 255, 255, 255};
                }
            }
        }
        glClear(GL_COLOR_BUFFER_BIT);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes),
                        engineGL ? static_cast<const void*>(engineVertices.data()) : vertices.data());
        glDrawElements(GL_TRIANGLES, n * 6, GL_UNSIGNED_SHORT, nullptr);
        SDL_GL_SwapWindow(window);
        glFinish();
    }
    const double total = spritescene::millisecondsSince(start);
    std::vector<uint8_t> image(static_cast<size_t>(spritescene::kWidth) * spritescene::kHeight * 4);
    glReadPixels(0, 0, spritescene::kWidth, spritescene::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    long lit = 0;
    for (size_t i = 0; i < image.size(); i += 4) {
        lit += image[i] > 0 ? 1 : 0;
    }
    std::printf("sprites_loop%s n=%d size=%d ms/frame=%.3f draws/frame=1 lit=%ld (%s)\n", engineGL ? "-engine-gl" : "",
                n, size, total / options.frames, lit, SDL_GetCurrentVideoDriver());

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
