// Qt's own texts in the program's language (the translations of Debian's qt6-translations-l10n
// package) and message boxes whose caption is never cut.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/message_service.h"
#include "platform/ui/qt_translations.h"
#include "support/qt_test_app.h"
#include "support/temp_folder.h"

namespace {

TEST(QtTranslations, QtsOwnDialogTextsTurnChineseAndAMissingFileChangesNothing) {
    QCoreApplication& app = *QCoreApplication::instance();
    const QString saveAs = QStringLiteral("Save As");
    ASSERT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), saveAs);

    testsupport::TempFolder empty;
    EXPECT_FALSE(ui::installQtTranslations(app, QStringLiteral("zh_CN"),
                                           QString::fromStdString(empty.path().string())));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), saveAs);

    ASSERT_TRUE(ui::installQtTranslations(app)) << "is qt6-translations-l10n installed (scripts/setup)?";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("另存为"));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("打印"));
}

TEST(MessageBoxCaption, ABoxWithAShortTextIsWideEnoughForItsCaption) {
    for (const char* caption : {"SOVEK-RZ-MON 地震烈度仪参数设置与监控程序", "短"}) {
        SCOPED_TRACE(caption);
        QMessageBox box;
        box.setWindowTitle(QString::fromUtf8(caption));
        box.setText(QStringLiteral("好"));
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        ui::fitCaption(box);
        box.show();
        QCoreApplication::processEvents();
        const int needed = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + ui::kCaptionChrome;
        EXPECT_GE(box.width(), needed);
        box.hide();
    }
}

}  // namespace
