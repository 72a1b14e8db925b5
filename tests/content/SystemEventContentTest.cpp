// The "system" events the shipped content raises: every event id that a button, an action or a level
// script in content/ addresses to the receiver "system" has a handler in the game. A description names
// the receiver with "event_target" (buttons and actions) or "target_name" (level-script event nodes) and
// the id with "event_id", so an id the content uses keeps its number and its handler.
#include "app/SystemEvent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One raise of a "system" event in a description source: where it stands and the id it names.
struct SystemEventUse {
    std::string where;
    std::string id;
};

// The objects of one CD text that address "system", read line by line: "<begin=Kind>" opens an object,
// "<end>" closes it, "key=value" belongs to the innermost open object, ";" starts a comment line.
void collectUses(const fs::path& file, std::vector<SystemEventUse>& uses) {
    struct Open {
        int line;
        std::map<std::string, std::string> values;
    };
    std::vector<Open> open;
    std::ifstream in(file);
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        const size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos || text[start] == ';') {
            continue;
        }
        text = text.substr(start);
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
            text.pop_back();
        }
        if (text.rfind("<begin=", 0) == 0) {
            open.push_back({line, {}});
        } else if (text == "<end>") {
            if (open.empty()) {
                continue;
            }
            const auto& values = open.back().values;
            auto target = values.find("event_target");
            if (target == values.end()) {
                target = values.find("target_name");
            }
            if (target != values.end() && target->second == "system") {
                auto id = values.find("event_id");
                uses.push_back({file.string() + ":" + std::to_string(open.back().line),
                                id != values.end() ? id->second : std::string()});
            }
            open.pop_back();
        } else if (!open.empty()) {
            const size_t equals = text.find('=');
            if (equals != std::string::npos) {
                open.back().values[text.substr(0, equals)] = text.substr(equals + 1);
            }
        }
    }
}

TEST(SystemEventContent, EveryIdTheContentRaisesHasAHandler) {
    std::vector<SystemEventUse> uses;
    for (const auto& entry : fs::recursive_directory_iterator(VEXHOLD_CONTENT_SOURCE_DIR)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cd" || extension == ".gk")) {
            collectUses(entry.path(), uses);
        }
    }
    // The menus, the pause panel, the dialogs, the tutorial and the level scripts all raise them.
    ASSERT_GT(uses.size(), 50u);
    for (const SystemEventUse& use : uses) {
        SCOPED_TRACE(use.where + ": event_id=" + use.id);
        size_t parsed = 0;
        int id = 0;
        try {
            id = std::stoi(use.id, &parsed);
        } catch (const std::exception&) {
            parsed = 0;
        }
        ASSERT_TRUE(!use.id.empty() && parsed == use.id.size()) << "the id is no number";
        EXPECT_NE(SystemEvent::getHandler(id), nullptr) << "no handler for the id the content raises";
    }
}

} // namespace
