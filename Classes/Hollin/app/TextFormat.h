#pragma once
// TextFormat: language texts used as printf formats ("You got %d crystals"). Translators write those
// texts, so a text's conversions are checked against the arguments the game passes before anything is
// formatted: a text whose conversions do not match is logged and shown as it stands, never handed to
// printf with the wrong arguments.

#include <initializer_list>
#include <string>

// One argument of a formatted text: an integer, a floating-point number or a text.
class TextArg {
public:
    enum Kind { kInteger, kReal, kText };

    TextArg(int value) : m_kind(kInteger), m_integer(value) {}
    TextArg(double value) : m_kind(kReal), m_real(value) {}
    TextArg(const char* value) : m_kind(kText), m_text(value != nullptr ? value : "") {}
    TextArg(const std::string& value) : m_kind(kText), m_text(value) {}

    Kind kind() const { return m_kind; }
    int integer() const { return m_integer; }
    double real() const { return m_real; }
    const std::string& text() const { return m_text; }

private:
    Kind m_kind;
    int m_integer = 0;
    double m_real = 0.0;
    std::string m_text;
};

// `format` with `args` put in when its conversions take exactly these arguments in this order: %d,
// %i, %u, %x, %X, %o and %c take an integer, %f, %F, %e, %E, %g, %G take a real, %s a text; flags,
// a width, a precision and the length letters h, l and ll are allowed; "%%" is a percent sign.
// Anything else (a missing or extra argument, another kind, "*", "$", "%n") is logged and `format`
// comes back unchanged.
std::string formatChecked(const std::string& format, std::initializer_list<TextArg> args);

// The current language's text `textId` formatted by formatChecked.
std::string formatText(unsigned textId, std::initializer_list<TextArg> args);
