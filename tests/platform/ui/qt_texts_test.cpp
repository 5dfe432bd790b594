// Qt's own texts in the program's language (the translations of Debian's qt6-translations-l10n
// package) and message boxes whose caption is never cut.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QFontMetrics>
#include <QLocale>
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
    // The lookup must still give the English source text here, or the same check after the failed
    // installation would prove nothing.
    ASSERT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), saveAs);

    testsupport::TempFolder empty;
    // The folder holds no translation files, so the call has to return false and leave the lookups
    // as they were.
    EXPECT_FALSE(ui::installQtTranslations(app, QStringLiteral("zh_CN"),
                                           QString::fromStdString(empty.path().string())));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), saveAs);

    // An assertion, since the lookups below can only give Chinese once the installation has
    // succeeded.
    ASSERT_TRUE(ui::installQtTranslations(app)) << "is qt6-translations-l10n installed (scripts/setup)?";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"), QStringLiteral("另存为"));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("打印"));
}

// Qt formats dates, month names and file-dialog texts in the program's locale whatever the
// environment says; the program's own numbers are not Qt's and keep their point.
TEST(QtTranslations, QtsOwnFormattingFollowsTheProgramLocale) {
    // A default-constructed QLocale takes the default of that moment, so this one keeps the old
    // locale and the one built after setProgramLocale shows the new.
    const QLocale before;
    ui::setProgramLocale();
    const QLocale now;
    EXPECT_EQ(now.language(), QLocale::Chinese);
    EXPECT_EQ(now.territory(), QLocale::China);
    EXPECT_EQ(now.monthName(12, QLocale::ShortFormat), QStringLiteral("12月"));
    EXPECT_EQ(now.toString(QDate(2026, 12, 18), QLocale::ShortFormat), QStringLiteral("2026/12/18"));
    // Has to succeed too when the test above has already installed the translations in the same
    // process.
    ASSERT_TRUE(ui::installQtTranslations(*QCoreApplication::instance()));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
              QStringLiteral("文件夹"));
    // QString::number formats in the C locale, whatever the default QLocale is.
    EXPECT_EQ(QString::number(1.5), QStringLiteral("1.5"));
    // The default locale belongs to the whole process, so later tests would otherwise inherit the
    // Chinese one.
    QLocale::setDefault(before);
}

// The message is a single character, so with the long caption the width has to come from the
// caption, not from the text.
TEST(MessageBoxCaption, ABoxWithAShortTextIsWideEnoughForItsCaption) {
    for (const char* caption : {"SOVEK-RZ-MON 地震烈度仪参数设置与监控程序", "短"}) {
        SCOPED_TRACE(caption);
        QMessageBox box;
        box.setWindowTitle(QString::fromUtf8(caption));
        box.setText(QStringLiteral("好"));
        box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
        // Called once caption, text and button are set, and before the box is shown and measured.
        ui::fitCaption(box);
        box.show();
        QCoreApplication::processEvents();
        // The caption's width in the box's own font plus a fixed allowance: 300 pixels of text
        // would need 300 + kCaptionChrome.
        const int needed = QFontMetrics(box.font()).horizontalAdvance(box.windowTitle()) + ui::kCaptionChrome;
        EXPECT_GE(box.width(), needed);
        box.hide();
    }
}

}  // namespace
