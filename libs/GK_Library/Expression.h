#pragma once
// Expression values: a description value starting with "(" is evaluated by one muparserx parser
// shared by the whole process, built on first use with the constants "CONST_SW" and "CONST_SH" (the
// director's window size at that moment). The evaluate* functions are the one way the library
// evaluates: text the parser must not see is refused (see ExpressionGuard.h), a parse or conversion
// error is caught, and either is logged with the tag "object.maker", the object and the key; they
// then return false. No exception leaves them.

#include <string>

namespace mup {
class ParserX;
} // namespace mup

namespace GK {

// Where an expression comes from, for the log line of a refused or failed evaluation; every field
// may be left empty. The texts are borrowed for the call.
struct ExpressionSource {
    const char* type = nullptr; // the object's type
    const char* name = nullptr; // the object's name
    const char* file = nullptr; // the description file
    int line = 0;               // its line, 0 when unknown
    const char* key = nullptr;  // the attribute
};

// The shared parser (package mask 55, with the bounded operators of ExpressionGuard.h), built on the
// first call; owned by the library.
mup::ParserX* getExpressionParser();
// Drops the shared parser and every constant defined on it; the next request builds it again from
// the current window size. For tests and for a change of design size before anything is read.
void resetExpressionParser();

// Defines (or redefines, replacing the old value) a constant on the shared parser. False, logged,
// when the name is not acceptable to the parser.
bool defineExpressionConstant(const std::string& name, double value);
bool defineExpressionConstant(const std::string& name, const std::string& value);

// The whole text, parentheses included, is evaluated afresh on every call. A whole number beyond
// int's range counts as a floating-point number; a number that is not finite (1/0) fails as any kind.
// As an integer: only whole-number results within int's range ("(CONST_SW/3)" fails).
bool evaluateInt(const std::string& expression, int* out, const ExpressionSource& source = {});
// As a float: numbers within float's range, and booleans as 1 or 0.
bool evaluateFloat(const std::string& expression, float* out, const ExpressionSource& source = {});
// As text: a whole number as "%d", a fraction as "%7f", a boolean as "true"/"false", text as itself;
// other kinds (complex numbers, matrices) fail.
bool evaluateString(const std::string& expression, std::string* out, const ExpressionSource& source = {});
// As a boolean: false exactly when the text form above is "false" or "0".
bool evaluateBool(const std::string& expression, bool* out, const ExpressionSource& source = {});

// Evaluates for storing the result as text by its kind (see evaluateString). `stored` is false, and
// `out` untouched, for a result of another kind; the result is false only when evaluation failed.
bool evaluateForStorage(const std::string& expression, std::string* out, bool* stored,
                        const ExpressionSource& source = {});

} // namespace GK
