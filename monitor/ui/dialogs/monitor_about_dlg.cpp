/*
 * Builds the About box from a fixed layout, gives its two text lines object names they can be
 * looked up by, and puts the application's icon where the layout holds a placeholder. The icon is
 * read once, while the dialog is constructed, so it must be set on the application before that.
 */
#include "monitor/ui/dialogs/monitor_about_dlg.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>

#include "platform/ui/dialog_runner.h"

namespace {

using ui::ControlKind;

constexpr ui::ControlTemplate kControls[] = {
    {CMonitorAboutDlg::kIconId, ControlKind::Placeholder, "", {11, 17, 20, 20}},
    {CMonitorAboutDlg::kProgramLineId,
     ControlKind::Static,
     "地震烈度仪参数设置与监控软件 1.0版",
     {40, 10, 150, 8}},
    {CMonitorAboutDlg::kMakerLineId, ControlKind::Static, "Copyright (C)", {40, 25, 150, 8}},
    {ui::IDOK, ControlKind::PushButton, "确定", {198, 7, 50, 14}, ui::kDefault},
};
constexpr ui::DialogTemplate kTemplate{CMonitorAboutDlg::kDialogId, "关于SOVEK-RZ-MON", 255, 55, kControls};

}  // namespace

const ui::DialogTemplate& CMonitorAboutDlg::dialogTemplateData() {
    return kTemplate;
}

CMonitorAboutDlg::CMonitorAboutDlg(QWidget* parent) : ui::Dialog(kTemplate, parent) {
    setObjectName("dialog100");
    item(kProgramLineId)->setObjectName("programLine");
    item(kMakerLineId)->setObjectName("makerLine");
    // The program's icon, when the application has one.
    const QIcon icon = QApplication::windowIcon();
    // Without an application icon the placeholder simply stays.
    if (!icon.isNull()) {
        auto* label = new QLabel;
        const QRect area = itemRect(kIconId);
        // The pixmap is requested at the placeholder's size, so the layout decides how large the
        // icon is.
        label->setPixmap(icon.pixmap(area.size()));
        replaceItem(kIconId, label);
    }
}

void runAboutDialog(QWidget* parent) {
    CMonitorAboutDlg dialog(parent);
    ui::runModal(dialog);
}
