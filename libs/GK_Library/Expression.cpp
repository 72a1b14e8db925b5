/*
 * Evaluates expression text to an int, a float, text or a boolean through one muparserx parser
 * that is built on first request and kept until it is reset. The evaluate functions hand
 * evaluateWith a small reader; it fetches the parser, has the text checked, evaluates it and
 * passes the result to the reader, which writes the output or fills in a problem text for the log.
 * Constants live on the parser, so they must be defined before the text that uses them is
 * evaluated, and again after a reset.
 */
#include "Expression.h"

#include "ExpressionGuard.h"
#include "Log.h"
#include "StringUtils.h"
#include "nodes/GEDirector.h"

#include <mpParser.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <exception>
#include <memory>

namespace GK {

namespace {

// muparserx packages: unit, string, complex, common and matrix, without the non-complex package.
constexpr unsigned kPackageMask = mup::pckCOMMON | mup::pckUNIT | mup::pckCOMPLEX | mup::pckSTRING | mup::pckMATRIX;

// The slot is empty before the first build, after a reset and after a build that failed. It is
// returned by reference so that getExpressionParser can fill it and resetExpressionParser can
// empty it.
std::unique_ptr<mup::ParserX>& parserSlot() {
    static std::unique_ptr<mup::ParserX> parser;
    return parser;
}

// The window size in points that "CONST_SW" and "CONST_SH" take when the parser is built.
void readWindowSize(double* width, double* height) {
    const ge::GESize& size = ge::GEDirector::sharedDirector()->getWinSize();
    *width = size.width;
    *height = size.height;
}

// " of key "x" in Sprite "hero" (ui/a.gk:12)", or as much of it as is known.
std::string describeSource(const ExpressionSource& source) {
    std::string text;
    if (source.key && *source.key) {
        text += stringFormat(" of key \"%s\"", source.key);
    }
    const bool named = source.name && *source.name;
    const bool typed = source.type && *source.type;
    const bool filed = source.file && *source.file;
    if (named || typed || filed) {
        text += " in";
        if (typed) {
            text += stringFormat(" %s", source.type);
        }
        if (named) {
            text += stringFormat(" \"%s\"", source.name);
        }
        if (filed) {
            text += source.line > 0 ? stringFormat(" (%s:%d)", source.file, source.line)
                                    : stringFormat(" (%s)", source.file);
        }
    }
    return text;
}

// `what` opens the sentence. For "(1+)" under key "x" the line reads: Refused the expression (1+)
// of key "x": a parenthesis closes where an operand belongs at position 3.
void reportFailure(const char* what, const std::string& expression, const ExpressionSource& source,
                   const std::string& message) {
    GK_LOG_ERROR(stringFormat("%s the expression %s%s: %s", what, expression.c_str(), describeSource(source).c_str(),
                              message.c_str()),
                 "object.maker");
}

// The number a numeric result holds; false (with `problem` filled) when it is not finite.
bool finiteNumber(const mup::IValue& value, double* number, std::string* problem) {
    *number = value.GetFloat();
    if (!std::isfinite(*number)) {
        *problem = "the result is not a finite number";
        return false;
    }
    return true;
}

// The float a numeric result holds; false (with `problem` filled) when it is not finite or beyond
// float's range.
bool finiteFloat(const mup::IValue& value, float* out, std::string* problem) {
    double number = 0.0;
    if (!finiteNumber(value, &number, problem)) {
        return false;
    }
    // 1e39 is finite as a double but larger than FLT_MAX (about 3.4e38), so it has to be stopped
    // before it is narrowed.
    if (std::fabs(number) > FLT_MAX) {
        *problem = stringFormat("%g is beyond the floating-point range", number);
        return false;
    }
    *out = narrowToFloat(number);
    return true;
}

// Compared as doubles, before any cast, because casting a double outside int's range is undefined.
// 2147483648 gives false, and so does NaN.
bool withinInt(double number) {
    return number >= INT_MIN && number <= INT_MAX;
}

// Text form of a result by its kind. False with `problem` empty for kinds that have none, with
// `problem` filled for a number that cannot be written (not finite, or beyond float's range once a
// whole number no longer fits an int).
bool textOf(const mup::IValue& value, std::string* out, std::string* problem) {
    const char type = value.GetType();
    switch (type) {
    case 'i':
    case 'f': {
        double number = 0.0;
        if (!finiteNumber(value, &number, problem)) {
            return false;
        }
        // A whole number too large for an int, such as 3000000000, falls through to the float form
        // below.
        if (type == 'i' && withinInt(number)) {
            *out = toString(static_cast<int>(number));
            return true;
        }
        float narrowed = 0.0f;
        if (!finiteFloat(value, &narrowed, problem)) {
            return false;
        }
        *out = toString(narrowed);
        return true;
    }
    case 'b':
        *out = toString(value.GetBool());
        return true;
    case 's':
        *out = value.GetString();
        return true;
    default:
        // `problem` stays empty here, which tells evaluateString and evaluateBool to word the
        // message themselves with kindProblem.
        return false;
    }
}

// Evaluates `expression` and hands the result to `read`, which returns false (after filling
// `problem`) when the result is not of a kind it accepts. Text the parser must not see is refused
// first; every parser error is caught here.
template <typename Read> bool evaluateWith(const std::string& expression, const ExpressionSource& source, Read read) {
    std::string problem;
    try {
        mup::ParserX* parser = getExpressionParser();
        if (parser == nullptr) {
            reportFailure("Cannot evaluate", expression, source, "the expression parser could not be built");
            return false;
        }
        if (!checkExpressionText(expression, *parser, &problem)) {
            reportFailure("Refused", expression, source, problem);
            return false;
        }
        // The text must have passed the check by now: evaluating refused text could fail in ways
        // the handlers below cannot catch.
        parser->SetExpr(expression);
        const mup::IValue& value = parser->Eval();
        // The reader runs inside the try, so an error thrown while it converts the value is caught
        // as well. When it returns false, control drops to the shared report at the end with the
        // problem it filled in.
        if (read(value, &problem)) {
            return true;
        }
    } catch (const mup::ParserError& error) {
        problem = error.GetMsg();
    } catch (const std::exception& error) {
        problem = error.what();
    } catch (...) {
        problem = "unknown error";
    }
    reportFailure("Cannot evaluate", expression, source, problem);
    return false;
}

std::string kindProblem(const mup::IValue& value, const char* wanted) {
    return stringFormat("a result of type '%c' cannot be read as %s", value.GetType(), wanted);
}

} // namespace

// The parser is assembled in a local and moved into the slot as the last step, so a half-built one
// is not handed out. When building throws, the error is logged, the slot stays null, null is
// returned and the next call tries again.
mup::ParserX* getExpressionParser() {
    std::unique_ptr<mup::ParserX>& parser = parserSlot();
    if (parser) {
        return parser.get();
    }
    double width = 0.0;
    double height = 0.0;
    readWindowSize(&width, &height);
    try {
        auto built = std::make_unique<mup::ParserX>(kPackageMask);
        installBoundedOperators(*built);
        built->DefineConst("CONST_SW", mup::Value(width));
        built->DefineConst("CONST_SH", mup::Value(height));
        parser = std::move(built);
    } catch (const mup::ParserError& error) {
        GK_LOG_ERROR(stringFormat("Cannot build the expression parser: %s", error.GetMsg().c_str()), "object.maker");
    } catch (const std::exception& error) {
        GK_LOG_ERROR(stringFormat("Cannot build the expression parser: %s", error.what()), "object.maker");
    }
    return parser.get();
}

// Pointers obtained earlier from getExpressionParser dangle after this.
void resetExpressionParser() {
    parserSlot().reset();
}

namespace {

// Asking for the parser builds it when needed, so defining a constant before anything is evaluated
// also fixes CONST_SW and CONST_SH at the current window size.
template <typename T> bool defineConstant(const std::string& name, const T& value) {
    try {
        mup::ParserX* parser = getExpressionParser();
        if (parser == nullptr) {
            return false;
        }
        // An existing constant is removed first, so that defining a name as 1 and then as 2 leaves
        // 2.
        if (parser->IsConstDefined(name)) {
            parser->RemoveConst(name);
        }
        parser->DefineConst(name, mup::Value(value));
        return true;
    } catch (const mup::ParserError& error) {
        GK_LOG_ERROR(stringFormat("Cannot define the expression constant %s: %s", name.c_str(), error.GetMsg().c_str()),
                     "object.maker");
    } catch (const std::exception& error) {
        GK_LOG_ERROR(stringFormat("Cannot define the expression constant %s: %s", name.c_str(), error.what()),
                     "object.maker");
    }
    return false;
}

} // namespace

bool defineExpressionConstant(const std::string& name, double value) {
    return defineConstant(name, value);
}

bool defineExpressionConstant(const std::string& name, const std::string& value) {
    return defineConstant(name, value);
}

// `out` is written only on success. Booleans and fractions are refused rather than converted.
bool evaluateInt(const std::string& expression, int* out, const ExpressionSource& source) {
    return evaluateWith(expression, source, [out](const mup::IValue& value, std::string* problem) {
        if (value.GetType() != 'i') {
            *problem = kindProblem(value, "an integer");
            return false;
        }
        double number = 0.0;
        if (!finiteNumber(value, &number, problem)) {
            return false;
        }
        // A whole result can still exceed an int: 3000000000 is reported as beyond the integer
        // range instead of being cast.
        if (!withinInt(number)) {
            *problem = stringFormat("%.0f is beyond the integer range", number);
            return false;
        }
        *out = static_cast<int>(number);
        return true;
    });
}

bool evaluateFloat(const std::string& expression, float* out, const ExpressionSource& source) {
    return evaluateWith(expression, source, [out](const mup::IValue& value, std::string* problem) {
        char type = value.GetType();
        if (type == 'i' || type == 'f') {
            return finiteFloat(value, out, problem);
        }
        if (type == 'b') {
            *out = value.GetBool() ? 1.0f : 0.0f;
            return true;
        }
        *problem = kindProblem(value, "a number");
        return false;
    });
}

bool evaluateString(const std::string& expression, std::string* out, const ExpressionSource& source) {
    return evaluateWith(expression, source, [out](const mup::IValue& value, std::string* problem) {
        if (textOf(value, out, problem)) {
            return true;
        }
        // An empty problem means the kind has no text form; a filled one already explains a number
        // that could not be written and must be kept.
        if (problem->empty()) {
            *problem = kindProblem(value, "text");
        }
        return false;
    });
}

// Goes through the text form, so whatever textOf can write has a truth value: 0 becomes "0" and
// gives false, 2 becomes "2" and gives true, and the text "no" gives true.
bool evaluateBool(const std::string& expression, bool* out, const ExpressionSource& source) {
    return evaluateWith(expression, source, [out](const mup::IValue& value, std::string* problem) {
        std::string text;
        if (!textOf(value, &text, problem)) {
            if (problem->empty()) {
                *problem = kindProblem(value, "a boolean");
            }
            return false;
        }
        *out = toBool(text);
        return true;
    });
}

// The reader returns true whatever textOf answers, so the return value reports on the evaluation
// and `stored` on whether `out` was written. Clearing `stored` first covers the paths on which the
// reader is not reached.
bool evaluateForStorage(const std::string& expression, std::string* out, bool* stored, const ExpressionSource& source) {
    *stored = false;
    return evaluateWith(expression, source, [out, stored](const mup::IValue& value, std::string*) {
        std::string unstorable;
        *stored = textOf(value, out, &unstorable);
        return true;
    });
}

} // namespace GK
