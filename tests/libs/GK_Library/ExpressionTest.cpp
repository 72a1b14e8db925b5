/*
 * Evaluates description expressions through one shared parser and checks the int, float, text and
 * bool results, the form used for storage, and failures. The fixture sets an 800x480 window before
 * each test and drops the parser afterwards, so screen constants come from that size and constants
 * defined in one test do not reach the next. Failures show as a false return value plus a logged
 * error, which is why those tests hold a log capture. The last two tests feed in recorded
 * troublesome inputs and seeded random text, then evaluate a plain expression to show that the
 * shared parser still works.
 */
#include "Expression.h"

#include "ExpressionGuard.h"
#include "LogCapture.h"
#include "MemFile.h"
#include "ObjectCD.h"
#include "TMDDescribe.h"
#include "TMDNode.h"
#include "TestSupport.h"
#include "WindowSize.h"

#include <mpParser.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

class Expression : public testing::Test {
protected:
    // The size must be in place before a test's first evaluation, because the parser takes its
    // screen constants when it is built.
    void SetUp() override { gktest::useWindowSize(800, 480); }
    // The parser outlives a single test, so without this reset its constants and old screen size
    // would carry over.
    void TearDown() override { GK::resetExpressionParser(); }
};

TEST_F(Expression, ScreenConstantsAndTheKindsOfResults) {
    int i = 0;
    ASSERT_TRUE(GK::evaluateInt("(CONST_SH-40)", &i));
    EXPECT_EQ(i, 440);
    ASSERT_TRUE(GK::evaluateInt("(CONST_SW/2)", &i));
    EXPECT_EQ(i, 400);
    // A fractional operand is fine for an int as long as the result is whole: 800*0.25 is 200. The
    // failure test below shows 800/3 refused.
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
    // Whole results print without decimals and fractions with six. 800/3 as a float is nearest to
    // 266.666656, while a double would have printed 266.666667.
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
    // A number is true when it is not zero, so (1-1) gives false and (3) gives true. The string
    // "false" also reads as false.
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(c.expression);
        // Starting from the opposite of the expected value exposes an evaluator that returns true
        // without writing its output.
        bool b = !c.value;
        ASSERT_TRUE(GK::evaluateBool(c.expression, &b));
        EXPECT_EQ(b, c.value);
    }
}

TEST_F(Expression, FailuresAreLoggedAndLeaveTheOutputAlone) {
    struct Case {
        const char* expression;
        // Selects the evaluator, since the same text can suit one kind and not another:
        // (CONST_SW/3) works as a float but not as an int. (2^40) is 1099511627776, past the int
        // maximum of 2147483647, and (1<2) is not turned into 1.
        const char* as;
    } cases[] = {
        {"(1+", "int"},           {"(CONST_SW/3)", "int"}, {"(UNDEFINED_NAME)", "int"},
        {"(2^40)", "int"},        {"(1<2)", "int"},        {"(\"abc\")", "float"},
        {"(sqrt(-1))", "string"}, {"", "string"},          {"(\"open", "bool"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expression) + " as " + c.as);
        gktest::LogCapture capture;
        // None of these starting values may change, since a caller may keep a default in the
        // output and rely on it after a failure.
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
        // Exactly one error is expected per failure. The check has to stop the test, because the
        // next lines read the first entry.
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
    // Defining an existing name again succeeds and replaces its value, so the same expression now
    // gives the new text.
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
    // The name defined above is unknown again. The error count was checked before this line, so an
    // error logged here does not disturb it.
    EXPECT_FALSE(GK::evaluateString("(CURRENT_LEVEL_NAME)", &text));
    EXPECT_TRUE(GK::evaluateInt("(CONST_SW)", &width));
}

TEST_F(Expression, ScreenConstantsAreTheWindowSizeWhenTheParserIsBuilt) {
    // Nothing has been evaluated in this test yet, so the first evaluation below sees this size
    // and not the 800x480 of the fixture.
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
    // Proves that the resize took effect; otherwise the unchanged 1024 below could simply mean
    // that the window kept its size.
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
        // The return value and the stored flag are separate answers. (sqrt(-1)) evaluates
        // successfully but has no stored form, so the call returns true, clears the flag and
        // leaves the text as it was.
        ASSERT_TRUE(GK::evaluateForStorage(c.expression, &text, &stored));
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(text, c.text);
    }
    gktest::LogCapture capture;
    std::string text = "kept";
    bool stored = true;
    EXPECT_FALSE(GK::evaluateForStorage("(1+", &text, &stored));
    // A failed evaluation also clears the flag, which started as true, so the flag alone never
    // suggests that the text was written.
    EXPECT_FALSE(stored);
    EXPECT_EQ(text, "kept");
}

// The findings of fuzzing: a crash inside the library's evaluator, a factorial that never returns, a
// matrix of 12 GB and a power whose result the library converted to an integer with undefined
// behaviour. Each is refused (or, read as a float, gives its floating-point value), logged with the
// object and the key it came from, and leaves the shared parser working.
TEST_F(Expression, TheFindingsOfFuzzingAreRefusedAndLoggedWithTheirObjectAndKey) {
    struct Case {
        const char* file;
        const char* logged;
    };
    const Case cases[] = {
        {"regressions/F6-expression-parser-crash.txt", "Refused the expression (2<1||and0)"},
        {"regressions/F4-expression-factorial.txt", "whole number from 0 to 170"},
        {"regressions/F7-expression-matrix-12gb.txt", "from 1 to 16"},
        {"regressions/F5-expression-float-cast-overflow.txt", "beyond the integer range"},
    };
    for (const Case& c : cases) {
        const std::string expression = testsupport::readFile(testsupport::fixturePath(c.file));
        SCOPED_TRACE(expression);
        ASSERT_FALSE(expression.empty());
        // The expression becomes key x of a named object, so it is evaluated through the object's
        // getter and the error can name key, object and position. The object begins on the first
        // line, hence ui/level.gk:1.
        const std::string text = "<begin=Sprite>\nname=hero\nx=" + expression + "\n<end>\n";
        GK::MemFile file;
        ASSERT_TRUE(
            file.open("ui/level.gk", GK::kAssetFileFlags, static_cast<uint32_t>(text.size()), 512, text.data()));
        GK::ObjectCD* object = GK::loadCD(file, "ui/level.gk", 0);
        ASSERT_NE(object, nullptr);

        gktest::LogCapture capture;
        // Taken after loading, so the one-second limit covers only the getter and its logging.
        auto start = std::chrono::steady_clock::now();
        int x = -5;
        EXPECT_FALSE(object->getInt("x", &x));
        EXPECT_EQ(x, -5);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        ASSERT_EQ(capture.count("ERR"), 1u) << capture.all();
        // Refers to an entry of the capture, so it must be read before the capture is cleared
        // below.
        const std::string& line = capture.entries()[0].line;
        EXPECT_NE(line.find(c.logged), std::string::npos) << line;
        EXPECT_NE(line.find("of key \"x\" in Sprite \"hero\" (ui/level.gk:1)"), std::string::npos) << line;

        // Nodes of a description tree name their object and key the same way.
        GK::TMD::Describe describe;
        describe.loadFromCD(object);
        // Clearing here leaves only the node's own error to be counted.
        capture.clear();
        EXPECT_FALSE(describe.getRoot()->getInt("x", &x));
        ASSERT_EQ(capture.count("ERR"), 1u) << capture.all();
        EXPECT_NE(capture.entries()[0].line.find("of key \"x\" in Sprite \"hero\""), std::string::npos)
            << capture.all();
        GK::freeCD(object);

        int half = 0;
        ASSERT_TRUE(GK::evaluateInt("(CONST_SW/2)", &half));
        EXPECT_EQ(half, 400);
    }
    // Beyond the integer range a whole number is a floating-point one.
    float big = 0.0f;
    // 2^63 is 9223372036854775808, one more than the largest signed 64-bit integer, so it is read
    // as a float of about 9.223372e18.
    ASSERT_TRUE(GK::evaluateFloat("(2^63)", &big));
    EXPECT_FLOAT_EQ(big, 9.223372e18f);
}

// Random text over the grammar descriptions use (and some that they do not), with the tokens the
// findings were made of: every evaluation returns, none takes long, and none crashes.
TEST_F(Expression, RandomTextOverTheGrammarEvaluatesInBoundedTime) {
    // Several operands sit at limits: 1e300 does not fit a float, 9999999999 does not fit a 32-bit
    // int, and 16 is the top of the range named in the matrix refusal above.
    const std::vector<std::string> operands = {"1",  "0", "2.5",  "1e300", "9999999999", "0x1f",      "CONST_SW",
                                               "pi", "i", "true", "\"a\"", "eye(3)",     "ones(2,16)"};
    const std::vector<std::string> functions = {"sqrt", "max", "min", "sum", "strlen", "eye", "ones", "zeros", "sin"};
    const std::vector<std::string> binary = {"+", "-", "*", "/", "^", "<", "==", "&&", "||", " and ", " or ", "//"};
    const std::vector<std::string> stray = {"(", ")", ",", "?", ":", "!", "and", "||", "-", "[", "{", "=", "'"};
    // The fixed seed gives the same number sequence on each run, so a failing text can be
    // reproduced by running the test again.
    std::mt19937 random(20240517);
    auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    // Held in a std::function because the lambda calls itself by name.
    std::function<std::string(int)> expression = [&](int depth) -> std::string {
        // Kind 0 falls to the default case and yields a single operand. Forcing it from depth 5 on
        // ends the recursion, which otherwise stops at a given level only one time in seven.
        const unsigned kind = depth > 4 ? 0 : random() % 7;
        switch (kind) {
        case 1:
            // The second argument is added half the time whatever the function takes, so wrong
            // argument counts are covered too.
            return pick(functions) + "(" + expression(depth + 1) + (random() % 2 ? "," + expression(depth + 1) : "") +
                   ")";
        case 2:
            return "(" + expression(depth + 1) + ")";
        case 3:
            return "-" + expression(depth + 1);
        case 4:
            return expression(depth + 1) + "?" + expression(depth + 1) + ":" + expression(depth + 1);
        case 5:
        case 6:
            // One binary expression in eight also gets a trailing factorial sign.
            return expression(depth + 1) + pick(binary) + expression(depth + 1) + (random() % 8 ? "" : "!");
        default:
            return pick(operands);
        }
    };

    gktest::LogCapture capture;
    const auto start = std::chrono::steady_clock::now();
    auto slowest = std::chrono::steady_clock::duration::zero();
    int accepted = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string text = "(" + expression(0) + ")";
        for (unsigned edits = random() % 3; edits > 0; --edits) {
            // The position may equal the text's length, so a stray token can also land after the
            // closing parenthesis.
            text.insert(random() % (text.size() + 1), pick(stray));
        }
        SCOPED_TRACE(text);
        const auto before = std::chrono::steady_clock::now();
        std::string value;
        std::string problem;
        accepted += GK::checkExpressionText(text, *GK::getExpressionParser(), &problem) ? 1 : 0;
        // The result is ignored, as both success and refusal are acceptable for random text; only
        // returning in time matters.
        GK::evaluateString(text, &value);
        slowest = std::max(slowest, std::chrono::steady_clock::now() - before);
        capture.clear();
    }
    // Keeps the time limits meaningful: if the check refused nearly everything, they would pass
    // without the parser doing any work.
    EXPECT_GT(accepted, 1000) << "most of the text reaches the parser";
    EXPECT_LT(slowest, std::chrono::milliseconds(500));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    int half = 0;
    ASSERT_TRUE(GK::evaluateInt("(CONST_SW/2)", &half));
    EXPECT_EQ(half, 400);
}

} // namespace
