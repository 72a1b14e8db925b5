#pragma once
// Expression values: a description value starting with "(" is evaluated by one muparserx parser
// shared by the whole process, built on first use with the constants "CONST_SW" and "CONST_SH" (the
// director's window size at that moment). The evaluate* functions are the one way the library
// evaluates: a parse or conversion error is caught, logged with the tag "object.maker", and they
// return false; no exception leaves them.

#include <string>

namespace mup {
class ParserX;
} // namespace mup

namespace GK {

// The shared parser (package mask 55), built on the first call; owned by the library.
mup::ParserX* getExpressionParser();
// Drops the shared parser and every constant defined on it; the next request builds it again from
// the current window size. For tests and for a change of design size before anything is read.
void resetExpressionParser();

// Defines (or redefines, replacing the old value) a constant on the shared parser. False, logged,
// when the name is not acceptable to the parser.
bool defineExpressionConstant(const std::string& name, double value);
bool defineExpressionConstant(const std::string& name, const std::string& value);

// The whole text, parentheses included, is evaluated afresh on every call.
// As an integer: only whole-number results within int's range ("(CONST_SW/3)" fails).
bool evaluateInt(const std::string& expression, int* out);
// As a float: numbers, and booleans as 1 or 0.
bool evaluateFloat(const std::string& expression, float* out);
// As text: a whole number as "%d", a fraction as "%7f", a boolean as "true"/"false", text as itself;
// other kinds (complex numbers, matrices) fail.
bool evaluateString(const std::string& expression, std::string* out);
// As a boolean: false exactly when the text form above is "false" or "0".
bool evaluateBool(const std::string& expression, bool* out);

// Evaluates for storing the result as text by its kind (see evaluateString). `stored` is false, and
// `out` untouched, for a result of another kind; the result is false only when evaluation failed.
bool evaluateForStorage(const std::string& expression, std::string* out, bool* stored);

} // namespace GK
