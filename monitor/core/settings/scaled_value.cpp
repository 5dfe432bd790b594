/*
 * Works on the printed decimal digits of the float, so binary rounding does not reach the product.
 * The text is split into an integer of digits and a power of ten; the factor is multiplied in
 * first and the power applied last, so that no digit is cut before it has been scaled.
 */
#include "monitor/core/settings/scaled_value.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace monitor {

std::optional<std::int64_t> scaleShown(float value, std::int64_t factor) {
    if (!std::isfinite(value) || factor < 1) return std::nullopt;
    // The shortest digits that read back as `value`: "d.ddde±x".
    std::array<char, 32> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    if (written.ec != std::errc()) return std::nullopt;
    const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos) return std::nullopt;
    bool negative = false;
    std::int64_t digits = 0;
    int fractionDigits = 0;
    bool afterPoint = false;
    for (const char c : text.substr(0, e)) {
        if (c == '-') {
            negative = true;
        } else if (c == '.') {
            afterPoint = true;
        } else {
            digits = digits * 10 + (c - '0');  // at most nine digits for a float
            if (afterPoint) ++fractionDigits;
        }
    }
    std::string_view exponentText = text.substr(e + 1);
    // from_chars accepts a minus but no plus sign, while to_chars writes "e+03".
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    int exponent = 0;
    if (std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent).ec !=
        std::errc())
        return std::nullopt;
    // value = digits × 10^(exponent − fractionDigits)
    int power = exponent - fractionDigits;
    constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max();
    // Limits are tested by division before multiplying, since signed overflow is undefined; zero
    // digits skip the division.
    if (digits != 0 && factor > kLimit / digits) return std::nullopt;
    std::int64_t product = digits * factor;
    for (; power > 0; --power) {
        if (product > kLimit / 10) return std::nullopt;
        product *= 10;
    }
    // 0.53 × 100: "5.3e-01" gives digits 53 and power -2, so 5300 becomes 530, then 53. The sign
    // is applied afterwards, so negative values are cut toward zero too.
    for (; power < 0 && product != 0; ++power) product /= 10;  // cut toward zero
    return negative ? -product : product;
}

}  // namespace monitor
