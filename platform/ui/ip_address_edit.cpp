#include "platform/ui/ip_address_edit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace ui {
namespace {

class OctetValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        if (input.size() > 3) return Invalid;
        for (const QChar c : input) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
        }
        return input.isEmpty() || input.toInt() <= 255 ? Acceptable : Invalid;
    }
};

}  // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* validator = new OctetValidator(this);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (i != 0) layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto* edit = new QLineEdit(this);
        edit->setValidator(validator);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFrame(false);
        connect(edit, &QLineEdit::textEdited, this, &IpAddressEdit::addressEdited);
        layout->addWidget(edit, 1);
        fields_[i] = edit;
    }
    setFocusProxy(fields_[0]);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void IpAddressEdit::setAddress(const std::array<std::uint8_t, 4>& bytes) {
    for (std::size_t i = 0; i < fields_.size(); ++i) fields_[i]->setText(QString::number(bytes[i]));
}

std::array<std::uint8_t, 4> IpAddressEdit::address() const {
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const int value = fields_[i]->text().toInt();  // blank reads 0; the validator keeps 0..255
        bytes[i] = static_cast<std::uint8_t>(value >= 0 && value <= 255 ? value : 0);
    }
    return bytes;
}

void IpAddressEdit::clearAddress() {
    for (QLineEdit* edit : fields_) edit->clear();
}

bool IpAddressEdit::isBlank() const {
    return filledFields() == 0;
}

int IpAddressEdit::filledFields() const {
    int filled = 0;
    for (const QLineEdit* edit : fields_) filled += edit->text().isEmpty() ? 0 : 1;
    return filled;
}

bool IpAddressEdit::typeField(int index, const QString& text) {
    if (index < 0 || index >= static_cast<int>(fields_.size())) return false;
    QLineEdit* edit = fields_[static_cast<std::size_t>(index)];
    edit->clear();
    edit->insert(text);
    return edit->text() == text;  // insert() validates and notifies as typing does
}

}  // namespace ui
