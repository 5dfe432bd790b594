// The delete confirmation shows every name whole: a name wider than its column is wrapped onto as
// many lines as it needs (broken anywhere, file names having no spaces), never cut short with an
// ellipsis that hides its extension.
#include "ftp-tool/ui/delete_file_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTextLayout>
#include <QTreeWidget>

#include "ftp-tool/ui/ftp_dialog_layer.h"
#include "support/qt_test_app.h"

namespace {

using ftptool::CDeleteFile;

// The lines `text` takes in `font` when broken anywhere to fit `width` pixels.
int wrappedLines(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

TEST(DeleteConfirmation, ShowsLongNamesWholeOnMoreLines) {
    ftptool::installDialogLayer();
    const QString longName = QStringLiteral("KOVRA_20261218_081000_BJT_HHZ_000001.evt");
    CDeleteFile dlg({{longName.toStdString(), "1,234", "2026-12-18 08:10", "", {}},
                     {"a.evt", "12", "2026-12-18 08:11", "", {}}},
                    false);
    dlg.initDialog();
    dlg.show();
    QApplication::processEvents();
    QTreeWidget& list = *dlg.fileList();
    const QRect longRow = list.visualItemRect(list.topLevelItem(0));
    const QRect shortRow = list.visualItemRect(list.topLevelItem(1));
    const int column = list.columnWidth(0);
    const QFontMetrics metrics(list.font());
    ASSERT_GT(metrics.horizontalAdvance(longName), column) << "meant to be wider than its column";
    // As many lines as the name needs in its column (less its icon), the row as tall as they are.
    const int lines = wrappedLines(longName, list.font(), column - list.iconSize().width() - 8);
    ASSERT_GE(lines, 2);
    EXPECT_GE(longRow.height(), lines * metrics.lineSpacing());
    EXPECT_LT(shortRow.height(), 2 * metrics.lineSpacing());
    // The name's lines are drawn: ink in the row's lower half within the name column.
    const QImage picture = list.viewport()->grab().toImage();
    const QColor base = list.palette().color(QPalette::Base);
    int ink = 0;
    for (int y = longRow.center().y() + 2; y < longRow.bottom(); ++y) {
        for (int x = list.iconSize().width() + 4; x < column; ++x)
            ink += picture.pixelColor(x, y) != base ? 1 : 0;
    }
    EXPECT_GT(ink, 20);
    // A wider column needs fewer lines: the rows follow it.
    list.header()->resizeSection(0, metrics.horizontalAdvance(longName) + list.iconSize().width() + 40);
    QApplication::processEvents();
    EXPECT_LT(list.visualItemRect(list.topLevelItem(0)).height(), longRow.height());
}

}  // namespace
