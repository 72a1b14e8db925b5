/*
 * Tests ge::GEFileUtils and the loaders built on it: whole-file reads, path resolution, the
 * writable folder, property lists and text files. A read passes its buffer and size through an
 * optional hook, which may change, replace or refuse the data, and the caller then frees the
 * result with delete[]. The tests work on real files in a temporary directory. The shared
 * instance, the notification switch and the hooks' log outlive a single test, so the fixture
 * resets them around each one.
 */
#include "base/GEFileUtils.h"

#include "base/GEArray.h"
#include "base/GEAutoreleasePool.h"
#include "base/GEDictionary.h"
#include "base/GEString.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// What the hooks below saw, and how they answer.
struct HookLog {
    std::vector<std::string> paths;
    std::vector<unsigned long> sizes;
};
// Global because the hooks are plain functions that get no context argument; SetUp clears it.
HookLog g_hookLog;

// Adds one to each byte, so "abc" comes back as "bcd" and a test can tell hooked data from raw
// data. It returns the buffer it was given, so ownership does not move.
unsigned char* recordingHook(const char* path, unsigned char* data, unsigned long* size) {
    g_hookLog.paths.push_back(path);
    // Copied on entry, so the log holds the size the reader passed in, even when a hook changes it
    // afterwards.
    g_hookLog.sizes.push_back(*size);
    for (unsigned long i = 0; i < *size; ++i) {
        data[i] = static_cast<unsigned char>(data[i] + 1);
    }
    return data;
}

// Returns null without freeing the buffer, which stays the reader's to free.
unsigned char* refusingHook(const char* path, unsigned char* data, unsigned long* size) {
    recordingHook(path, data, size);
    return nullptr;
}

// Reports a false size of 1, so a test can see whether that number gets through to the caller.
unsigned char* countChangingHook(const char* path, unsigned char* data, unsigned long* size) {
    recordingHook(path, data, size);
    *size = 1;
    return data;
}

// Hands out a new, longer buffer and frees the one it was given, as the hook contract says.
unsigned char* replacingHook(const char*, unsigned char* data, unsigned long* size) {
    // The trailing parentheses zero the buffer, so the bytes after the 'R' are defined when the
    // test reads them. Being longer than the original, it can also be read at the old size.
    unsigned char* replacement = new unsigned char[*size + 16]();
    replacement[0] = 'R';
    // The array form of delete matches the reader's allocation; read() below frees results the
    // same way.
    delete[] data;
    return replacement;
}

class FileUtils : public testing::Test {
protected:
    void SetUp() override {
        g_hookLog = HookLog();
        m_files = ge::GEFileUtils::sharedFileUtils();
        // Turned back on here because some tests switch it off and the setting is not tied to the
        // instance.
        ge::GEFileUtils::setPopupNotify(true);
    }
    void TearDown() override {
        ge::GEPoolManager::purgePoolManager();
        // Dropping the shared instance also drops its hook, so the next test starts without one.
        ge::GEFileUtils::purgeFileUtils();
    }

    // Reads `path` and returns the bytes, or "<null>"; `size` gets the reported size.
    std::string read(const std::string& path, unsigned long& size, const char* mode = "rb") {
        // An arbitrary start value shows that getFileData sets the size itself, including the 0 it
        // reports on failure.
        size = 12345;
        unsigned char* data = m_files->getFileData(path.c_str(), mode, &size);
        // Built from the reported size and not up to a terminator, so zero bytes in the data are
        // kept.
        std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), size) : "<null>";
        delete[] data;
        return bytes;
    }

    testsupport::TempDir m_dir;
    ge::GEFileUtils* m_files = nullptr;
};

} // namespace

TEST_F(FileUtils, ReadsWholeFilesThroughTheHook) {
    std::string path = m_dir.write("a.txt", "abc");
    unsigned long size = 0;
    EXPECT_EQ(read(path, size), "abc");
    EXPECT_EQ(size, 3u);
    // With no hook installed the read must work and leave the log untouched.
    EXPECT_TRUE(g_hookLog.paths.empty());

    m_files->setFileDataHook(recordingHook);
    EXPECT_EQ(read(path, size), "bcd");
    EXPECT_EQ(size, 3u);
    ASSERT_EQ(g_hookLog.paths.size(), 1u);
    EXPECT_EQ(g_hookLog.paths[0], path);
    EXPECT_EQ(g_hookLog.sizes[0], 3u);
}

TEST_F(FileUtils, ZeroLengthFileGivesAnEmptyBufferAndStillCallsTheHook) {
    m_files->setFileDataHook(recordingHook);
    std::string path = m_dir.write("empty.bin", "");
    unsigned long size = 99;
    unsigned char* data = m_files->getFileData(path.c_str(), "rb", &size);
    // A failed read also reports size 0, so the non-null pointer is what tells an empty file from
    // a failure.
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(g_hookLog.sizes, std::vector<unsigned long>{0});
    delete[] data;
}

TEST_F(FileUtils, HookResultsDecideTheBufferButNotTheSize) {
    std::string path = m_dir.write("data.bin", "hello");
    unsigned long size = 0;

    m_files->setFileDataHook(countChangingHook);
    // Each letter of "hello" moves on by one, which proves that the hook's changes to the bytes
    // are kept.
    EXPECT_EQ(read(path, size), "ifmmp");
    EXPECT_EQ(size, 5u) << "the hook's count must not reach the caller";

    m_files->setFileDataHook(replacingHook);
    std::string replaced = read(path, size);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(replaced[0], 'R');

    // A refusing hook turns the read into a failure; the buffer it was given is freed (the sanitizer
    // reports a leak otherwise).
    ge::GEFileUtils::setPopupNotify(false);
    m_files->setFileDataHook(refusingHook);
    EXPECT_EQ(read(path, size), "<null>");
    EXPECT_EQ(size, 0u);
    // The counting and the refusing hook each logged one call; the replacing hook does not log.
    EXPECT_EQ(g_hookLog.paths.size(), 2u);
}

TEST_F(FileUtils, UnreadablePathsFailCleanlyWithTheNotification) {
    std::string kept = m_dir.write("keep.txt", "precious");
    struct Case {
        const char* name;
        std::string path;
        const char* mode;
    };
    // The directory needs a case of its own: on Linux fopen can open one for reading, and only the
    // read itself fails.
    const Case cases[] = {
        {"missing file", m_dir.path() + "missing.png", "rb"},
        {"directory", m_dir.path(), "rb"},
        {"writing mode", kept, "wb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned long size = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(read(c.path, size, c.mode), "<null>");
        EXPECT_EQ(size, 0u);
        // An exact comparison, so a second message or a different path would fail too.
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[Notification] Get data from file(" + c.path + ") failed!\n");
    }
    EXPECT_EQ(testsupport::readFile(kept), "precious") << "a writing mode must not truncate the file";

    // The switch silences the message only; the read still gives null and size 0.
    ge::GEFileUtils::setPopupNotify(false);
    EXPECT_FALSE(m_files->isPopupNotify());
    unsigned long size = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read(m_dir.path() + "missing.png", size), "<null>");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(FileUtils, RelativePathsResolveAgainstTheResourceRoot) {
    // This font exists both in the plain folder and under hd, so the result shows which one is
    // preferred.
    m_dir.write("res/fonts/a.fnt", "x");
    m_dir.write("res/hd/fonts/a.fnt", "x");
    m_dir.write("res/top.png", "x");
    // Exists only outside hd, so finding it with hd selected proves the fallback to the root.
    m_dir.write("res/fonts/only-plain.png", "x");
    std::string root = m_dir.path() + "res";
    m_files->setResourceRoot(root);
    // A missing trailing slash is added, so paths can be appended directly.
    EXPECT_EQ(m_files->getResourceRoot(), root + "/");

    struct Case {
        const char* resourceDirectory;
        const char* path;
        std::string expected;
    };
    // The resource directory under the root is tried first, then the root itself; if neither has
    // the file, the path comes back unchanged. "fonts/" is a folder and not a file, so it counts
    // as not found, and an absolute path is left alone.
    const Case cases[] = {
        {"", "fonts/a.fnt", root + "/fonts/a.fnt"},
        {"", "top.png", root + "/top.png"},
        {"hd", "fonts/a.fnt", root + "/hd/fonts/a.fnt"},
        {"hd/", "fonts/only-plain.png", root + "/fonts/only-plain.png"},
        {"", "fonts/missing.fnt", "fonts/missing.fnt"},
        {"", "/etc/absolute.png", "/etc/absolute.png"},
        {"", "fonts/", "fonts/"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resourceDirectory) + " | " + c.path);
        m_files->setResourceDirectory(c.resourceDirectory);
        EXPECT_EQ(m_files->fullPathFromRelativePath(c.path), c.expected);
    }

    // Without a root nothing resolves, whatever the working directory holds.
    m_files->setResourceRoot("");
    EXPECT_EQ(m_files->fullPathFromRelativePath("top.png"), "top.png");
}

TEST_F(FileUtils, PurgeForgetsTheHook) {
    m_files->setFileDataHook(recordingHook);
    // After this `m_files` no longer points to a live instance, so the next line asks for the
    // shared one again; TearDown then purges that new one.
    ge::GEFileUtils::purgeFileUtils();
    EXPECT_EQ(ge::GEFileUtils::sharedFileUtils()->getFileDataHook(), nullptr);
}

TEST_F(FileUtils, WriteablePathFollowsTheEnvironmentAndIsCreated) {
    struct Case {
        const char* name;
        const char* vexholdHome;
        const char* xdgDataHome;
        const char* home;
        std::string expected;
    };
    std::string base = m_dir.path();
    // VEXHOLD_HOME comes first and is used as it stands; XDG_DATA_HOME and then HOME follow, each
    // with a subfolder added. An empty VEXHOLD_HOME counts as unset, so the third case falls
    // through to XDG_DATA_HOME.
    const Case cases[] = {
        {"VEXHOLD_HOME", "vh", "xdg", "home", base + "vh/"},
        {"VEXHOLD_HOME with slash", "vh2/", nullptr, "home", base + "vh2/"},
        {"empty VEXHOLD_HOME", "", "xdg", "home", base + "xdg/vexhold/"},
        {"XDG_DATA_HOME", nullptr, "xdg", "home", base + "xdg/vexhold/"},
        {"HOME", nullptr, nullptr, "home", base + "home/.local/share/vexhold/"},
    };
    // Null removes the variable and an empty text sets it to empty, which are separate cases here.
    // Other values are placed under the temporary directory, so no folder is created in the real
    // home.
    auto setOrUnset = [&](const char* name, const char* value) {
        if (!value) {
            unsetenv(name);
        } else {
            setenv(name, *value ? (base + value).c_str() : "", 1);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setOrUnset("VEXHOLD_HOME", c.vexholdHome);
        setOrUnset("XDG_DATA_HOME", c.xdgDataHome);
        setOrUnset("HOME", c.home);
        std::string path = m_files->getWriteablePath();
        EXPECT_EQ(path, c.expected);
        struct stat info;
        // The call has to create the missing parents too: the HOME case needs home, .local, share
        // and vexhold.
        EXPECT_TRUE(stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    }

    // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
    unsetenv("VEXHOLD_HOME");
    setenv("XDG_DATA_HOME", "relative/data", 1);
    setenv("HOME", (base + "home").c_str(), 1);
    EXPECT_EQ(m_files->getWriteablePath(), base + "home/.local/share/vexhold/");
}

TEST_F(FileUtils, FullPathFromRelativeFileTakesTheFolderOfTheResolvedFile) {
    m_dir.write("res/fonts/a.fnt", "x");
    m_files->setResourceRoot(m_dir.path() + "res");
    struct Case {
        const char* fileName;
        const char* relativeFile;
        std::string expected;
    };
    // The second argument is resolved first, then everything after its last slash is replaced by
    // the file name. An unresolved "missing/a.fnt" keeps its own folder, and "a.fnt" has none, so
    // only "b.png" remains. The resulting file need not exist; no b.png is ever written.
    const Case cases[] = {
        {"b.png", "fonts/a.fnt", m_dir.path() + "res/fonts/b.png"},
        {"b.png", "missing/a.fnt", "missing/b.png"},
        {"b.png", "a.fnt", "b.png"},
        {"b.png", "/abs/dir/a.fnt", "/abs/dir/b.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relativeFile);
        EXPECT_EQ(std::string(m_files->fullPathFromRelativeFile(c.fileName, c.relativeFile)), c.expected);
    }
}

namespace {

// Combines nested dictionaries, an array of mixed types, an empty array, booleans, numbers and
// escaped characters, so one parse covers them all.
const char* kSheetPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>hero.png</key>
        <dict>
            <key>frame</key><string>{{2,4},{30,40}}</string>
            <key>rotated</key><true/>
            <key>trimmed</key><false/>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>3</integer>
        <key>scale</key><real>0.5</real>
        <key>aliases</key>
        <array>
            <string>a&lt;b&amp;c&gt;</string>
            <dict><key>n</key><integer>7</integer></dict>
            <array/>
        </array>
    </dict>
</dict>
</plist>
)";

// dynamic_cast passes null through, so a missing key and a value of another type both give the
// marker text instead of a crash.
std::string textAt(ge::GEDictionary* dict, const char* key) {
    ge::GEString* value = dynamic_cast<ge::GEString*>(dict->objectForKey(key));
    return value ? value->getString() : "<not a string>";
}

} // namespace

TEST_F(FileUtils, PropertyListsBecomeDictionariesArraysAndStrings) {
    m_dir.write("res/sheets/sheet.plist", kSheetPlist);
    m_files->setResourceRoot(m_dir.path() + "res");

    ge::GEDictionary* root = ge::GEDictionary::createWithContentsOfFileThreadSafe("sheets/sheet.plist");
    ASSERT_NE(root, nullptr);
    // This variant hands the caller an owned reference and puts nothing in the pool, so the test
    // must release the tree itself.
    EXPECT_EQ(root->retainCount(), 1u);
    EXPECT_EQ(root->getAutoreleaseCount(), 0u);
    ASSERT_EQ(root->count(), 2u);
    // Entries keep the order of the document.
    EXPECT_EQ(root->firstElement()->getStrKey(), "frames");

    auto* frames = dynamic_cast<ge::GEDictionary*>(root->objectForKey("frames"));
    ASSERT_NE(frames, nullptr);
    // A second reference here would mean that the parser kept one of its own, and the tree would
    // leak.
    EXPECT_EQ(frames->retainCount(), 1u) << "the tree owns its values";
    auto* hero = dynamic_cast<ge::GEDictionary*>(frames->objectForKey("hero.png"));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(textAt(hero, "frame"), "{{2,4},{30,40}}");
    // Booleans are stored as the strings "1" and "0", not as a type of their own.
    EXPECT_EQ(textAt(hero, "rotated"), "1");
    EXPECT_EQ(textAt(hero, "trimmed"), "0");

    auto* metadata = dynamic_cast<ge::GEDictionary*>(root->objectForKey("metadata"));
    ASSERT_NE(metadata, nullptr);
    // Numbers also stay text as written in the file; intValue() converts them on request.
    EXPECT_EQ(textAt(metadata, "format"), "3");
    EXPECT_EQ(metadata->valueForKey("format")->intValue(), 3);
    EXPECT_EQ(textAt(metadata, "scale"), "0.5");
    auto* aliases = dynamic_cast<ge::GEArray*>(metadata->objectForKey("aliases"));
    ASSERT_NE(aliases, nullptr);
    ASSERT_EQ(aliases->count(), 3u);
    auto* first = dynamic_cast<ge::GEString*>(aliases->objectAtIndex(0));
    ASSERT_NE(first, nullptr);
    // The escapes for <, & and > are decoded into single characters and joined with the
    // surrounding text.
    EXPECT_EQ(first->getString(), "a<b&c>");
    auto* nested = dynamic_cast<ge::GEDictionary*>(aliases->objectAtIndex(1));
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(textAt(nested, "n"), "7");
    // A self-closing <array/> still gives an array object, not a gap in the list.
    auto* emptyArray = dynamic_cast<ge::GEArray*>(aliases->objectAtIndex(2));
    ASSERT_NE(emptyArray, nullptr);
    EXPECT_EQ(emptyArray->count(), 0u);
    // Releasing the root frees the whole tree (the sanitizer reports anything left).
    root->release();

    // This variant leaves the dictionary to the pool, so the test must not release it; TearDown
    // does that by purging.
    ge::GEDictionary* pooled = ge::GEDictionary::createWithContentsOfFile("sheets/sheet.plist");
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->getAutoreleaseCount(), 1u);
    EXPECT_EQ(pooled->count(), 2u);
}

TEST_F(FileUtils, UnreadablePropertyListsGiveEmptyDictionaries) {
    // Well-formed, but its top level is an array, which cannot be returned as a dictionary.
    m_dir.write("res/array.plist", "<plist><array><string>x</string></array></plist>");
    // Breaks off after a key, and that lone key must not show up in the result.
    m_dir.write("res/broken.plist", "<plist><dict><key>a</key>");
    m_files->setResourceRoot(m_dir.path() + "res");
    for (const char* path : {"missing.plist", "array.plist", "broken.plist"}) {
        SCOPED_TRACE(path);
        ge::GEDictionary* dict = m_files->dictionaryWithContentsOfFile(path);
        ASSERT_NE(dict, nullptr);
        EXPECT_EQ(dict->count(), 0u);
        // The caller owns the result even when the file could not be used, so each empty
        // dictionary is released here.
        dict->release();
    }
}

TEST_F(FileUtils, StringsFromFilesPassTheHookAndEndAtAZeroByte) {
    // The hook adds one to every byte, so 0xFF becomes the zero byte that ends the text.
    std::string path = m_dir.write("font.fnt", "abc\xff"
                                               "def");
    m_files->setFileDataHook(recordingHook);
    ge::GEString* text = ge::GEString::createWithContentsOfFile(path.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "bcd");
    // The hook sees all 7 bytes, "abc", 0xFF and "def"; the text is cut to 3 only afterwards.
    EXPECT_EQ(g_hookLog.sizes, std::vector<unsigned long>{7});

    ge::GEFileUtils::setPopupNotify(false);
    // A file that cannot be read gives null, while the empty file below gives a string object, so
    // callers can tell the two apart.
    EXPECT_EQ(ge::GEString::createWithContentsOfFile((m_dir.path() + "missing.fnt").c_str()), nullptr);
    ge::GEString* empty = ge::GEString::createWithContentsOfFile(m_dir.write("empty.fnt", "").c_str());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getString(), "");
}
