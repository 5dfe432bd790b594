// An IP address field: four number fields of 0 to 255 separated by dots. A field may be blank;
// the whole address is blank when all four are. Blank fields read as 0.
// Typing "." in a filled field moves to the next field with its text selected; dotted text
// typed or pasted into a field is spread over it and the fields after it, and a whole dotted
// address fills all four. Text that does not fit (a part above 255, too many parts) is refused.
// GUI thread only.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

class QLineEdit;

namespace ui {

class IpAddressEdit : public QWidget {
    Q_OBJECT
  public:
    explicit IpAddressEdit(QWidget* parent = nullptr);

    void setAddress(const std::array<std::uint8_t, 4>& bytes);
    std::array<std::uint8_t, 4> address() const;
    void clearAddress();
    bool isBlank() const;  // none of the four fields filled
    int filledFields() const;

    // Sets field `index` (0..3) as the user would type it; false when the text is refused.
    bool typeField(int index, const QString& text);
    QLineEdit* field(int index) const { return fields_.at(static_cast<std::size_t>(index)); }

  signals:
    void addressEdited();  // the user changed a field

  private:
    // Puts the dotted `text` edited into field `index` into the fields it covers.
    void spread(int index, const QString& text);

    std::array<QLineEdit*, 4> fields_{};
};

}  // namespace ui
