// The 4-bit status code that a data block carries (bits 20-23 of a block header, one per
// channel of a multi-channel packet, the sample code of a recorder-file packet). The
// calibration states 1, 2 and 3 become the status words 4, 6 and 2. Any other code has no
// status word of its own and becomes `other`: the link reports such a code as it came, the
// recorder-file conversion writes 0 (the word of a second without calibration).
// Pure function, safe on any thread.
#pragma once

#include <cstdint>

namespace formats {

std::int32_t statusWord(std::int32_t code, std::int32_t other);

}  // namespace formats
