#include "Expression.h"

#include "Log.h"
#include "StringUtils.h"
#include "nodes/GEDirector.h"

#include <mpParser.h>

#include <climits>
#include <cmath>
#include <exception>
#include <memory>

namespace GK {

namespace {

// muparserx packages: unit, string, complex, common and matrix, without the non-complex package.
constexpr unsigned kPackageMask = mup::pckCOMMON | mup::pckUNIT | mup::pckCOMPLEX | mup::pckSTRING | mup::pckMATRIX;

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

void reportFailure(const std::string& expression, const std::string& message) {
    logError(stringFormat("Cannot evaluate the expression %s: %s", expression.c_str(), message.c_str()), "object.maker",
             __FILE__, "evaluateExpression", __LINE__);
}

// Text form of a result by its kind; false for kinds that have none.
bool textOf(const mup::IValue& value, std::string* out) {
    switch (value.GetType()) {
    case 'i': {
        double number = value.GetFloat();
        if (number >= INT_MIN && number <= INT_MAX) {
            *out = toString(static_cast<int>(number));
        } else {
            *out = stringFormat("%.0f", number);
        }
        return true;
    }
    case 'f':
        *out = toString(narrowToFloat(value.GetFloat()));
        return true;
    case 'b':
        *out = toString(value.GetBool());
        return true;
    case 's':
        *out = value.GetString();
        return true;
    default:
        return false;
    }
}

// Evaluates `expression` and hands the result to `read`, which returns false (after filling
// `problem`) when the result is not of a kind it accepts. Every parser error is caught here.
template <typename Read> bool evaluateWith(const std::string& expression, Read read) {
    std::string problem;
    try {
        mup::ParserX* parser = getExpressionParser();
        if (parser == nullptr) {
            reportFailure(expression, "the expression parser could not be built");
            return false;
        }
        parser->SetExpr(expression);
        const mup::IValue& value = parser->Eval();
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
    reportFailure(expression, problem);
    return false;
}

std::string kindProblem(const mup::IValue& value, const char* wanted) {
    return stringFormat("a result of type '%c' cannot be read as %s", value.GetType(), wanted);
}

} // namespace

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
        built->DefineConst("CONST_SW", mup::Value(width));
        built->DefineConst("CONST_SH", mup::Value(height));
        parser = std::move(built);
    } catch (const mup::ParserError& error) {
        logError(stringFormat("Cannot build the expression parser: %s", error.GetMsg().c_str()), "object.maker",
                 __FILE__, __func__, __LINE__);
    } catch (const std::exception& error) {
        logError(stringFormat("Cannot build the expression parser: %s", error.what()), "object.maker", __FILE__,
                 __func__, __LINE__);
    }
    return parser.get();
}

void resetExpressionParser() {
    parserSlot().reset();
}

namespace {

template <typename T> bool defineConstant(const std::string& name, const T& value) {
    try {
        mup::ParserX* parser = getExpressionParser();
        if (parser == nullptr) {
            return false;
        }
        if (parser->IsConstDefined(name)) {
            parser->RemoveConst(name);
        }
        parser->DefineConst(name, mup::Value(value));
        return true;
    } catch (const mup::ParserError& error) {
        logError(stringFormat("Cannot define the expression constant %s: %s", name.c_str(), error.GetMsg().c_str()),
                 "object.maker", __FILE__, "defineExpressionConstant", __LINE__);
    } catch (const std::exception& error) {
        logError(stringFormat("Cannot define the expression constant %s: %s", name.c_str(), error.what()),
                 "object.maker", __FILE__, "defineExpressionConstant", __LINE__);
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

bool evaluateInt(const std::string& expression, int* out) {
    return evaluateWith(expression, [out](const mup::IValue& value, std::string* problem) {
        if (value.GetType() != 'i') {
            *problem = kindProblem(value, "an integer");
            return false;
        }
        double number = value.GetFloat();
        if (!(number >= INT_MIN && number <= INT_MAX)) {
            *problem = stringFormat("%.0f is out of the integer range", number);
            return false;
        }
        *out = static_cast<int>(number);
        return true;
    });
}

bool evaluateFloat(const std::string& expression, float* out) {
    return evaluateWith(expression, [out](const mup::IValue& value, std::string* problem) {
        char type = value.GetType();
        if (type == 'i' || type == 'f') {
            *out = narrowToFloat(value.GetFloat());
            return true;
        }
        if (type == 'b') {
            *out = value.GetBool() ? 1.0f : 0.0f;
            return true;
        }
        *problem = kindProblem(value, "a number");
        return false;
    });
}

bool evaluateString(const std::string& expression, std::string* out) {
    return evaluateWith(expression, [out](const mup::IValue& value, std::string* problem) {
        if (textOf(value, out)) {
            return true;
        }
        *problem = kindProblem(value, "text");
        return false;
    });
}

bool evaluateBool(const std::string& expression, bool* out) {
    return evaluateWith(expression, [out](const mup::IValue& value, std::string* problem) {
        std::string text;
        if (!textOf(value, &text)) {
            *problem = kindProblem(value, "a boolean");
            return false;
        }
        *out = toBool(text);
        return true;
    });
}

bool evaluateForStorage(const std::string& expression, std::string* out, bool* stored) {
    *stored = false;
    return evaluateWith(expression, [out, stored](const mup::IValue& value, std::string*) {
        *stored = textOf(value, out);
        return true;
    });
}

} // namespace GK
