// The bytes the process holds allocated on its heap now: the sanitizer's count when the test
// runs under AddressSanitizer or ThreadSanitizer (which replace malloc), glibc's otherwise. For
// checks that memory stays in proportion to what is kept, never for timing.
#pragma once

#include <malloc.h>

#include <cstddef>

extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace testsupport {

inline std::size_t allocatedBytes() {
    if (__sanitizer_get_current_allocated_bytes != nullptr) return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace testsupport
