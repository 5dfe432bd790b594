/*
 * Copies the text in one pass and never rescans an inserted argument, so a "%1" inside an argument
 * stays literal; "%10" reads as "%1" followed by "0".
 */
#include "platform/ui/message_format.h"

namespace ui {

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

}  // namespace ui
