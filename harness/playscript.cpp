// playscript: plays the whole game headless from a script of taps and waits, the taps reaching the game
// through SDL's event queue as a player's would, and writes screenshots and lists of what is on show.
// A developer's tool for looking at screens in both languages without a display:
//
//   build/release/harness/playscript [--data DIR] [--home DIR] [--seed N] [SCRIPT]
//
// The script (standard input without SCRIPT) holds one command a line; the commands are listed at the
// head of ScriptedGame.h (lang, fps, wait, seconds, tap, drag, tapname, type, event, state, gate, wave,
// shot, texts, buttons, print). The exit status is 0 when every command ran, 1 when one failed (its line
// is printed).
#include "ScriptedGame.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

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
    data = std::filesystem::absolute(data, ignored).string() + "/";

    harness::ScriptedGame player;
    if (!player.open(data, home, seed)) {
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
