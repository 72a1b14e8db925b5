/*
 * Runs the settings store in a temporary home folder and checks both the values it returns and the
 * XML file it leaves. Most tests set values or plant a file, then call reload(), which purges the
 * shared store and opens it again as a restart would. The store and the file utilities are shared
 * by the whole process, so the folder is set before the store is first used and both are purged
 * after each test. A file that cannot be read properly is expected to survive under a name ending
 * in ".bad" while the store carries on with a new one.
 */
#include "platform/GEUserDefault.h"

#include "base/GEFileUtils.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each case gets its own writable folder before the store first works out its path.
class UserDefault : public testing::Test {
protected:
    void SetUp() override { setenv("VEXHOLD_HOME", m_home.path().c_str(), 1); }
    // Purging the store writes it out, so this happens while the temporary folder, a member of the
    // fixture, still exists. Purging the file utilities lets the next test start with its own
    // folder.
    void TearDown() override {
        ge::GEUserDefault::purgeSharedUserDefault();
        ge::GEFileUtils::purgeFileUtils();
    }

    // The folder's path is joined without a separator, so it has to end in a slash.
    std::string filePath() const { return m_home.path() + "UserDefault.xml"; }
    std::string fileText() const { return testsupport::readFile(filePath()); }

    // A restart: the store is flushed and freed, then read again from the file.
    ge::GEUserDefault* reload() {
        // This frees the store, so pointers obtained earlier are no longer valid and callers must
        // go on with the returned one.
        ge::GEUserDefault::purgeSharedUserDefault();
        return ge::GEUserDefault::sharedUserDefault();
    }

    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_home.path())) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator promises no order; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempDir m_home;
};

} // namespace

TEST_F(UserDefault, FreshInstallCreatesAnEmptyStore) {
    ge::GEUserDefault* store = ge::GEUserDefault::sharedUserDefault();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getFilePath(), filePath());
    // The file is there right after the first access, without any flush.
    EXPECT_NE(fileText().find("<userDefaultRoot/>"), std::string::npos) << fileText();
    EXPECT_EQ(store->getIntegerForKey("x", 7), 7);
    EXPECT_EQ(store->getBoolForKey("x", true), true);
    EXPECT_EQ(store->getStringForKey("x", "dflt"), "dflt");
    // Asking again gives the same object, not a second store on the same file.
    EXPECT_EQ(ge::GEUserDefault::sharedUserDefault(), store);
}

TEST_F(UserDefault, ValuesSurviveFlushPurgeAndReload) {
    struct Case {
        const char* key;
        std::string value;
    };
    // The values are ones that plain XML text could lose or alter: markup characters, runs of
    // blanks, a lone blank and line ends. A parser turns a literal "\r\n" into "\n", so the "\r"
    // only survives if it is written in escaped form. The empty string must come back as a stored
    // value and not as the default.
    const std::vector<Case> strings = {
        {"nick", "a<b&c>"},
        {"utf8", "Zoë 雪 🐉"},
        {"markup", "]]><!-- \"q\" 'a' &amp;"},
        {"spaces", "  two  spaces  "},
        {"lines", "one\ntwo\r\nthree\ttab"},
        {"blank", " "},
        {"empty", ""},
    };
    ge::GEUserDefault* store = ge::GEUserDefault::sharedUserDefault();
    for (const Case& c : strings) {
        store->setStringForKey(c.key, c.value);
    }
    store->setIntegerForKey("score", 120);
    store->setIntegerForKey("low", INT_MIN);
    store->setBoolForKey("IsVoted", true);
    store->setBoolForKey("muted", false);
    EXPECT_EQ(store->getIntegerForKey("score", 0), 120) << "values are readable before any flush";

    EXPECT_TRUE(store->flush());
    // Looks at the raw file, because a round trip alone would not show how the characters were
    // written.
    EXPECT_NE(fileText().find("<nick>a&lt;b&amp;c&gt;</nick>"), std::string::npos) << fileText();

    store = reload();
    for (const Case& c : strings) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->getStringForKey(c.key, "missing"), c.value);
    }
    EXPECT_EQ(store->getIntegerForKey("score", 0), 120);
    EXPECT_EQ(store->getIntegerForKey("low", 0), INT_MIN);
    EXPECT_TRUE(store->getBoolForKey("IsVoted", false));
    EXPECT_FALSE(store->getBoolForKey("muted", true));

    // Purging flushes by itself.
    store->setIntegerForKey("late", 5);
    // Nothing flushed the new value explicitly; it can only have reached the file through the
    // purge inside reload().
    store = reload();
    EXPECT_EQ(store->getIntegerForKey("late", 0), 5);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"UserDefault.xml"}) << "no temporary file is left behind";
}

TEST_F(UserDefault, SettingAKeyAgainReplacesItInPlace) {
    ge::GEUserDefault* store = ge::GEUserDefault::sharedUserDefault();
    store->setBoolForKey("IsVoted", true);
    store->setIntegerForKey("rank", 3);
    store->setBoolForKey("IsVoted", false);
    store->setStringForKey("name", "x");
    ASSERT_TRUE(store->flush());

    std::string text = fileText();
    // "IsVoted" was set again after "rank" but keeps its first place, and its old value is gone
    // instead of staying as a second element.
    EXPECT_NE(text.find("<userDefaultRoot><IsVoted>false</IsVoted><rank>3</rank><name>x</name></userDefaultRoot>"),
              std::string::npos)
        << text;
}

TEST_F(UserDefault, StoredTextIsReadAsTheGettersSay) {
    m_home.write("UserDefault.xml", "<?xml version=\"1.0\"?>\n<userDefaultRoot><cap>True</cap><yes>true</yes>"
                                    "<mixed>12abc</mixed><word>abc</word><huge>99999999999</huge><none/>"
                                    "<none>second</none></userDefaultRoot>\n");
    ge::GEUserDefault* store = ge::GEUserDefault::sharedUserDefault();
    // Only the lower-case spelling counts as true. "True" is a present value and reads as false,
    // even though the default passed is true.
    EXPECT_FALSE(store->getBoolForKey("cap", true));
    EXPECT_TRUE(store->getBoolForKey("yes", false));
    // Digits at the start are used and the rest is ignored, so "12abc" gives 12. Text without
    // leading digits gives 0 and not the default, and a number too large for an int stops at
    // INT_MAX.
    EXPECT_EQ(store->getIntegerForKey("mixed", -1), 12);
    EXPECT_EQ(store->getIntegerForKey("word", -1), 0);
    EXPECT_EQ(store->getIntegerForKey("huge", -1), INT_MAX);
    // An element without text: numbers and flags take the default, a string reads empty; the first
    // element of a key wins.
    EXPECT_EQ(store->getIntegerForKey("none", -1), -1);
    EXPECT_TRUE(store->getBoolForKey("none", true));
    EXPECT_EQ(store->getStringForKey("none", "dflt"), "");
}

TEST_F(UserDefault, UnreadableFilesAreSetAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        std::string contents;
    };
    // Two of the files contain a rank, so the -1 read below shows that nothing was taken over from
    // them.
    const Case cases[] = {
        {"zero-length file", ""},
        {"not XML", "\x01\x02garbage"},
        {"another root", "<?xml version=\"1.0\"?><settings><rank>9</rank></settings>"},
        {"entity declarations",
         "<?xml version=\"1.0\"?><!DOCTYPE userDefaultRoot [<!ENTITY e \"9\">]><userDefaultRoot><rank>&e;</rank>"
         "</userDefaultRoot>"},
    };
    // Every file set aside keeps a name of its own: none overwrites an earlier one.
    const std::string setAsideNames[] = {"UserDefault.xml.bad", "UserDefault.xml.2.bad", "UserDefault.xml.3.bad",
                                         "UserDefault.xml.4.bad"};
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        m_home.write("UserDefault.xml", c.contents);
        ge::GEUserDefault* store = reload();
        // Goes back over all files set aside so far: in the third round the first two must still
        // hold their own contents beside the new one.
        for (size_t earlier = 0; earlier <= n; ++earlier) {
            EXPECT_EQ(testsupport::readFile(m_home.path() + setAsideNames[earlier]), cases[earlier].contents);
        }
        EXPECT_EQ(store->getIntegerForKey("rank", -1), -1);
        store->setIntegerForKey("rank", 4);
        store = reload();
        EXPECT_EQ(store->getIntegerForKey("rank", -1), 4) << "the fresh store keeps its values";
        // Closes the store before the next round writes its file. Otherwise the purge in reload()
        // could flush the old store over the contents just planted.
        ge::GEUserDefault::purgeSharedUserDefault();
    }
}

TEST_F(UserDefault, ADamagedFileIsKeptAsideAndWhatItYieldsIsKept) {
    // The text breaks off inside the tag of a third element, after two complete ones that can
    // still be recovered.
    const std::string damaged = "<?xml version=\"1.0\"?>\n<userDefaultRoot><rank>9</rank><name>Zoë</name><sco";
    m_home.write("UserDefault.xml", damaged);
    ge::GEUserDefault* store = ge::GEUserDefault::sharedUserDefault();
    // The copy is compared byte for byte with what was planted, so the original is kept and not a
    // repaired form of it.
    EXPECT_EQ(testsupport::readFile(filePath() + ".bad"), damaged);
    EXPECT_EQ(store->getIntegerForKey("rank", -1), 9);
    EXPECT_EQ(store->getStringForKey("name"), "Zoë");

    store = reload();
    EXPECT_EQ(store->getIntegerForKey("rank", -1), 9) << "the rewritten file reads cleanly";
    EXPECT_EQ(testsupport::readFile(filePath() + ".bad"), damaged);
}

TEST_F(UserDefault, RecoveredStoresReadBackStrictlyAndKeepEveryCharacter) {
    struct Case {
        const char* name;
        std::string damaged;
        const char* recoveredName; // the value of "name" the damaged file still yields; null for none
    };
    const Case cases[] = {
        {"unknown XML version",
         testsupport::readFile(testsupport::fixturePath("regressions/F1-userdefault-recovered-store.xml")), nullptr},
        {"unknown XML version with values",
         "<?xml version=\"0.0\"?><userDefaultRoot><name>Tom &amp; Jerry &lt;3 &gt; Zoë</name></userDefaultRoot>",
         "Tom & Jerry <3 > Zoë"},
        {"cut short", "<?xml version=\"1.0\"?>\n<userDefaultRoot><name>Tom &amp; Jerry &lt;3 &gt; Zoë</name><ran",
         "Tom & Jerry <3 > Zoë"},
        // The recovering parse yields a key of invalid UTF-8, which must not reach the new file.
        {"key of invalid UTF-8", "<?xml version=\"1.0\"?>\n<userDefaultRoot><I\xb7Voted>true</IsVoted><rank>13</rank>",
         nullptr},
    };
    const std::string nick = "a&b <c> \"d\" 'e' &amp; 日本語 🎮";
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        // An empty string would turn this into the case of a zero-length file, for instance if the
        // fixture could not be read.
        ASSERT_FALSE(c.damaged.empty());
        // A folder for each case lets the numbering of set-aside files start anew, so a second
        // ".bad" file found below can only come from this case.
        const std::string home = m_home.path() + "case" + std::to_string(n) + "/";
        std::filesystem::create_directories(home);
        setenv("VEXHOLD_HOME", home.c_str(), 1);
        // The stream is a temporary that closes at the end of the statement, so the contents are
        // on disk before the store opens them.
        std::ofstream(home + "UserDefault.xml", std::ios::binary) << c.damaged;

        ge::GEUserDefault* store = reload();
        EXPECT_EQ(store->getStringForKey("name", "none"), c.recoveredName ? c.recoveredName : "none");
        store->setStringForKey("nick", nick);
        store->setIntegerForKey("rank", 12);
        ASSERT_TRUE(store->flush());

        // The first restart reads the file written by the flush above, the second whatever is on
        // disk after the first has been opened and purged.
        for (int restart = 0; restart < 2; ++restart) {
            SCOPED_TRACE(restart);
            // The store logs a failed strict read to standard output, and the words searched for
            // below must match that message.
            testing::internal::CaptureStdout();
            store = reload();
            std::string log = testing::internal::GetCapturedStdout();
            EXPECT_EQ(log.find("cannot be read"), std::string::npos) << "the store reads strictly: " << log;
            EXPECT_EQ(store->getStringForKey("nick"), nick);
            EXPECT_EQ(store->getIntegerForKey("rank", -1), 12);
            EXPECT_EQ(store->getStringForKey("name", "none"), c.recoveredName ? c.recoveredName : "none");
        }
        EXPECT_EQ(testsupport::readFile(home + "UserDefault.xml.bad"), c.damaged) << "the original stays aside";
        EXPECT_FALSE(std::filesystem::exists(home + "UserDefault.xml.2.bad"));
        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the file begins with a declaration of version 1.0, whatever version the damaged one
        // claimed.
        EXPECT_EQ(testsupport::readFile(home + "UserDefault.xml").rfind("<?xml version=\"1.0\"", 0), 0u);
        ge::GEUserDefault::purgeSharedUserDefault();
    }
}

TEST_F(UserDefault, KeysAndValuesThatWouldBreakTheFileAreRefused) {
    ge::GEUserDefault* store = ge::GEUserDefault::sharedUserDefault();
    store->setStringForKey("good", "kept");
    // Keys become element names, so a key with a blank, a leading digit, a "<", a colon or a
    // broken byte is refused, and so is an empty one.
    const char* badKeys[] = {"two words", "1st", "a<b", "", "ns:key", "I\xb7Voted"};
    for (const char* key : badKeys) {
        store->setStringForKey(key, "x");
    }
    store->setStringForKey(nullptr, "x");
    // These are control characters, broken UTF-8 and a code point that XML does not allow. The
    // string with the NUL is given its length of 8, since it would otherwise end after "nul".
    const std::string badValues[] = {"bell\x07",    std::string("nul\0byte", 8), "\xff\xfe", "\xc3", "\xed\xa0\x80",
                                     "\xef\xbf\xbe"};
    for (const std::string& value : badValues) {
        // All of them go to the key that already has a value, so a single accepted one would
        // replace "kept".
        store->setStringForKey("good", value);
    }
    EXPECT_EQ(store->getStringForKey("good"), "kept");

    store = reload();
    EXPECT_EQ(store->getStringForKey("good"), "kept");
    EXPECT_FALSE(std::filesystem::exists(filePath() + ".bad")) << "the file must still read cleanly";
}

TEST_F(UserDefault, ValuesLiveInMemoryWhenTheFileCannotBeCreated) {
    // The home folder is placed beneath a regular file, where no folder can be created whatever
    // the permissions of the user running the test.
    std::string blocker = m_home.write("blocker", "a file where the folder should be");
    // Replaces the folder chosen in SetUp, which works because the store has not been opened yet.
    setenv("VEXHOLD_HOME", (blocker + "/home").c_str(), 1);
    ge::GEUserDefault* store = ge::GEUserDefault::sharedUserDefault();
    ASSERT_NE(store, nullptr);
    store->setStringForKey("nick", "a<b&c>");
    EXPECT_EQ(store->getStringForKey("nick"), "a<b&c>");
    // The failed write is reported, while the value set above stayed readable from memory.
    EXPECT_FALSE(store->flush());
}
