// Filling the string table's texts with values. Two forms, as the original program had:
// - `insertArgs`: "%1" to "%9" replaced by the given texts (the framework's messages, such as
//   61714 "“请填入一个在%1和%2之间的整数。”");
// - `formatPrintf`: a printf-style format checked against its arguments before use. A directive
//   that does not match its argument's type, a missing or extra argument, or a bare '%' that
//   starts no directive makes it fail, so a text with a bare '%' is never used as a format.
//   Numbers are formatted in the C locale whatever the user's locale.
// Qt-free; any thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace ui {

std::string insertArgs(std::string_view text, std::initializer_list<std::string_view> args);

class FormatArg {
  public:
    using Value = std::variant<std::int64_t, std::uint64_t, double, std::string_view>;

    template <typename T>
    requires std::is_integral_v<T> FormatArg(
        T v)  // NOLINT: implicit by design, so that callers write plain values
        : value_(std::is_signed_v<T> ? Value(static_cast<std::int64_t>(v))
                                     : Value(static_cast<std::uint64_t>(v))) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(float v) : value_(static_cast<double>(v)) {}
    FormatArg(std::string_view v) : value_(v) {}
    FormatArg(const std::string& v) : value_(std::string_view(v)) {}
    FormatArg(const char* v) : value_(std::string_view(v != nullptr ? v : "")) {}

    const Value& value() const { return value_; }

  private:
    Value value_;
};

// The formatted text, or nullopt when the format and the arguments do not agree.
// Directives: %[-+ #0][width][.precision][hh|h|l|ll|I64](d|i|u|x|X|o|c|s|f|F|e|E|g|G) and %%.
// Integers go with d i u x X o c, floating-point numbers with f F e E g G, texts with s.
std::optional<std::string> formatPrintf(std::string_view format, std::initializer_list<FormatArg> args);

// Number of argument directives of `format`, or nullopt when it is not a valid format.
std::optional<int> countDirectives(std::string_view format);

}  // namespace ui
