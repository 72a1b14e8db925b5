/*
 * Works out from the content source tree which files the build makes, and lets tests read those
 * files as the game does. filesUnder lists the sources, outputsOf maps each to its outputs by
 * suffix, and contentOutputs and tableNames build on the result. DataFolderAccess changes settings
 * shared by the whole process, so it must be alive while tableNames reads descriptions through the
 * engine. The tool helpers run a binary through the shell and keep its log apart from the files
 * under test. The service helpers put shared singletons into a known state before and after a
 * case.
 */
#include "ContentTestSupport.h"

#include "AssetCodec.h"
#include "GameCenter.h"
#include "LaterFrame.h"
#include "ObjectCD.h"
#include "PurchaseService.h"
#include "SocialService.h"
#include "StringUtils.h"
#include "Substitution.h"
#include "SystemInfo.h"
#include "TestSupport.h"
#include "base/GEFileUtils.h"
#include "nodes/GENode.h"
#include "app/LanguageText.h"
#include "app/LibraryLookups.h"
#include "data/GameLib.h"
#include "battle/ServiceEvents.h"
#include "battle/ShareDelegate.h"
#include "online/ShareManager.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

namespace contenttest {

namespace {

// Cuts by length without comparing, so the caller must first check that the text ends in the
// suffix, as outputsOf does.
std::string withoutSuffix(const std::string& text, const std::string& suffix) {
    return text.substr(0, text.size() - suffix.size());
}

// Takes the first rule whose suffix fits: "ui/a.plist.sheet" becomes "ui/a.plist", stored plain,
// and "ui/a.png", stored encoded. A source that fits no rule is a copied file: it keeps its path,
// has no tool, and storedPlain decides its encoding.
std::vector<Output> outputsOf(const std::string& source) {
    struct Rule {
        const char* suffix;
        const char* tool;
        std::vector<std::pair<const char*, bool>> endings; // appended to the path without suffix; encoded
    };
    // No suffix here is the ending of another, so the order of the rows does not matter; a new
    // suffix that overlaps one would make it matter. The empty ending of ".cd" just drops the
    // suffix, so "x.gk.cd" becomes "x.gk".
    const Rule rules[] = {
        {".cd", VEXHOLD_TMDC, {{"", true}}},
        {".png.art", VEXHOLD_ARTGEN, {{".png", true}}},
        {".plist.sheet", VEXHOLD_ARTGEN, {{".plist", false}, {".png", true}}},
        {".fnt.font", VEXHOLD_FONTGEN, {{".fnt", true}, {".png", true}}},
        {".png.charmap", VEXHOLD_FONTGEN, {{".png", true}}},
        {".wav.tone", VEXHOLD_TONEGEN, {{".wav", false}}},
        {".block.grid", VEXHOLD_BLOCKC, {{".block", true}}},
    };
    for (const Rule& rule : rules) {
        if (endsWith(source, rule.suffix)) {
            std::vector<Output> outputs;
            for (const auto& ending : rule.endings) {
                outputs.push_back({withoutSuffix(source, rule.suffix) + ending.first, ending.second, rule.tool});
            }
            return outputs;
        }
    }
    return {{source, !storedPlain(source), ""}};
}

// Works in place on a copy, with the same buffer as input and output, so the result has the length
// of the input and the caller's bytes stay as they were.
std::string substituted(const std::string& bytes, bool encode) {
    std::string result = bytes;
    auto* data = reinterpret_cast<unsigned char*>(result.data());
    if (encode) {
        GK::encodeAssetBytes(data, data, result.size());
    } else {
        GK::decodeAssetBytes(data, data, result.size());
    }
    return result;
}

} // namespace

std::vector<Source> contentSources() {
    std::vector<Source> sources;
    for (const std::string& path : filesUnder(std::string(VEXHOLD_CONTENT_SOURCE_DIR) + "/")) {
        // The paths are relative to the content folder, so only files at its top level are
        // skipped; a README.md in a subfolder would count as a copied source.
        if (path == "README.md" || path == "CMakeLists.txt" || path == "PruneData.cmake") {
            continue;
        }
        sources.push_back({path, outputsOf(path)});
    }
    return sources;
}

std::vector<Output> contentOutputs() {
    std::vector<Output> outputs;
    for (const Source& source : contentSources()) {
        outputs.insert(outputs.end(), source.outputs.begin(), source.outputs.end());
    }
    // Sorted sources do not give sorted outputs: "a.plist.sheet" comes before "a.plot", but its
    // second output "a.png" belongs after it.
    std::sort(outputs.begin(), outputs.end(), [](const Output& a, const Output& b) { return a.path < b.path; });
    return outputs;
}

bool storedPlain(const std::string& path) {
    for (const char* extension : {".wav", ".ogg", ".mp3", ".plist"}) {
        if (endsWith(path, extension)) {
            return true;
        }
    }
    return false;
}

// Takes the path of a Source, while dataPath and plainPath take the path of an Output; the two
// differ wherever a suffix rule applies.
std::string sourcePath(const std::string& path) {
    return std::string(VEXHOLD_CONTENT_SOURCE_DIR) + "/" + path;
}

std::string dataPath(const std::string& path) {
    return std::string(VEXHOLD_DATA_DIR) + "/" + path;
}

std::string plainPath(const std::string& path) {
    return std::string(VEXHOLD_CONTENT_PLAIN_DIR) + "/" + path;
}

std::vector<std::string> filesUnder(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception, and an error on the way ends the walk with the files found so far.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file()) {
            files.push_back(std::filesystem::relative(it->path(), folder).generic_string());
        }
    }
    // Directory iteration has no defined order, so the sort is what makes the result repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

std::string decodeAsset(const std::string& bytes) {
    return substituted(bytes, false);
}

std::string encodeAsset(const std::string& bytes) {
    return substituted(bytes, true);
}

DataFolderAccess::DataFolderAccess() {
    GK::initSubstitutionTable(GK::getAssetSubstitutionTable());
    ge::GEFileUtils* files = ge::GEFileUtils::sharedFileUtils();
    files->setResourceRoot(std::string(VEXHOLD_DATA_DIR) + "/");
    files->setFileDataHook(GK::decodeAssetData);
    // Descriptions name their files beside themselves, as the game reads them.
    GK::setRelativePathMode(1);
}

// Resets the shared settings whoever made them, so two of these objects must not overlap: the end
// of one would switch off relative paths for the other.
DataFolderAccess::~DataFolderAccess() {
    GK::setRelativePathMode(0);
    ge::GEFileUtils::purgeFileUtils();
}

// Arguments are put in single quotes for the shell and so must not contain one. The log has its
// own temporary folder, which keeps it out of the listing expectToolRefuses makes. The result is
// -1 when the shell could not be run or did not exit normally; a tool the shell cannot find gives
// 127.
int runTool(const std::string& tool, const std::vector<std::string>& arguments, std::string* output) {
    testsupport::TempDir logDir;
    const std::string log = logDir.path() + "tool.log";
    std::string command = "'" + tool + "'";
    for (const std::string& argument : arguments) {
        command += " '" + argument + "'";
    }
    command += " > '" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    if (output != nullptr) {
        *output = testsupport::readFile(log);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Asks for exactly status 1, so a crash or a tool that is not found does not pass as a refusal.
// The final listing also catches a partly written output.
void expectToolRefuses(const std::string& tool, const std::vector<Refusal>& refusals) {
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        testsupport::TempDir dir;
        const std::string sourceFile = dir.write(refusal.sourceName, refusal.input);
        std::string log;
        EXPECT_EQ(runTool(tool, {sourceFile, dir.path() + refusal.output}, &log), 1);
        EXPECT_NE(log.find(refusal.message), std::string::npos) << log;
        EXPECT_EQ(filesUnder(dir.path()), std::vector<std::string>{refusal.sourceName}) << "an output was left";
    }
}

std::map<unsigned, std::string> languageTextsById(const std::string& language) {
    std::map<unsigned, std::string> texts;
    std::istringstream lines(testsupport::readFile(plainPath("lang/" + language + ".lang")));
    std::string line;
    while (std::getline(lines, line)) {
        unsigned id = 0;
        const size_t equals = line.find('=');
        // The text is everything after the first "=", so "@12=a=b" gives id 12 the text "a=b".
        // Other lines are skipped, and a repeated id keeps its last text.
        if (line.size() > 1 && line[0] == '@' && equals != std::string::npos &&
            std::sscanf(line.c_str(), "@%u=", &id) == 1) {
            texts[id] = line.substr(equals + 1);
        }
    }
    return texts;
}

std::string typedText(unsigned id) {
    std::string text = LanguageText::getInstance()->getText(id);
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at)) {
        text.replace(at, 2, "\n");
    }
    return text;
}

namespace {

// Reports a failed load but still returns null, so callers test the result and go on with the
// other tables. The returned owner must outlive every node pointer taken from the tree.
GK::OwnedCD readDescription(const std::string& path) {
    GK::OwnedCD tree(GK::loadCDFile(path.c_str(), 0));
    EXPECT_NE(tree, nullptr) << path;
    return tree;
}

// A missing key and an empty value both come back as an empty string.
std::string attribute(const GK::ObjectCD& node, const std::string& key) {
    const auto found = node.attributes.find(key);
    return found != node.attributes.end() ? found->second : std::string();
}

void collect(const GK::ObjectCD& node, const std::set<std::string>& keys, std::vector<std::string>& out) {
    for (const auto& entry : node.attributes) {
        if (keys.count(entry.first) != 0 && !entry.second.empty()) {
            out.push_back(entry.second);
        }
    }
    for (const auto& child : node.children) {
        collect(*child, keys, out);
    }
}

} // namespace

std::vector<std::string> tableNames() {
    std::vector<std::string> names;
    if (GK::OwnedCD data = readDescription("cfg/game.data")) {
        for (const auto& record : data->children) {
            const std::string type = attribute(*record, "type");
            if (type == "0") {
                collect(*record, {"hero_name", "s1_name", "s2_name", "s3_name"}, names);
            } else if (type == "3") {
                collect(*record, {"name"}, names);
            } else if (type == "2") {
                const std::string description = attribute(*record, "description");
                // The colon may be the ASCII or the full-width one. npos is the largest size_t, so
                // the minimum picks the earlier colon, or the only one present: "Goblin: fast"
                // gives "Goblin". With neither, the expectation fails and the whole description is
                // taken.
                const size_t colon = std::min(description.find(':'), description.find("："));
                EXPECT_NE(colon, std::string::npos) << "a gallery entry names its unit: " << description;
                names.push_back(description.substr(0, colon));
            }
        }
    }
    for (const Source& source : contentSources()) {
        // A source ending in ".cfg" fits no suffix rule, so its source path is also the resource
        // path that readDescription needs.
        if (source.path.rfind("build/", 0) == 0 && endsWith(source.path, ".cfg")) {
            if (GK::OwnedCD building = readDescription(source.path)) {
                collect(*building, {"unit_name"}, names);
            }
        }
    }
    if (GK::OwnedCD menu = readDescription("ui/arcmenu/build_site.gk")) {
        // Walks the whole menu with a stack of its own, taking the last child first, so the names
        // do not come in file order. The pointers stay valid because `menu` owns the tree for the
        // length of this block.
        std::vector<const GK::ObjectCD*> open{menu.get()};
        while (!open.empty()) {
            const GK::ObjectCD* node = open.back();
            open.pop_back();
            const std::string name = attribute(*node, "name");
            if (name.rfind("build_", 0) == 0 && endsWith(name, "_text")) {
                names.push_back(attribute(*node, "text"));
            }
            for (const auto& child : node->children) {
                open.push_back(child.get());
            }
        }
    }
    return names;
}

// The pointer leads into the list GameLib holds, so it must not be kept across a reload of the
// tables.
const AchievementInfo* shippedLevel(int counter, int request) {
    for (const AchievementInfo& record : GameLib::getInstance()->getAchievements()) {
        if (record.varId == counter && record.request == request) {
            return &record;
        }
    }
    return nullptr;
}

// Climbs to the topmost parent without asking whether that is the running scene, so a detached
// node can count as shown; a null node gives true.
bool shownOnScreen(ge::GENode* node) {
    for (; node != nullptr; node = node->getParent()) {
        if (!node->isVisible()) {
            return false;
        }
    }
    return true;
}

Picture halved(const Picture& picture) {
    Picture half;
    half.width = picture.width / 2;
    half.height = picture.height / 2;
    half.rgba.assign(size_t(half.width) * half.height * 4, 0);
    for (int y = 0; y < half.height; ++y) {
        for (int x = 0; x < half.width; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        // The row step is the source's full width, not twice the half width; with
                        // an odd width the two differ and the rows would shift. A 5 x 3 picture
                        // becomes 2 x 1, its last column and row unread.
                        sum += picture.rgba[(size_t(2 * y + dy) * picture.width + 2 * x + dx) * 4 + c];
                    }
                }
                // Adding 2 before dividing rounds to nearest: a sum of 43 gives 11, 41 gives 10.
                // The largest sum, 1020, gives 255, so the value fits a byte.
                half.rgba[(size_t(y) * half.width + x) * 4 + c] = uint8_t(c == 3 ? 255 : (sum + 2) / 4);
            }
        }
    }
    return half;
}

// The `access` member is built with the fixture, so the resource root and hook are in place before
// this runs. A derived fixture with its own SetUp must call this one.
void BuiltTextsTest::SetUp() {
    registerLibraryHooks();
    LanguageText::getInstance()->setDirectory("lang/");
}

// Runs before `access` is destroyed, so the cached descriptions and texts go while the data folder
// is still set.
void BuiltTextsTest::TearDown() {
    GK::clearCDCache();
    LanguageText::getInstance()->clear();
}

// Each reset comes before the settings made on the same service, so that it cannot undo them.
// resetPlatformServices leaves PurchaseService alone, so a case that needs another outcome must
// set it itself.
void openPlatformServices() {
    PurchaseService::getInstance()->setOutcome(PurchaseService::kSucceed);
    SystemInfo::getInstance()->reset();
    SystemInfo::getInstance()->setReachability(1);
    GameCenter::getInstance()->reset();
    GameCenter::getInstance()->setLoginAnswer(1);
}

void resetPlatformServices() {
    // Waiting calls run first because they may still touch the services; run after the resets,
    // they could leave state behind for the next case.
    services::runLaterFrameCalls();
    ShareManager::getInstance()->reset();
    SocialService::getInstance()->reset();
    GameCenter::getInstance()->reset();
    SystemInfo::getInstance()->reset();
    ServiceEvents::reset();
    ShareDelegate::getInstance()->setSharing(false);
}

} // namespace contenttest
