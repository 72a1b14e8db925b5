/*
 * Tests which expression texts are let through to the muParserX library and what the accepted ones
 * evaluate to. The first tests mostly ask the guard alone, which judges the text against the
 * shared parser and the names defined there. The bounds on factorials, powers and matrix sizes
 * depend on computed values, so they are tested through a full evaluation instead. The window size
 * and constants set before each test feed the expected results.
 */
#include "ExpressionGuard.h"

#include "Expression.h"
#include "LogCapture.h"
#include "WindowSize.h"

#include <mpParser.h>

#include <gtest/gtest.h>

#include <string>

namespace {

class ExpressionGuard : public testing::Test {
protected:
    // These values lie behind the results below: CABINET_SW + CONST_SW is 120 + 800 = 920, and
    // CONST_SH-40 is 480 - 40 = 440. CURRENT_LEVEL_NAME is a string, so it can be joined with //
    // to give level_1.gk.
    void SetUp() override {
        gktest::useWindowSize(800, 480);
        GK::defineExpressionConstant("CABINET_SW", 120.0);
        GK::defineExpressionConstant("CURRENT_LEVEL_NAME", std::string("level_1"));
    }
    // The parser is shared, so it is reset here and SetUp defines the constants anew for the next
    // test.
    void TearDown() override { GK::resetExpressionParser(); }

    // Asks only for the guard's verdict and evaluates nothing. A caller that doesn't want the
    // message may leave out `problem`; the guard then writes into a local string.
    static bool check(const std::string& text, std::string* problem = nullptr) {
        std::string ignored;
        return GK::checkExpressionText(text, *GK::getExpressionParser(), problem ? problem : &ignored);
    }
};

// A short-circuit operator where an operand belongs makes the library's evaluator read below its
// value stack. Every such placement is refused before the library sees it, however it is spelled.
TEST_F(ExpressionGuard, ShortCircuitOperatorsWithoutALeftOperandAreRefused) {
    // The spellings vary while the fault stays the same. In (1<2&&&&1<2) an operand is due after
    // the first &&, and the second stands in its place; in (1<2||-and 1) the sign before the
    // operator is no operand either.
    const char* const refused[] = {
        "(2<1||and0)",     "(2<1||and 0)",    "(2<1||and(1<2))",    "(1<2 and and 1<2)",
        "(1<2&&||1<2)",    "(1<2 || or 1<2)", "(1<2 and (or 1<2))", "(and 1)",
        "(&&1)",           "(1<2||-and 1)",   "(1<2?and 1:2)",      "(1<2?1:or 2)",
        "(min(and 1, 2))", "(1,and 2)",       "(1<2&&&&1<2)",       "(1<2 ||| 1<2)",
        "((and 1<2))",     "(1<2 andor 1)",   "(1+and 1<2)",        "(or)",
    };
    for (const char* text : refused) {
        std::string problem;
        EXPECT_FALSE(check(text, &problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
}

TEST_F(ExpressionGuard, WhatDescriptionsWriteIsAcceptedAndEvaluates) {
    struct Case {
        const char* text;
        const char* value; // evaluateString
    };
    // Some results hang on precedence: (2^3^2) groups from the right as 2^9 = 512, and (-2^2)
    // negates after the power, giving -4. Whole results are written without decimals and the
    // others with six. Brackets, braces and the word and are plain characters inside a quoted
    // string, though outside one they would be tokens.
    const Case cases[] = {
        {"(CONST_SW/2)", "400"},
        {"(CONST_SH-40)", "440"},
        {"(CONST_SW*0.25)", "200"},
        {"( CABINET_SW + CONST_SW )", "920"},
        {"(-(2))", "-2"},
        {"(2*-3)", "-6"},
        {"(2--1)", "3"},
        {"(2+ +2)", "4"},
        {"(1<2 and 3<4)", "true"},
        {"(1<2&&-1<2)", "true"},
        {"(true or false)", "true"},
        {"(1<2 ? 3 : 1<2 ? 5 : 6)", "3"},
        {"(3!+1)", "7"},
        {"(2^3^2)", "512"},
        {"(-2^2)", "-4"},
        {"(2^-2)", "0.250000"},
        {"(3 k)", "3000"},
        {"(5 m)", "0.005000"},
        {"(0x1f)", "31"},
        {"(.5)", "0.500000"},
        {"(1.5e+3)", "1500"},
        {"((int)2.5)", "2"},
        {"(max(1,2,3))", "3"},
        {"(sqrt(16)+strlen(\"a\\\"b\"))", "7"},
        {"(CURRENT_LEVEL_NAME//\".gk\")", "level_1.gk"},
        {"(\"(\\\"[{and}]\\\")\")", "(\"[{and}]\")"},
        {"(sizeof(ones(2,3)))", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string problem;
        EXPECT_TRUE(check(c.text, &problem)) << problem;
        std::string value;
        // Evaluated as well as checked, so a text the guard accepts but the library rejects would
        // show up here.
        EXPECT_TRUE(GK::evaluateString(c.text, &value));
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(ExpressionGuard, TokensDescriptionsHaveNoUseForAreRefused) {
    // Several entries are near misses of accepted texts: (3 kk) beside (3 k), (1,2) beside the
    // commas of max(1,2,3), and (sin), which names a function without calling it.
    const char* const refused[] = {
        "({1,2,3})",
        "(ones(2,2)[1,1])",
        "(CONST_SW=3)",
        "(CONST_SW+=1)",
        "(1<<40)",
        "(8>>1)",
        "(3&1)",
        "(3|1)",
        "(1 ~ 2)",
        "(#1)",
        "(1;2)",
        "(\"open)",
        "(1+",
        "(1))",
        "((1)",
        "(2 3)",
        "(2(3))",
        "(sin)",
        "(UNDEFINED_NAME)",
        "(3 kk)",
        "(1e)",
        "(!3)",
        "(',1)",
        "()",
        "(1,2)",
        "(2)\x01",
        "(\xC3\xA9)",
        "(1\n+2)",
    };
    for (const char* text : refused) {
        std::string problem;
        EXPECT_FALSE(check(text, &problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
    // The digits alone fill the limit and the two parentheses take the text over it. It is
    // otherwise a plain number in a group, so length is the reason left to refuse it.
    std::string longText = "(" + std::string(GK::kMaxExpressionLength, '1') + ")";
    EXPECT_FALSE(check(longText));
    // A function called without arguments is a call, not an empty group.
    EXPECT_TRUE(check("(parserid())"));
}

TEST_F(ExpressionGuard, FactorialPowerAndMatrixBuildersAreBounded) {
    struct Case {
        const char* text;
        bool ok;
        const char* value; // evaluateString, when ok
    };
    // The cases sit on both sides of each bound. 170! still fits a double but not a float, while
    // 171! overflows a double too. For the matrix builders a side of 16 passes and 17 is refused,
    // in the second argument as well as the first.
    const Case cases[] = {
        {"(0!)", true, "1"},
        {"(5!)", true, "120"},
        {"(12!)", true, "479001600"},
        {"(20!)", true, "2432902023163674624.000000"}, // beyond int: a float, stored as every float is
        {"(170!)", false, nullptr},                    // beyond float's range
        {"(171!)", false, nullptr},
        {"(9999999999!)", false, nullptr},
        {"(2.5!)", false, nullptr},
        {"((-1)!)", false, nullptr},
        {"(\"a\"!)", false, nullptr},
        {"(2^10)", true, "1024"},
        {"((-2)^3)", true, "-8"},
        {"(2^0.5)", true, "1.414214"},
        {"(2^63)", true, "9223372036854775808.000000"},
        {"(0^-1)", false, nullptr},       // not finite
        {"((-8)^(1/3))", false, nullptr}, // complex
        {"(eye(2)^2)", false, nullptr},
        {"(\"a\"^2)", false, nullptr},
        {"(sizeof(eye(16)))", true, "16"},
        {"(sizeof(zeros(3,16)))", true, "3"},
        {"(eye(17))", false, nullptr},
        {"(eye(10000))", false, nullptr},
        {"(ones(0))", false, nullptr},
        {"(zeros(2,17))", false, nullptr},
        {"(ones(1.5))", false, nullptr},
        {"(eye(1,2,3))", false, nullptr},
        {"(ones(1e300,1))", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        gktest::LogCapture capture;
        std::string value = "untouched";
        EXPECT_EQ(GK::evaluateString(c.text, &value), c.ok) << capture.all();
        // A failed evaluation must leave the caller's string as it was. The expected value is null
        // in those cases, so it must not reach the comparison.
        EXPECT_EQ(value, c.ok ? c.value : "untouched");
    }

    // The builders build what the library's did.
    mup::ParserX* parser = GK::getExpressionParser();
    parser->SetExpr("(eye(2,3))");
    // Eval returns a reference, so this matrix is checked in full before the parser is given its
    // next expression.
    const mup::IValue& identity = parser->Eval();
    ASSERT_EQ(identity.GetType(), 'm');
    // The shape is asserted first because the loops index by it; a smaller matrix would be read
    // out of range. The expected rows are 1 0 0 and 0 1 0.
    ASSERT_EQ(identity.GetRows(), 2);
    ASSERT_EQ(identity.GetCols(), 3);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(identity.GetArray().At(row, column).GetFloat(), row == column ? 1.0 : 0.0);
        }
    }
    parser->SetExpr("(ones(2)*3)");
    const mup::IValue& threes = parser->Eval();
    ASSERT_EQ(threes.GetType(), 'm');
    // Indices start at zero, so this is the second row and column: a single argument to ones gives
    // both dimensions, and the factor reaches that far element.
    EXPECT_EQ(threes.GetArray().At(1, 1).GetFloat(), 3.0);
}

} // namespace
