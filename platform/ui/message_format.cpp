#include "platform/ui/message_format.h"

#include <locale.h>

#include <clocale>
#include <cstdio>
#include <vector>

namespace ui {
namespace {

struct Directive {
    std::string spec;  // the directive as written, without length modifiers
    char conversion = 0;
};

// Parses the directive that starts at format[pos] == '%'. On success moves pos behind it.
std::optional<Directive> parseDirective(std::string_view format, std::size_t& pos) {
    std::size_t i = pos + 1;
    Directive d;
    d.spec = "%";
    while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
        d.spec += format[i++];
    int widthDigits = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        if (++widthDigits > 3) return std::nullopt;
        d.spec += format[i++];
    }
    if (i < format.size() && format[i] == '.') {
        d.spec += format[i++];
        int precisionDigits = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            if (++precisionDigits > 3) return std::nullopt;
            d.spec += format[i++];
        }
    }
    // Length modifiers are dropped: the argument is passed at full width below.
    if (format.substr(i, 3) == "I64") {
        i += 3;
    } else {
        while (i < format.size() && (format[i] == 'h' || format[i] == 'l')) ++i;
    }
    if (i >= format.size()) return std::nullopt;
    const char c = format[i];
    if (std::string_view("diuxXocsfFeEgG").find(c) == std::string_view::npos) return std::nullopt;
    d.conversion = c;
    pos = i + 1;
    return d;
}

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

template <typename T>
std::string printOne(const std::string& spec, T value) {
    // The C locale for this thread only while printing: the decimal point stays '.'.
    const locale_t previous = uselocale(cLocale());
    std::string out;
    const int n = std::snprintf(nullptr, 0, spec.c_str(), value);
    if (n > 0) {
        out.resize(static_cast<std::size_t>(n) + 1);
        std::snprintf(out.data(), out.size(), spec.c_str(), value);
        out.resize(static_cast<std::size_t>(n));
    }
    uselocale(previous);
    return out;
}

}  // namespace

std::string insertArgs(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(text[i + 1] - '1');
            if (index < args.size()) {
                out += *(args.begin() + index);
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::optional<int> countDirectives(std::string_view format) {
    int count = 0;
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            i += 2;
            continue;
        }
        if (!parseDirective(format, i)) return std::nullopt;
        ++count;
    }
    return count;
}

std::optional<std::string> formatPrintf(std::string_view format, std::initializer_list<FormatArg> args) {
    std::string out;
    auto arg = args.begin();
    for (std::size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        const auto d = parseDirective(format, i);
        if (!d || arg == args.end()) return std::nullopt;
        const FormatArg::Value& v = (arg++)->value();
        switch (d->conversion) {
            case 'd':
            case 'i':
            case 'c': {
                long long value = 0;
                if (const auto* s = std::get_if<std::int64_t>(&v)) {
                    value = *s;
                } else if (const auto* u = std::get_if<std::uint64_t>(&v)) {
                    if (*u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
                    value = static_cast<long long>(*u);
                } else {
                    return std::nullopt;
                }
                if (d->conversion == 'c') {
                    if (value < -128 || value > 255) return std::nullopt;
                    out += printOne(d->spec + "c", static_cast<int>(static_cast<unsigned char>(value)));
                } else {
                    out += printOne(d->spec + "lld", value);
                }
                break;
            }
            case 'u':
            case 'x':
            case 'X':
            case 'o': {
                unsigned long long value = 0;
                if (const auto* s = std::get_if<std::int64_t>(&v)) {
                    // A negative value printed unsigned shows its two's complement, as printf would
                    // for a 32-bit int: keep that only within 32 bits.
                    if (*s < INT32_MIN) return std::nullopt;
                    value = *s < 0 ? static_cast<std::uint32_t>(*s) : static_cast<unsigned long long>(*s);
                } else if (const auto* u = std::get_if<std::uint64_t>(&v)) {
                    value = *u;
                } else {
                    return std::nullopt;
                }
                out += printOne(d->spec + "ll" + d->conversion, value);
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G': {
                const auto* f = std::get_if<double>(&v);
                if (f == nullptr) return std::nullopt;
                out += printOne(d->spec + d->conversion, *f);
                break;
            }
            case 's': {
                const auto* s = std::get_if<std::string_view>(&v);
                if (s == nullptr) return std::nullopt;
                const std::string text(*s);
                out += printOne(d->spec + "s", text.c_str());
                break;
            }
            default:
                return std::nullopt;
        }
    }
    if (arg != args.end()) return std::nullopt;
    return out;
}

}  // namespace ui
