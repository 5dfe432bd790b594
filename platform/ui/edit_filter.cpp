#include "platform/ui/edit_filter.h"

#include "platform/text/gbk_codec.h"

namespace ui {

std::size_t countBytes(std::string_view utf8, TextCount count) {
    return count == TextCount::GbkBytes ? text::gbkByteLength(utf8) : utf8.size();
}

bool fitsGbk(std::string_view utf8) {
    // The codec turns a character that GBK lacks into '?'; a round trip shows it.
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) return text::gbkToUtf8(text::utf8ToGbk(utf8)) == utf8;
    }
    return true;
}

bool acceptsText(const EditLimits& limits, std::string_view utf8) {
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
        if (limits.digitsOnly && (c < '0' || c > '9')) return false;
    }
    if (limits.maxBytes != 0 && countBytes(utf8, limits.count) > limits.maxBytes) return false;
    return !limits.gbkOnly || fitsGbk(utf8);
}

EditFilter::EditFilter(EditLimits limits, QObject* parent) : QValidator(parent), limits_(limits) {}

QValidator::State EditFilter::validate(QString& input, int& /*pos*/) const {
    const QByteArray utf8 = input.toUtf8();
    return acceptsText(limits_, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())))
               ? Acceptable
               : Invalid;
}

}  // namespace ui
