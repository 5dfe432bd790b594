/*
 * Lays out two text lines and an OK button in a dialog of fixed size; OK closes it through
 * accept().
 */
#include "monitor/ui/monitor_about_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kTitle = "关于SOVEK-RZ-MON";
constexpr const char* kProgramLine = "地震烈度仪参数设置与监控软件 1.0版";
constexpr const char* kMakerLine = "Copyright (C)";

}  // namespace

CMonitorAboutDlg::CMonitorAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("dialog100");
    setWindowTitle(QString::fromUtf8(kTitle));
    auto* layout = new QVBoxLayout(this);
    auto* program = new QLabel(QString::fromUtf8(kProgramLine), this);
    program->setObjectName("programLine");
    auto* maker = new QLabel(QString::fromUtf8(kMakerLine), this);
    maker->setObjectName("makerLine");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(program);
    layout->addWidget(maker);
    layout->addWidget(buttons);
    // Must come after the widgets are in the layout: the size hint is computed from them, and the
    // dialog cannot be resized afterwards to show text that was left out.
    setFixedSize(sizeHint());
}
