/*
 * Looks up a named text value in the process environment first and in a small file in the writable
 * folder second. The file is read and parsed again at each lookup that reaches it, so an edit
 * counts from the next call and no state is shared between calls. A file that cannot be opened
 * gives the same empty result as a name nobody set.
 */
#include "ServiceSettings.h"

#include "base/GEFileUtils.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace services {

namespace {

// A settings file holds a few lines; anything larger is not one.
constexpr std::streamsize kMaxSettingsFileSize = 64 * 1024;

// The carriage return counts as a blank because the file is read as binary, where a Windows line
// end leaves one behind.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string readSettingsFile() {
    std::ifstream file(ge::GEFileUtils::sharedFileUtils()->getWriteablePath() + "services.cfg", std::ios::binary);
    if (!file) {
        return std::string();
    }
    std::string text(static_cast<size_t>(kMaxSettingsFileSize), '\0');
    // Reaching the end before the buffer is full is the normal case; gcount then cuts off the zero
    // padding.
    file.read(&text[0], kMaxSettingsFileSize);
    text.resize(static_cast<size_t>(file.gcount()));
    return text;
}

} // namespace

std::string environmentName(const std::string& name) {
    std::string result = "VEXHOLD_";
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        result += std::isalnum(u) ? static_cast<char>(std::toupper(u)) : '_';
    }
    return result;
}

std::map<std::string, std::string> parseSettings(const std::string& text) {
    std::map<std::string, std::string> settings;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) {
            continue;
        }
        // The first '=' splits the line, so "key=a=b" stores "a=b" under "key".
        settings[trimmed(line.substr(0, equals))] = trimmed(line.substr(equals + 1));
    }
    return settings;
}

std::string getSetting(const std::string& name) {
    // A variable that is set but empty still counts and hides the file's line.
    if (const char* value = std::getenv(environmentName(name).c_str())) {
        return value;
    }
    const std::map<std::string, std::string> settings = parseSettings(readSettingsFile());
    auto found = settings.find(name);
    return found == settings.end() ? std::string() : found->second;
}

} // namespace services
