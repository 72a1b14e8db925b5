// playscript: plays the whole game headless from a script of taps and waits, the taps reaching the game
// through SDL's event queue as a player's would, and writes screenshots and lists of what is on show.
// A developer's tool for looking at screens in both languages without a display:
//
//   build/release/harness/playscript [--data DIR] [--home DIR] [--seed N] [SCRIPT]
//
// The script (standard input without SCRIPT) holds one command a line; '#' starts a comment.
// Coordinates are pixels of the 800 x 480 frame from its top-left corner, as in the screenshots.
//   lang NAME            the game's language from now on (English, Chinese)
//   fps N                frames per second of the fixed time step (default 30)
//   wait N               N frames
//   seconds S            S seconds of frames
//   tap X Y              a left-button press and release, each in a frame of its own
//   drag X1 Y1 X2 Y2 [N] a press, N moves (default 8) and a release
//   tapname NAME         a tap on the centre of the running scene's description object NAME
//   event ID [KEY=VALUE ...]  raises "system" event ID with those properties
//   state N [LIMIT]      frames until the game shows game state N (at most LIMIT, default 300)
//   shot FILE            one more frame, written as PNG
//   texts                every visible text of the running scene with its box (left top right bottom)
//   buttons              every visible menu item with its box and whether it is enabled
//   print TEXT           TEXT on standard output
// The exit status is 0 when every command ran, 1 when one failed (its line is printed).
#include "AppDelegate.h"
#include "EventReceiver.h"
#include "Object.h"

#include "app/Game.h"
#include "app/IGameScene.h"
#include "app/RandomHelper.h"
#include "base/GEArray.h"
#include "base/GEFileUtils.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"
#include "nodes/GEScene.h"
#include "platform/GEViewShell.h"
#include "scene/GameScenes.h"
#include "scene/GameStartup.h"
#include "scene/SystemEventAreas.h"
#include "shell/GEHost.h"
#include "text/GEMenuItem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kFrameHeight = 480.0f;

struct Box {
    float left, top, right, bottom;
};

// The box a node's content covers, in frame pixels from the top-left corner.
Box frameBox(ge::GENode* node) {
    const ge::GESize& size = node->getContentSize();
    const ge::GEPoint a = node->convertToWorldSpace(ge::GEPoint(0, 0));
    const ge::GEPoint b = node->convertToWorldSpace(ge::GEPoint(size.width, size.height));
    return Box{std::min(a.x, b.x), kFrameHeight - std::max(a.y, b.y), std::max(a.x, b.x),
               kFrameHeight - std::min(a.y, b.y)};
}

template <class Visit> void walk(ge::GENode* node, const Visit& visit) {
    if (node == nullptr || !node->isVisible()) {
        return;
    }
    visit(node);
    const ge::GEArray* children = node->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        walk(static_cast<ge::GENode*>(children->objectAtIndex(i)), visit);
    }
}

GK::Object* findNamed(ge::GENode* root, const std::string& name) {
    GK::Object* found = nullptr;
    walk(root, [&](ge::GENode* node) {
        GK::Object* object = GK::Object::fromNode(node);
        if (found == nullptr && object != nullptr && object->getName() == name) {
            found = object;
        }
    });
    return found;
}

class Player {
public:
    bool open(const std::string& data) {
        ge::GEHostOptions options;
        options.headless = true;
        if (!m_host.open(options)) {
            return false;
        }
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(data);
        registerGameScenes();
        registerGameStartup();
        registerSystemEvents();
        if (!m_host.launch(&m_application)) {
            return false;
        }
        ge::GEDirector::sharedDirector()->setClock([this] {
            ge::GETimeValue value;
            value.seconds = static_cast<long>(std::floor(m_now));
            value.microseconds = std::lround((m_now - std::floor(m_now)) * 1e6);
            return value;
        });
        return m_application.getGame() != nullptr;
    }

    bool run(std::istream& script) {
        std::string line;
        int number = 0;
        while (std::getline(script, line)) {
            ++number;
            const std::string command = line.substr(0, line.find('#'));
            std::istringstream words(command);
            std::string verb;
            if (!(words >> verb)) {
                continue;
            }
            if (!perform(verb, words)) {
                std::fprintf(stderr, "playscript: line %d failed: %s\n", number, line.c_str());
                return false;
            }
            if (m_host.isQuitRequested()) {
                std::fprintf(stderr, "playscript: the game quit at line %d\n", number);
                return true;
            }
        }
        return true;
    }

private:
    bool perform(const std::string& verb, std::istringstream& words) {
        if (verb == "lang") {
            std::string name;
            return static_cast<bool>(words >> name) && game()->setLanguage(name, true);
        }
        if (verb == "fps") {
            return static_cast<bool>(words >> m_fps) && m_fps > 0;
        }
        if (verb == "wait") {
            int frames = 0;
            if (!(words >> frames)) {
                return false;
            }
            runFor(frames);
            return true;
        }
        if (verb == "seconds") {
            double seconds = 0;
            if (!(words >> seconds)) {
                return false;
            }
            runFor(static_cast<int>(std::lround(seconds * m_fps)));
            return true;
        }
        if (verb == "tap") {
            float x = 0, y = 0;
            return static_cast<bool>(words >> x >> y) && tap(x, y);
        }
        if (verb == "drag") {
            float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
            int steps = 8;
            if (!(words >> x1 >> y1 >> x2 >> y2)) {
                return false;
            }
            words >> steps;
            return drag(x1, y1, x2, y2, std::max(1, steps));
        }
        if (verb == "tapname") {
            std::string name;
            if (!(words >> name)) {
                return false;
            }
            GK::Object* object = findNamed(scene(), name);
            if (object == nullptr) {
                std::fprintf(stderr, "playscript: no object named %s on show\n", name.c_str());
                return false;
            }
            const Box box = frameBox(object);
            return tap((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        }
        if (verb == "event") {
            GK::EventData event;
            if (!(words >> event.eventId)) {
                return false;
            }
            event.eventTarget = "system";
            std::string pair;
            while (words >> pair) {
                const size_t equals = pair.find('=');
                if (equals == std::string::npos) {
                    return false;
                }
                event.properties[pair.substr(0, equals)] = pair.substr(equals + 1);
            }
            GK::dispatchEvent(-1, event);
            frame();
            return true;
        }
        if (verb == "state") {
            int state = 0, limit = 300;
            if (!(words >> state)) {
                return false;
            }
            words >> limit;
            for (int i = 0; i < limit && !showing(state); ++i) {
                frame();
            }
            if (!showing(state)) {
                std::fprintf(stderr, "playscript: state %d not shown (the game shows %d)\n", state,
                             game()->getCurrentState());
                return false;
            }
            return true;
        }
        if (verb == "shot") {
            std::string path;
            if (!(words >> path)) {
                return false;
            }
            // The shell copies a frame only when asked to: one more frame is drawn for the picture.
            m_host.getShell()->setKeepLastFrame(true);
            frame();
            m_host.getShell()->setKeepLastFrame(false);
            return m_host.getShell()->writeLastFrame(path);
        }
        if (verb == "texts") {
            listTexts();
            return true;
        }
        if (verb == "buttons") {
            listButtons();
            return true;
        }
        if (verb == "print") {
            std::string rest;
            std::getline(words, rest);
            std::printf("%s\n", rest.c_str() + (rest.empty() ? 0 : 1));
            return true;
        }
        std::fprintf(stderr, "playscript: unknown command %s\n", verb.c_str());
        return false;
    }

    Game* game() { return m_application.getGame(); }
    ge::GENode* scene() { return ge::GEDirector::sharedDirector()->getRunningScene(); }
    bool showing(int state) {
        return game()->getCurrentState() == state && game()->getCurrentScene() != nullptr &&
               ge::GEDirector::sharedDirector()->getRunningScene() == game()->getCurrentScene()->getScene();
    }

    void frame() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            m_host.handleEvent(event);
        }
        m_now += 1.0 / m_fps;
        ge::GEDirector::sharedDirector()->mainLoop();
        std::fflush(stdout);
    }
    void runFor(int frames) {
        for (int i = 0; i < frames && !m_host.isQuitRequested(); ++i) {
            frame();
        }
    }

    bool push(Uint32 type, float x, float y) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.state = SDL_BUTTON_LMASK;
            event.motion.x = static_cast<int>(std::lround(x));
            event.motion.y = static_cast<int>(std::lround(y));
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.x = static_cast<int>(std::lround(x));
            event.button.y = static_cast<int>(std::lround(y));
        }
        if (SDL_PushEvent(&event) != 1) {
            std::fprintf(stderr, "playscript: %s\n", SDL_GetError());
            return false;
        }
        frame();
        return true;
    }
    bool tap(float x, float y) { return push(SDL_MOUSEBUTTONDOWN, x, y) && push(SDL_MOUSEBUTTONUP, x, y); }
    bool drag(float x1, float y1, float x2, float y2, int steps) {
        if (!push(SDL_MOUSEBUTTONDOWN, x1, y1)) {
            return false;
        }
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            if (!push(SDL_MOUSEMOTION, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t)) {
                return false;
            }
        }
        return push(SDL_MOUSEBUTTONUP, x2, y2);
    }

    void listTexts() {
        std::printf("texts of state %d:\n", game()->getCurrentState());
        walk(scene(), [](ge::GENode* node) {
            auto* label = dynamic_cast<ge::GELabelProtocol*>(node);
            if (label == nullptr || label->getString() == nullptr || *label->getString() == '\0') {
                return;
            }
            const Box box = frameBox(node);
            std::printf("  [%4.0f %4.0f %4.0f %4.0f] \"%s\"\n", box.left, box.top, box.right, box.bottom,
                        label->getString());
        });
    }
    void listButtons() {
        std::printf("buttons of state %d:\n", game()->getCurrentState());
        walk(scene(), [](ge::GENode* node) {
            auto* item = dynamic_cast<ge::GEMenuItem*>(node);
            if (item == nullptr) {
                return;
            }
            const Box box = frameBox(node);
            GK::Object* owner = nullptr;
            for (ge::GENode* n = node; n != nullptr && owner == nullptr; n = n->getParent()) {
                owner = GK::Object::fromNode(n);
            }
            std::printf("  [%4.0f %4.0f %4.0f %4.0f] %s%s\n", box.left, box.top, box.right, box.bottom,
                        owner != nullptr ? owner->getName().c_str() : "?", item->isEnabled() ? "" : " (disabled)");
        });
    }

    AppDelegate m_application;
    ge::GEHost m_host;
    double m_now = 0;
    int m_fps = 30;
};

} // namespace

int main(int argc, char** argv) {
    std::string data = VEXHOLD_DATA_DIR;
    std::string home;
    std::string scriptPath;
    unsigned seed = 23;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--data" || arg == "--home" || arg == "--seed") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--data") {
                data = value;
            } else if (arg == "--home") {
                home = value;
            } else {
                seed = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
            }
        } else if (arg == "--help" || (!arg.empty() && arg[0] == '-')) {
            std::fputs("usage: playscript [--data DIR] [--home DIR] [--seed N] [SCRIPT]\n",
                       arg == "--help" ? stdout : stderr);
            return arg == "--help" ? 0 : 2;
        } else {
            scriptPath = arg;
        }
    }
    std::error_code ignored;
    if (home.empty()) {
        home = (std::filesystem::temp_directory_path(ignored) / ("playscript-" + std::to_string(::getpid()))).string();
    }
    std::filesystem::create_directories(home, ignored);
    ::setenv("VEXHOLD_HOME", home.c_str(), 1);
    data = std::filesystem::absolute(data, ignored).string() + "/";

    // The game's chance and the weather's clock are fixed, so a script plays the same battle every run.
    RandomHelper::setClock([] { return std::time_t(23); });
    std::srand(seed);

    Player player;
    if (!player.open(data)) {
        std::fprintf(stderr, "playscript: the game did not start\n");
        return 1;
    }
    if (scriptPath.empty()) {
        return player.run(std::cin) ? 0 : 1;
    }
    std::ifstream script(scriptPath);
    if (!script) {
        std::fprintf(stderr, "playscript: cannot read %s\n", scriptPath.c_str());
        return 1;
    }
    return player.run(script) ? 0 : 1;
}
