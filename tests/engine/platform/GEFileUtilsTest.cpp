/*
 * Checks how GEFileUtils reads files, resolves relative paths and picks a writeable directory,
 * working on real files in a temporary directory. The fixture fetches the shared instance before
 * each test and purges it afterwards, so a hook set by one test does not reach the next. The
 * recording hooks write what they were given to g_hookLog, and the tests compare that log with the
 * bytes and the size the caller gets back. A failed read shows as a null buffer, a size of zero
 * and, while the notification is on, one line on stderr.
 */
#include "platform/GEFileUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// What the hooks below saw, and how they answer.
struct HookLog {
    // Both lists grow together, one entry per recorded call, so the same index in each describes
    // the same read.
    std::vector<std::string> paths;
    std::vector<unsigned long> sizes;
};
HookLog g_hookLog;

// Logs the path and size first, then adds one to each byte in place: "abc" comes back as "bcd",
// which lets a test tell hooked bytes from raw ones. It hands back the buffer it was given, so
// nothing is allocated or freed here.
unsigned char* recordingHook(const char* path, unsigned char* data, unsigned long* size) {
    g_hookLog.paths.push_back(path);
    g_hookLog.sizes.push_back(*size);
    for (unsigned long i = 0; i < *size; ++i) {
        data[i] = static_cast<unsigned char>(data[i] + 1);
    }
    return data;
}

// Returns null without freeing the data, which leaves the buffer to the reader. Freeing it here as
// well would free it twice.
unsigned char* refusingHook(const char* path, unsigned char* data, unsigned long* size) {
    recordingHook(path, data, size);
    return nullptr;
}

unsigned char* countChangingHook(const char* path, unsigned char* data, unsigned long* size) {
    // The log has to be written before the count is overwritten, otherwise it would hold 1 instead
    // of the real size.
    recordingHook(path, data, size);
    *size = 1;
    return data;
}

// Hands out a new, longer buffer and frees the one it was given, as the hook contract says.
unsigned char* replacingHook(const char*, unsigned char* data, unsigned long* size) {
    // The trailing parentheses zero the new buffer, so the bytes after the 'R' are defined when
    // the caller copies them: a five-byte file reads back as 'R' and four zeros. No entry goes
    // into g_hookLog.
    unsigned char* replacement = new unsigned char[*size + 16]();
    replacement[0] = 'R';
    delete[] data;
    return replacement;
}

class FileUtils : public testing::Test {
protected:
    void SetUp() override {
        // The log and the notification setting live outside the fixture object, and some tests
        // switch the notification off, so both are put back before each test.
        g_hookLog = HookLog();
        m_files = ge::GEFileUtils::sharedFileUtils();
        ge::GEFileUtils::setPopupNotify(true);
    }
    void TearDown() override { ge::GEFileUtils::purgeFileUtils(); }

    // Reads `path` and returns the bytes, or "<null>"; `size` gets the reported size.
    std::string read(const std::string& path, unsigned long& size, const char* mode = "rb") {
        // No test file has this length, so a later 5, 3 or 0 must have been written by
        // getFileData.
        size = 12345;
        unsigned char* data = m_files->getFileData(path.c_str(), mode, &size);
        std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), size) : "<null>";
        // The buffer belongs to the caller. After a failed read the pointer is null, and delete[]
        // on null does nothing.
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
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    // The braces make a list with the single element 0, so this checks both that the hook ran
    // exactly once and that it saw a size of zero.
    EXPECT_EQ(g_hookLog.sizes, std::vector<unsigned long>{0});
    delete[] data;
}

TEST_F(FileUtils, HookResultsDecideTheBufferButNotTheSize) {
    std::string path = m_dir.write("data.bin", "hello");
    unsigned long size = 0;

    m_files->setFileDataHook(countChangingHook);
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
    // The count is two because countChangingHook and refusingHook each logged one read, while
    // replacingHook logs none.
    EXPECT_EQ(g_hookLog.paths.size(), 2u);
}

TEST_F(FileUtils, UnreadablePathsFailCleanlyWithTheNotification) {
    std::string kept = m_dir.write("keep.txt", "precious");
    struct Case {
        const char* name;
        std::string path;
        const char* mode;
    };
    // The last case aims a writing mode at a file that exists, so the check after the loop can
    // show that its contents survived the refused read.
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
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[Notification] Get data from file(" + c.path + ") failed!\n");
    }
    EXPECT_EQ(testsupport::readFile(kept), "precious") << "a writing mode must not truncate the file";

    ge::GEFileUtils::setPopupNotify(false);
    EXPECT_FALSE(m_files->isPopupNotify());
    unsigned long size = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(read(m_dir.path() + "missing.png", size), "<null>");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(FileUtils, RelativePathsResolveAgainstTheResourceRoot) {
    m_dir.write("res/fonts/a.fnt", "x");
    m_dir.write("res/hd/fonts/a.fnt", "x");
    m_dir.write("res/top.png", "x");
    m_dir.write("res/fonts/only-plain.png", "x");
    std::string root = m_dir.path() + "res";
    m_files->setResourceRoot(root);
    // The root was set without a closing slash and comes back with one, so a relative path can be
    // appended to it directly.
    EXPECT_EQ(m_files->getResourceRoot(), root + "/");

    struct Case {
        const char* resourceDirectory;
        const char* path;
        std::string expected;
    };
    // With "hd" set, fonts/a.fnt is taken from res/hd/fonts although res/fonts has one too, while
    // only-plain.png, absent under hd, falls back to res/fonts. Paths that name no file under the
    // root come back exactly as given.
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
    ge::GEFileUtils::purgeFileUtils();
    // The instance is fetched again because m_files was obtained before the purge.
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
    // The rows run in order of precedence: VEXHOLD_HOME is used as it stands, XDG_DATA_HOME gets
    // "vexhold/" appended, and HOME gets ".local/share/vexhold/".
    const Case cases[] = {
        {"VEXHOLD_HOME", "vh", "xdg", "home", base + "vh/"},
        {"VEXHOLD_HOME with slash", "vh2/", nullptr, "home", base + "vh2/"},
        {"empty VEXHOLD_HOME", "", "xdg", "home", base + "xdg/vexhold/"},
        {"XDG_DATA_HOME", nullptr, "xdg", "home", base + "xdg/vexhold/"},
        {"HOME", nullptr, nullptr, "home", base + "home/.local/share/vexhold/"},
    };
    auto setOrUnset = [&](const char* name, const char* value) {
        if (!value) {
            unsetenv(name);
        } else {
            // An empty value is passed on without the base directory in front; with it, the
            // variable would no longer be empty. Null takes the other branch and removes the
            // variable.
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
        // The test creates none of these directories itself, so finding one here shows that
        // getWriteablePath made it, parents included.
        EXPECT_TRUE(stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    }

    // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
    unsetenv("VEXHOLD_HOME");
    setenv("XDG_DATA_HOME", "relative/data", 1);
    setenv("HOME", (base + "home").c_str(), 1);
    EXPECT_EQ(m_files->getWriteablePath(), base + "home/.local/share/vexhold/");
}
