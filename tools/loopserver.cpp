// loopserver: plays the game's service, live and arena login servers on 127.0.0.1 for a game run on
// this machine.
//
//   loopserver --service PORT --live PORT [--login PORT] [--date Y-M-D] [--code NUMBER=FILE]...
//              [--spawn FILE,X,Y]... [--text TEXT]... [--player NAME=SCORE]... [--seconds N]
//
// The service server answers the date (today by default) and redeems each --code once with the CD
// text of its FILE, the rewards as child nodes of its root, for example
//     <begin=Rewards>
//     <begin=crystals>
//     cnt=50
//     <end>
//     <end>
// (a FILE the game could not read, or too long for one reply, is refused at start); the live server
// prints what the game tells it and, when the hero is placed, sends the --spawn and --text messages
// (the game acts on a few a second and a limited number a battle); the login server (with --login)
// registers arena nicknames (at most 16 bytes, what the game's dialog takes) and ranks the scores
// submitted among the --player entries (NAME of 1 to 16 bytes, SCORE 0..65535, the scores the game
// takes) and the players registered since. An option that would make a message longer than a frame
// the game reads (504 payload bytes: a --date, --text or --spawn FILE of about 500 bytes) is refused
// at start with the reason. Every event is printed on its own line. Runs until killed, or for N
// seconds.

#include "loopserver/LoopbackServer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: loopserver --service PORT --live PORT [--login PORT] [--date Y-M-D] "
                         "[--code NUMBER=FILE]... [--spawn FILE,X,Y]... [--text TEXT]... [--player NAME=SCORE]... "
                         "[--seconds N]\n");
    return 2;
}

bool parsePort(const char* text, uint16_t* port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 65535) {
        return false;
    }
    *port = static_cast<uint16_t>(value);
    return true;
}

// False, with the reason printed, when the message `option` makes does not fit a frame.
bool fitsFrame(const char* option, size_t bytes, uint16_t id, const std::vector<uint8_t>& payload) {
    const std::string fault = loopserver::frameFault(id, payload.size());
    if (!fault.empty()) {
        std::fprintf(stderr, "loopserver: %s of %zu bytes: %s\n", option, bytes, fault.c_str());
    }
    return fault.empty();
}

// An arena entry "NAME=SCORE": a nickname the arena registers and a score the game shows; false with
// the reason printed.
bool parsePlayer(const std::string& pair, std::string* name, int32_t* score) {
    const size_t equals = pair.find('=');
    *name = pair.substr(0, equals);
    if (equals == std::string::npos || name->empty() || name->size() > loopserver::kMaxNicknameBytes) {
        std::fprintf(stderr,
                     "loopserver: --player %s: NAME=SCORE with a NAME of 1 to %zu bytes (the nickname "
                     "the game's dialog takes), not %zu\n",
                     pair.c_str(), loopserver::kMaxNicknameBytes, name->size());
        return false;
    }
    const std::string digits = pair.substr(equals + 1);
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    if (digits.empty() || *end != '\0' || value < 0 || value > 0xFFFF) {
        std::fprintf(stderr, "loopserver: --player %s: the SCORE is a number 0..65535 (the scores the game takes)\n",
                     pair.c_str());
        return false;
    }
    *score = static_cast<int32_t>(value);
    return true;
}

bool readFile(const std::string& path, std::string* out) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    *out = text.str();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    uint16_t servicePort = 0;
    uint16_t livePort = 0;
    uint16_t loginPort = 0;
    std::map<std::string, int32_t> players;
    long seconds = -1;
    std::string date;
    std::map<int32_t, std::string> codes;
    std::vector<loopserver::GameServers::Spawn> spawns;
    std::vector<std::string> texts;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            return usage();
        }
        const char* value = argv[++i];
        bool understood = true;
        if (option == "--service") {
            understood = parsePort(value, &servicePort);
        } else if (option == "--live") {
            understood = parsePort(value, &livePort);
        } else if (option == "--login") {
            understood = parsePort(value, &loginPort);
        } else if (option == "--player") {
            std::string name;
            int32_t score = 0;
            if (!parsePlayer(value, &name, &score)) {
                return 1;
            }
            players[name] = score;
        } else if (option == "--date") {
            date = value;
            if (!fitsFrame("--date", date.size(), 0x300, loopserver::GameServers::datePayload(date))) {
                return 1;
            }
        } else if (option == "--seconds") {
            seconds = std::strtol(value, nullptr, 10);
        } else if (option == "--text") {
            texts.push_back(value);
            if (!fitsFrame("--text", texts.back().size(), 0x301, loopserver::GameServers::textPayload(texts.back()))) {
                return 1;
            }
        } else if (option == "--code" && std::strchr(value, '=') != nullptr) {
            const std::string pair = value;
            const size_t equals = pair.find('=');
            std::string rewards;
            std::string why;
            if (!readFile(pair.substr(equals + 1), &rewards)) {
                std::fprintf(stderr, "loopserver: cannot read %s\n", pair.substr(equals + 1).c_str());
                return 1;
            }
            if (!loopserver::isReadableReward(rewards, &why)) {
                std::fprintf(stderr, "loopserver: the game cannot read the rewards of %s: %s\n",
                             pair.substr(equals + 1).c_str(), why.c_str());
                return 1;
            }
            codes[static_cast<int32_t>(std::strtol(pair.substr(0, equals).c_str(), nullptr, 10))] = rewards;
        } else if (option == "--spawn") {
            const std::string fields = value;
            const size_t first = fields.find(',');
            const size_t second = first == std::string::npos ? first : fields.find(',', first + 1);
            understood = second != std::string::npos;
            if (understood) {
                spawns.push_back({fields.substr(0, first),
                                  static_cast<int32_t>(std::strtol(fields.substr(first + 1).c_str(), nullptr, 10)),
                                  static_cast<int32_t>(std::strtol(fields.substr(second + 1).c_str(), nullptr, 10))});
                if (!fitsFrame("--spawn FILE", spawns.back().file.size(), 0x300,
                               loopserver::GameServers::spawnPayload(spawns.back()))) {
                    return 1;
                }
            }
        } else {
            understood = false;
        }
        if (!understood) {
            return usage();
        }
    }
    if (servicePort == 0 || livePort == 0) {
        return usage();
    }
    loopserver::GameServers servers(servicePort, livePort, loginPort);
    if (!servers.service().isListening() || !servers.live().isListening() ||
        (servers.login() != nullptr && !servers.login()->isListening())) {
        std::fprintf(stderr, "loopserver: cannot listen on ports %u, %u and %u\n", servicePort, livePort, loginPort);
        return 1;
    }
    for (const auto& player : players) {
        servers.arena[player.first] = loopserver::GameServers::ArenaPlayer{"", player.second};
    }
    if (!date.empty()) {
        servers.date = date;
    }
    servers.codes = codes;
    servers.spawns = spawns;
    servers.texts = texts;
    std::printf("listening: service %s, live %s, login %s\n", servers.service().address().c_str(),
                servers.live().address().c_str(),
                servers.login() != nullptr ? servers.login()->address().c_str() : "none");
    std::fflush(stdout);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds < 0 ? 0 : seconds);
    size_t printed = 0;
    while (seconds < 0 || std::chrono::steady_clock::now() < end) {
        servers.serve(100);
        for (; printed < servers.journal().size(); ++printed) {
            std::printf("%s\n", servers.journal()[printed].c_str());
        }
        std::fflush(stdout);
    }
    return 0;
}
