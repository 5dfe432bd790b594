// The client-mode login's binary step: after the text dialogue on the command port, the
// monitor's first frame on the data connection is 0x77EE carrying the session code of reply 201,
// zero padded to 40 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace monitor {

inline constexpr std::size_t kSessionCodeBytes = 40;
inline constexpr std::uint16_t kSessionCodeFrame = 0x77EE;

}  // namespace monitor
