#include "platform/text/printf_format.h"

#include <locale.h>

#include <climits>
#include <cstdio>

namespace text {
namespace {

struct Conversion {
    std::string spec;  // flags, width and precision as written, with the leading '%'
    char letter = 0;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Appends up to three digits at format[i] to `spec`; false when a fourth follows.
bool takeDigits(std::string_view format, std::size_t& i, std::string& spec) {
    for (int digits = 0; i < format.size() && isDigit(format[i]); ++digits) {
        if (digits == 3) return false;
        spec += format[i++];
    }
    return true;
}

// Parses the conversion that starts at format[pos] == '%' (not "%%"). On success moves `pos`
// behind it. Length modifiers are checked and dropped: the value is printed at full width.
std::optional<Conversion> parseConversion(std::string_view format, std::size_t& pos) {
    std::size_t i = pos + 1;
    Conversion c;
    c.spec = "%";
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) {
        c.spec += format[i++];
    }
    if (!takeDigits(format, i, c.spec)) return std::nullopt;
    if (i < format.size() && format[i] == '.') {
        c.spec += format[i++];
        if (!takeDigits(format, i, c.spec)) return std::nullopt;
    }
    // hh, h, l or ll: one letter, or the same letter twice.
    if (i < format.size() && (format[i] == 'h' || format[i] == 'l')) {
        const char modifier = format[i++];
        if (i < format.size() && format[i] == modifier) ++i;
    }
    if (i >= format.size()) return std::nullopt;
    c.letter = format[i];
    if (std::string_view("diuxXocsfFeEgG").find(c.letter) == std::string_view::npos) return std::nullopt;
    pos = i + 1;
    return c;
}

char kindOf(char letter) {
    switch (letter) {
        case 's':
            return 's';
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            return 'f';
        default:
            return 'i';
    }
}

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// One conversion through snprintf, in the C locale for this thread only. `spec` is built by
// parseConversion plus a length modifier that matches `value`, never taken from outside.
template <typename T>
bool printOne(std::string& out, const std::string& spec, T value) {
    const locale_t previous = uselocale(cLocale());
    char small[128];
    const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
    } else if (n > 0) {
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(big.data(), big.size(), spec.c_str(), value);
        out.append(big.data(), static_cast<std::size_t>(n));
    }
    uselocale(previous);
    return n >= 0;
}

bool printInteger(std::string& out, const Conversion& c, const FormatArg::Value& v) {
    if (c.letter == 'd' || c.letter == 'i' || c.letter == 'c') {
        long long value = 0;
        if (const auto* s = std::get_if<std::int64_t>(&v)) {
            value = *s;
        } else if (const auto* u = std::get_if<std::uint64_t>(&v)) {
            if (*u > static_cast<std::uint64_t>(LLONG_MAX)) return false;
            value = static_cast<long long>(*u);
        } else {
            return false;
        }
        if (c.letter == 'c') {
            if (value < 0 || value > 255) return false;
            return printOne(out, c.spec + "c", static_cast<int>(value));
        }
        return printOne(out, c.spec + "lld", value);
    }
    unsigned long long value = 0;
    if (const auto* s = std::get_if<std::int64_t>(&v)) {
        // A negative value through an unsigned conversion shows its 32-bit two's complement,
        // as printf does with an int; anything wider has no such meaning.
        if (*s < INT_MIN) return false;
        value = *s < 0 ? static_cast<unsigned int>(*s) : static_cast<unsigned long long>(*s);
    } else if (const auto* u = std::get_if<std::uint64_t>(&v)) {
        value = *u;
    } else {
        return false;
    }
    return printOne(out, c.spec + "ll" + c.letter, value);
}

bool printConversion(std::string& out, const Conversion& c, const FormatArg::Value& v) {
    switch (kindOf(c.letter)) {
        case 'i':
            return printInteger(out, c, v);
        case 'f': {
            const auto* d = std::get_if<double>(&v);
            return d != nullptr && printOne(out, c.spec + c.letter, *d);
        }
        default: {
            const auto* s = std::get_if<std::string_view>(&v);
            if (s == nullptr) return false;
            if (c.spec == "%") {
                out.append(*s);  // the common case, and texts that hold a NUL stay whole
                return true;
            }
            return printOne(out, c.spec + "s", std::string(*s).c_str());
        }
    }
}

}  // namespace

std::optional<std::string> formatPrintf(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    auto arg = args.begin();
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            const std::size_t next = format.find('%', i);
            const std::size_t end = next == std::string_view::npos ? format.size() : next;
            out.append(format.substr(i, end - i));
            i = end;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        const auto c = parseConversion(format, i);
        if (!c || arg == args.end()) return std::nullopt;
        if (!printConversion(out, *c, (arg++)->value())) return std::nullopt;
    }
    if (arg != args.end()) return std::nullopt;
    return out;
}

std::optional<std::string> formatSignature(std::string_view format) {
    std::string kinds;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            i += 2;
            continue;
        }
        const auto c = parseConversion(format, i);
        if (!c) return std::nullopt;
        kinds += kindOf(c->letter);
    }
    return kinds;
}

}  // namespace text
