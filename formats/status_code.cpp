/*
 * Maps three codes to fixed words through a switch and hands back the caller's fallback for the
 * rest.
 */
#include "formats/status_code.h"

namespace formats {

std::int32_t statusWord(std::int32_t code, std::int32_t other) {
    switch (code) {
        case 1:
            return 4;
        case 2:
            return 6;
        case 3:
            return 2;
        default:
            return other;
    }
}

}  // namespace formats
