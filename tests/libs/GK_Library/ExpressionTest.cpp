#include "Expression.h"

#include "LogCapture.h"
#include "WindowSize.h"

#include <mpParser.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class Expression : public testing::Test {
protected:
    void SetUp() override { gktest::useWindowSize(800, 480); }
    void TearDown() override { GK::resetExpressionParser(); }
};

TEST_F(Expression, ScreenConstantsAndTheKindsOfResults) {
    int i = 0;
    ASSERT_TRUE(GK::evaluateInt("(CONST_SH-40)", &i));
    EXPECT_EQ(i, 440);
    ASSERT_TRUE(GK::evaluateInt("(CONST_SW/2)", &i));
    EXPECT_EQ(i, 400);
    ASSERT_TRUE(GK::evaluateInt("(CONST_SW*0.25)", &i));
    EXPECT_EQ(i, 200);
    float f = 0.0f;
    ASSERT_TRUE(GK::evaluateFloat("(CONST_SW*0.25)", &f));
    EXPECT_FLOAT_EQ(f, 200.0f);
    ASSERT_TRUE(GK::evaluateFloat("(CONST_SW/3)", &f));
    EXPECT_NEAR(f, 266.6667f, 1e-3f);

    // A fraction takes the text of its value narrowed to float, as every stored float does.
    struct TextCase {
        const char* expression;
        const char* text;
    } texts[] = {
        {"(CONST_SW/2)", "400"},      {"(CONST_SW/3)", "266.666656"}, {"(1<2)", "true"},
        {"(\"abc\"//\"d\")", "abcd"}, {"(0.5)", "0.500000"},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(c.expression);
        std::string text;
        ASSERT_TRUE(GK::evaluateString(c.expression, &text));
        EXPECT_EQ(text, c.text);
    }

    struct BoolCase {
        const char* expression;
        bool value;
    } bools[] = {{"(1<2)", true}, {"(1>2)", false}, {"(1-1)", false}, {"(3)", true}, {"(\"false\")", false}};
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.expression);
        bool b = !c.value;
        ASSERT_TRUE(GK::evaluateBool(c.expression, &b));
        EXPECT_EQ(b, c.value);
    }
}

TEST_F(Expression, FailuresAreLoggedAndLeaveTheOutputAlone) {
    struct Case {
        const char* expression;
        const char* as;
    } cases[] = {
        {"(1+", "int"},           {"(CONST_SW/3)", "int"}, {"(UNDEFINED_NAME)", "int"},
        {"(2^40)", "int"},        {"(1<2)", "int"},        {"(\"abc\")", "float"},
        {"(sqrt(-1))", "string"}, {"", "string"},          {"(\"open", "bool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " as " + c.as);
        gktest::LogCapture capture;
        int i = -5;
        float f = -5.0f;
        std::string text = "untouched";
        bool b = true;
        bool ok = true;
        std::string as = c.as;
        if (as == "int") {
            ok = GK::evaluateInt(c.expression, &i);
        } else if (as == "float") {
            ok = GK::evaluateFloat(c.expression, &f);
        } else if (as == "string") {
            ok = GK::evaluateString(c.expression, &text);
        } else {
            ok = GK::evaluateBool(c.expression, &b);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(i, -5);
        EXPECT_EQ(f, -5.0f);
        EXPECT_EQ(text, "untouched");
        EXPECT_TRUE(b);
        ASSERT_EQ(capture.count("ERR"), 1u);
        EXPECT_NE(capture.entries()[0].line.find("[object.maker]"), std::string::npos) << capture.all();
        EXPECT_NE(capture.entries()[0].line.find(c.expression), std::string::npos) << capture.all();
    }
}

TEST_F(Expression, OneParserIsBuiltAndConstantsCanBeRedefined) {
    mup::ParserX* parser = GK::getExpressionParser();
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(GK::getExpressionParser(), parser);

    ASSERT_TRUE(GK::defineExpressionConstant("CURRENT_LEVEL_NAME", std::string("level_1")));
    std::string text;
    ASSERT_TRUE(GK::evaluateString("(CURRENT_LEVEL_NAME//\".gk\")", &text));
    EXPECT_EQ(text, "level_1.gk");
    ASSERT_TRUE(GK::defineExpressionConstant("CURRENT_LEVEL_NAME", std::string("level_2")));
    ASSERT_TRUE(GK::evaluateString("(CURRENT_LEVEL_NAME//\".gk\")", &text));
    EXPECT_EQ(text, "level_2.gk");

    ASSERT_TRUE(GK::defineExpressionConstant("CABINET_SW", 120.0));
    int width = 0;
    ASSERT_TRUE(GK::evaluateInt("(CABINET_SW+CONST_SW)", &width));
    EXPECT_EQ(width, 920);

    gktest::LogCapture capture;
    EXPECT_FALSE(GK::defineExpressionConstant("bad name", 1.0));
    EXPECT_EQ(capture.count("ERR"), 1u);

    // A rebuilt parser starts again with only the screen constants.
    GK::resetExpressionParser();
    EXPECT_FALSE(GK::evaluateString("(CURRENT_LEVEL_NAME)", &text));
    EXPECT_TRUE(GK::evaluateInt("(CONST_SW)", &width));
}

TEST_F(Expression, ScreenConstantsAreTheWindowSizeWhenTheParserIsBuilt) {
    gktest::useWindowSize(1024, 768);
    int w = 0;
    int h = 0;
    ASSERT_TRUE(GK::evaluateInt("(CONST_SW)", &w));
    ASSERT_TRUE(GK::evaluateInt("(CONST_SH)", &h));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);

    // A later change of the window size does not reach the parser that is built...
    static_cast<gktest::SizeOnlyView*>(ge::GEDirector::sharedDirector()->getOpenGLView())
        ->setDesignResolutionSize(640, 360, ge::kResolutionShowAll);
    ASSERT_EQ(ge::GEDirector::sharedDirector()->getWinSize().width, 640.0f);
    ASSERT_TRUE(GK::evaluateInt("(CONST_SW)", &w));
    EXPECT_EQ(w, 1024);
    // ...until it is rebuilt.
    GK::resetExpressionParser();
    ASSERT_TRUE(GK::evaluateInt("(CONST_SW)", &w));
    EXPECT_EQ(w, 640);
}

TEST_F(Expression, StoredFormsByKind) {
    struct Case {
        const char* expression;
        bool stored;
        const char* text;
    } cases[] = {
        {"(2*3)", true, "6"},   {"(1/4)", true, "0.250000"},   {"(1==1)", true, "true"},
        {"(\"s\")", true, "s"}, {"(sqrt(-1))", false, "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        std::string text = "kept";
        bool stored = !c.stored;
        ASSERT_TRUE(GK::evaluateForStorage(c.expression, &text, &stored));
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(text, c.text);
    }
    gktest::LogCapture capture;
    std::string text = "kept";
    bool stored = true;
    EXPECT_FALSE(GK::evaluateForStorage("(1+", &text, &stored));
    EXPECT_FALSE(stored);
    EXPECT_EQ(text, "kept");
}

} // namespace
