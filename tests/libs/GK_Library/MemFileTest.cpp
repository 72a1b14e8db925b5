/*
 * Pins down the in-memory file's reading, writing, seeking and line splitting, the length-prefixed
 * string reader built on it, and the loading of assets into such a file. Most tests feed literal
 * bytes through one helper that opens a file over them, then check return values and position
 * after each call, since later calls go on from where earlier ones stopped. The asset tests use a
 * fixture that sets a resource root and moves the process elsewhere. Root, working directory and
 * data hook are process-wide, so the fixture puts them back after each test.
 */
#include "MemFile.h"

#include "LogCapture.h"
#include "TestSupport.h"
#include "base/GEFileUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A read-only MemFile over a copy of `bytes`.
void openBytes(GK::MemFile& file, const std::string& bytes) {
    // A failed ASSERT leaves only this helper, so the calling test goes on with a file that is
    // still closed.
    ASSERT_TRUE(file.open("mem", GK::kAssetFileFlags, static_cast<uint32_t>(bytes.size()), 512, bytes.data()));
}

// Splits the whole input by calling readLine until eof. The returned length must equal the text's
// size, so line endings are not counted in it.
std::vector<std::string> readAllLines(const std::string& bytes) {
    GK::MemFile file;
    openBytes(file, bytes);
    std::vector<std::string> lines;
    std::string line;
    while (!file.eof()) {
        uint32_t length = file.readLine(line);
        EXPECT_EQ(length, line.size());
        lines.push_back(line);
    }
    return lines;
}

// Six bytes read in fours give 4, then 2, then 0. The short read overwrites only the first two
// bytes of the buffer, hence the two-character comparison.
TEST(MemFile, ReadStopsAtTheEnd) {
    GK::MemFile file;
    openBytes(file, "abcdef");
    char buffer[8] = {};
    EXPECT_EQ(file.read(buffer, 4), 4u);
    EXPECT_EQ(file.read(buffer, 4), 2u) << "a read straddling the end returns what is left";
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_EQ(file.read(buffer, 4), 0u);
    EXPECT_TRUE(file.eof());
    EXPECT_EQ(file.read(nullptr, 4), 0u);
}

TEST(MemFile, WritesAreCutOnReadOnlyFilesAndGrowByStepsOnWritableOnes) {
    GK::MemFile readOnly;
    openBytes(readOnly, std::string(10, 'x'));
    readOnly.seek(6, 0);
    // From position 6 of 10 only four bytes fit, so "56" is dropped and the size stays 10.
    EXPECT_EQ(readOnly.write("123456", 6), 4u);
    EXPECT_EQ(readOnly.getSize(), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(readOnly.getBuffer()), 10), "xxxxxx1234");
    EXPECT_EQ(readOnly.getLength(), 10u);

    GK::MemFile growable;
    ASSERT_TRUE(growable.open("w", GK::kMemFileWrite, 512, 512, nullptr));
    std::vector<char> data(1000, 'd');
    // Growth goes in steps of 512: 1000 bytes do not fit in the first 512, so the size becomes
    // 1024 while the length counts only the bytes written.
    EXPECT_EQ(growable.write(data.data(), 1000), 1000u);
    EXPECT_EQ(growable.getSize(), 1024u);
    EXPECT_EQ(growable.getLength(), 1000u);
    EXPECT_EQ(growable.tell(), 1000u);

    // 600 letters, the bar and two digits make 603 characters. They start at offset 1000, so the
    // bar lands at 1600 and the length becomes 1603.
    EXPECT_EQ(growable.printf("%s|%d", std::string(600, 'p').c_str(), 42), 603u) << "texts over 512 bytes are whole";
    EXPECT_EQ(growable.getLength(), 1603u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(growable.getBuffer()) + 1600, 3), "|42");
}

TEST(MemFile, SeekNeverLeavesTheData) {
    GK::MemFile file;
    openBytes(file, std::string(20, 's'));
    file.seek(-4, 2);
    EXPECT_EQ(file.tell(), 20u) << "whence 2 goes to the end and ignores the offset";
    file.seek(5, 0);
    file.seek(10, 1);
    EXPECT_EQ(file.tell(), 15u);
    file.seek(10, 1);
    EXPECT_EQ(file.tell(), 20u);
    file.seek(3, 0);
    file.seek(-5, 1);
    EXPECT_EQ(file.tell(), 20u) << "a position that wrapped below zero is set to the size";
    file.seek(2, 7);
    EXPECT_EQ(file.tell(), 20u);
}

// CR LF and CR NUL each count as one ending, while two CRs are two endings with an empty line
// between. An ending at the very end of the data adds no empty line after it. Cases holding a NUL
// pass an explicit length, because a plain literal would stop there.
TEST(MemFile, ReadLineEndings) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb", {"a", "b"}},
        {"x\r\ny", {"x", "y"}},
        {"a\rb", {"a", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {std::string("a\0b", 3), {"a", "b"}},
        {std::string("a\r\0b", 4), {"a", "b"}},
        {"x", {"x"}},
        {"x\r", {"x"}},
        {"x\n", {"x"}},
        {"\n\nz", {"", "", "z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(readAllLines(c.bytes), c.lines);
    }
}

// Calls on a closed file return 0 and leave the caller's line untouched, and eof is true, so a
// loop that reads until eof ends at once.
TEST(MemFile, ClosedFileDoesNothingAndAttachedBufferStaysTheCallers) {
    GK::MemFile file;
    std::string line = "kept";
    char buffer[4];
    EXPECT_EQ(file.read(buffer, 4), 0u);
    EXPECT_EQ(file.write("ab", 2), 0u);
    EXPECT_EQ(file.printf("x"), 0u);
    EXPECT_EQ(file.readLine(line), 0u);
    EXPECT_EQ(line, "kept");
    EXPECT_TRUE(file.eof());
    EXPECT_FALSE(file.close());

    char external[6] = {'h', 'e', 'l', 'l', 'o', '\n'};
    ASSERT_TRUE(file.attach("cfg", GK::kAssetFileFlags | GK::kMemFileWritable, 6, 100, external));
    EXPECT_EQ(file.getFlags() & GK::kMemFileExternal, GK::kMemFileExternal);
    EXPECT_FALSE(file.open("again", 0, 4, 0, nullptr)) << "a file must be closed before it opens again";
    // Three of the six bytes remain after the seek, so "XYZ" is stored and 'W' dropped. The path
    // can still be read after the close.
    file.seek(3, 0);
    EXPECT_EQ(file.write("XYZW", 4), 3u) << "an external buffer never grows";
    EXPECT_TRUE(file.close());
    EXPECT_EQ(std::string(external, 6), "helXYZ") << "closing leaves the caller's buffer alone";
    EXPECT_STREQ(file.getPath(), "cfg");
    EXPECT_FALSE(file.attach("null", 0, 4, 0, nullptr));
}

// Puts a four-byte little-endian count before the bytes: 3 becomes 03 00 00 00. The count is given
// apart from the bytes so that a test can announce more than it supplies.
std::string lengthPrefixed(uint32_t count, const std::string& bytes) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<char>((count >> (8 * i)) & 0xff);
    }
    return out + bytes;
}

TEST(ReadString, CountsAreCheckedAgainstWhatRemains) {
    GK::MemFile file;
    // The results include the count's own four bytes: 4 + 3 = 7, then 4 + 0 = 4, then 4 + 5 = 9
    // although the text is cut at its NUL. The last record announces far more than its four bytes.
    openBytes(file, lengthPrefixed(3, "abc") + lengthPrefixed(0, "") + lengthPrefixed(5, std::string("de\0fg", 5)) +
                        lengthPrefixed(0x7fffffff, "tail"));
    std::string text;
    EXPECT_EQ(GK::readString(file, text), 7);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(GK::readString(file, text), 4) << "a count of 0 keeps the previous text";
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(GK::readString(file, text), 9);
    EXPECT_EQ(text, "de") << "a string ends at its first NUL";

    gktest::LogCapture capture;
    EXPECT_EQ(GK::readString(file, text), -1);
    EXPECT_EQ(text, "de");
    EXPECT_TRUE(file.eof()) << "a refused count leaves the stream at its end, so readers stop";
    EXPECT_EQ(capture.count("ERR"), 1u);
    EXPECT_EQ(GK::readString(file, text), 0);
}

TEST(ReadString, TruncatedCountIsRefused) {
    GK::MemFile file;
    // Only two of the four count bytes exist, so there is no count to go by and the text must stay
    // as it was.
    openBytes(file, std::string("\x05\x00", 2));
    gktest::LogCapture capture;
    std::string text = "kept";
    EXPECT_EQ(GK::readString(file, text), -1);
    EXPECT_EQ(text, "kept");
}

// Assets come from the resource root, whatever the working directory.
class AssetFile : public testing::Test {
protected:
    // The working directory is moved away from the resource root, so a load relative to it would
    // miss the asset or find a different file of the same name.
    void SetUp() override {
        ASSERT_NE(getcwd(m_oldDirectory, sizeof(m_oldDirectory)), nullptr);
        ge::GEFileUtils::sharedFileUtils()->setResourceRoot(m_root.path());
        ASSERT_EQ(chdir(m_elsewhere.path().c_str()), 0);
    }
    // The old directory comes back before the temporary ones are destroyed with the fixture. The
    // hook is global and would otherwise alter assets loaded by later tests.
    void TearDown() override {
        ASSERT_EQ(chdir(m_oldDirectory), 0);
        GK::assetDataHook = nullptr;
        ge::GEFileUtils::purgeFileUtils();
    }

    testsupport::TempDir m_root;
    testsupport::TempDir m_elsewhere;
    char m_oldDirectory[1024];
};

// Changes the bytes in place and returns the same pointer with the size unchanged.
unsigned char* upperCaseHook(const char*, unsigned char* data, unsigned long* size) {
    for (unsigned long i = 0; i < *size; ++i) {
        data[i] = static_cast<unsigned char>(std::toupper(data[i]));
    }
    return data;
}

TEST_F(AssetFile, ReadsThroughTheFileAccessAndTheHooks) {
    // Both directories hold the same relative name, so the content read tells which one was used.
    m_root.write("cfg/a.txt", "line one\nline two");
    m_elsewhere.write("cfg/a.txt", "wrong file");

    GK::MemFile file;
    ASSERT_TRUE(GK::createAssetFile(file, "cfg/a.txt", GK::kAssetFileFlags));
    EXPECT_EQ(file.getSize(), 17u);
    EXPECT_EQ(file.getLength(), 0u) << "a file only filled from an asset has length 0";
    EXPECT_STREQ(file.getPath(), "cfg/a.txt");
    std::string line;
    file.readLine(line);
    EXPECT_EQ(line, "line one");
    EXPECT_FALSE(GK::createAssetFile(file, "cfg/a.txt", GK::kAssetFileFlags)) << "the file must be closed first";
    file.close();

    GK::assetDataHook = upperCaseHook;
    ASSERT_TRUE(GK::createAssetFile(file, "cfg/a.txt", GK::kAssetFileFlags));
    file.readLine(line);
    EXPECT_EQ(line, "LINE ONE");
}

TEST_F(AssetFile, MissingAssetIsLoggedAndLeavesTheFileClosed) {
    ge::GEFileUtils::setPopupNotify(false);
    gktest::LogCapture capture;
    GK::MemFile file;
    EXPECT_FALSE(GK::createAssetFile(file, "nothing/here.gk", GK::kAssetFileFlags));
    EXPECT_EQ(file.getBuffer(), nullptr);
    ASSERT_EQ(capture.count("ERR"), 1u);
    EXPECT_NE(capture.entries()[0].line.find(">>ERR:MemFile get asset file failed! nothing/here.gk[33024] ([main]"),
              std::string::npos)
        << capture.all();
    ge::GEFileUtils::setPopupNotify(true);
}

// An empty asset is a success with size 0, unlike a missing one, which fails and leaves no buffer.
TEST_F(AssetFile, EmptyAssetOpensWithSizeZero) {
    m_root.write("empty.csv", "");
    GK::MemFile file;
    ASSERT_TRUE(GK::createAssetFile(file, "empty.csv", GK::kAssetFileFlags));
    EXPECT_EQ(file.getSize(), 0u);
    EXPECT_TRUE(file.eof());
}

} // namespace
