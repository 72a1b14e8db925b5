#pragma once
// A small game data folder for the start-up tests: every file Game::onInit reads, stored encoded with
// the game's asset codec the way the content build stores it, with a configuration that tests change
// key by key. install() points the file access at the folder and installs the decode hook.

#include "EventReceiver.h"
#include "Object.h"
#include "TestSupport.h"
#include "platform/GEApplication.h"

#include <map>
#include <string>
#include <vector>

namespace gametest {

// The asset codec's encoding of `plain`.
std::string encode(const std::string& plain);

// One CD object as text: "<begin=type>", the attributes, the children, "<end>".
struct CDText {
    std::string type;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<CDText> children;

    std::string str() const;
    // Replaces the value of `key`, appending it when absent.
    void set(const std::string& key, const std::string& value);
    void remove(const std::string& key);
};

// A button at (x, y) drawn with "./b.png" in every state, whose click raises `eventId` at `target`.
CDText clickButton(const std::string& name, int x, int y, int eventId, const std::string& target);

// Records of "cfg/game.data" with every key their reader needs: hero, tower, gallery, upgrade,
// attribute icons, achievement level.
CDText heroRecord(int id);
CDText towerRecord(int id, int lock);
CDText galleryRecord(int id);
CDText upgradeRecord(const std::string& name, int starNeed);
CDText attrIconsRecord();
CDText achievementRecord(const std::string& category, int varId, int request);
// A gate of "cfg/map.data" with `subGates` levels named "gate/<index>-<n>.level" for every
// difficulty.
CDText gateRecord(int gateIndex, int subGates, bool optional = false, int unlockNeedLevel = 1);

// The tables the folder starts with: heroes 0 and 1, towers 1 (lock 0) and 2 (lock -1), one gallery,
// one upgrade, the attribute icons, one achievement; gate 1 with two levels, gate 2 with one.
CDText defaultGameData();
CDText defaultMapData();

class GameDataFolder {
public:
    // Writes a complete, valid data folder.
    GameDataFolder();

    const std::string& path() const { return m_dir.path(); }
    // Writes `plain` encoded to path() + name.
    void writeEncoded(const std::string& name, const std::string& plain) const;
    // Writes `text` as the description source path() + name + ".gk" and its compiled binary as
    // path() + name, the way the content build does; false when it does not compile.
    bool writeDescription(const std::string& name, const CDText& text) const;
    // The configuration that the constructor wrote; change it, then writeConfig.
    CDText& config() { return m_config; }
    void writeConfig() const;
    // Sets the resource root to the folder and installs the substitution table and decode hook.
    void install() const;

    // A language file with one child per language, each holding `texts`.
    static std::string languageFile(const std::vector<std::string>& languages,
                                    const std::map<unsigned, std::string>& texts);

private:
    testsupport::TempDir m_dir;
    CDText m_config;
};

// A description object of a chosen type name ("ActionGroup", "Action" ...); autoreleased like every
// description object.
class TypedObject : public GK::Object {
public:
    explicit TypedObject(const char* type) : m_type(type) {}
    const char* getTypeName() const override { return m_type; }

private:
    const char* m_type;
};

// The children of `node` (none when null) that are description objects named `name`.
size_t countNamed(ge::GENode* node, const std::string& name);

// An event for the "system" receiver with its properties.
inline GK::EventData systemEvent(int id, std::map<std::string, std::string> properties = {}) {
    GK::EventData event;
    event.eventId = id;
    event.eventTarget = "system";
    event.properties = std::move(properties);
    return event;
}

// An application whose device language the test chooses; it registers itself while it lives.
class LocaleApplication : public ge::GEApplication {
public:
    explicit LocaleApplication(ge::geLanguageType language) : m_language(language) {}
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    ge::geLanguageType getCurrentLanguage() override { return m_language; }

private:
    ge::geLanguageType m_language;
};

} // namespace gametest
