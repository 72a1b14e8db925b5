#pragma once
// Guards of the shared expression parser. Expression text comes from description files and from the
// game's server, so it is untrusted: checkExpressionText refuses, before muparserx sees it, the
// syntax that crashes the library's evaluator (a short-circuit operator where an operand belongs)
// along with tokens descriptions have no use for; installBoundedOperators replaces the library's
// factorial, power and matrix builders by versions that cannot hang, allocate without bound or
// convert an out-of-range number to an integer. Plain functions; the parser stays the caller's.

#include <string>

namespace mup {
class ParserX;
} // namespace mup

namespace GK {

// Longest expression text accepted; real descriptions use a few dozen characters.
constexpr size_t kMaxExpressionLength = 4096;
// Largest argument of the factorial: 171! is beyond the largest floating-point number.
constexpr int kMaxFactorialArgument = 170;
// Largest number of rows or columns that eye, ones and zeros build.
constexpr int kMaxMatrixSide = 16;

// True when `text` is an expression the parser may be given: numbers, strings, the names the parser
// defines, the arithmetic, comparison, logical, string and ternary operators, unary signs, postfix
// operators, casts and function calls, in an order where every operator has its operands. Otherwise
// false with the reason in `problem`. Matrix literals and indexing, assignments and bitwise operators
// are refused.
bool checkExpressionText(const std::string& text, const mup::ParserX& parser, std::string* problem);

// Replaces "!", "^", "eye", "ones" and "zeros" on `parser` by bounded versions: the factorial takes a
// whole number from 0 to kMaxFactorialArgument; the power works on numbers (real or complex) in
// floating point; the matrix builders take sides from 1 to kMaxMatrixSide. Results are stored so that
// the library never converts an out-of-range number to an integer. May throw mup::ParserError.
void installBoundedOperators(mup::ParserX& parser);

} // namespace GK
