// Moving values between a dialog's controls and its members, with the framework's checks and
// messages. A dialog's `doDataExchange` calls, for each member, one exchange and then its checks:
//
//     dx.text(1065, interval_);
//     dx.uintRange(interval_, 60, 32767);
//
// Loading (saving() false) writes the members into the controls; saving reads them back and
// checks them. The first failure shows the framework's message (through the message service,
// caption: the program's title), puts the focus on the failing control with its text selected,
// and stops the exchange: every later call does nothing and `failed()` is true.
//
// Number texts, in the C locale whatever the user's locale:
// | member        | shown as     | read: failure message                               |
// | std::int32_t  | "%d"         | 61712 "请键入一个整数。"                               |
// | std::int16_t  | "%hd"        | 61712                                               |
// | std::uint32_t | "%u"         | 61719 "“请填入一个正整数。”"                           |
// | float         | "%.6g"       | 61713 "请键入一个数。"                                 |
// | double        | "%.15g"      | 61713                                               |
// One parse rule for all of them (parseDialogNumber): blanks and tabs around the value are
// allowed; a '+' or '-' sign only for the signed kinds and the floating-point ones; decimal digits
// only (no hexadecimal, no digit grouping, no decimal comma); the whole text must be the number;
// the value must fit the member's type (a float must be finite as a float); empty text fails.
//
// Range checks (after the value was read): 61714 "“请填入一个在%1和%2之间的整数。”" with both bounds.
// Length checks count GBK bytes (`maxChars`) or UTF-8 bytes (`maxUtf8Bytes`, file paths): 61716
// "“请填入不多于%1个的字符。”"; when loading, the check sets the edit's limit to the same count.
// GUI thread only.
#pragma once

#include <QDateTime>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui {

class ControlSet;

// Framework message ids.
inline constexpr int kMsgParseInt = 61712;
inline constexpr int kMsgParseReal = 61713;
inline constexpr int kMsgIntRange = 61714;
inline constexpr int kMsgStringSize = 61716;
inline constexpr int kMsgParseUInt = 61719;

std::optional<std::int32_t> parseDialogInt32(std::string_view text);
std::optional<std::int16_t> parseDialogInt16(std::string_view text);
std::optional<std::uint32_t> parseDialogUInt32(std::string_view text);
std::optional<float> parseDialogFloat(std::string_view text);
std::optional<double> parseDialogDouble(std::string_view text);

std::string formatDialogNumber(std::int64_t value);
std::string formatDialogNumber(float value);   // "%.6g"
std::string formatDialogNumber(double value);  // "%.15g"

class DataExchange {
  public:
    DataExchange(ControlSet& controls, bool saving);

    bool saving() const { return saving_; }
    bool failed() const { return failed_; }
    // The control of the latest exchange: the one a following check concerns.
    int lastControl() const { return lastId_; }

    void text(int id, std::int32_t& value);
    void text(int id, std::int16_t& value);
    void text(int id, std::uint32_t& value);
    void text(int id, float& value);
    void text(int id, double& value);
    void text(int id, std::string& value);  // UTF-8; any control with a text
    // Check box: 1 checked, 0 not, 2 indeterminate; a stored value outside 0..2 shows as not checked.
    void check(int id, int& value);
    // Selected entry of a drop list or list box, -1 none (an index outside the list selects none).
    void listIndex(int id, int& value);
    // Date picker: the date part of `value`; time picker: the time part. The other part is kept.
    void dateTime(int id, QDateTime& value);

    void uintRange(std::uint32_t value, std::uint32_t low, std::uint32_t high);
    void intRange(std::int64_t value, std::int64_t low, std::int64_t high);
    void maxChars(const std::string& value, std::size_t maxGbkBytes);
    void maxUtf8Bytes(const std::string& value, std::size_t maxBytes);

    // Ends the exchange as failed, with the focus on the latest control and no message (a
    // dialog's own check that has shown its own message, or none).
    void fail();
    // Ends the exchange as failed after showing framework message `id` with %1, %2 filled in.
    void failWith(int messageId, std::string_view arg1 = {}, std::string_view arg2 = {});

  private:
    bool begin(int id);
    template <typename T>
    void number(int id, T& value, std::optional<T> (*parse)(std::string_view), int messageId);

    ControlSet& controls_;
    bool saving_;
    bool failed_ = false;
    int lastId_ = 0;
};

}  // namespace ui
