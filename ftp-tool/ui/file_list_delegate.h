// The cells of the file lists as they are painted: a name comes from the server or the disk and
// is shown escaped as outside text (platform/ui/outside_text.h) while the row keeps it as it is;
// a text longer than its column is cut in the middle, so that a file name keeps its end and its
// extension ("KOVRA_2026…081000.dat"); a row whose name is cut has the whole name (escaped) as its
// tip, shown as plain text (a cut size or time text has its own whole text as the tip). GUI thread
// only.
#pragma once

#include "platform/ui/outside_text.h"

namespace ftptool {

class FileListDelegate : public ui::OutsideTextDelegate {
    Q_OBJECT
  public:
    using ui::OutsideTextDelegate::OutsideTextDelegate;

    // The text the cell `index` shows in `option.rect` (an option of the view for that cell).
    QString shownText(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  private:
    // The view's option for the cell `index`, with the cell's text, icon and font.
    QStyleOptionViewItem cell(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Cuts the option's text in the middle where it is longer than the room its cell gives it.
    static void fit(QStyleOptionViewItem& cell);
    // The cell's whole text when the cell shows it cut, else an empty text.
    QString cutText(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

}  // namespace ftptool
