/*
 * Moves values between a dialog's members and its controls, in one direction per exchange, and
 * turns numbers into text and back. A value call starts with begin(), which refuses once the
 * exchange has failed and otherwise remembers the control's id. The length checks and the failure
 * path take no id and use the remembered one, so a check has to follow the exchange of its own
 * member directly. While saving, a refused text or bound goes through failWith(), which shows the
 * message, and then fail(), which stops the exchange and moves the focus.
 */
#include "platform/ui/data_exchange.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/text/number_format.h"
#include "platform/ui/control_set.h"
#include "platform/ui/message_service.h"

namespace ui {

std::optional<std::int32_t> parseDialogInt32(std::string_view text) {
    return text::parseInteger<std::int32_t>(text);
}
std::optional<std::int16_t> parseDialogInt16(std::string_view text) {
    return text::parseInteger<std::int16_t>(text);
}
std::optional<std::uint32_t> parseDialogUInt32(std::string_view text) {
    return text::parseInteger<std::uint32_t>(text);
}

std::optional<double> parseDialogDouble(std::string_view text) {
    // parseDouble takes decimal and exponent forms only; "inf", "nan" and hexadecimal are refused.
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-' ||
              c == ' ' || c == '\t')) {
            return std::nullopt;
        }
    }
    return text::parseDouble(text);
}

std::optional<float> parseDialogFloat(std::string_view text) {
    const std::optional<double> v = parseDialogDouble(text);
    // A value such as 1e39 is a good double but lies above the largest float, about 3.4e38. It is
    // refused here because casting it would be undefined.
    if (!v || std::fabs(*v) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
    return static_cast<float>(*v);
}

std::string formatDialogNumber(std::int64_t value) {
    char buffer[32];
    // The longest 64-bit value, -9223372036854775808, has 20 characters, so 32 always suffice and
    // the error code needs no check.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

namespace {

std::string formatGeneral(double value, int precision) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, precision);
    if (result.ec != std::errc{}) return "0";
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string formatDialogNumber(float value) {
    // Six digits hide the noise of widening: 0.1f is 0.100000001... as a double and still shows as
    // 0.1. Large values switch to an exponent, 1234567 giving 1.23457e+06, which is why
    // parseDialogDouble() lets 'e' and '+' through.
    return formatGeneral(static_cast<double>(value), 6);
}
std::string formatDialogNumber(double value) {
    return formatGeneral(value, 15);
}

DataExchange::DataExchange(ControlSet& controls, bool saving) : controls_(controls), saving_(saving) {}

bool DataExchange::begin(int id) {
    if (failed_) return false;
    // Not reached after a failure, so lastId_ stays on the control that failed.
    lastId_ = id;
    return true;
}

template <typename T>
void DataExchange::number(int id, T& value, std::optional<T> (*parse)(std::string_view), int messageId) {
    if (!begin(id)) return;
    if (!saving_) {
        if constexpr (std::is_floating_point_v<T>) {
            controls_.setItemText(id, formatDialogNumber(value));
        } else {
            // Widening picks one overload, as an int32 would convert equally well to int64, float
            // or double, and it keeps a uint32 such as 4294967295 positive.
            controls_.setItemText(id, formatDialogNumber(static_cast<std::int64_t>(value)));
        }
        return;
    }
    const std::optional<T> parsed = parse(controls_.itemText(id));
    if (!parsed) {
        failWith(messageId);
        return;
    }
    // Written only after a good parse, so a refused text leaves the member as it was. Members
    // exchanged earlier keep their new values, and the range checks see this one already stored.
    value = *parsed;
}

void DataExchange::text(int id, std::int32_t& value) {
    number<std::int32_t>(id, value, parseDialogInt32, kMsgParseInt);
}
void DataExchange::text(int id, std::int16_t& value) {
    number<std::int16_t>(id, value, parseDialogInt16, kMsgParseInt);
}
void DataExchange::text(int id, std::uint32_t& value) {
    number<std::uint32_t>(id, value, parseDialogUInt32, kMsgParseUInt);
}
void DataExchange::text(int id, float& value) {
    number<float>(id, value, parseDialogFloat, kMsgParseReal);
}
void DataExchange::text(int id, double& value) {
    number<double>(id, value, parseDialogDouble, kMsgParseReal);
}

void DataExchange::text(int id, std::string& value) {
    if (!begin(id)) return;
    if (saving_) {
        value = controls_.itemText(id);
    } else {
        controls_.setItemText(id, value);
    }
}

void DataExchange::check(int id, int& value) {
    if (!begin(id)) return;
    if (saving_) {
        value = controls_.isDlgButtonChecked(id);
    } else {
        controls_.checkDlgButton(id, value >= 0 && value <= 2 ? value : kUnchecked);
    }
}

void DataExchange::listIndex(int id, int& value) {
    if (!begin(id)) return;
    if (saving_) {
        value = controls_.curSel(id);
    } else {
        controls_.setCurSel(id, value);
    }
}

void DataExchange::dateTime(int id, QDateTime& value) {
    if (!begin(id)) return;
    const std::optional<ControlKind> kind = controls_.itemKind(id);
    if (!saving_) {
        controls_.setDateTime(id, value);
        return;
    }
    const QDateTime shown = controls_.dateTime(id);
    if (kind == ControlKind::TimePicker) {
        // Only the picker's half is replaced: a member of 1 May 08:30 with a time picker at 17:45
        // becomes 1 May 17:45.
        value = QDateTime(value.date(), shown.time(), value.timeSpec());
    } else if (kind == ControlKind::DatePicker) {
        value = QDateTime(shown.date(), value.time(), value.timeSpec());
    }
}

void DataExchange::uintRange(std::uint32_t value, std::uint32_t low, std::uint32_t high) {
    if (failed_ || !saving_) return;
    // Both bounds are allowed: with 60 and 32767, 60 passes and 59 fails.
    if (value < low || value > high) {
        failWith(kMsgIntRange, formatDialogNumber(static_cast<std::int64_t>(low)),
                 formatDialogNumber(static_cast<std::int64_t>(high)));
    }
}

void DataExchange::intRange(std::int64_t value, std::int64_t low, std::int64_t high) {
    if (failed_ || !saving_) return;
    if (value < low || value > high)
        failWith(kMsgIntRange, formatDialogNumber(low), formatDialogNumber(high));
}

void DataExchange::maxChars(const std::string& value, std::size_t maxGbkBytes) {
    if (failed_) return;
    if (!saving_) {
        controls_.limitText(lastId_, maxGbkBytes);
        return;
    }
    // Counted again on saving, because the edit's limit holds back typing only and setItemText()
    // ignores it.
    if (countBytes(value, TextCount::GbkBytes) > maxGbkBytes) {
        failWith(kMsgStringSize, formatDialogNumber(static_cast<std::int64_t>(maxGbkBytes)));
    }
}

// Needs a kAnyText edit for the typing limit and this check to agree, since limitText() counts GBK
// bytes in other edits.
void DataExchange::maxUtf8Bytes(const std::string& value, std::size_t maxBytes) {
    if (failed_) return;
    if (!saving_) {
        controls_.limitText(lastId_, maxBytes);
        return;
    }
    if (value.size() > maxBytes)
        failWith(kMsgStringSize, formatDialogNumber(static_cast<std::int64_t>(maxBytes)));
}

void DataExchange::fail() {
    if (failed_) return;
    failed_ = true;
    // A failure while loading, or before the first exchange (lastId_ still 0), only stops the
    // exchange and leaves the focus alone.
    if (!saving_ || lastId_ == 0 || !controls_.hasItem(lastId_)) return;
    controls_.gotoDlgCtrl(lastId_);
    if (controls_.itemKind(lastId_) == ControlKind::Edit) controls_.setEditSel(lastId_, 0, -1);
}

void DataExchange::failWith(int messageId, std::string_view arg1, std::string_view arg2) {
    // Only the first failure shows a message. The focus moves after the message call, in fail().
    if (failed_) return;
    showFramework(messageId, {arg1, arg2});
    fail();
}

}  // namespace ui
