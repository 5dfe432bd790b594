// Instants (seconds since 1970-01-01 UTC, as the instrument's frames carry them) and the local
// date and time the user sees, converted as the C library's local-time conversion does
// (daylight saving decided by the library).
// Pure functions of the process's time zone; any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace monitor {

struct LocalTimeParts {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend bool operator==(const LocalTimeParts&, const LocalTimeParts&) = default;
};

// The local date and time of `instant`.
LocalTimeParts localTimeParts(std::int64_t instant);
// The instant of a local date and time; nullopt when it does not fit the frames' i32.
std::optional<std::int32_t> localInstant(const LocalTimeParts& parts);

}  // namespace monitor
