#include "platform/ui/ip_address_edit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QValidator>

#include "platform/ui/edit_filter.h"

namespace ui {
namespace {

bool isOctet(const QString& text) {
    if (text.size() > 3) return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return text.isEmpty() || text.toInt() <= 255;
}

// One field's text: an octet, or dotted text whose parts fit this field and the ones after it
// (a typed "." or a pasted address, which the edit then spreads over the fields). Four parts
// always fit: a whole address fills all four fields from the first.
class OctetValidator : public QValidator {
  public:
    OctetValidator(int index, QObject* parent) : QValidator(parent), index_(index) {}
    State validate(QString& input, int&) const override {
        if (!input.contains(QLatin1Char('.'))) return isOctet(input) ? Acceptable : Invalid;
        const QStringList parts = input.split(QLatin1Char('.'));
        if (parts.size() > 4 || (parts.size() < 4 && index_ + parts.size() > 4)) return Invalid;
        for (const QString& part : parts) {
            if (!isOctet(part)) return Invalid;
        }
        return Intermediate;
    }

  private:
    int index_;
};

}  // namespace

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (i != 0) layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto* edit = new QLineEdit(this);
        edit->setValidator(new OctetValidator(static_cast<int>(i), edit));
        refuseInvalidDrops(edit);
        edit->setAlignment(Qt::AlignCenter);
        edit->setFrame(false);
        // Spreading runs before the address is announced, so listeners see the final fields.
        connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            if (text.contains(QLatin1Char('.'))) spread(static_cast<int>(i), text);
        });
        connect(edit, &QLineEdit::textEdited, this, &IpAddressEdit::addressEdited);
        layout->addWidget(edit, 1);
        fields_[i] = edit;
    }
    setFocusProxy(fields_[0]);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void IpAddressEdit::spread(int index, const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    const int first = parts.size() == 4 ? 0 : index;
    // A "." typed into an empty field leaves it there, as the address control does.
    if (parts.size() == 2 && parts[0].isEmpty() && parts[1].isEmpty()) {
        fields_[static_cast<std::size_t>(index)]->clear();
        return;
    }
    int next = first;
    for (int k = 0; k < parts.size(); ++k) {
        QLineEdit* edit = fields_[static_cast<std::size_t>(first + k)];
        // A trailing dot moves on and leaves the next field for the user to type over.
        if (k == parts.size() - 1 && k > 0 && parts[k].isEmpty()) {
            next = first + k;
            edit->setFocus();
            edit->selectAll();
            return;
        }
        edit->setText(parts[k]);
        next = first + k;
    }
    QLineEdit* last = fields_[static_cast<std::size_t>(next)];
    last->setFocus();
    last->end(false);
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
    QString checked = text;
    int position = 0;
    const bool accepted = edit->validator()->validate(checked, position) != QValidator::Invalid;
    edit->clear();
    edit->insert(text);  // validates and notifies (spreading dotted text) as typing does
    return accepted;
}

}  // namespace ui
