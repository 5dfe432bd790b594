#include "platform/ui/edit_filter.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

#include "platform/text/gbk_codec.h"

namespace ui {
namespace {

// A line edit takes any dragged text and lets its validator throw it away afterwards; the drag
// source would then count the drop as done. This guard answers for the edit first.
class DropGuard : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        auto* drop = static_cast<QDropEvent*>(event);
        if (edit == nullptr || edit->validator() == nullptr || drop->mimeData() == nullptr ||
            !drop->mimeData()->hasText()) {
            return false;
        }
        // Where the edit would put it: at the drop point, with no selection replaced.
        QString after = edit->text();
        after.insert(edit->cursorPositionAt(drop->position().toPoint()), drop->mimeData()->text());
        int position = 0;
        if (edit->validator()->validate(after, position) != QValidator::Invalid) return false;
        drop->setDropAction(Qt::IgnoreAction);
        drop->ignore();
        return true;
    }
};

}  // namespace

void refuseInvalidDrops(QLineEdit* edit) {
    edit->installEventFilter(new DropGuard(edit));
}

std::size_t countBytes(std::string_view utf8, TextCount count) {
    return count == TextCount::GbkBytes ? text::gbkByteLength(utf8) : utf8.size();
}

bool fitsGbk(std::string_view utf8) {
    // The codec turns a character that GBK lacks into '?'; a round trip shows it.
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) return text::gbkToUtf8(text::utf8ToGbk(utf8)) == utf8;
    }
    return true;
}

bool acceptsText(const EditLimits& limits, std::string_view utf8) {
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) return false;
        if (limits.digitsOnly && (c < '0' || c > '9')) return false;
    }
    if (limits.maxBytes != 0 && countBytes(utf8, limits.count) > limits.maxBytes) return false;
    return !limits.gbkOnly || fitsGbk(utf8);
}

EditFilter::EditFilter(EditLimits limits, QObject* parent) : QValidator(parent), limits_(limits) {}

QValidator::State EditFilter::validate(QString& input, int& /*pos*/) const {
    const QByteArray utf8 = input.toUtf8();
    return acceptsText(limits_, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())))
               ? Acceptable
               : Invalid;
}

}  // namespace ui
