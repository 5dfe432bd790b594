// Shared set-up for the grid widget tests: a QApplication on the offscreen platform, a dialog
// hosting a grid over a placeholder rectangle, and the channel-format table the connection
// manager fills.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "monitor/grid/grid_ctrl.h"
#include "support/qt_app.h"

namespace gridtest {

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { testsupport::qtApp(); }
};

inline void setCell(CGridCtrl& g, int row, int col, const QString& text, std::uint32_t format) {
    GridItem item;
    item.row = row;
    item.col = col;
    item.mask = GridMaskText | GridMaskFormat;
    item.text = text.toStdString();
    item.format = format;
    ASSERT_TRUE(g.PutItem(item));
}

// The connection manager's channel-format table: a header row, a row-number column and three
// rows of sample rate, phase and frame length.
inline void fillFormatGrid(CGridCtrl& g) {
    ASSERT_TRUE(g.ClearAll());
    ASSERT_TRUE(g.SetRows(4));
    ASSERT_TRUE(g.SetCols(4));
    ASSERT_TRUE(g.SetFixedRows(1));
    ASSERT_TRUE(g.SetFixedCols(1));
    const char* headers[] = {"采集通道", "采样率", "相位", "数据帧长度"};
    for (int c = 0; c < 4; ++c) setCell(g, 0, c, QString::fromUtf8(headers[c]), 0x11);
    for (int r = 1; r < 4; ++r) {
        setCell(g, r, 0, QString::number(r), 0x8026);
        setCell(g, r, 1, QStringLiteral("100"), 0x8025);
        setCell(g, r, 2, QString::fromUtf8("最小相位"), 0x8025);
        setCell(g, r, 3, QStringLiteral("20"), 0x8025);
    }
    g.FitAllCells();
}

// A dialog with a line edit first in the tab order and a grid created over a placeholder
// rectangle, shown and active.
template <typename Grid = CGridCtrl>
struct DialogHost {
    QDialog dialog;
    QLineEdit* first = nullptr;
    Grid grid;

    explicit DialogHost(QSize gridSize = QSize(360, 160)) {
        dialog.resize(gridSize.width() + 40, gridSize.height() + 80);
        first = new QLineEdit(&dialog);
        first->setGeometry(10, 10, 120, 24);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setGeometry(150, 10, 80, 24);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        grid.CreateGrid(QRect(QPoint(20, 50), gridSize), &dialog, 104);
        grid.SetEditEnabled(true);
        grid.SetDragDropEnabled(true);
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

// Types as a user would: each key goes to whichever widget has the focus (the grid first, then
// the editor it opened).
inline void type(const QString& text) {
    for (const QChar c : text) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

inline QPoint centre(const CGridCtrl& g, int row, int col) {
    QRect r;
    EXPECT_TRUE(g.CellRect(row, col, &r)) << row << "," << col;
    return r.center();
}

inline void click(CGridCtrl& g, int row, int col, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(g.viewport(), Qt::LeftButton, mods, centre(g, row, col));
}

}  // namespace gridtest
