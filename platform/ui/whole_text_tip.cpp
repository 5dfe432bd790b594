/*
 * Answers the tooltip event of a line edit with its full text when that text does not fit. The
 * filter measures anew at each event, so changes of text, size or font need no extra handling. It
 * belongs to the edit as a child object, which keeps its reference to the edit valid.
 */
#include "platform/ui/whole_text_tip.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolTip>

namespace ui {
namespace {

// The margin a line edit keeps inside its contents on each side (Qt's own, not a style metric).
constexpr int kLineEditInnerMargin = 2;

class WholeTextTip : public QObject {
  public:
    explicit WholeTextTip(QLineEdit& edit) : QObject(&edit), edit_(edit) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false leaves the event to the edit itself, which shows its own tip if it has
        // one.
        if (watched != &edit_ || event->type() != QEvent::ToolTip || !edit_.toolTip().isEmpty()) return false;
        const QString text = edit_.text();
        if (edit_.echoMode() != QLineEdit::Normal || !lineEditCutsText(edit_, text)) {
            // Takes down a tip that may still show an earlier text; the ignored event can then go
            // on to the parent widget.
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), wholeTextTipText(text), &edit_);
        return true;
    }

  private:
    QLineEdit& edit_;
};

}  // namespace

void installWholeTextTip(QLineEdit& edit) {
    edit.installEventFilter(new WholeTextTip(edit));
}

bool lineEditCutsText(const QLineEdit& edit, const QString& text) {
    // Filled the way QLineEdit fills its own option, since the style derives the text area from
    // these values.
    QStyleOptionFrame opt;
    opt.initFrom(&edit);
    opt.rect = edit.contentsRect();
    opt.lineWidth =
        edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &opt, &edit);
    const QMargins margins = edit.textMargins();
    // With contents 200 pixels wide and no text margins, 196 remain: a text of 196 fits, one of
    // 197 is cut.
    const int room = contents.width() - margins.left() - margins.right() - 2 * kLineEditInnerMargin;
    return QFontMetrics(edit.font()).horizontalAdvance(text) > room;
}

QString wholeTextTipText(const QString& text) {
    // The paragraph tag makes Qt read the tip as rich text, where the pre style prevents wrapping
    // and keeps runs of spaces. The text must therefore be escaped, or a less-than sign in it
    // could start a tag.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

}  // namespace ui
