// RequiredValues: the keys a table requires, read one after another from a CD object; the first
// missing one is logged with the object's file and line and stops every later read.
#include "RequiredValues.h"

#include "LogCapture.h"
#include "ObjectCD.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A row of "cfg/table.cfg" at line 7.
void fillTableRow(GK::ObjectCD& object) {
    object.type = "Row";
    object.file = "cfg/table.cfg";
    object.line = 7;
    object.attributes = {{"count", "12"}, {"ratio", "0.5"}, {"open", "false"}, {"name", "north"}, {"blank", ""}};
}

TEST(RequiredValues, PresentKeysAreReadInEachKind) {
    GK::ObjectCD object;
    fillTableRow(object);
    gktest::LogCapture log;
    GK::RequiredValues values(object, "readRow");
    int count = 0;
    float ratio = 0.0f;
    bool open = true;
    std::string name;
    EXPECT_TRUE(values.get("count", count));
    EXPECT_TRUE(values.get("ratio", ratio));
    EXPECT_TRUE(values.get("open", open));
    EXPECT_TRUE(values.get(std::string("name"), name));
    EXPECT_EQ(count, 12);
    EXPECT_FLOAT_EQ(ratio, 0.5f);
    EXPECT_FALSE(open);
    EXPECT_EQ(name, "north");
    EXPECT_TRUE(values.ok());
    EXPECT_EQ(values.describeFailure(), "");
    EXPECT_TRUE(log.entries().empty()) << log.all();
}

TEST(RequiredValues, TheFirstMissingKeyIsLoggedOnceAndStopsTheReading) {
    struct Case {
        const char* missing;
        bool asNumber; // read as an int (an empty value counts as missing) or as a text
    } cases[] = {{"absent", true}, {"absent", false}, {"blank", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        GK::ObjectCD object;
        fillTableRow(object);
        gktest::LogCapture log;
        GK::RequiredValues values(object, "readRow");
        int number = -1;
        std::string text = "kept";
        EXPECT_FALSE(c.asNumber ? values.get(c.missing, number) : values.get(c.missing, text));
        EXPECT_EQ(number, -1);
        EXPECT_FALSE(values.ok());
        EXPECT_EQ(values.getMissingKey(), c.missing);

        EXPECT_FALSE(values.get("count", number)) << "every read after the missing key does nothing";
        EXPECT_EQ(number, -1);
        EXPECT_FALSE(values.get("name", text));
        EXPECT_EQ(text, "kept");

        ASSERT_EQ(log.count("ERR"), 1u) << log.all();
        const std::string expected =
            std::string("\nFile:[cfg/table.cfg]\nLine:[7]\nMsg:\"Cannot Find The Value:[") + c.missing + "]\"\n\n\n";
        EXPECT_NE(log.all().find(expected), std::string::npos) << log.all();
        EXPECT_NE(log.all().find("[object.maker]"), std::string::npos) << log.all();
        EXPECT_NE(log.all().find("<readRow>"), std::string::npos) << "the reader's function: " << log.all();
        EXPECT_EQ(values.describeFailure(),
                  std::string("Cannot Find The Value:[") + c.missing + "] in cfg/table.cfg line 7");
    }
}

} // namespace
