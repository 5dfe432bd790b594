// Filling the string tables' printf-style formats with typed values, safely. The one formatter
// for every program text that is a printf format: the monitor's reply texts and the dialogs'
// message boxes alike.
//
// `formatPrintf` parses the format itself and checks every conversion against the argument given
// for it before anything is printed: an integer conversion takes only an integer, a floating
// conversion only a floating-point value, %s only a text. A wrong type, a missing or an extra
// argument, or a '%' that starts no valid conversion makes the whole call fail (nullopt), so that
// a text with a bare '%' is never used as a format and a float is never printed through %d.
// Outside texts (from the wire, a file or the user) are only ever arguments, never formats.
//
// Numbers are printed in the C locale whatever the process's locale: the decimal point is '.'.
// Pure functions, no Qt; any thread (the C locale is switched per thread while printing).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace text {

// One argument: an integer (signed or unsigned, kept at 64 bits), a floating-point value or a
// text (viewed, not copied: it must outlive the call, as a temporary in the call does). A bool is
// refused at compile time: no conversion prints one.
class FormatArg {
  public:
    using Value = std::variant<std::int64_t, std::uint64_t, double, std::string_view>;

    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
        FormatArg(T v)  // NOLINT: implicit, so that callers write plain values
        : value_(std::is_signed_v<T> ? Value(static_cast<std::int64_t>(v))
                                     : Value(static_cast<std::uint64_t>(v))) {}
    FormatArg(bool) = delete;
    FormatArg(double v) : value_(v) {}                                             // NOLINT
    FormatArg(float v) : value_(static_cast<double>(v)) {}                         // NOLINT
    FormatArg(std::string_view v) : value_(v) {}                                   // NOLINT
    FormatArg(const std::string& v) : value_(std::string_view(v)) {}               // NOLINT
    FormatArg(const char* v) : value_(std::string_view(v != nullptr ? v : "")) {}  // NOLINT

    const Value& value() const { return value_; }

  private:
    Value value_;
};

// The formatted text, or nullopt when the format and the arguments do not agree.
// Conversions: %[-+ #0][width][.precision][hh|h|l|ll](d|i|u|x|X|o|c|s|f|F|e|E|g|G) and %%.
// Width and precision are at most three digits each; '*', %n, %p, I64 and any other length
// modifier are refused. The four length modifiers are accepted and ignored: every integer is
// printed at full width.
// Integers go with d i u x X o c (%c only 0 to 255; a negative value through u x X o shows its
// 32-bit two's complement, as printf does with an int, and fails below INT32_MIN), floating-point
// values with f F e E g G, texts with s (a plain %s keeps a text with a NUL whole).
std::optional<std::string> formatPrintf(std::string_view format, std::initializer_list<FormatArg> args);

// The argument kinds `format` asks for, one letter per conversion in order: 'i' integer
// (d i u x X o c), 'f' floating (f F e E g G), 's' text; nullopt when the format is not valid.
// "%d %s %.1f" gives "isf"; a text without conversions gives "".
std::optional<std::string> formatSignature(std::string_view format);

}  // namespace text
