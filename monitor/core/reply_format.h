// Filling the string table's printf-style formats with typed values, safely.
//
// The reply texts are string-table entries used as printf formats. `formatChecked` parses the
// format itself and checks every conversion against the argument given for it before anything
// is printed: an integer conversion takes only an integer, a floating conversion only a
// floating-point value, %s only a text. A wrong type, a missing or an extra argument, or a '%'
// that starts no valid conversion makes the whole call fail (nullopt), so that a text with a
// bare '%' is never used as a format and a float is never printed through %d. Texts from the
// wire are only ever arguments, never formats.
//
// Numbers are printed in the C locale whatever the process's locale: the decimal point is '.'.
// Pure functions; any thread (the C locale is switched per thread while printing).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace monitor {

class FormatArg {
  public:
    using Value = std::variant<std::int64_t, std::uint64_t, double, std::string_view>;

    template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
        FormatArg(T v)  // NOLINT: implicit, so that callers write plain values
        : value_(std::is_signed_v<T> ? Value(static_cast<std::int64_t>(v))
                                     : Value(static_cast<std::uint64_t>(v))) {}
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
// Conversions: %[-+ #0][width][.precision][h|hh|l|ll](d|i|u|x|X|o|c|s|f|F|e|E|g|G) and %%.
// Width and precision are at most three digits each; '*' is not accepted.
std::optional<std::string> formatChecked(std::string_view format, std::initializer_list<FormatArg> args);

// The argument kinds `format` asks for, one letter per conversion in order: 'i' integer
// (d i u x X o c), 'f' floating (f F e E g G), 's' text; nullopt when the format is not valid.
// "%d %s %.1f" gives "isf"; a text without conversions gives "".
std::optional<std::string> formatSignature(std::string_view format);

}  // namespace monitor
