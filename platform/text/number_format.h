// Numbers as text in the C locale, whatever the user's locale: the decimal point is '.', no
// digit grouping. Used for wire texts, files and the dialogs' values.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace text {

// Parses a whole number. Blanks (space, tab) around the value are allowed; the rest must be
// the number. A '+' or '-' sign is allowed only for signed results. The value must fit the
// type. Empty text fails.
std::optional<std::int64_t> parseInt64(std::string_view s);
std::optional<std::uint64_t> parseUInt64(std::string_view s);
template <typename T>
std::optional<T> parseInteger(std::string_view s);

// Parses a decimal or exponent number with '.' as the point; blanks around it are allowed.
std::optional<double> parseDouble(std::string_view s);

// Formats `value` with `decimals` digits after the point ("%.*f" in the C locale).
std::string formatFixed(double value, int decimals);
// The shortest text that reads back as the same double ("%g"-like, C locale).
std::string formatShortest(double value);
// The shortest text that reads back as the same float: a single-precision value read back into
// a float gives `value` again ("-0.0370184" rather than the double's "-0.03701840154826641").
std::string formatShortestFloat(float value);

}  // namespace text

#include "platform/text/number_format_impl.h"
