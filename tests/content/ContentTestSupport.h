#pragma once
// Helpers of the content tests: the content sources and what each becomes (by the same suffix rules
// as content/CMakeLists.txt), the built data folder and its plain copy, the game's asset decoding and
// running the content tools.

#include "ImageFixtures.h"
#include "base/GEArray.h"
#include "nodes/GENode.h"
#include "support/ToolSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

struct AchievementInfo;

namespace contenttest {

// Every descendant of `node` (itself included) that is a T, depth first.
template <class T> void collect(ge::GENode* node, std::vector<T*>& out) {
    if (node == nullptr) {
        return;
    }
    if (T* found = dynamic_cast<T*>(node)) {
        out.push_back(found);
    }
    const ge::GEArray* children = node->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        collect(static_cast<ge::GENode*>(children->objectAtIndex(i)), out);
    }
}
template <class T> std::vector<T*> collect(ge::GENode* node) {
    std::vector<T*> out;
    collect(node, out);
    return out;
}

// One file a source becomes: its resource path, whether the data folder stores it encoded, and the
// tool (its binary) that makes it, empty for a copied file.
struct Output {
    std::string path;
    bool encoded = false;
    std::string tool;
};

struct Source {
    std::string path; // relative to content/
    std::vector<Output> outputs;
};

// Every source under content/ (its README and build files aside), sorted by path.
std::vector<Source> contentSources();
// Every output of every source, sorted by path.
std::vector<Output> contentOutputs();

using tools::endsWith;

// Sounds and property lists are read past the file-data hook and stored plain; everything else the
// engine reads through its file access is stored encoded.
bool storedPlain(const std::string& path);

std::string sourcePath(const std::string& path);
std::string dataPath(const std::string& path);
std::string plainPath(const std::string& path);

// Every file under `folder` (ending in "/"), relative to it and sorted.
std::vector<std::string> filesUnder(const std::string& folder);

// The bytes decoded, or encoded, with the game's substitution table.
std::string decodeAsset(const std::string& bytes);
std::string encodeAsset(const std::string& bytes);

// Points the engine's file access at the data folder with the game's decoding hook installed, as the
// game is at launch; the destructor takes the hook out again.
class DataFolderAccess {
public:
    DataFolderAccess();
    ~DataFolderAccess();
    DataFolderAccess(const DataFolderAccess&) = delete;
    DataFolderAccess& operator=(const DataFolderAccess&) = delete;
};

// A test that reads the built data in the game's languages: the data folder's access in place, the
// library's look-ups hooked in and the texts read from lang/ (each test picks its language); after it,
// the description cache and the texts are emptied.
class BuiltTextsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    DataFolderAccess access;
};

// A PNG file decoded to 8-bit RGBA, rows from the top.
using Picture = imagefixtures::RgbaImage;
inline bool readPicture(const std::string& path, Picture& picture) {
    return imagefixtures::readRgbaPng(path, picture);
}
// The picture at half its width and height (odd ones rounded down), each pixel the rounded mean of a
// square of four, opaque; for the shots written into the documentation.
Picture halved(const Picture& picture);

// Runs `tool` with the arguments (each quoted); returns its exit status and, in `output`, what it
// printed on standard output and standard error.
int runTool(const std::string& tool, const std::vector<std::string>& arguments, std::string* output = nullptr);

// A source a tool must refuse: written as `sourceName` into a fresh folder, the tool run on it for
// `output` must exit with status 1, print `message` and leave no file but the source.
struct Refusal {
    const char* name;
    const char* sourceName;
    const char* input;
    const char* output;
    const char* message;
};
void expectToolRefuses(const std::string& tool, const std::vector<Refusal>& refusals);

// The game's two languages, as Game::setLanguage takes them.
inline constexpr const char* kLanguages[] = {"English", "Chinese"};

// The texts of a language file ("English", "Chinese") by id, from the build's plain copy.
std::map<unsigned, std::string> languageTextsById(const std::string& language);

// The text of that id in the game's current language as a plot dialog types it: its "\n" pairs become
// line breaks.
std::string typedText(unsigned id);

// The names of everything the game's tables hold, in the current language (read through the file
// access, so with the data folder's access and the library's text look-up in place): the heroes and their
// skills, the towers and the gallery's units (the name before its description's colon) of cfg/game.data,
// the units the buildings train, and the buildings a build site offers.
std::vector<std::string> tableNames();

// The first achievement level of the loaded game tables that watches `counter` with target `request`;
// null when there is none.
const AchievementInfo* shippedLevel(int counter, int request);

// Whether the node and every node above it are visible.
bool shownOnScreen(ge::GENode* node);

// The platform services a played purchase and achievement need: every purchase succeeds, the device
// is online, and the game centre, emptied, logs the player in when asked.
void openPlatformServices();

// Runs the calls left for a later frame, then empties the platform services a played case used
// (sharing, the social service, the game centre, the device's system information, the service events).
void resetPlatformServices();

} // namespace contenttest
