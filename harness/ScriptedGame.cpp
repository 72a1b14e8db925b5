/*
 * Plays a script against the real game by turning each command line into queued SDL events, direct
 * calls or plain frames. run() reads the lines, the first perform() cuts off the comment and the
 * verb, and the second acts on it; input verbs go through push(), which queues one event and then
 * runs frame(). frame() is where time passes: it hands the queued events to the host, moves m_now
 * on by one step and runs the director's main loop, whose clock reads m_now. open() has to succeed
 * first, because the commands use the game and the running scene without further checks.
 */
#include "ScriptedGame.h"

#include "EventReceiver.h"
#include "Object.h"

#include "app/Game.h"
#include "app/IGameScene.h"
#include "app/RandomHelper.h"
#include "base/GEArray.h"
#include "base/GEFileUtils.h"
#include "battle/Battlefield.h"
#include "battle/FieldIndex.h"
#include "battle/LevelLoader.h"
#include "battle/MissionEnd.h"
#include "data/GameLib.h"
#include "nodes/GEDirector.h"
#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"
#include "nodes/GEScene.h"
#include "platform/GEViewShell.h"
#include "scene/GameScenes.h"
#include "scene/GameStartup.h"
#include "scene/SystemEventAreas.h"
#include "script/Campaign.h"
#include "script/Gate.h"
#include "text/GEMenuItem.h"
#include "units/Farmer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace harness {

namespace {

constexpr float kFrameHeight = 480.0f;

// Edges in pixels with y growing downwards, so top is the smaller number of top and bottom.
struct Box {
    float left, top, right, bottom;
};

// The box a node's content covers, in frame pixels from the top-left corner.
Box frameBox(ge::GENode* node) {
    const ge::GESize& size = node->getContentSize();
    // World y grows upwards from the bottom edge, so the result is flipped against the frame
    // height: corners at world y 100 and 140 give top 340 and bottom 380. The min and max keep the
    // edges in order when a negative scale on the node or a parent swaps the two corners.
    const ge::GEPoint a = node->convertToWorldSpace(ge::GEPoint(0, 0));
    const ge::GEPoint b = node->convertToWorldSpace(ge::GEPoint(size.width, size.height));
    return Box{std::min(a.x, b.x), kFrameHeight - std::max(a.y, b.y), std::max(a.x, b.x),
               kFrameHeight - std::min(a.y, b.y)};
}

// Visits parents before their children and children in list order. An invisible node ends its
// whole branch, so a visible label under a hidden panel is not visited. A null root is accepted,
// which covers the time before any scene runs.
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

// The walk cannot be stopped early, so the null test on `found` is what makes the first match win
// when several visible objects share the name. Null when no visible object has it.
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

ge::GENode* runningScene() {
    return ge::GEDirector::sharedDirector()->getRunningScene();
}

// The wave the running battle's script has reached: the waves it finished, one more while a wave runs;
// -1 without a battle.
int reachedWave() {
    Battlefield* field = Battlefield::current();
    Gate* gate = field != nullptr ? field->getLevelLoader().getGate() : nullptr;
    if (gate == nullptr) {
        return -1;
    }
    const int finished = gate->getWaveCount() - gate->getWavesRemaining();
    // The remaining count still includes the wave that is running, hence the extra one. With 5
    // waves and 3 remaining, 2 are finished: the result is 3 while the third runs and 2 in the
    // pause before it.
    return finished + (dynamic_cast<Campaign*>(gate->currentNode()) != nullptr ? 1 : 0);
}

} // namespace

// The mission's end is tested first, since a battle that is won or lost can still have a gate with
// no waves remaining.
bool playsLastWave() {
    Battlefield* field = Battlefield::current();
    Gate* gate = field != nullptr ? field->getLevelLoader().getGate() : nullptr;
    if (gate == nullptr || gate->getWaveCount() == 0 || field->getMissionEnd().isMissionCompleted() ||
        field->getMissionEnd().isMissionFailed()) {
        return false;
    }
    const bool waveRunning = dynamic_cast<Campaign*>(gate->currentNode()) != nullptr;
    // One wave remaining counts only once it runs: in the pause before the last wave the answer is
    // still false.
    return gate->getWavesRemaining() == 0 || (gate->getWavesRemaining() == 1 && waveRunning);
}

int livingUnitsOnField() {
    Battlefield* field = Battlefield::current();
    if (field == nullptr) {
        return 0;
    }
    int living = 0;
    for (GameObj* object : field->getFieldIndex().getObjects()) {
        Farmer* unit = object->asFarmer();
        // asFarmer() gives null for objects that are not units, so those add nothing to the count.
        living += unit != nullptr && !unit->isDead() ? 1 : 0;
    }
    return living;
}

// The order matters: the home folder, the fixed clock and the seed are set before anything of the
// game runs, and the resource root and the registrations are in place before launch() starts the
// application. The director gets its scripted clock only after the launch.
bool ScriptedGame::open(const std::string& data, const std::string& home, unsigned seed) {
    std::error_code ignored;
    // A folder that cannot be made does not end open() here, as the error is dropped; a folder
    // that already exists is no error at all.
    std::filesystem::create_directories(home, ignored);
    ::setenv("VEXHOLD_HOME", home.c_str(), 1);
    // The game's chance and the weather's clock are fixed, so a script plays the same battle every run.
    RandomHelper::setClock([] { return std::time_t(23); });
    std::srand(seed);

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
    // Splits m_now into whole seconds and microseconds: 2.5 becomes 2 and 500000. The function
    // holds `this`, so the player must neither move nor go away while the director can still ask
    // for the time.
    ge::GEDirector::sharedDirector()->setClock([this] {
        ge::GETimeValue value;
        value.seconds = static_cast<long>(std::floor(m_now));
        value.microseconds = std::lround((m_now - std::floor(m_now)) * 1e6);
        return value;
    });
    return m_application.getGame() != nullptr;
}

// Empty and comment lines are counted too, so the printed number matches the line in the script
// file. Failure is tested before the quit: a command that fails because the game quit still gives
// false.
bool ScriptedGame::run(std::istream& script) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        if (!perform(line)) {
            std::fprintf(stderr, "script line %d failed: %s\n", number, line.c_str());
            return false;
        }
        if (m_host.isQuitRequested()) {
            std::fprintf(stderr, "the game quit at script line %d\n", number);
            return true;
        }
    }
    return true;
}

bool ScriptedGame::perform(const std::string& line) {
    // The '#' cuts the line wherever it stands, also inside the text of `type` and `print`, so
    // neither can hold one. Without a '#', find() gives npos and substr() takes the whole line.
    const std::string command = line.substr(0, line.find('#'));
    std::istringstream words(command);
    std::string verb;
    if (!(words >> verb)) {
        return true;
    }
    return perform(verb, words);
}

bool ScriptedGame::perform(const std::string& verb, std::istringstream& words) {
    Game* game = m_application.getGame();
    if (verb == "lang") {
        std::string name;
        return static_cast<bool>(words >> name) && game->setLanguage(name, true);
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
        // Uses the rate in force at this moment: 0.5 seconds are 15 frames at 30 fps, and a wait
        // that rounds to 0 runs no frame.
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
        // When the count is missing the read leaves `steps` at 8. A word that is not a number
        // reads as 0, which max() lifts to 1, so drag() never divides by zero. The optional limits
        // below are read the same way, but without that lower bound.
        words >> steps;
        return drag(x1, y1, x2, y2, std::max(1, steps));
    }
    if (verb == "type") {
        std::string text;
        std::getline(words, text);
        // The rest of the line still starts with the blank after the verb. Leading blanks are
        // dropped and trailing ones kept, and a line with nothing but blanks after the verb fails.
        const size_t start = text.find_first_not_of(' ');
        return start != std::string::npos && type(text.substr(start));
    }
    if (verb == "tapname") {
        std::string name;
        if (!(words >> name)) {
            return false;
        }
        GK::Object* object = findNamed(runningScene(), name);
        if (object == nullptr) {
            std::fprintf(stderr, "no object named %s on show\n", name.c_str());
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
            // Splits at the first '=', so "a=b=c" sets a to "b=c". Pairs are separated by blanks,
            // so a value cannot contain one. A word without '=' fails the command before the event
            // is raised.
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
        // The state is tested before each frame, so one already on show costs no time; the test
        // after the loop also accepts a state reached by the very last frame.
        for (int i = 0; i < limit && !showing(state); ++i) {
            frame();
        }
        if (!showing(state)) {
            std::fprintf(stderr, "state %d not shown (the game shows %d)\n", state, game->getCurrentState());
            return false;
        }
        return true;
    }
    if (verb == "gate") {
        int gate = 0, subGate = 0;
        if (!(words >> gate >> subGate)) {
            return false;
        }
        // Only stores the selection; no frame runs, and a battle already running is not touched
        // here.
        GameLib::getInstance()->currentGate = gate;
        GameLib::getInstance()->currentSubGate = subGate;
        return true;
    }
    if (verb == "wave") {
        int wave = 0, limit = 9000;
        if (!(words >> wave)) {
            return false;
        }
        words >> limit;
        // A battle already past the wave succeeds at once. Before the battle exists reachedWave()
        // is -1, so the command can be given while the loading screen is still up, and `wave 0`
        // waits just for the battle's gate.
        for (int i = 0; i < limit && reachedWave() < wave && !m_host.isQuitRequested(); ++i) {
            frame();
        }
        if (reachedWave() < wave) {
            std::fprintf(stderr, "wave %d not reached (the battle is at %d)\n", wave, reachedWave());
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
        // This is a full step of the game, so adding a shot to a script moves everything after it
        // one frame later.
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
        // Skips only the single blank after the verb, so further indentation is printed; `print`
        // alone gives an empty line.
        std::printf("%s\n", rest.c_str() + (rest.empty() ? 0 : 1));
        return true;
    }
    std::fprintf(stderr, "unknown command %s\n", verb.c_str());
    return false;
}

bool ScriptedGame::showing(int state) {
    Game* game = m_application.getGame();
    // The state number alone is not enough: the director must also be running that state's scene,
    // or the next tap could land in the scene before it.
    return game->getCurrentState() == state && game->getCurrentScene() != nullptr &&
           runningScene() == game->getCurrentScene()->getScene();
}

void ScriptedGame::frame() {
    SDL_Event event;
    // Input is delivered before the main loop, so an event queued by push() takes effect in the
    // frame that push() runs.
    while (SDL_PollEvent(&event)) {
        m_host.handleEvent(event);
    }
    // Time depends on the number of frames and not on the real clock: at 30 fps, 90 frames are 3
    // seconds of play however long they take to compute.
    m_now += 1.0 / m_fps;
    ge::GEDirector::sharedDirector()->mainLoop();
    if (m_afterFrame) {
        m_afterFrame();
    }
    // Standard output is buffered in blocks when it goes to a file or pipe; flushing here keeps
    // the printed lines if the process dies later.
    std::fflush(stdout);
}

void ScriptedGame::runFor(int frames) {
    for (int i = 0; i < frames && !m_host.isQuitRequested(); ++i) {
        frame();
    }
}

// Queues one mouse event and runs a frame at once, so a press and its release are never handled in
// the same frame.
bool ScriptedGame::push(unsigned type, float x, float y) {
    SDL_Event event{};
    event.type = type;
    if (type == SDL_MOUSEMOTION) {
        // Marks the left button as held, which makes the move part of a drag rather than a hover.
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = static_cast<int>(std::lround(x));
        event.motion.y = static_cast<int>(std::lround(y));
    } else {
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = static_cast<int>(std::lround(x));
        event.button.y = static_cast<int>(std::lround(y));
    }
    // SDL returns 1 for a queued event, 0 for one dropped by an event filter and a negative number
    // on error; the last two both fail the command.
    if (SDL_PushEvent(&event) != 1) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        return false;
    }
    frame();
    return true;
}

bool ScriptedGame::tap(float x, float y) {
    return push(SDL_MOUSEBUTTONDOWN, x, y) && push(SDL_MOUSEBUTTONUP, x, y);
}

bool ScriptedGame::drag(float x1, float y1, float x2, float y2, int steps) {
    if (!push(SDL_MOUSEBUTTONDOWN, x1, y1)) {
        return false;
    }
    for (int i = 1; i <= steps; ++i) {
        // Runs from 1/steps to exactly 1, so the last move already lies on the end point. From x
        // 100 to 180 in 8 steps the moves are at 110, 120 and so on to 180, and the drag takes 10
        // frames with its press and release.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        if (!push(SDL_MOUSEMOTION, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t)) {
            return false;
        }
    }
    return push(SDL_MOUSEBUTTONUP, x2, y2);
}

bool ScriptedGame::type(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // One byte of the event's buffer is kept for the closing zero, leaving 31. Twelve
        // characters of 3 bytes make 36 bytes: the cut at 31 falls inside the eleventh character
        // and moves back to 30, so the events carry 30 and 6 bytes.
        size_t end = std::min(text.size(), at + sizeof(event.text.text) - 1);
        // Back to the start of a character: a UTF-8 continuation byte is 10xxxxxx.
        while (end < text.size() && end > at && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) {
            --end;
        }
        text.copy(event.text.text, end - at, at);
        // std::string::copy() writes no closing zero of its own.
        event.text.text[end - at] = '\0';
        if (SDL_PushEvent(&event) != 1) {
            std::fprintf(stderr, "%s\n", SDL_GetError());
            return false;
        }
        frame();
        at = end;
    }
    return true;
}

void ScriptedGame::listTexts() {
    std::printf("texts of state %d:\n", m_application.getGame()->getCurrentState());
    walk(runningScene(), [](ge::GENode* node) {
        // The cast goes across to the label interface, so a node of any class that implements it
        // is listed.
        auto* label = dynamic_cast<ge::GELabelProtocol*>(node);
        if (label == nullptr || label->getString() == nullptr || *label->getString() == '\0') {
            return;
        }
        const Box box = frameBox(node);
        std::printf("  [%4.0f %4.0f %4.0f %4.0f] \"%s\"\n", box.left, box.top, box.right, box.bottom,
                    label->getString());
    });
}

void ScriptedGame::listButtons() {
    std::printf("buttons of state %d:\n", m_application.getGame()->getCurrentState());
    walk(runningScene(), [](ge::GENode* node) {
        auto* item = dynamic_cast<ge::GEMenuItem*>(node);
        if (item == nullptr) {
            return;
        }
        const Box box = frameBox(node);
        GK::Object* owner = nullptr;
        // Climbs from the item itself to the nearest node that belongs to a description object.
        // Its name is the one `tapname` looks for, though that command taps the centre of the
        // object's box, not of the item's.
        for (ge::GENode* n = node; n != nullptr && owner == nullptr; n = n->getParent()) {
            owner = GK::Object::fromNode(n);
        }
        std::printf("  [%4.0f %4.0f %4.0f %4.0f] %s%s\n", box.left, box.top, box.right, box.bottom,
                    owner != nullptr ? owner->getName().c_str() : "?", item->isEnabled() ? "" : " (disabled)");
    });
}

} // namespace harness
