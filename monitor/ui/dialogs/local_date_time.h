// Instants as the date and time pickers show them: the local date and time of an instant
// (local_time.h), and the local date and time a picker holds as plain parts. GUI thread only.
#pragma once

#include <QDateTime>
#include <cstdint>

#include "monitor/core/settings/local_time.h"

namespace monitor {

// The local date and time of `instant` (seconds since 1970 UTC) for a picker.
inline QDateTime pickerDateTime(std::int64_t instant) {
    const LocalTimeParts p = localTimeParts(instant);
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

// The date and time a picker's value holds.
inline LocalTimeParts pickerParts(const QDateTime& value) {
    const QDate d = value.date();
    const QTime t = value.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

}  // namespace monitor
