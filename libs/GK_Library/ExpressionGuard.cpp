/*
 * Limits what muparserx gets to evaluate, first by checking the text and then by replacing some of
 * its operators and functions. checkExpressionText runs a SyntaxCheck over the text; its readers
 * share a position, a flag for what must come next and a stack of open parentheses, and the first
 * problem ends the pass. installBoundedOperators swaps in factorial, power and matrix builders
 * that check their arguments and throw a ParserError when they refuse. The check asks the parser
 * which names exist, so a constant must be defined before text using it is checked.
 */
#include "ExpressionGuard.h"

#include "StringUtils.h"

#include <mpParser.h>

#include <cctype>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace GK {

namespace {

// ---- The syntax check ----

bool isNameStart(char c) {
    // The cast matters here and in isNameChar: passing a negative char to the ctype functions is
    // undefined.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Characters the parser reads as operator symbols.
bool isOperatorSymbol(char c) {
    // strchr also finds the terminating zero of the list, so without the first test a zero
    // character inside the text would count as an operator symbol.
    return c != '\0' && std::strchr("+-*/^<>=!&|'~#$%", c) != nullptr;
}

// A left-to-right pass over the text that tracks whether an operand or an operator comes next. The
// library's token reader accepts a short-circuit operator ("&&", "||", "and", "or") where an operand
// belongs, and its evaluator then reads below its value stack: no handler can contain that, so such
// text must never reach it. The pass accepts only what the library reads the same way.
class SyntaxCheck {
public:
    SyntaxCheck(const std::string& text, const mup::ParserX& parser) : m_text(text), m_parser(parser) {}

    // `problem` is overwritten in either case once the pass has run, and is left empty on success.
    bool run(std::string* problem) {
        if (m_text.size() > kMaxExpressionLength) {
            *problem = stringFormat("the expression is longer than %zu characters", kMaxExpressionLength);
            return false;
        }
        // Each step either moves m_at forward or sets m_problem, which is what makes this loop
        // end.
        while (m_at < m_text.size() && m_problem.empty()) {
            step();
        }
        // Empty or blank text fails here because m_expectOperand starts out true. "(1" has its
        // operand but leaves an entry in m_open, so it gets the second message.
        if (m_problem.empty() && (m_expectOperand || !m_open.empty())) {
            m_problem =
                m_expectOperand ? "the expression ends where an operand belongs" : "a parenthesis is not closed";
        }
        *problem = m_problem;
        return m_problem.empty();
    }

private:
    // What an open parenthesis belongs to: commas and empty parentheses are accepted in a Call but
    // not in a Group.
    enum class Open { Group, Call };

    // The message takes the current m_at, counted from 0, so callers report before they move on.
    void fail(const std::string& what) { m_problem = stringFormat("%s at position %zu", what.c_str(), m_at); }

    // Called for each complete value. In "1 2" the second number arrives while an operator is
    // expected and fails at position 2.
    void operand() {
        if (!m_expectOperand) {
            fail("an operand follows an operand");
        }
        m_expectOperand = false;
        m_afterCallOpen = false;
    }

    // Chooses the reader by the first character. A dot starts a number only when a digit follows,
    // so ".5" is a number and a lone "." is refused as a character.
    void step() {
        const char c = m_text[m_at];
        if (c == ' ' || c == '\t') {
            ++m_at;
        } else if (c == '"') {
            readString();
        } else if (isDigit(c) || (c == '.' && m_at + 1 < m_text.size() && isDigit(m_text[m_at + 1]))) {
            readNumber();
        } else if (isNameStart(c)) {
            readName();
        } else if (c == '(') {
            openParenthesis();
        } else if (c == ')') {
            closeParenthesis();
        } else if (c == ',') {
            // The innermost parenthesis must be a call's with a finished argument before the
            // comma: "(1,2)" is refused because it is a Group. After the comma an operand is due
            // again, so a call cannot end in ",)".
            if (m_expectOperand || m_open.empty() || m_open.back() != Open::Call) {
                fail("a misplaced comma");
                return;
            }
            m_expectOperand = true;
            ++m_at;
        } else if (c == '?' || c == ':') {
            // In "a ? b : c" both symbols stand between two operands, so each is handled like a
            // binary operator.
            binaryOperator(std::string(1, c));
            ++m_at;
        } else if (isOperatorSymbol(c)) {
            readOperatorSymbols();
        } else if (c == '[' || c == ']' || c == '{' || c == '}') {
            fail("matrix literals and indexing are not accepted");
        } else {
            fail(stringFormat("the character 0x%02X is not accepted", static_cast<unsigned char>(c)));
        }
    }

    // A quoted string; a backslash escapes the character after it, as the library reads it.
    void readString() {
        size_t at = m_at + 1;
        while (at < m_text.size() && m_text[at] != '"') {
            // Stepping over two characters can carry `at` past the end when the text stops at a
            // backslash, hence the >= in the test below.
            at += m_text[at] == '\\' ? 2 : 1;
        }
        if (at >= m_text.size()) {
            fail("an unterminated string");
            return;
        }
        operand();
        m_at = at + 1;
    }

    // Decimal (digits, a fraction, an exponent) or hexadecimal ("0x1f").
    void readNumber() {
        size_t at = m_at;
        const std::string& t = m_text;
        // Needs a hexadecimal digit after the prefix. A bare "0x" is read as the number 0, and the
        // "x" is then judged as a word following an operand.
        if (t[at] == '0' && at + 2 < t.size() && (t[at + 1] == 'x' || t[at + 1] == 'X') &&
            std::isxdigit(static_cast<unsigned char>(t[at + 2]))) {
            at += 2;
            while (at < t.size() && std::isxdigit(static_cast<unsigned char>(t[at]))) {
                ++at;
            }
        } else {
            while (at < t.size() && isDigit(t[at])) {
                ++at;
            }
            if (at < t.size() && t[at] == '.') {
                ++at;
                while (at < t.size() && isDigit(t[at])) {
                    ++at;
                }
            }
            if (at < t.size() && (t[at] == 'e' || t[at] == 'E')) {
                size_t exponent = at + 1;
                if (exponent < t.size() && (t[exponent] == '+' || t[exponent] == '-')) {
                    ++exponent;
                }
                // The exponent is taken only when a digit follows it: "2e-3" is one number, while
                // "2e" ends after the 2 and leaves "e" to readName.
                if (exponent < t.size() && isDigit(t[exponent])) {
                    at = exponent;
                    while (at < t.size() && isDigit(t[at])) {
                        ++at;
                    }
                }
            }
        }
        // Called before m_at moves, so a failure points at the number's first character.
        operand();
        m_at = at;
    }

    // The same word can be right or wrong depending on m_expectOperand: "and" joins two operands,
    // but where an operand belongs it matches no known name and reaches the last fail, which keeps
    // short-circuit words out of that place.
    void readName() {
        size_t end = m_at;
        while (end < m_text.size() && isNameChar(m_text[end])) {
            ++end;
        }
        const std::string name = m_text.substr(m_at, end - m_at);
        if (!m_expectOperand) {
            // After an operand a word is a postfix operator (a unit such as "k") or a logical one.
            if (name == "and" || name == "or") {
                binaryOperator(name);
            } else if (!m_parser.IsPostfixOprtDefined(name)) {
                fail("\"" + name + "\" follows an operand");
            }
            m_at = end;
            return;
        }
        if (name == "true" || name == "false" || m_parser.IsConstDefined(name) || m_parser.IsVarDefined(name)) {
            operand();
            m_at = end;
            return;
        }
        // Consumes the name together with its parenthesis, blanks between them allowed.
        // m_expectOperand stays true for the first argument, and m_afterCallOpen lets an immediate
        // ")" through.
        if (m_parser.IsFunDefined(name)) {
            size_t next = end;
            while (next < m_text.size() && (m_text[next] == ' ' || m_text[next] == '\t')) {
                ++next;
            }
            if (next >= m_text.size() || m_text[next] != '(') {
                fail("the function \"" + name + "\" is not called");
                return;
            }
            m_open.push_back(Open::Call);
            m_afterCallOpen = true;
            m_at = next + 1;
            return;
        }
        fail("\"" + name + "\" is not a defined name where an operand belongs");
    }

    void openParenthesis() {
        if (!m_expectOperand) {
            fail("a parenthesis follows an operand");
            return;
        }
        // The casts "(int)" and "(float)" are prefix operators.
        for (const char* cast : {"(int)", "(float)"}) {
            // A cast pushes nothing on m_open and leaves an operand due, so "(int)3.7" passes and
            // "(int)" alone fails. The match is exact; "( int )" opens a group instead.
            if (m_text.compare(m_at, std::strlen(cast), cast) == 0) {
                m_at += std::strlen(cast);
                m_afterCallOpen = false;
                return;
            }
        }
        m_open.push_back(Open::Group);
        m_afterCallOpen = false;
        ++m_at;
    }

    void closeParenthesis() {
        if (m_open.empty()) {
            fail("a parenthesis closes nothing");
            return;
        }
        // Only a call may be empty: "parserid()".
        if (m_expectOperand && !(m_afterCallOpen && m_open.back() == Open::Call)) {
            fail("a parenthesis closes where an operand belongs");
            return;
        }
        // A closed group or call counts as a finished operand, so an operator, a comma or another
        // ")" may follow.
        m_open.pop_back();
        m_expectOperand = false;
        m_afterCallOpen = false;
        ++m_at;
    }

    // A run of operator symbols, split into the operators the library defines, longest first.
    void readOperatorSymbols() {
        enum class Kind { Binary, Postfix, Refused };
        struct Symbol {
            const char* text;
            Kind kind;
        };
        // Two-character spellings come first so that the longest one wins. Assignments, shifts and
        // bitwise operators have no use in descriptions.
        static const Symbol kSymbols[] = {
            {"&&", Kind::Binary},  {"||", Kind::Binary},  {"<=", Kind::Binary},  {">=", Kind::Binary},
            {"==", Kind::Binary},  {"!=", Kind::Binary},  {"//", Kind::Binary},  {"<<", Kind::Refused},
            {">>", Kind::Refused}, {"+=", Kind::Refused}, {"-=", Kind::Refused}, {"*=", Kind::Refused},
            {"/=", Kind::Refused}, {"+", Kind::Binary},   {"-", Kind::Binary},   {"*", Kind::Binary},
            {"/", Kind::Binary},   {"^", Kind::Binary},   {"<", Kind::Binary},   {">", Kind::Binary},
            {"!", Kind::Postfix},  {"'", Kind::Postfix},  {"=", Kind::Refused},  {"&", Kind::Refused},
            {"|", Kind::Refused},
        };
        // The run is measured first so that matching cannot reach beyond it, then split piece by
        // piece. "2--3" gives a binary minus and a sign. "3!==6" splits into "!=" and "=" and is
        // refused, while "3! == 6" passes.
        size_t end = m_at;
        while (end < m_text.size() && isOperatorSymbol(m_text[end])) {
            ++end;
        }
        while (m_at < end && m_problem.empty()) {
            const Symbol* found = nullptr;
            for (const Symbol& symbol : kSymbols) {
                const size_t length = std::strlen(symbol.text);
                if (m_at + length <= end && m_text.compare(m_at, length, symbol.text) == 0) {
                    found = &symbol;
                    break;
                }
            }
            // The characters ~, #, $ and % count as operator symbols but have no table entry, so
            // they end here.
            if (!found) {
                fail(stringFormat("the symbol '%c' is not accepted", m_text[m_at]));
                return;
            }
            const std::string op = found->text;
            if (found->kind == Kind::Refused) {
                fail("the operator \"" + op + "\" is not accepted");
                return;
            }
            // A postfix operator needs a finished operand and leaves it finished, so "3!" can be
            // followed by "+" but "!3" is refused.
            if (found->kind == Kind::Postfix) {
                if (m_expectOperand) {
                    fail("the operator \"" + op + "\" has no operand");
                    return;
                }
            } else if (m_expectOperand && (op == "+" || op == "-")) {
                m_afterCallOpen = false; // a sign: an operand still belongs next
            } else {
                binaryOperator(op);
            }
            m_at += op.size();
        }
    }

    // Besides symbols, this takes "and", "or", "?" and ":". It requires a finished left operand
    // and makes a right one due.
    void binaryOperator(const std::string& op) {
        if (m_expectOperand) {
            fail("the operator \"" + op + "\" has no left operand");
            return;
        }
        m_expectOperand = true;
        m_afterCallOpen = false;
    }

    // Both references are borrowed, so the text and the parser must outlive the check.
    const std::string& m_text;
    const mup::ParserX& m_parser;
    size_t m_at = 0;
    bool m_expectOperand = true;
    // True only between a call's opening parenthesis and whatever comes next other than blanks.
    bool m_afterCallOpen = false;
    std::vector<Open> m_open;
    // Empty as long as nothing is wrong; a filled text stops the loops in run and
    // readOperatorSymbols.
    std::string m_problem;
};

// ---- The bounded operators ----

[[noreturn]] void refuse(const mup::ICallback& callback, const std::string& why) {
    // Puts the operator's or function's own name in front, as in "^": both operands must be
    // numbers. evaluateWith in Expression.cpp catches the error and logs it.
    throw mup::ParserError(stringFormat("\"%s\": %s", callback.GetIdent().c_str(), why.c_str()), mup::ecDOMAIN_ERROR);
}

// A real or complex number; anything else (text, booleans, matrices) is refused.
bool isNumber(const mup::IValue& value) {
    const char type = value.GetType();
    return type == 'i' || type == 'f' || type == 'c';
}

// A whole number from `lowest` to `highest`, read without the library's integer conversion.
int wholeNumberArgument(const mup::ICallback& callback, const mup::IValue& value, int lowest, int highest,
                        const char* what) {
    // A value of the wrong kind becomes NaN, for which the comparisons below are false, so the
    // negated test refuses it together with fractions such as 2.5. The cast at the end then sees a
    // whole number in range.
    const double number = isNumber(value) && value.GetImag() == 0 ? value.GetFloat() : NAN;
    if (!(number >= lowest && number <= highest && number == std::floor(number))) {
        refuse(callback, stringFormat("%s must be a whole number from %d to %d", what, lowest, highest));
    }
    return static_cast<int>(number);
}

// Stores a number through the library's complex assignment, which classifies whole and fractional
// values without converting the number to an integer (its real assignment does, with undefined
// results beyond the 64-bit range).
void storeNumber(mup::IValue& target, const std::complex<double>& number) {
    target = mup::cmplx_type(number.real(), number.imag());
}

class BoundedFactorial : public mup::IOprtPostfix {
public:
    BoundedFactorial() : mup::IOprtPostfix("!") {}

    void Eval(mup::ptr_val_type& ret, const mup::ptr_val_type* arg, int) override {
        const int n = wholeNumberArgument(*this, *arg[0], 0, kMaxFactorialArgument, "the argument");
        // Computed as a double: 170! is about 7.3e306 and still fits, while 171! would overflow.
        // For 0 and 1 the loop does not run and the result is 1.
        double product = 1.0;
        for (int k = 2; k <= n; ++k) {
            product *= k;
        }
        storeNumber(*ret, product);
    }
    const char* GetDesc() const override { return "x! - factorial of a whole number from 0 to 170"; }
    mup::IToken* Clone() const override { return new BoundedFactorial(*this); }
};

class BoundedPower : public mup::IOprtBin {
public:
    // Right associative, so 2^3^2 is 2^(3^2) = 512.
    BoundedPower() : mup::IOprtBin("^", mup::prPOW, mup::oaRIGHT) {}

    void Eval(mup::ptr_val_type& ret, const mup::ptr_val_type* arg, int) override {
        const mup::IValue& base = *arg[0];
        const mup::IValue& exponent = *arg[1];
        if (!isNumber(base) || !isNumber(exponent)) {
            refuse(*this, "both operands must be numbers");
        }
        const bool real = base.GetImag() == 0 && exponent.GetImag() == 0;
        const double x = base.GetFloat();
        const double y = exponent.GetFloat();
        // The real pow gives NaN for a negative base with a fractional exponent, so that case
        // takes the complex branch: (-8)^3 is the real -512, while (-4)^0.5 is about 2i.
        if (real && (x >= 0 || y == std::floor(y))) {
            storeNumber(*ret, std::pow(x, y));
        } else {
            storeNumber(*ret,
                        std::pow(std::complex<double>(x, base.GetImag()), std::complex<double>(y, exponent.GetImag())));
        }
    }
    const char* GetDesc() const override { return "x^y - x raised to the power of y"; }
    mup::IToken* Clone() const override { return new BoundedPower(*this); }
};

class BoundedMatrixBuilder : public mup::ICallback {
public:
    enum class Kind { Identity, Ones, Zeros };

    // The -1 lets the parser pass any number of arguments, which is why Eval checks argc before it
    // reads `arg`.
    BoundedMatrixBuilder(const char* name, Kind kind) : mup::ICallback(mup::cmFUNC, name, -1), m_kind(kind) {}

    void Eval(mup::ptr_val_type& ret, const mup::ptr_val_type* arg, int argc) override {
        if (argc < 1 || argc > 2) {
            refuse(*this, "takes the number of rows and, optionally, of columns");
        }
        // Both sides are checked before the matrix is created, which bounds its memory. With one
        // argument it is square: ones(3) is 3 x 3.
        const int rows = wholeNumberArgument(*this, *arg[0], 1, kMaxMatrixSide, "the number of rows");
        const int columns =
            argc == 2 ? wholeNumberArgument(*this, *arg[1], 1, kMaxMatrixSide, "the number of columns") : rows;
        mup::Value matrix(rows, columns, m_kind == Kind::Ones ? 1.0 : 0.0);
        if (m_kind == Kind::Identity) {
            // Stops at the shorter side, so eye(2, 3) sets (0,0) and (1,1) and leaves the third
            // column zero.
            for (int i = 0; i < rows && i < columns; ++i) {
                matrix.At(i, i) = static_cast<mup::int_type>(1);
            }
        }
        *ret = matrix;
    }
    const char* GetDesc() const override {
        return "eye(n[, m]), ones(n[, m]), zeros(n[, m]) - a matrix of at most 16 x 16";
    }
    // Copies the kind along with the name, so a clone builds the same matrix. The caller takes
    // over the new object.
    mup::IToken* Clone() const override { return new BoundedMatrixBuilder(*this); }

private:
    Kind m_kind;
};

} // namespace

// A new SyntaxCheck for each text, so no state carries over from an earlier one.
bool checkExpressionText(const std::string& text, const mup::ParserX& parser, std::string* problem) {
    return SyntaxCheck(text, parser).run(problem);
}

// Each built-in is removed before its replacement is defined under the same name. The new objects
// are handed to the library's counted pointers, which own them from then on.
void installBoundedOperators(mup::ParserX& parser) {
    parser.RemovePostfixOprt("!");
    parser.DefinePostfixOprt(mup::TokenPtr<mup::IOprtPostfix>(new BoundedFactorial()));
    parser.RemoveOprt("^");
    parser.DefineOprt(mup::TokenPtr<mup::IOprtBin>(new BoundedPower()));
    const struct {
        const char* name;
        BoundedMatrixBuilder::Kind kind;
    } builders[] = {
        {"eye", BoundedMatrixBuilder::Kind::Identity},
        {"ones", BoundedMatrixBuilder::Kind::Ones},
        {"zeros", BoundedMatrixBuilder::Kind::Zeros},
    };
    for (const auto& builder : builders) {
        parser.RemoveFun(builder.name);
        parser.DefineFun(mup::ptr_cal_type(new BoundedMatrixBuilder(builder.name, builder.kind)));
    }
}

} // namespace GK
