// What a user may type into a single-line edit: the text limit counted in bytes (GBK bytes for
// the texts that go into the instrument's fixed fields, so that 20 Chinese characters never pass
// a 32-byte limit), digits only for number edits, characters that GBK can hold, no control
// characters. Text set by the program is not filtered (as on the original platform). A drop of
// text the edit would not take is refused (`refuseInvalidDrops`).
#pragma once

#include <QValidator>
#include <cstddef>

class QLineEdit;

namespace ui {

enum class TextCount {
    GbkBytes,   // the text's length in GBK: the instrument's and the files' fields
    Utf8Bytes,  // the text's length in UTF-8: file paths
};

struct EditLimits {
    std::size_t maxBytes = 0;  // 0: no limit
    TextCount count = TextCount::GbkBytes;
    bool digitsOnly = false;
    bool gbkOnly = true;  // refuse characters that GBK cannot hold
};

// Byte length of `utf8` as `count` counts it.
std::size_t countBytes(std::string_view utf8, TextCount count);
// True when every character of `utf8` has a GBK encoding.
bool fitsGbk(std::string_view utf8);
// True when `text` may stand in an edit with these limits.
bool acceptsText(const EditLimits& limits, std::string_view utf8);

class EditFilter : public QValidator {
    Q_OBJECT
  public:
    explicit EditFilter(EditLimits limits, QObject* parent = nullptr);

    const EditLimits& limits() const { return limits_; }
    void setLimits(EditLimits limits) { limits_ = limits; }

    State validate(QString& input, int& pos) const override;

  private:
    EditLimits limits_;
};

// Makes `edit` refuse a dragged text that its validator would refuse where it lands, instead of
// taking the drop and throwing the text away: the source of a move then keeps what it holds.
// The edit owns the guard.
void refuseInvalidDrops(QLineEdit* edit);

}  // namespace ui
