/*
 * Describes a small fixed dialog as constant data and builds it from that template, then puts the
 * program's icon where the template only reserves room.
 */
#include "ftp-tool/ui/ftp_about_dlg.h"

#include <QLabel>

#include "ftp-tool/ui/ftp_icons.h"

namespace {

using ui::ControlKind;

// Rectangles are x, y, width and height: the button ends at 187 + 33 = 220, inside the width of
// 235.
constexpr ui::ControlTemplate kControls[] = {
    {CAboutDlg::kIconId, ControlKind::Placeholder, "", {11, 17, 20, 20}},
    {ui::kStaticId, ControlKind::Static, "ORVA-KL-FTP Version 1.2", {56, 15, 119, 8}},
    {ui::kStaticId, ControlKind::Static, "记录器文件的上传、下载、删除与转换", {45, 32, 145, 21}},
    {ui::IDOK, ControlKind::PushButton, "确定", {187, 15, 33, 12}, ui::kDefault},
};
constexpr ui::DialogTemplate kTemplate{
    CAboutDlg::kDialogId, "关于 ORVA-WX-FTP", 235, 76, kControls, "MS Shell Dlg", 9};

}  // namespace

const ui::DialogTemplate& CAboutDlg::dialogTemplateData() {
    return kTemplate;
}

CAboutDlg::CAboutDlg(QWidget* parent) : ui::Dialog(kTemplate, parent) {
    auto* icon = new QLabel;
    icon->setPixmap(ftptool::ftpAppIcon(32));
    icon->setAlignment(Qt::AlignCenter);
    // Finds the reserved place by kIconId, so the table must keep that entry.
    replaceItem(kIconId, icon);
}
