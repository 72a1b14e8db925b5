// The vexhold process: reads the host's own options, points the engine at the game's data folder and
// runs the game in a window (or offscreen) until it quits. The game sees none of the options.
#include "AppDelegate.h"
#include "LocalNotification.h"
#include "base/GEFileUtils.h"
#include "online/ShareManager.h"
#include "scene/GameScenes.h"
#include "scene/GameStartup.h"
#include "scene/SystemEventAreas.h"
#include "shell/GEHost.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

// The game's application object, built before main.
static AppDelegate s_sharedApplication;

int main(int argc, char** argv) {
    ge::GEHostOptions options;
    options.dataDirectory = VEXHOLD_DATA_DIR;
    std::string error;
    if (!ge::parseHostOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vexhold: %s\n%s", error.c_str(), ge::hostUsage());
        return 2;
    }
    if (options.helpRequested) {
        std::fputs(ge::hostUsage(), stdout);
        return 0;
    }

    // The resource root is kept absolute: nothing later resolves against the working directory.
    std::error_code ignored;
    std::filesystem::path data = std::filesystem::absolute(options.dataDirectory, ignored);
    ge::GEFileUtils::sharedFileUtils()->setResourceRoot(data.empty() ? options.dataDirectory : data.string());

    registerGameScenes();
    registerGameStartup();
    registerSystemEvents();
    ge::GEHost host;
    host.setBadgeClearer([] { LocalNotification::getInstance()->clearBadge(); });
    host.setURLHandler([](const char* url) { return ShareManager::getInstance()->handleOpenURL(url); });
    if (!host.open(options)) {
        return 1;
    }
    return host.run(&s_sharedApplication);
}
