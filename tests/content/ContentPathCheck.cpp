/*
 * Gathers the file names mentioned in the data files under a root folder and reports those that
 * lead to no file and no sprite frame. A Collector picks a reader for each file by its extension
 * or first bytes, and the readers pass the strings they find to one filter that keeps what looks
 * like a path. Names of sprite frames gather in a set shared by all files. Checking therefore
 * starts only after every file has been collected, since a description may name a frame of a list
 * that is read later.
 */
#include "ContentPathCheck.h"

#include "ContentTestSupport.h"
#include "Csv.h"
#include "MemFile.h"
#include "ObjectCD.h"
#include "StringUtils.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TestSupport.h"
#include "base/GEArray.h"
#include "base/GEDictionary.h"
#include "base/GEFileUtils.h"
#include "base/GEString.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <set>

namespace contenttest {

namespace {

// The extensions of the files the game and the engine read.
const char* const kFileExtensions[] = {".png",   ".jpg", ".jpeg", ".pvr", ".ccz",   ".gz",   ".gk",
                                       ".tmd",   ".cfg", ".lang", ".csv", ".build", ".data", ".slot",
                                       ".plist", ".fnt", ".wav",  ".ogg", ".mp3"};

// The comparison ignores case, so "a/B.PNG" counts, while a bare ".png" does not because something
// must stand before the extension. Text with a blank or tab is taken as prose.
bool looksLikePath(const std::string& text) {
    if (text.empty() || text.find_first_of(" \t") != std::string::npos) {
        return false;
    }
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* extension : kFileExtensions) {
        if (endsWith(lower, extension) && lower.size() > std::string(extension).size()) {
            return true;
        }
    }
    return false;
}

// One mention of a path: the data file holding it, the place inside that file for the report, and
// the path as written. A file that cannot be read is also recorded this way, with a note in
// parentheses as its path, so that it surfaces as a problem instead of passing as a file without
// names.
struct Named {
    std::string file;
    std::string where;
    std::string path;
};

// Results add up over calls of collectFile. The root is joined to file names by plain
// concatenation, so it must end with a slash.
class Collector {
public:
    explicit Collector(const std::string& root) : m_root(root) {}

    // The order of the tests matters: property lists and fonts go by extension, then descriptions
    // by their content, and tables come last, so a table containing "<begin=" would be read as CD
    // text. Stored files are decoded first, because the content tests need plain bytes. A file of
    // no listed kind adds nothing.
    void collectFile(const std::string& file) {
        std::string bytes = testsupport::readFile(m_root + file);
        if (!storedPlain(file)) {
            bytes = decodeAsset(bytes);
        }
        if (endsWith(file, ".plist")) {
            collectPropertyList(file);
        } else if (endsWith(file, ".fnt")) {
            collectFontPages(file, bytes);
        } else if (bytes.compare(0, 4, "TMD ") == 0) {
            collectDescription(file, bytes);
        } else if (bytes.find("<begin=") != std::string::npos) {
            collectCDText(file, bytes);
        } else if (endsWith(file, ".csv")) {
            collectTable(file, bytes);
        }
    }

    const std::vector<Named>& named() const { return m_named; }
    const std::set<std::string>& frameNames() const { return m_frameNames; }

private:
    void addValue(const std::string& file, const std::string& where, const std::string& value) {
        if (value.empty() || value[0] == '(') {
            return; // an expression, evaluated at run time
        }
        // Unit type names (file names without their folder): keys of the restrain table, the unit kind a
        // script event marks.
        for (const char* key : {" restrain_type", " restrain_target", " attach_to"}) {
            // The leading blank makes the whole attribute name match, since the callers for CD
            // objects and nodes build the place as a prefix, a blank and the name.
            if (endsWith(where, key)) {
                return;
            }
        }
        // One value may list several files: "a.png, b.png" gives two entries. Trimming has to come
        // before the path test, which would reject " b.png" for its blank.
        std::vector<std::string> parts;
        GK::split(parts, value, ",", 0);
        for (std::string part : parts) {
            GK::trim(part);
            if (looksLikePath(part)) {
                m_named.push_back({file, where, part});
            }
        }
    }

    void collectCDObject(const std::string& file, const GK::ObjectCD& object) {
        for (const auto& attribute : object.attributes) {
            // The line is the object's own, so all its attributes report the same one.
            addValue(file, "line " + std::to_string(object.line) + " " + attribute.first, attribute.second);
        }
        for (const auto& child : object.children) {
            collectCDObject(file, *child);
        }
    }

    void collectCDText(const std::string& file, const std::string& bytes) {
        GK::MemFile stream;
        stream.open(file.c_str(), GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 0, bytes.data());
        GK::ObjectCD* tree = GK::loadCD(stream, file.c_str(), 0);
        if (tree == nullptr) {
            m_named.push_back({file, "whole file", "(not a readable CD text)"});
            return;
        }
        collectCDObject(file, *tree);
        // The tree belongs to this method; the recorded entries hold copies of its strings and
        // outlive it.
        GK::freeCD(tree);
    }

    void collectNode(const std::string& file, const GK::TMD::Node& node) {
        for (const auto& attribute : node.getAttributes()) {
            // A compiled node keeps an expression apart from the value, so the test for "(" in
            // addValue would not see it here.
            if (attribute.second.expression.empty()) {
                addValue(file, node.getName() + " " + attribute.first, attribute.second.value);
            }
        }
        for (const auto& child : node.getChildren()) {
            collectNode(file, *child);
        }
    }

    void collectDescription(const std::string& file, const std::string& bytes) {
        GK::MemFile stream;
        stream.open(file.c_str(), GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 0, bytes.data());
        GK::TMD::Describe describe;
        if (!describe.load(stream, file.c_str())) {
            m_named.push_back({file, "whole file", "(not a readable TMD file)"});
            return;
        }
        collectNode(file, *describe.getRoot());
    }

    void collectTable(const std::string& file, const std::string& bytes) {
        GK::MemFile stream;
        stream.open(file.c_str(), GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 0, bytes.data());
        GK::CSV table;
        table.parse(stream);
        for (const std::string& cell : table.getHeader()) {
            addValue(file, "row 1", cell);
        }
        // A campaign table (fifth column "farmer") names the units of its group rows, those with an
        // empty first cell, without their folder.
        const bool campaign = table.getHeader().size() > 4 && table.getHeader()[4] == "farmer";
        for (size_t row = 0; row < table.getRowCount(); ++row) {
            const std::vector<std::string>& cells = table.getRow(row);
            for (size_t column = 0; column < cells.size(); ++column) {
                // The test of the column comes before cells[4] is read, so rows shorter than five
                // cells are never read past their end.
                const bool unit = campaign && column == 4 && cells[0].empty() && !cells[4].empty();
                // Data rows count from 0 below the header, which is row 1, so row 0 is reported as
                // "row 2".
                addValue(file, "row " + std::to_string(row + 2), unit ? "farmer/" + cells[4] : cells[column]);
            }
        }
    }

    void collectFontPages(const std::string& file, const std::string& bytes) {
        std::vector<std::string> lines;
        GK::split(lines, bytes, "\r\n", 0);
        for (const std::string& line : lines) {
            const size_t first = line.find('"');
            // In a line such as page id=0 file="a.png" the quotes are at 15 and 21, which gives
            // the 5 characters between them. A line without two quotes leaves the second position
            // at npos and is skipped.
            const size_t second = first == std::string::npos ? first : line.find('"', first + 1);
            if (line.compare(0, 7, "page id") == 0 && second != std::string::npos) {
                addValue(file, "page", line.substr(first + 1, second - first - 1));
            }
        }
    }

    // Strings anywhere in the list, but not the aliases of frames (names, not files); the keys of a
    // sprite sheet's "frames" are frame names that descriptions may name.
    void collectPlistObject(const std::string& file, const std::string& key, ge::GEObject* object) {
        if (auto* text = dynamic_cast<ge::GEString*>(object)) {
            addValue(file, key, text->getString());
        } else if (auto* array = dynamic_cast<ge::GEArray*>(object)) {
            // Aliases join the frame names, so a description may name a picture by its alias. The
            // return keeps them from addValue, where an alias like "hero.png" would be taken for a
            // file.
            if (key == "aliases") {
                for (unsigned int i = 0; i < array->count(); ++i) {
                    if (auto* alias = dynamic_cast<ge::GEString*>(array->objectAtIndex(i))) {
                        m_frameNames.insert(alias->getString());
                    }
                }
                return;
            }
            for (unsigned int i = 0; i < array->count(); ++i) {
                // Array entries inherit the key of their array, as they have none of their own to
                // report.
                collectPlistObject(file, key, array->objectAtIndex(i));
            }
        } else if (auto* dictionary = dynamic_cast<ge::GEDictionary*>(object)) {
            for (ge::GEDictElement* element = dictionary->firstElement(); element; element = element->next()) {
                // The key tested is that of the dictionary being walked, not of the element, so
                // just the direct children of "frames" count as frame names.
                if (key == "frames") {
                    m_frameNames.insert(element->getStrKey());
                }
                collectPlistObject(file, element->getStrKey(), element->getObject());
            }
        }
    }

    void collectPropertyList(const std::string& file) {
        ge::GEDictionary* list =
            ge::GEFileUtils::sharedFileUtils()->dictionaryWithContentsOfFile((m_root + file).c_str());
        collectPlistObject(file, "", list);
        list->release();
    }

    std::string m_root;
    std::vector<Named> m_named;
    std::set<std::string> m_frameNames;
};

bool fileExists(const std::string& path) {
    std::error_code error;
    // The overload with an error code returns false on failure instead of throwing; a folder of
    // that name does not count either.
    return std::filesystem::is_regular_file(path, error);
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The slash stays on, so "ui/a.tmd" gives "ui/" and a file at the root gives an empty text;
    // both can be put straight before a name.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A picture named "list.plist|frame": a frame of a sprite-frame list the data folder holds, the list
// named from the resource root or from the folder of the file that names it.
bool isFrameOfList(const std::string& root, const std::string& folder, const std::string& path,
                   const std::set<std::string>& frameNames) {
    const size_t bar = path.find('|');
    if (bar == std::string::npos || frameNames.count(path.substr(bar + 1)) == 0) {
        return false;
    }
    const std::string list = path.substr(0, bar);
    return fileExists(root + list) ||
           fileExists(std::filesystem::path(root + folder + list).lexically_normal().generic_string());
}

} // namespace

PathCheckResult checkNamedPaths(const std::string& root) {
    Collector collector(root);
    for (const std::string& file : filesUnder(root)) {
        collector.collectFile(file);
    }
    PathCheckResult result;
    for (const Named& named : collector.named()) {
        ++result.namedPaths;
        // Normalizing resolves steps upward: "../pic/x.png" named by "gate/a.csv" becomes
        // "pic/x.png" under the root.
        const std::string besideFile =
            std::filesystem::path(root + folderOf(named.file) + named.path).lexically_normal().generic_string();
        // A campaign table names its units by file name; the game reads them from "farmer/".
        const bool campaignUnit = endsWith(named.file, ".csv") && named.file.compare(0, 5, "gate/") == 0 &&
                                  fileExists(root + "farmer/" + named.path);
        if (fileExists(root + named.path) || fileExists(besideFile) || campaignUnit ||
            collector.frameNames().count(named.path) ||
            isFrameOfList(root, folderOf(named.file), named.path, collector.frameNames())) {
            continue;
        }
        result.problems.push_back(named.file + ": " + named.where + ": " + named.path);
    }
    return result;
}

// Returns the names in the order found, repeats included, without checking that they exist. For an
// unreadable CD text or description the result is the note in parentheses.
std::vector<std::string> pathsNamedBy(const std::string& root, const std::string& file) {
    Collector collector(root);
    collector.collectFile(file);
    std::vector<std::string> paths;
    for (const Named& named : collector.named()) {
        paths.push_back(named.path);
    }
    return paths;
}

} // namespace contenttest
